// Disk images attached to units: ranges, names, the emulated BIOS disk service of floppy
// images, CD images, DiskCopy 4.2 images and bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "disk/block_journal.h"
#include "disk/image/diskcopy42.h"
#include "disk/image/image_attach.h"
#include "disk/journal_replay.h"
#include "disk/journal_store.h"
#include "disk/volume_device.h"
#include "fake_drives.h"
#include "fixtures/temp_dir.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {
namespace {

// Builds patterned image files in a temporary folder and attaches them to the `disks` context the
// base fixture supplies.
class ImageBackEndTest : public UnitTableTest {
 protected:
  std::string MakeImage(const std::string& name, size_t bytes, uint8_t fill = 0) {
    const std::string path = dir.File(name);
    std::vector<uint8_t> data(bytes, fill);
    // The first byte of each 512-byte block is its block index cut to 8 bits, so a read can be
    // checked by one byte; for example, block 37 starts with 37.
    for (size_t i = 0; i < bytes; i += 512) data[i] = static_cast<uint8_t>(i / 512);
    WriteFileBytes(path, data);
    return path;
  }
  uint16_t Attach(const std::string& path, bool readOnly = false) {
    const ImageAttachResult result = AttachImage(disks, path, readOnly);
    EXPECT_TRUE(result.unit) << ImageErrorText(result.error);
    // A failed attach yields 0xFFFF, a unit no case expects, so the caller's checks fail too.
    return result.unit.value_or(0xFFFF);
  }

  TempDir dir;
};

TEST_F(ImageBackEndTest, ImagesTakeTheFirstFreeUnitOfTheirRangeAndAreNamedAfterTheirFile) {
  struct Case {
    std::string file;
    size_t bytes;
    uint16_t unit;
    uint16_t kind;
    std::string name;
    uint16_t sectorSize;
  };
  // The three floppy sizes take units 0, 1 and 2 in attach order, whatever the extension; an ISO
  // goes to 256 with 2048-byte sectors whatever the letter case. Other files, including the
  // 819,200-byte .dsk that matches no floppy size here, fill the range from 512.
  const Case cases[] = {
      {"work.dsk", 1474560, 0, kKind1440K, "1.44M Floppy Image - work.dsk", 512},
      {"small.img", 737280, 1, kKind720K, "720K Floppy Image - small.img", 512},
      {"big.img", 2949120, 2, kKind2880K, "2.88M Floppy Image - big.img", 512},
      {"tools.ISO", 4096 * 4, 256, kKindCdRom, "CD-ROM Image - tools.ISO", 2048},
      {"scsi0.hda", 1024 * 1024, 512, kKindAspiDisk, "Disk Image - scsi0.hda", 512},
      {"old.dsk", 819200, 513, kKindAspiDisk, "Disk Image - old.dsk", 512},
  };
  for (const Case& c : cases) {
    const uint16_t unit = Attach(MakeImage(c.file, c.bytes));
    EXPECT_EQ(unit, c.unit) << c.file;
    BlockDevice device{disks};
    EXPECT_EQ(device.SelectDevice(unit), c.kind) << c.file;
    EXPECT_EQ(device.Name(), c.name);
    EXPECT_EQ(device.BytesPerSector(), c.sectorSize);
  }
  BlockDevice device{disks};
  ASSERT_TRUE(device.SelectDevice(513).Ok());
  // 819,200 bytes / 512 = 1600 sectors.
  EXPECT_EQ(device.TotalSectors(), 1600u);
  ASSERT_TRUE(device.SelectDevice(256).Ok());
  // A CD image reports 0xFFFFFFFF sectors rather than its 16,384 / 2048 = 8.
  EXPECT_EQ(device.TotalSectors(), 0xFFFFFFFFu);
}

TEST_F(ImageBackEndTest, LongFileNamesAreCutToTheDeviceNameLength) {
  const uint16_t unit = Attach(MakeImage(std::string(100, 'x') + ".hda", 4096));
  BlockDevice device{disks};
  ASSERT_TRUE(device.SelectDevice(unit).Ok());
  EXPECT_EQ(device.Name().size(), 63u);
}

TEST_F(ImageBackEndTest, FloppyImagesAnswerLikeABiosDiskService) {
  const uint16_t unit = Attach(MakeImage("f.img", 1474560));
  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDevice(unit), kKind1440K);
  uint8_t block[512];
  // With 18 sectors per track and 2 heads, 37 = 1 * 36 + 0 * 18 + 1, and sector numbers start at
  // 1.
  ASSERT_EQ(device.ReadBlocks(37, 1, block), kStatusOk);  // cylinder 1, head 0, sector 2
  EXPECT_EQ(block[0], 37);

  // Under a geometry the medium does not have, sectors past its track are not found.
  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 2, 36, 80, kCylinderMajor), kKind1440K);
  // Under 36 sectors per track, block 35 is cylinder 0, head 0, sector 36, past the medium's 18;
  // block 17 is sector 18, still on a real track.
  EXPECT_EQ(device.ReadBlocks(35, 1, block), kBiosSectorNotFound);
  EXPECT_EQ(device.ReadBlocks(17, 1, block), kStatusOk);
  // One cylinder more than the medium's 80: block 80 * 36 maps to cylinder 80.
  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 2, 18, 81, kCylinderMajor), kKind1440K);
  EXPECT_EQ(device.ReadBlocks(80 * 36, 1, block), kBiosSectorNotFound);  // cylinder 80
  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 3, 18, 80, kCylinderMajor), kKind1440K);
  // With 3 heads, block 36 = 0 * 54 + 2 * 18 + 0 falls on head 2, which the two-sided medium
  // lacks.
  EXPECT_EQ(device.ReadBlocks(36, 1, block), kBiosSectorNotFound);  // head 2
}

TEST_F(ImageBackEndTest, ReadOnlyImagesRefuseWritesAndChangeNothing) {
  const std::string floppy = MakeImage("f.img", 737280, 0x11);
  const std::string disk = MakeImage("d.hda", 8192, 0x22);
  const std::string cd = MakeImage("c.iso", 8192, 0x33);
  const std::vector<uint8_t> floppyBefore = ReadFileBytes(floppy);
  const std::vector<uint8_t> diskBefore = ReadFileBytes(disk);
  const std::vector<uint8_t> cdBefore = ReadFileBytes(cd);

  VolumeDevice device{disks};
  std::vector<uint8_t> block(512, 0xFF);
  ASSERT_EQ(device.SelectDevice(Attach(floppy, true)), kKind720K);
  // A read-only floppy answers with the BIOS write-protect status; the disk image below is only
  // checked to fail.
  EXPECT_EQ(device.WriteBlocks(3, 1, block.data()), kBiosWriteProtected);
  ASSERT_EQ(device.SelectDevice(Attach(disk, true)), kKindAspiDisk);
  EXPECT_NE(device.WriteBlocks(3, 1, block.data()), kStatusOk);
  // A CD image is read-only whatever its file allows: 33 at once.
  ASSERT_EQ(device.SelectDevice(Attach(cd)), kKindCdRom);
  // The CD image was attached without readOnly, yet writes are refused while reads still work.
  EXPECT_EQ(device.WriteBlocks(1, 1, block.data()), kStatusCdWrite);
  EXPECT_EQ(device.ReadBlocks(5, 1, block.data()), kStatusOk);
  EXPECT_EQ(block[0], 5);

  // Byte-for-byte comparison shows that no refused write reached any of the three files.
  EXPECT_EQ(ReadFileBytes(floppy), floppyBefore);
  EXPECT_EQ(ReadFileBytes(disk), diskBefore);
  EXPECT_EQ(ReadFileBytes(cd), cdBefore);
}

TEST_F(ImageBackEndTest, ReadsPastTheEndFailWithoutTouchingTheBuffer) {
  // 3.5 blocks: the last partial block reads as an error.
  const uint16_t unit = Attach(MakeImage("odd.img", 3 * 512 + 256));
  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDevice(unit), kKindAspiDisk);
  // 1792 bytes hold 3 whole blocks; the trailing half block is not counted.
  EXPECT_EQ(device.TotalSectors(), 3u);
  std::vector<uint8_t> buffer(1024, 0xEE);
  EXPECT_EQ(device.ReadBlocks(2, 1, buffer.data()), kStatusOk);
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // Block 3 is the partial one, blocks 2 to 3 run past the end, and an address at the top of the
  // 32-bit range must fail rather than wrap round to a valid block.
  EXPECT_NE(device.ReadBlocks(3, 1, buffer.data()), kStatusOk);
  EXPECT_NE(device.ReadBlocks(2, 2, buffer.data()), kStatusOk);
  EXPECT_NE(device.ReadBlocks(0xFFFFFFFF, 1, buffer.data()), kStatusOk);
  // The buffer was refilled after the good read, so an unchanged buffer shows that no failing read
  // copied anything.
  EXPECT_EQ(buffer, std::vector<uint8_t>(1024, 0xEE));
}

TEST_F(ImageBackEndTest, BadPathsAreRefusedWithAClearError) {
  const std::string empty = dir.File("empty.img");
  WriteFileBytes(empty, {});
  struct Case {
    std::string path;
    std::string message;
  };
  // Each message must name both the cause and the path that was given.
  const Case cases[] = {
      {dir.File("missing.img"), "No such file or directory"},
      {dir.Path().string(), "is a folder"},
      {empty, "is empty"},
  };
  for (const Case& c : cases) {
    const ImageAttachResult result = AttachImage(disks, c.path);
    EXPECT_FALSE(result.unit) << c.path;
    const std::string error = ImageErrorText(result.error);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
  BlockDevice device{disks};
  // The failed attaches leave the first unit of every range empty.
  for (int unit : {0, 256, 512}) {
    EXPECT_EQ(device.SelectDevice(static_cast<uint16_t>(unit)), kStatusNoDevice);
  }
}

TEST_F(ImageBackEndTest, ARangeHoldsOnlySoManyImages) {
  // The bound is inclusive, so this fills each CD unit from kCdUnitFirst to kCdUnitLast.
  for (int i = 0; i <= kCdUnitLast - kCdUnitFirst; ++i) {
    Attach(MakeImage(std::to_string(i) + ".iso", 2048));
  }
  const ImageAttachResult result = AttachImage(disks, MakeImage("one-more.iso", 2048));
  EXPECT_FALSE(result.unit);
  EXPECT_EQ(result.error.kind, ImageErrorKind::kNoFreeUnit);
}

TEST_F(ImageBackEndTest, AnImageIsAttachedOnceWhateverPathReachesIt) {
  const std::string path = MakeImage("disk.hda", 4096);
  const std::string link = dir.File("link.hda");
  std::filesystem::create_symlink(path, link);
  // The symlink resolves to the same file, so both paths are refused with kAlreadyAttached naming
  // unit 512, even read-only. After the detach, the link attaches to the freed unit 512.
  EXPECT_EQ(Attach(path), 512);
  for (const std::string& again : {path, link}) {
    const ImageAttachResult result = AttachImage(disks, again, true);
    EXPECT_FALSE(result.unit) << again;
    EXPECT_EQ(result.error.kind, ImageErrorKind::kAlreadyAttached);
    EXPECT_EQ(result.error.unit, 512);
  }
  DetachAllImages(disks);
  EXPECT_EQ(Attach(link), 512);
}

// A DiskCopy 4.2 image of `blocks` data blocks; the data's checksum set in the header.
std::vector<uint8_t> DiskCopyImage(size_t blocks, uint32_t checksum) {
  // An 84-byte header comes before the data; byte 0 is the name's length, followed by its 4
  // characters.
  std::vector<uint8_t> image(84 + blocks * 512);
  image[0] = 4;
  std::copy_n("Test", 4, image.begin() + 1);
  const auto size = static_cast<uint32_t>(blocks * 512);
  // The data size is stored big-endian at offset 64; for example, 1600 blocks give 819,200 =
  // 0x000C8000, stored as 00 0C 80 00.
  for (int i = 0; i < 4; ++i) image[64 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) image[72 + i] = static_cast<uint8_t>(checksum >> (24 - 8 * i));
  image[80] = 1;     // 800K
  image[81] = 0x22;
  image[82] = 0x01;  // magic 0x0100
  return image;
}

// Reads back the big-endian data checksum at offset 72.
uint32_t HeaderChecksum(const std::vector<uint8_t>& image) {
  return uint32_t{image[72]} << 24 | uint32_t{image[73]} << 16 | uint32_t{image[74]} << 8 |
         image[75];
}

TEST_F(ImageBackEndTest, DiskCopyImagesKeepTheirDataChecksumCorrect) {
  const std::string path = dir.File("disk.image");
  WriteFileBytes(path, DiskCopyImage(1600, 0));
  const uint16_t unit = Attach(path);
  // A DiskCopy file goes to the disk range, and only its 1600 data blocks count as sectors, not
  // the header.
  EXPECT_EQ(unit, 512);
  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDevice(unit), kKindAspiDisk);
  EXPECT_EQ(device.TotalSectors(), 1600u);

  // One word 0x0001 at the start of the data, zeros after it: the sum 1 is rotated right
  // once, then 409,599 more times over the zero words; 409,599 mod 32 is 31, and
  // 0x80000000 rotated right by 31 bits is 0x00000001.
  std::vector<uint8_t> block(512, 0);
  block[1] = 1;
  ASSERT_EQ(device.WriteBlocks(0, 1, block.data()), kStatusOk);
  ASSERT_EQ(device.Flush(), kStatusOk);  // the checksum follows the data at each flush
  std::vector<uint8_t> image = ReadFileBytes(path);
  EXPECT_EQ(HeaderChecksum(image), 0x00000001u);
  EXPECT_EQ(image[84 + 1], 1);  // the data starts after the header

  block[1] = 0;
  ASSERT_EQ(device.WriteBlocks(0, 1, block.data()), kStatusOk);
  ASSERT_EQ(device.Flush(), kStatusOk);
  // All-zero data brings the checksum back to 0.
  EXPECT_EQ(HeaderChecksum(ReadFileBytes(path)), 0u);
  uint8_t read[512];
  EXPECT_NE(device.ReadBlocks(1600, 1, read), kStatusOk);  // past the data: the tags are not blocks
}

// A crash between a commit's in-place writes and its settle leaves the header checksum
// stale; the replay at the next open writes the journal's blocks and flushes, which brings
// the checksum up to date with them.
TEST_F(ImageBackEndTest, AReplayedJournalLeavesADiskCopyChecksumCorrect) {
  const std::string path = dir.File("crashed.image");
  WriteFileBytes(path, DiskCopyImage(1600, 0));
  {
    VolumeDevice device{disks};
    ASSERT_EQ(device.SelectDevice(Attach(path)), kKindAspiDisk);
    std::vector<uint8_t> block(512, 0x5A);
    // The scope ends without Flush, so block 7 reaches the file but the header checksum does not
    // follow it.
    ASSERT_EQ(device.WriteBlocks(7, 1, block.data()), kStatusOk);  // no flush: a crash
  }
  EXPECT_EQ(HeaderChecksum(ReadFileBytes(path)), 0u);  // stale until the next flush
  DetachAllImages(disks);

  std::vector<JournalBlock> blocks(1);
  blocks[0].address = 9;
  blocks[0].bytes.fill(0xC3);
  MemoryJournalStore journal;
  // The journal is encoded for 1600 blocks, the image's sector count; a journal for another size
  // is refused by the parser.
  journal.bytes = EncodeJournal(1600, blocks);
  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDevice(Attach(path)), kKindAspiDisk);
  EXPECT_EQ(ReplayJournal(device, journal), ReplayOutcome::kReplayed);
  const std::vector<uint8_t> image = ReadFileBytes(path);
  EXPECT_EQ(image[84 + 9 * 512], 0xC3);
  // The checksum covers all 819,200 data bytes, so it now agrees with both the unflushed block 7
  // and the replayed block 9.
  EXPECT_EQ(HeaderChecksum(image), DiskCopy42Checksum(image.data() + 84, 1600 * 512));
}

TEST_F(ImageBackEndTest, FormattingAFloppyImageMakesItAZeroedMediumOfTheChosenGeometry) {
  const std::string path = MakeImage("f.img", 1474560, 0x5A);
  const uint16_t unit = Attach(path);
  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 2, 18, 80, kCylinderMajor), kKind1440K);
  // The track at cylinder 1, head 1 under 18 sectors and 2 heads covers blocks 54 to 71.
  EXPECT_EQ(device.FormatTrack(1, 1), kStatusOk);
  std::vector<uint8_t> image = ReadFileBytes(path);
  EXPECT_EQ(std::count(image.begin() + 54 * 512, image.begin() + 72 * 512, 0), 18 * 512);
  EXPECT_EQ(image[53 * 512 + 1], 0x5A);  // the track before is untouched
  EXPECT_EQ(image[72 * 512 + 1], 0x5A);  // and the one after

  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 2, 9, 80, kCylinderMajor), kKind1440K);
  // With 9 sectors per track, the file becomes 80 * 2 * 9 * 512 = 737,280 zero bytes.
  ASSERT_EQ(device.FormatDisk(), kStatusOk);
  image = ReadFileBytes(path);
  EXPECT_EQ(image, std::vector<uint8_t>(737280, 0));
  EXPECT_EQ(device.SelectDevice(unit), kKind720K);  // the image now holds a 720K medium
  ASSERT_EQ(device.SelectDeviceWithGeometry(unit, 2, 10, 80, kCylinderMajor), kKind720K);
  EXPECT_NE(device.FormatDisk(), kStatusOk);  // no floppy has 10 sectors per track here
}

}  // namespace
}  // namespace tessaport::testing

// Mounting: the MDB checks, the reads of the bitmap and header nodes, the floppy density
// probe, allocation block transfers, catalog IDs and flushing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "disk/big_endian.h"
#include "disk/unit_table.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/memory_drive.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/unit_table_test.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

// A copy of the fragmented volume with one edit to its bytes.
std::string EditedVolume(const TempDir& dir, const std::function<void(HfsImageEditor&)>& edit) {
  // Each call copies the fragmented sample volume into `dir` and passes an editor over the copy to
  // `edit`.
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  HfsImageEditor editor(path);
  edit(editor);
  // The edits are saved before the path is returned, so the mount that follows reads the edited
  // image and not the sample.
  editor.Save();
  return path;
}

// hfsutils opens the same image and serves as the reference for the free space. A fresh mount
// starts in the root folder.
TEST(MountVolume, MountsAnHfsutilsFloppy) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  MountedImage mounted(RichVolumePath());
  ASSERT_EQ(mounted.MountResult(), kMountOk);
  MountedVolume& volume = mounted.Volume();
  EXPECT_TRUE(volume.IsMounted());
  EXPECT_EQ(volume.VolumeName(), "Rich Volume");
  EXPECT_EQ(volume.FreeBytes(), oracle->FreeBytes());
  EXPECT_EQ(volume.GetCurrentFolder(), kRootFolderId);
}

// hfsutils gives a 5000 MB volume allocation blocks of 80384 bytes: the free space, over
// 4 GB, is counted in full.
TEST(MountVolume, CountsTheFreeBytesOfVolumesOver4GB) {
  TempDir dir;
  const std::string path = dir.File("large.img");
  // 5000 * 1024 kilobytes is 5000 MB.
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Format(path, 5000 * 1024, "Large");
  ASSERT_TRUE(oracle);
  // This is asserted first, so the test really covers a free count that cannot fit in 32 bits.
  // `value_or(0)` turns a missing figure into a failed assertion.
  ASSERT_GT(oracle->FreeBytes().value_or(0), uint64_t{UINT32_MAX});
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), kMountOk);
  // A free byte count held in 32 bits would wrap here and no longer equal the hfsutils figure.
  EXPECT_EQ(mounted.Volume().FreeBytes(), oracle->FreeBytes());
}

// A 720K volume (hfsutils makes none that small: an 800K one cut to 720K, its block count
// lowered to fit), and 1.44M and 2.88M volumes made by hfsutils.
std::string FloppyVolume(const TempDir& dir, uint32_t kilobytes) {
  const std::string path = dir.File(std::to_string(kilobytes) + "k.img");
  // hfsutils formats at least 800K. A 720K request is formatted at 800K and cut down below, while
  // 1440K and 2880K are formatted at their own size.
  const uint32_t formatted = std::max<uint32_t>(kilobytes, 800);
  std::optional<HfsutilsImage> image = HfsutilsImage::Format(path, formatted, "Floppy");
  // A failure is recorded but the function still returns the path, so the caller's mount reports
  // what went wrong.
  if (!image || !image->PutData("file", PatternBytes(1500, 3))) ADD_FAILURE() << "hfsutils";
  // The hfsutils handle is released before the editor opens the same file.
  image.reset();
  if (kilobytes < formatted) {
    HfsImageEditor editor(path);
    uint8_t* mdb = editor.Mdb();
    // This counts the 512-byte blocks left in a 720K image (1440 of them) after the first
    // allocation block start and the last two blocks. With a kAlBlSt of 5, that is 1440 - 5 - 2 =
    // 1433.
    const uint16_t blocks = static_cast<uint16_t>(kilobytes * 2 - GetU16(mdb + mdb::kAlBlSt) - 2);
    // `cut` is how many allocation blocks the lower count drops.
    const uint16_t cut = static_cast<uint16_t>(GetU16(mdb + mdb::kNmAlBlks) - blocks);
    PutU16(mdb + mdb::kNmAlBlks, blocks);
    // The free count drops by the same amount, which assumes every block cut off was free. The
    // 1500-byte file written above is expected to lie before them.
    PutU16(mdb + mdb::kFreeBks, static_cast<uint16_t>(GetU16(mdb + mdb::kFreeBks) - cut));
    editor.Save();
    // The file is truncated to 720 * 1024 = 737,280 bytes, so the image really is 720K and not
    // just described as such.
    std::filesystem::resize_file(path, uint64_t{kilobytes} * 1024);
  }
  return path;
}

TEST(MountVolume, DensityProbeFindsEachFloppyGeometry) {
  const struct {
    uint32_t kilobytes;
    uint16_t sectorsPerTrack;
  } media[] = {{720, 9}, {1440, 18}, {2880, 36}};
  TempDir dir;
  for (const auto& medium : media) {
    SCOPED_TRACE(medium.kilobytes);
    MountedImage mounted(FloppyVolume(dir, medium.kilobytes));
    ASSERT_EQ(mounted.MountResult(), kMountOk);
    EXPECT_EQ(mounted.Volume().SectorsPerTrack(), medium.sectorsPerTrack);
    EXPECT_EQ(mounted.Volume().TrackOrder(), kCylinderMajor);
    // Reading the file back shows the probed geometry also maps blocks correctly, not just that
    // the mount succeeds.
    EXPECT_EQ(ReadWholeFork(mounted.Volume(), "file", false), PatternBytes(1500, 3));
  }
}

TEST(MountVolume, HandsOutCatalogIdsFrom17) {
  TempDir dir;
  MountedImage mounted(
      EditedVolume(dir, [](HfsImageEditor& e) { PutU32(e.Mdb() + mdb::kNxtCNID, 5); }));
  ASSERT_EQ(mounted.MountResult(), kMountOk);
  // Although the MDB says 5, the first ID handed out is 17, and each later call takes the next
  // one.
  EXPECT_EQ(mounted.Volume().NewCatalogId(), 17u);
  EXPECT_EQ(mounted.Volume().NewCatalogId(), 18u);
  // The in-memory MDB already holds the ID after the last one handed out (19 after 17 and 18),
  // ready for a flush.
  EXPECT_EQ(GetU32(mounted.Volume().Mdb() + mdb::kNxtCNID), 19u);
}

TEST(MountVolume, RefusesAnMdbThatCannotDescribeAVolume) {
  const struct {
    const char* what;
    // Each edit below changes one MDB field, and any one of them alone must make the mount refuse
    // the volume.
    std::function<void(uint8_t*)> edit;
  } cases[] = {
      {"another signature", [](uint8_t* m) { PutU16(m + mdb::kSigWord, 0x482B); }},
      {"allocation block size 0", [](uint8_t* m) { PutU32(m + mdb::kAlBlkSiz, 0); }},
      {"allocation block size 1000", [](uint8_t* m) { PutU32(m + mdb::kAlBlkSiz, 1000); }},
      {"allocation blocks before the bitmap",
       [](uint8_t* m) { PutU16(m + mdb::kAlBlSt, GetU16(m + mdb::kVBMSt)); }},
      {"bitmap too small for the blocks", [](uint8_t* m) { PutU16(m + mdb::kNmAlBlks, 5000); }},
      {"catalog extent past the volume", [](uint8_t* m) { PutU16(m + mdb::kCTExtRec, 1590); }},
      {"extents tree without extents",
       [](uint8_t* m) { std::fill_n(m + mdb::kXTExtRec, kExtentRecordSize, 0); }},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on a fresh edited copy, so no case sees another case's damage.
    MountedImage mounted(EditedVolume(dir, [&](HfsImageEditor& e) { c.edit(e.Mdb()); }));
    // A refused MDB reports "not HFS", as distinct from a read failure.
    EXPECT_EQ(mounted.MountResult(), kMountNotHfs);
    EXPECT_FALSE(mounted.Volume().IsMounted());
  }
}

TEST(MountVolume, FailsWhenTheMdbBitmapOrAHeaderCannotBeRead) {
  TempDir dir;
  const std::string tiny = dir.File("tiny.img");
  // A 1024-byte image ends before block 2, so reading the MDB itself fails.
  WriteFileBytes(tiny, std::vector<uint8_t>(1024, 0));
  const std::string bitmapPastEnd = EditedVolume(dir, [](HfsImageEditor& e) {
    PutU16(e.Mdb() + mdb::kVBMSt, 1700);  // the image has 1600 blocks
    // The first allocation block stays after the bitmap start, so the layout checks pass and the
    // mount gets as far as the failing bitmap read.
    PutU16(e.Mdb() + mdb::kAlBlSt, 1701);
  });
  // The edited copy is moved to its own name before the fragmented volume is copied into the same
  // directory again below.
  std::filesystem::rename(bitmapPastEnd, dir.File("bitmap.img"));
  // Cut after the extents tree's header node, before the catalog's.
  const std::string headerPastEnd = CopyOfVolume(dir, FragmentedVolumePath());
  // The catalog's header node is found in 512-byte blocks, so truncating to that many blocks keeps
  // the extents header but drops the catalog's.
  const uint32_t catalogHeader = HfsImageEditor(headerPastEnd).TreeNodeBlock(btree::kCatalogTree, 0);
  std::filesystem::resize_file(headerPastEnd, uint64_t{catalogHeader} * 512);
  for (const std::string& path : {tiny, dir.File("bitmap.img"), headerPastEnd}) {
    SCOPED_TRACE(path);
    MountedImage mounted(path);
    // All three images hold a valid-looking MDB or none at all, yet fail on a read, and each must
    // be reported as a read failure rather than as not HFS.
    EXPECT_EQ(mounted.MountResult(), kMountReadFailed);
    EXPECT_FALSE(mounted.Volume().IsMounted());
  }
}

TEST(MountVolume, AZeroedBlockTwoIsNotHfs) {
  TempDir dir;
  const std::string zeros = dir.File("zeros.img");
  // 819,200 bytes is a full 800K image, so block 2 can be read. It holds only zeros, and the
  // result is "not HFS" rather than a read failure.
  WriteFileBytes(zeros, std::vector<uint8_t>(819200, 0));
  MountedImage mounted(zeros);
  EXPECT_EQ(mounted.MountResult(), kMountNotHfs);
}

TEST(ReadAllocBlocks, ReadsFromTheFirstAllocationBlockOn) {
  // Allocation block a of size s starting at block st lies at 512-byte block a * s/512 + st.
  const struct {
    uint32_t blockSize;
    uint16_t firstBlock;
    uint16_t first;
    uint16_t count;
    uint32_t volumeBlock;
  } cases[] = {{512, 4, 10, 2, 14}, {1024, 5, 10, 2, 25}, {2048, 20, 7, 3, 48}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blockSize);
    const std::string path = EditedVolume(dir, [&](HfsImageEditor& e) {
      PutU32(e.Mdb() + mdb::kAlBlkSiz, c.blockSize);
      PutU16(e.Mdb() + mdb::kAlBlSt, c.firstBlock);
      // The block count is sized to fit the 1600-block image. For example, (1600 - 4) * 512 / 512
      // = 1596, and (1600 - 5) * 512 / 1024 = 797.
      PutU16(e.Mdb() + mdb::kNmAlBlks, static_cast<uint16_t>((1600 - c.firstBlock) * 512 / c.blockSize));
      // Both trees' extent records are reset to one extent at allocation block 0 with a count of 1
      // (the count sits at offset 2), so the mount's extent checks hold under every block size
      // tried.
      std::fill_n(e.Mdb() + mdb::kCTExtRec, kExtentRecordSize, 0);
      std::fill_n(e.Mdb() + mdb::kXTExtRec, kExtentRecordSize, 0);
      PutU16(e.Mdb() + mdb::kCTExtRec + 2, 1);
      PutU16(e.Mdb() + mdb::kXTExtRec + 2, 1);
    });
    // The raw image is read before mounting, so the comparison is against the bytes as they lie in
    // the file.
    const std::vector<uint8_t> image = ReadFileBytes(path);
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), kMountOk);
    std::vector<uint8_t> read(size_t{c.count} * c.blockSize);
    ASSERT_EQ(mounted.Volume().ReadAllocBlocks(c.first, c.count, read.data()), kStatusOk);
    // The bytes read must match the file starting at the 512-byte block the formula gives.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), image.begin() + c.volumeBlock * 512));
  }
}

TEST(ReadAllocBlocks, SplitsLongRunsAndStopsAtTheVolumeEnd) {
  TempDir dir;
  const std::string path = dir.File("large.img");
  ASSERT_TRUE(HfsutilsImage::Format(path, 40 * 1024, "Large"));
  const std::vector<uint8_t> image = ReadFileBytes(path);
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), kMountOk);
  MountedVolume& volume = mounted.Volume();
  const uint16_t blocks = GetU16(volume.Mdb() + mdb::kNmAlBlks);
  const uint32_t firstBlock = GetU16(volume.Mdb() + mdb::kAlBlSt);
  // A whole-volume read covers more than 65535 512-byte blocks, so it cannot be a single transfer.
  ASSERT_GT(uint64_t{blocks} * volume.AllocBlockSize() / 512, 65535u);  // beyond one transfer
  std::vector<uint8_t> all(size_t{blocks} * volume.AllocBlockSize());
  // Every allocation block is read in one call, which has to split it into several transfers.
  ASSERT_EQ(volume.ReadAllocBlocks(0, blocks, all.data()), kStatusOk);
  EXPECT_TRUE(std::equal(all.begin(), all.end(), image.begin() + firstBlock * 512));
  // The last block plus one more runs past the volume's end and must fail rather than read beyond
  // it.
  EXPECT_NE(volume.ReadAllocBlocks(static_cast<uint16_t>(blocks - 1), 2, all.data()), kStatusOk);
}

TEST(WriteAllocBlocks, WritesWhereReadAllocBlocksReads) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  // 3 * 512 bytes is sized as three allocation blocks of 512 bytes on the fragmented volume.
  const std::vector<uint8_t> data = PatternBytes(3 * 512, 9);
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), kMountOk);
    // A copy is written because WriteAllocBlocks takes a non-const buffer.
    std::vector<uint8_t> copy = data;
    ASSERT_EQ(mounted.Volume().WriteAllocBlocks(100, 3, copy.data()), kStatusOk);
    std::vector<uint8_t> read(data.size());
    ASSERT_EQ(mounted.Volume().ReadAllocBlocks(100, 3, read.data()), kStatusOk);
    EXPECT_EQ(read, data);
    // A run that reaches past the last allocation block is refused.
    EXPECT_NE(mounted.Volume().WriteAllocBlocks(1593, 2, copy.data()), kStatusOk);
  }
  // The image is read after the mounted image's scope has closed.
  const std::vector<uint8_t> image = ReadFileBytes(path);
  const uint8_t* mdb = image.data() + mdb::kBlock * 512;
  // This is the same mapping ReadAllocBlocks uses: (100 * size/512 + first block) * 512 bytes into
  // the file.
  const size_t at = (100 * GetU32(mdb + mdb::kAlBlkSiz) / 512 + GetU16(mdb + mdb::kAlBlSt)) * 512;
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + at));
}

TEST(FlushVolume, WritesTheMdbBackAndNothingWhenUnmounted) {
  DiskContext disks;
  MountedVolume unmounted{disks};
  // Flushing a volume that was never mounted writes nothing and reports false.
  EXPECT_EQ(unmounted.FlushVolume(), kFalse);

  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  std::vector<uint8_t> expected = ReadFileBytes(path);
  uint32_t handedOut = 0;
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), kMountOk);
    // Taking one catalog ID makes the flushed MDB differ from the original in exactly one field.
    handedOut = mounted.Volume().NewCatalogId();
    EXPECT_EQ(mounted.Volume().FlushVolume(), kTrue);
  }
  // The bitmap and both header nodes go back where they came from, unchanged: only the
  // next catalog ID differs.
  PutU32(expected.data() + mdb::kBlock * 512 + mdb::kNxtCNID, handedOut + 1);
  // The whole file is compared, so any byte the flush changed beyond the next catalog ID fails the
  // test.
  EXPECT_EQ(ReadFileBytes(path), expected);
  MountedImage again(path);
  ASSERT_EQ(again.MountResult(), kMountOk);
  EXPECT_EQ(GetU32(again.Volume().Mdb() + mdb::kNxtCNID), handedOut + 1);
  // hfsutils must still open the flushed image, and its root listing must hold as many entries as
  // this code's listing.
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->List("").value_or(std::vector<HlsEntry>{}).size(),
            ListFolder(again.Volume(), "").size());
}

// The fragmented volume on a drive whose writes fail after a number of them: a flush
// whose bitmap or header node write fails is not reported as done.
using FlushFailure = UnitTableTest;

TEST_F(FlushFailure, AFailedWriteOfTheBitmapOrAHeaderNodeIsReported) {
  const std::vector<uint8_t> image = ReadFileBytes(FragmentedVolumePath());
  // Writes of a flush: the MDB, the bitmap, the catalog header, the extents header.
  for (int allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    // A fresh drive is built each round, so writes from an earlier round cannot carry over.
    auto drive = std::make_shared<MemoryDrive>(512, static_cast<uint32_t>(image.size() / 512));
    drive->data = image;
    // The unit table is cleared so only this round's drive is attached.
    disks.units.Clear();
    disks.units.Attach(512, 512, drive);
    MountedVolume volume{disks};
    ASSERT_EQ(volume.SelectDevice(512), kKindAspiDisk);
    ASSERT_EQ(volume.MountVolume(), kMountOk);
    // The write limit is set only after mounting, so the mount itself is unaffected.
    drive->writesAllowed = allowed;
    EXPECT_EQ(volume.FlushVolume(), kFalse);
  }
}

}  // namespace
}  // namespace tessaport::testing

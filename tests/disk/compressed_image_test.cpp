// UDIF (.dmg) and NDIF (Disk Copy 6) images: every chunk kind decodes to the disk it was
// made from (and, for UDIF, to what dmg2img makes of it), the chunk cache decompresses each
// chunk once in a walk, writes are refused, and every kind of damaged input is refused
// with a message naming the image, or fails the read that meets it, never more.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "disk/disk_context.h"
#include "disk/image/adc.h"
#include "disk/image/chunked_image_store.h"
#include "disk/image/image_drive.h"
#include "disk/image/image_attach.h"
#include "disk/image/udif_plist.h"
#include "disk/volume_device.h"
#include "fixtures/compressed_image_writer.h"
#include "fixtures/installed_tools.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {
namespace {

// A disk of `sectors` sectors: patterned stretches (some repetitive, some not) between
// stretches of zeros.
std::vector<uint8_t> SampleDisk(size_t sectors) {
  std::vector<uint8_t> disk = PatternBytes(sectors * 512, 7);
  for (size_t s = 0; s < sectors; ++s) {
    // Sectors 130 to 199 of every 200 become all zeros.
    if (s % 200 >= 130) std::memset(disk.data() + s * 512, 0, 512);    // zero chunks
    // In sectors 0 to 39 of every 200, the first 300 bytes become one repeated value (s % 7) and
    // the other 212 stay patterned. For example, sector 3 starts with 300 bytes of 3.
    if (s % 200 < 40) std::memset(disk.data() + s * 512, int(s % 7), 300);  // runs
  }
  return disk;
}

// disks is the unit table that AttachImage fills, and every VolumeDevice is built on it.
class CompressedImageTest : public ::testing::Test {
 protected:
  std::string Save(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // Every sector of the attached image, read one at a time; empty when a read fails.
  std::vector<uint8_t> ReadAll(uint16_t unit) {
    VolumeDevice device{disks};
    // A unit that does not select as an ASPI disk gives an empty result, so the comparison with
    // the disk fails.
    if (device.SelectDevice(unit) != kKindAspiDisk) return {};
    std::vector<uint8_t> bytes(size_t{device.TotalSectors()} * 512);
    for (uint32_t s = 0; s < device.TotalSectors(); ++s) {
      // Reading one sector per call makes every sector go through the image's chunk lookup on its
      // own.
      if (device.ReadBlocks(s, 1, bytes.data() + size_t{s} * 512) != kStatusOk) return {};
    }
    return bytes;
  }

  TempDir dir;
  DiskContext disks;
};

// Each plan names the chunk kinds the writer may use. The mixed plan puts five kinds, kIgnore
// among them, into one image.
const std::pair<const char*, std::vector<ChunkKind>> kPlans[] = {
    {"zlib", {ChunkKind::kZlib}},
    {"bzip2", {ChunkKind::kBzip2}},
    {"ADC", {ChunkKind::kAdc}},
    {"raw", {ChunkKind::kRaw}},
    {"mixed", {ChunkKind::kZlib, ChunkKind::kRaw, ChunkKind::kAdc, ChunkKind::kBzip2,
               ChunkKind::kIgnore}},
};

TEST_F(CompressedImageTest, EveryUdifChunkKindReadsBackAsTheDisk) {
  const std::vector<uint8_t> disk = SampleDisk(1000);
  for (const auto& [name, kinds] : kPlans) {
    ChunkPlan plan;
    plan.kinds = kinds;
    const std::string path = Save(std::string(name) + ".dmg", WriteUdif(disk, plan));
    const ImageAttachResult attached = AttachImage(disks, path);
    ASSERT_TRUE(attached.unit) << name << ": " << ImageErrorText(attached.error);
    // The first image attached goes to the first SCSI unit.
    EXPECT_EQ(*attached.unit, kScsiUnitFirst);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 512000-byte vectors.
    EXPECT_TRUE(ReadAll(*attached.unit) == disk) << name;
    // Detaching frees kScsiUnitFirst, which the next plan expects to receive again.
    DetachAllImages(disks);
  }
}

TEST_F(CompressedImageTest, OurDecodedUdifEqualsWhatDmg2imgMakes) {
  SKIP_WITHOUT_TOOL("dmg2img");
  const std::vector<uint8_t> disk = SampleDisk(1000);
  for (const auto& [name, kinds] : kPlans) {
    ChunkPlan plan;
    plan.kinds = kinds;
    plan.tableStarts = {64, 512};  // three tables, as a partitioned disk has
    const std::string path = Save(std::string(name) + ".dmg", WriteUdif(disk, plan));
    const std::string raw = dir.File(std::string(name) + ".raw");
    const ProcessResult run = RunProcess({"dmg2img", "-s", "-i", path, "-o", raw});
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.out << run.err;
    const ImageAttachResult attached = AttachImage(disks, path);
    ASSERT_TRUE(attached.unit) << ImageErrorText(attached.error);
    // dmg2img's raw output is the reference for every byte, zero and ignored chunks included.
    EXPECT_TRUE(ReadAll(*attached.unit) == ReadFileBytes(raw)) << name;
    DetachAllImages(disks);
  }
}

TEST_F(CompressedImageTest, AWalkDecompressesEachChunkOnceAndWritesAreRefused) {
  const std::vector<uint8_t> disk = SampleDisk(640);  // 10 chunks of 64 sectors
  ChunkPlan plan;
  // With no zero chunks, each of the 10 chunks holds stored data that must be decompressed.
  plan.zeroChunks = false;
  const std::string path = Save("walk.dmg", WriteUdif(disk, plan));
  const std::vector<uint8_t> before = ReadFileBytes(path);
  const ImageAttachResult attached = AttachImage(disks, path);
  ASSERT_TRUE(attached.unit) << ImageErrorText(attached.error);
  ASSERT_EQ(ReadAll(*attached.unit), disk);
  const auto drive = std::dynamic_pointer_cast<ImageDrive>(disks.units.Find(*attached.unit));
  ASSERT_TRUE(drive);
  const auto* store = dynamic_cast<const ChunkedImageStore*>(&drive->Store());
  ASSERT_NE(store, nullptr);
  // 640 single-sector reads and only 10 decompressions: each chunk is decoded once and its other
  // 63 sectors come from the cache.
  EXPECT_EQ(store->Decompressions(), 10u);

  VolumeDevice device{disks};
  ASSERT_EQ(device.SelectDevice(*attached.unit), kKindAspiDisk);
  EXPECT_TRUE(device.ReadOnly());
  std::vector<uint8_t> block(512, 0xAA);
  // The image is read-only, so the write reports write protection.
  EXPECT_EQ(device.WriteBlocks(3, 1, block.data()), kBiosWriteProtected);
  // The image file must be byte-for-byte unchanged after the refused write.
  EXPECT_EQ(ReadFileBytes(path), before);

  const std::vector<ImageChecksumReport> reports = drive->Store().VerifyChecksums();
  ASSERT_EQ(reports.size(), 3u);  // the data fork, the one table, the master
  EXPECT_EQ(reports[0].scope, ChecksumScope::kDataFork);
  EXPECT_EQ(reports[1].scope, ChecksumScope::kTable);
  EXPECT_EQ(reports[1].table, 1u);
  EXPECT_EQ(reports[2].scope, ChecksumScope::kMaster);
  for (const ImageChecksumReport& report : reports) {
    EXPECT_EQ(report.state, ChecksumState::kMatches) << static_cast<int>(report.scope);
  }
}

TEST_F(CompressedImageTest, DamagedUdifImagesAreRefusedNamingTheImage) {
  const std::vector<uint8_t> disk = SampleDisk(400);
  using Edit = std::function<void(ChunkPlan&)>;
  // entry(i) is the byte offset of chunk entry i in a blkx table: entries are 40 bytes from offset
  // 204, so entry(2) = 284.
  const auto entry = [](size_t i) { return 204 + 40 * i; };
  // Stores v big-endian, most significant byte first, into the 8 bytes at `at`.
  const auto put64 = [](std::vector<uint8_t>& t, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) t[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  };
  struct Case {
    const char* name;
    Edit edit;
    const char* message;
  };
  const Case cases[] = {
      {"huge chunk count", [&](ChunkPlan& p) {
         // A 0x7F at byte 200 of every table must be refused as counting more chunks than the
         // table holds.
         p.editTable = [](size_t, std::vector<uint8_t>& t) { t[200] = 0x7F; };
       }, "counts more chunks"},
      {"chunks out of order", [&](ChunkPlan& p) {
         // Zeroing the 8-byte field at offset 8 of chunk 2's entry breaks the ascending order of
         // the entries.
         p.editTable = [&](size_t, std::vector<uint8_t>& t) { put64(t, entry(2) + 8, 0); };
       }, "out of order"},
      {"tables overlap", [&](ChunkPlan& p) {
         // One extra table start splits the disk into two tables, and only the second (i == 1) is
         // edited.
         p.tableStarts = {128};
         // 100 at byte 8 is below the 128 this table was written to start at, so it overlaps the
         // first table.
         p.editTable = [&](size_t i, std::vector<uint8_t>& t) { if (i == 1) put64(t, 8, 100); };
       }, "overlaps"},
      {"chunk past its table", [&](ChunkPlan& p) {
         // Chunk 1's field at offset 16 gets 2^30, far beyond the 400-sector disk its table
         // covers.
         p.editTable = [&](size_t, std::vector<uint8_t>& t) { put64(t, entry(1) + 16, 1u << 30); };
       }, "past its blkx table"},
      {"chunk outside the data fork", [&](ChunkPlan& p) {
         // Chunk 1's field at offset 24 gets 2^40, which no data fork of this size can reach.
         p.editTable = [&](size_t, std::vector<uint8_t>& t) { put64(t, entry(1) + 24, uint64_t{1} << 40); };
       }, "outside the image's data"},
      {"LZFSE chunk", [&](ChunkPlan& p) {
         // Byte 207 of entry 0 gets each value here, and each value must give the message paired
         // with it.
         p.editTable = [](size_t, std::vector<uint8_t>& t) { t[204 + 3] = 0x07; };
       }, "LZFSE"},
      {"LZMA chunk", [&](ChunkPlan& p) {
         p.editTable = [](size_t, std::vector<uint8_t>& t) { t[204 + 3] = 0x08; };
       }, "LZMA"},
      {"unknown chunk", [&](ChunkPlan& p) {
         p.editTable = [](size_t, std::vector<uint8_t>& t) { t[204 + 3] = 0x42; };
       }, "unknown kind"},
      {"no mish", [&](ChunkPlan& p) {
         p.editTable = [](size_t, std::vector<uint8_t>& t) { t[0] = 'x'; };
       }, "mish"},
      {"plist not closed", [&](ChunkPlan& p) {
         // Cutting the XML just before its last closing dict leaves the property list unclosed.
         p.editXml = [](std::string& x) { x.resize(x.rfind("</dict>")); };
       }, "property list"},
      {"bad base64", [&](ChunkPlan& p) {
         // "<data>" is 6 characters, so +10 puts the '!' four characters into the first base64
         // payload.
         p.editXml = [](std::string& x) { x.insert(x.find("<data>") + 10, "!"); };
       }, "base64"},
      {"nested too deeply", [&](ChunkPlan& p) {
         p.editXml = [](std::string& x) {
           std::string deep;
           // 10000 nested arrays must be refused by a depth limit rather than parsed level by
           // level.
           for (int i = 0; i < 10000; ++i) deep += "<array>";
           x.insert(x.find("<key>resource-fork"), "<key>a</key>" + deep);
         };
       }, "nested too deeply"},
      {"no blkx", [&](ChunkPlan& p) {
         // Renaming the 9-character "<key>blkx" to blkz leaves the image without any blkx entry.
         p.editXml = [](std::string& x) { x.replace(x.find("<key>blkx"), 9, "<key>blkz"); };
       }, "no blkx"},
  };
  for (const Case& c : cases) {
    ChunkPlan plan;
    // Every case starts from the same zlib-and-raw plan, so each failure comes from its single
    // edit.
    plan.kinds = {ChunkKind::kZlib, ChunkKind::kRaw};
    c.edit(plan);
    const std::string path = Save("damaged.dmg", WriteUdif(disk, plan));
    const ImageAttachResult attached = AttachImage(disks, path);
    EXPECT_FALSE(attached.unit) << c.name;
    const std::string error = ImageErrorText(attached.error);
    // The image path must appear in single quotes in the message.
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    DetachAllImages(disks);
  }
}

// The trailer's own fields: each lie is refused.
TEST_F(CompressedImageTest, ATrailerThatLiesAboutLengthsIsRefused) {
  const std::vector<uint8_t> good = WriteUdif(SampleDisk(300), {});
  // The koly trailer is the last 512 bytes of the image.
  const size_t koly = good.size() - 512;
  const std::pair<size_t, const char*> lies[] = {
      {koly + 224, "property list lies outside"},  // XML length
      {koly + 216, "property list lies outside"},  // XML offset
      {koly + 32, "data fork lies outside"},       // data fork length
      {koly + 492, "sectors"},                     // sector count beyond any disk
      {koly + 4, "version"},
  };
  for (const auto& [at, message] : lies) {
    std::vector<uint8_t> bytes = good;
    // Each listed field has 0x7F written into its first byte. Read big-endian, the value becomes
    // enormous.
    bytes[at] = 0x7F;
    const std::string path = Save("lying.dmg", bytes);
    const ImageAttachResult attached = AttachImage(disks, path);
    EXPECT_FALSE(attached.unit) << message;
    const std::string error = ImageErrorText(attached.error);
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // A sector count below what the tables give.
  std::vector<uint8_t> bytes = good;
  // 300 sectors is 0x012C, whose last two bytes are 0x01 and 0x2C. Setting them to 0 and 10 makes
  // the count 10, below what the tables cover.
  bytes[koly + 492 + 7] = 10;
  bytes[koly + 492 + 6] = 0;
  const ImageAttachResult attached = AttachImage(disks, Save("short.dmg", bytes));
  const std::string error = ImageErrorText(attached.error);
  EXPECT_NE(error.find("past the end of the disk"), std::string::npos) << error;
}

// Damage inside a chunk's stored bytes is found when the chunk is read: that read fails,
// the others do not.
TEST_F(CompressedImageTest, ACutOrDamagedChunkFailsOnlyItsReads) {
  const std::vector<uint8_t> disk = SampleDisk(256);
  for (const ChunkKind kind : {ChunkKind::kZlib, ChunkKind::kBzip2, ChunkKind::kAdc}) {
    ChunkPlan plan;
    plan.kinds = {kind};
    // Without zero chunks, chunk 1 has stored bytes to cut.
    plan.zeroChunks = false;
    plan.editTable = [](size_t, std::vector<uint8_t>& t) {
      // Chunk 1's stored length, 16 bytes short.
      uint64_t length = 0;
      // Reads chunk 1's 8-byte stored length big-endian at entry(1) + 32.
      for (int i = 0; i < 8; ++i) length = length << 8 | t[204 + 40 + 32 + i];
      length -= 16;
      for (int i = 0; i < 8; ++i) t[204 + 40 + 32 + i] = static_cast<uint8_t>(length >> (56 - 8 * i));
    };
    const std::string path = Save("cut.dmg", WriteUdif(disk, plan));
    const ImageAttachResult attached = AttachImage(disks, path);
    ASSERT_TRUE(attached.unit) << ImageErrorText(attached.error);
    VolumeDevice device{disks};
    ASSERT_EQ(device.SelectDevice(*attached.unit), kKindAspiDisk);
    std::vector<uint8_t> block(512);
    // Sector 3 is in chunk 0, 64 + 3 is in chunk 1 (64 sectors per chunk) and 128 starts chunk 2.
    // Only the middle read meets the cut.
    EXPECT_EQ(device.ReadBlocks(3, 1, block.data()), kStatusOk);
    EXPECT_EQ(device.ReadBlocks(64 + 3, 1, block.data()), kBiosMediaError);
    EXPECT_EQ(device.ReadBlocks(128, 1, block.data()), kStatusOk);
    DetachAllImages(disks);
  }
}

// NDIF: the data fork in a file (alone, or after a 128-byte MacBinary header) and the
// 'bcem' map handed in as the resource fork's resource.
TEST_F(CompressedImageTest, NdifChunksReadBackAsTheDisk) {
  const std::vector<uint8_t> disk = SampleDisk(800);
  const std::pair<const char*, std::vector<ChunkKind>> plans[] = {
      {"raw", {ChunkKind::kRaw}}, {"ADC", {ChunkKind::kAdc}},
      {"mixed", {ChunkKind::kAdc, ChunkKind::kRaw}}};
  for (const auto& [name, kinds] : plans) {
    // 0 is the bare data fork. 128 puts a MacBinary-sized header in front of it.
    for (const uint64_t header : {0, 128}) {
      ChunkPlan plan;
      plan.kinds = kinds;
      const NdifImage ndif = WriteNdif(disk, plan);
      std::vector<uint8_t> file(header, 0);
      file.insert(file.end(), ndif.dataFork.begin(), ndif.dataFork.end());
      // The 77 trailing bytes fall outside the fork length given in forks below, so the reader
      // must go by that length and not by the file size.
      file.resize(file.size() + 77);  // padding, as MacBinary has
      // The fork offset is the header size, and the map is passed as resource 128.
      ImageForks forks{header, ndif.dataFork.size(), {{0x6263656D, 128, ndif.bcem}}};
      const std::string path = Save("disk.img", file);
      const ImageAttachResult attached =
          AttachImage(disks, path, ImageAttachOptions{false, &forks});
      ASSERT_TRUE(attached.unit) << name << ": " << ImageErrorText(attached.error);
      EXPECT_TRUE(ReadAll(*attached.unit) == disk) << name << " " << header;
      DetachAllImages(disks);
    }
  }
}

TEST_F(CompressedImageTest, DamagedNdifMapsAreRefusedNamingTheImage) {
  const std::vector<uint8_t> disk = SampleDisk(400);
  ChunkPlan plan;
  plan.kinds = {ChunkKind::kAdc, ChunkKind::kRaw};
  const NdifImage good = WriteNdif(disk, plan);
  // The file holds only the data fork. The damage in each case is all in the map passed beside it.
  const std::string path = Save("bad.img", good.dataFork);
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Each edit damages the map at one spot and pairs it with the message the refusal must contain.
  const std::pair<Edit, const char*> cases[] = {
      {[](auto& m) { m.resize(100); }, "cut short"},
      {[](auto& m) { m[124] = 0x40; }, "counts more chunks"},
      {[](auto& m) { m[128 + 12 * 2 + 2] = 0; }, "out of order"},
      {[](auto& m) { m[128 + 12 + 3] = 0x81; }, "RLE"},
      {[](auto& m) { m[128 + 12 + 3] = 0x42; }, "unknown kind"},
      {[](auto& m) { m[128 + 12 + 4] = 0x7F; }, "outside the image's data"},
      {[](auto& m) { m.resize(m.size() - 12); m[127] = static_cast<uint8_t>(m[127] - 1); },
       "no end entry"},
      {[](auto& m) { m[70] = 0; m[71] = 10; }, "past the end of the disk"},
  };
  for (const auto& [edit, message] : cases) {
    // A fresh copy of the good map for each case keeps edits from adding up.
    ImageForks forks{0, good.dataFork.size(), {{0x6263656D, 128, good.bcem}}};
    edit(forks.resources[0].data);
    const ImageAttachResult attached = AttachImage(disks, path, ImageAttachOptions{false, &forks});
    EXPECT_FALSE(attached.unit) << message;
    const std::string error = ImageErrorText(attached.error);
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(AdcDecoder, DecodesEveryCodeAndRefusesDamage) {
  std::vector<uint8_t> data = PatternBytes(5000, 3);
  // Copying from the first 97 bytes gives matches at short distances and at distances of up to
  // about 3000 bytes.
  for (size_t i = 1000; i < 3000; ++i) data[i] = data[i % 97];  // matches near and far
  const std::vector<uint8_t> encoded = EncodeAdc(data);
  std::vector<uint8_t> out(data.size());
  ASSERT_TRUE(DecodeAdc(encoded, out));
  EXPECT_EQ(out, data);
  std::vector<uint8_t> shorter(data.size() - 1);
  EXPECT_FALSE(DecodeAdc(encoded, shorter));  // more output than room
  std::vector<uint8_t> longer(data.size() + 1);
  EXPECT_FALSE(DecodeAdc(encoded, longer));  // less output than asked
  // The copy code refers to bytes before the start of the output, so decoding must fail.
  const std::vector<uint8_t> copyBeforeStart = {0x81, 'a', 'b', 0x40, 0x00, 0x05};
  std::vector<uint8_t> four(6);
  EXPECT_FALSE(DecodeAdc(copyBeforeStart, four));
  // The last code is missing bytes, so decoding must fail.
  const std::vector<uint8_t> cutCode = {0x80, 'a', 0x40, 0x00};
  EXPECT_FALSE(DecodeAdc(cutCode, four));
  // One byte repeated by an overlapping copy: 0x00 code copies 3 bytes from 1 back.
  const std::vector<uint8_t> run = {0x80, 'z', 0x00, 0x00};
  std::vector<uint8_t> zzzz(4);
  ASSERT_TRUE(DecodeAdc(run, zzzz));
  EXPECT_EQ(zzzz, std::vector<uint8_t>(4, 'z'));
}

TEST(UdifPlist, Base64IsReadStrictly) {
  std::vector<uint8_t> bytes;
  // Newlines and tabs inside the text are skipped.
  ASSERT_TRUE(DecodeBase64("aGVs\n\tbG8=", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
  // Missing padding, '=' in the middle, too much padding and a character outside the alphabet are
  // each refused.
  for (const char* bad : {"aGVsbG8", "aGV=sbG8", "a===", "aGVs*G8="}) {
    EXPECT_FALSE(DecodeBase64(bad, bytes)) << bad;
  }
}

}  // namespace
}  // namespace tessaport::testing

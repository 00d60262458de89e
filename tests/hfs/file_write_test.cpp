// Writing forks through open files: sizes around the allocation block, pieces of any size,
// growth in extents and Extents overflow records, truncation, the open and write failures,
// and a full volume. hfsutils reads back what was written and the volume checker passes.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/file_extents.h"

namespace tessaport::testing {
namespace {

constexpr FileResult kFailed = FileResult::kFailed;

ExtentDescriptor DataExtent(const std::vector<uint8_t>& record, size_t i) {
  return ExtentAt(record.data() + catalog::kDataExtents, i);
}

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    blockSize_ = volume().AllocBlockSize();
  }
  MountedVolume& volume() { return scratch_.Volume(); }
  void ExpectClean() { scratch_.ExpectClean(); }

  // Writes `name` in `runs` sessions of one block of data (and ten bytes of resource) each,
  // a small file written between them: each session's data block starts a new extent.
  // Answers the data fork's bytes.
  std::vector<uint8_t> WriteFragmented(const std::string& name, int runs) {
    std::vector<uint8_t> expected;
    for (int run = 0; run < runs; ++run) {
      MacFile file;
      const uint8_t flags = run == 0 ? kOpenCreate | kOpenTruncate | kOpenWrite : kOpenWrite;
      EXPECT_EQ(volume().OpenMacFile(name, flags, file), FileResult::kOk);
      EXPECT_EQ(volume().SeekDataFork(file, 0, 2), static_cast<uint32_t>(expected.size()));
      EXPECT_EQ(volume().SeekResourceFork(file, 0, 2), run * 10);
      const std::vector<uint8_t> block = PatternBytes(blockSize_, 10 + run);
      EXPECT_EQ(volume().WriteDataFork(file, block.data(), blockSize_), blockSize_);
      EXPECT_EQ(volume().WriteResourceFork(file, block.data(), 10), 10);
      expected.insert(expected.end(), block.begin(), block.end());
      EXPECT_EQ(volume().CloseMacFile(file), FileResult::kOk);
      EXPECT_EQ(WriteMacFile(volume(), name + " wall " + std::to_string(run), {1, 2, 3}),
                FileResult::kOk);
    }
    return expected;
  }

  ScratchVolume scratch_{8192, "Write"};
  uint32_t blockSize_ = 0;
};

// Lengths at the block edges, written in pieces that do and do not divide the block, read
// back through the engine and by hfsutils; each fork holds exactly the blocks it needs.
TEST_F(FileWrite, ForksOfEverySizeReadBack) {
  const uint32_t b = blockSize_;
  const std::vector<uint32_t> sizes = {0, 1, b - 1, b, b + 1, 3 * b, 300000};
  int n = 0;
  for (const uint32_t size : sizes) {
    for (const uint32_t piece : {7u, b, 65536u}) {
      const std::string name = "f" + std::to_string(n++);
      const std::vector<uint8_t> data = PatternBytes(size, n);
      const std::vector<uint8_t> resource = PatternBytes(size / 2 + 3, n + 1000);
      const uint64_t freeBefore = volume().FreeBytes();
      ASSERT_EQ(WriteMacFile(volume(), name, data, resource, piece), FileResult::kOk) << name;
      const uint64_t blocks = (size + b - 1) / b + (resource.size() + b - 1) / b;
      EXPECT_EQ(freeBefore - volume().FreeBytes(), blocks * b) << name;
      EXPECT_EQ(ReadWholeFork(volume(), name, false), data) << name;
      EXPECT_EQ(ReadWholeFork(volume(), name, true), resource) << name;
      const std::vector<uint8_t> record = CatalogRecordAt(volume(), name);
      EXPECT_EQ(GetU32(record.data() + catalog::kDataLogicalLength), size);
      EXPECT_EQ(GetU32(record.data() + catalog::kDataPhysicalLength), (size + b - 1) / b * b);
    }
  }
  ExpectClean();
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(scratch_.Path());
  ASSERT_TRUE(oracle);
  n = 0;
  for (const uint32_t size : sizes) {
    for (int piece = 0; piece < 3; ++piece) {
      const std::string name = "f" + std::to_string(n++);
      EXPECT_EQ(oracle->ReadData(name), PatternBytes(size, n)) << name;
      EXPECT_EQ(oracle->ReadResource(name), PatternBytes(size / 2 + 3, n + 1000)) << name;
    }
  }
}

// Writes out of order: a seek back into written data, a write across the buffered block,
// a write past the end (the gap reads as zeros).
TEST_F(FileWrite, OverwritesAndGapsKeepTheirBytes) {
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("mixed", kOpenCreate | kOpenWrite | kOpenRead, file),
            FileResult::kOk);
  std::vector<uint8_t> expected = PatternBytes(5000, 1);
  ASSERT_EQ(volume().WriteDataFork(file, expected.data(), 5000), 5000);
  const std::vector<uint8_t> patch = PatternBytes(1500, 2);
  ASSERT_EQ(volume().SeekDataFork(file, 700, 0), 700);
  ASSERT_EQ(volume().WriteDataFork(file, patch.data(), 1500), 1500);
  std::copy(patch.begin(), patch.end(), expected.begin() + 700);
  ASSERT_EQ(volume().SeekDataFork(file, 9000, 0), 9000);
  ASSERT_EQ(volume().WriteDataFork(file, patch.data(), 10), 10);
  expected.resize(9000, 0);
  expected.insert(expected.end(), patch.begin(), patch.begin() + 10);
  std::vector<uint8_t> read(expected.size());
  ASSERT_EQ(volume().SeekDataFork(file, 0, 0), 0);
  ASSERT_EQ(volume().ReadDataFork(file, read.data(), static_cast<uint32_t>(read.size())),
            static_cast<int64_t>(read.size()));
  EXPECT_EQ(read, expected);
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  EXPECT_EQ(ReadWholeFork(volume(), "mixed", false), expected);
  ExpectClean();
}

// A file written in small pieces onto an empty volume ends with one extent; a file that
// is appended to with another file in the way gets a new extent each time, and its fourth
// run starts an overflow record keyed at the file block where that run begins.
TEST_F(FileWrite, RunsExtendTheLastExtentOrGoToOverflowRecords) {
  ASSERT_EQ(WriteMacFile(volume(), "one", PatternBytes(20 * blockSize_, 1), {}, 100),
            FileResult::kOk);
  std::vector<uint8_t> record = CatalogRecordAt(volume(), "one");
  EXPECT_EQ(DataExtent(record, 0).count, 20);
  EXPECT_EQ(DataExtent(record, 1).count, 0);

  const uint32_t overflowBefore = volume().Tree(btree::kExtentsTree)->LeafRecords();
  const std::vector<uint8_t> expected = WriteFragmented("frag", 5);
  record = CatalogRecordAt(volume(), "frag");
  const uint32_t fileId = GetU32(record.data() + catalog::kFileId);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(DataExtent(record, i).count, 1) << i;
  EXPECT_EQ(volume().Tree(btree::kExtentsTree)->LeafRecords(), overflowBefore + 1);
  KeyBuffer key{};
  RecordBuffer overflow{};
  TreeCursor cursor;
  ASSERT_EQ(volume().SearchRecord(btree::kExtentsTree, SearchKey::Extents(0, fileId, 3), cursor,
                                  key, overflow),
            SearchResult::kFound);
  EXPECT_EQ(ExtentAt(overflow.data(), 0).count, 1);
  EXPECT_EQ(ExtentAt(overflow.data(), 1).count, 1);
  EXPECT_EQ(ReadWholeFork(volume(), "frag", false), expected);
  ExpectClean();
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(scratch_.Path());
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->ReadData("frag"), expected);
}

// A fork that grows takes the free blocks right after its last extent before any others,
// wherever the latest allocation ended.
TEST_F(FileWrite, AForkGrowsInPlaceWhenTheBlocksAfterItAreFree) {
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_EQ(WriteMacFile(volume(), name, PatternBytes(blockSize_, 1)), FileResult::kOk);
  }
  const ExtentDescriptor first = DataExtent(CatalogRecordAt(volume(), "a"), 0);
  EXPECT_EQ(DataExtent(CatalogRecordAt(volume(), "b"), 0).start, first.start + 1);
  ASSERT_EQ(volume().DeleteMacFile("b"), FileResult::kOk);
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("a", kOpenWrite, file), FileResult::kOk);
  ASSERT_EQ(volume().SeekDataFork(file, 0, 2), blockSize_);
  const std::vector<uint8_t> more = PatternBytes(blockSize_, 2);
  ASSERT_EQ(volume().WriteDataFork(file, more.data(), blockSize_), blockSize_);
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  const std::vector<uint8_t> record = CatalogRecordAt(volume(), "a");
  EXPECT_EQ(DataExtent(record, 0).start, first.start);
  EXPECT_EQ(DataExtent(record, 0).count, 2);
  EXPECT_EQ(DataExtent(record, 1).count, 0);
  ExpectClean();
}

// Opening an existing file with create and truncate empties both forks, overflow records
// and all, and keeps its ID; the blocks return to the volume.
TEST_F(FileWrite, TruncateKeepsTheFileId) {
  const uint64_t freeAtStart = volume().FreeBytes();
  const uint32_t overflowAtStart = volume().Tree(btree::kExtentsTree)->LeafRecords();
  WriteFragmented("victim", 4);
  ASSERT_GT(volume().Tree(btree::kExtentsTree)->LeafRecords(), overflowAtStart);
  const uint32_t id = GetU32(CatalogRecordAt(volume(), "victim").data() + catalog::kFileId);
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("victim", kOpenCreate | kOpenTruncate | kOpenWrite, file),
            FileResult::kOk);
  EXPECT_EQ(FileId(file), id);
  EXPECT_EQ(DataLength(file), 0u);
  EXPECT_EQ(ResourceLength(file), 0u);
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  const std::vector<uint8_t> record = CatalogRecordAt(volume(), "victim");
  EXPECT_EQ(GetU32(record.data() + catalog::kFileId), id);
  for (size_t field : {catalog::kDataLogicalLength, catalog::kDataPhysicalLength,
                       catalog::kRsrcLogicalLength, catalog::kRsrcPhysicalLength}) {
    EXPECT_EQ(GetU32(record.data() + field), 0u) << field;
  }
  EXPECT_EQ(volume().Tree(btree::kExtentsTree)->LeafRecords(), overflowAtStart);
  EXPECT_EQ(volume().FreeBytes(), freeAtStart - 4 * blockSize_);  // the small files' blocks
  ExpectClean();
}

TEST_F(FileWrite, OpenAndWriteFailures) {
  ASSERT_EQ(WriteMacFile(volume(), "exists", {1, 2, 3}), FileResult::kOk);
  ASSERT_EQ(volume().CreateMacFolder("folder"), FileResult::kOk);
  const struct {
    const char* path;
    uint8_t flags;
    FileResult result;
  } opens[] = {
      {"missing", kOpenRead, FileResult::kNotFound},
      {"missing", kOpenWrite, FileResult::kNotFound},
      {"exists", kOpenCreate | kOpenWrite, FileResult::kExists},
      {"folder", kOpenRead, FileResult::kNotAFile},
      {"folder", kOpenCreate | kOpenTruncate | kOpenWrite, FileResult::kNotAFile},
      {"no folder:file", kOpenCreate | kOpenWrite, FileResult::kNotFound},
      {"exists:file", kOpenCreate | kOpenWrite, FileResult::kNotFound},
      {"folder:", kOpenCreate | kOpenWrite, FileResult::kFailed},  // no name
  };
  for (const auto& open : opens) {
    MacFile file;
    EXPECT_EQ(volume().OpenMacFile(open.path, open.flags, file), open.result) << open.path;
  }
  EXPECT_EQ(ListFolder(volume(), "").size(), 2u);  // nothing was created

  MacFile file;
  const uint8_t byte = 7;
  EXPECT_EQ(volume().WriteDataFork(file, &byte, 1), kFailed);  // never opened
  ASSERT_EQ(volume().OpenMacFile("exists", kOpenRead, file), FileResult::kOk);
  EXPECT_EQ(volume().WriteDataFork(file, &byte, 0), 0);
  EXPECT_EQ(volume().WriteDataFork(file, &byte, 1),
            FileResult::kWrongDirection);
  EXPECT_EQ(volume().WriteResourceFork(file, &byte, 1),
            FileResult::kWrongDirection);
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  EXPECT_EQ(volume().WriteDataFork(file, &byte, 1), kFailed);  // closed
  EXPECT_EQ(volume().CloseMacFile(file), FileResult::kFailed);
  EXPECT_EQ(ReadWholeFork(volume(), "exists", false), (std::vector<uint8_t>{1, 2, 3}));
}

// Type, creator and Finder flags set through the open file reach the catalog at close, and
// hfsutils lists them; a file opened for reading writes nothing at close.
TEST_F(FileWrite, TypeCreatorAndFlagsThroughAnOpenFile) {
  ASSERT_EQ(WriteMacFile(volume(), "typed", {1}), FileResult::kOk);
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("typed", kOpenRead | kOpenWrite, file), FileResult::kOk);
  SetFileTypeCreator(file, {'T', 'E', 'X', 'T'}, {'t', 't', 'x', 't'});
  SetFinderFlags(file, catalog::kInvisibleFlag);
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  ASSERT_EQ(volume().OpenMacFile("typed", kOpenRead, file), FileResult::kOk);
  SetFileTypeCreator(file, {'X', 'X', 'X', 'X'}, {'Y', 'Y', 'Y', 'Y'});  // not written
  const uint64_t writes = volume().Cache()->DeviceWrites();
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  EXPECT_EQ(volume().Cache()->DeviceWrites(), writes);
  ExpectClean();
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(scratch_.Path());
  ASSERT_TRUE(oracle);
  const auto listed = oracle->List("");
  ASSERT_TRUE(listed && listed->size() == 1);
  EXPECT_EQ(listed->front().type, "TEXT");
  EXPECT_EQ(listed->front().creator, "ttxt");
  EXPECT_TRUE(listed->front().invisible);
}

// A write larger than the free space answers -8 and keeps nothing of itself; the file keeps
// what earlier writes put there, its lengths say so, and the other files are untouched.
TEST_F(FileWrite, FullVolumeLosesNothingWritten) {
  const std::vector<uint8_t> other = PatternBytes(10000, 5);
  ASSERT_EQ(WriteMacFile(volume(), "other", other), FileResult::kOk);
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("big", kOpenCreate | kOpenWrite, file), FileResult::kOk);
  const std::vector<uint8_t> piece = PatternBytes(100000, 6);
  std::vector<uint8_t> written;
  Result<uint32_t> result = FileResult::kFailed;
  while ((result = volume().WriteDataFork(file, piece.data(), 100000)) == 100000u) {
    written.insert(written.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(result, FileResult::kVolumeFull);
  EXPECT_EQ(DataLength(file), written.size());
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  EXPECT_LT(volume().FreeBytes(), 100000u);
  EXPECT_EQ(ReadWholeFork(volume(), "big", false), written);
  EXPECT_EQ(ReadWholeFork(volume(), "other", false), other);
  ExpectClean();
  // Deleting it gives the space back.
  ASSERT_EQ(volume().DeleteMacFile("big"), FileResult::kOk);
  EXPECT_GT(volume().FreeBytes(), written.size());
  ExpectClean();
}

// The engine refuses every change on a locked volume, and the image stays as it was.
TEST(FileWriteLocked, EveryChangeIsRefused) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  // Lock the volume: the MDB's attribute bit 15 (software lock).
  std::vector<uint8_t> image = ReadFileBytes(path);
  image[1024 + 10] |= 0x80;
  WriteFileBytes(path, image);
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  ASSERT_TRUE(volume.ReadOnly());
  MacFile file;
  EXPECT_EQ(volume.OpenMacFile("new", kOpenCreate | kOpenWrite, file), FileResult::kReadOnly);
  EXPECT_EQ(volume.OpenMacFile("Read Me", kOpenWrite, file), FileResult::kReadOnly);
  EXPECT_EQ(volume.CreateMacFolder("new folder"), FileResult::kReadOnly);
  EXPECT_EQ(volume.DeleteMacFile("Read Me"), FileResult::kReadOnly);
  EXPECT_EQ(volume.DeleteMacFolder("Empty"), FileResult::kReadOnly);
  EXPECT_EQ(volume.RenameMacItem("Read Me", "Read You"), FileResult::kReadOnly);
  volume.UnmountVolume();
  EXPECT_EQ(ReadFileBytes(path), image);
}

}  // namespace
}  // namespace tessaport::testing

namespace tessaport::testing {
namespace {

// 10,000 files in one folder; every other one deleted; a large file written into the
// holes, its extents spread over many Extents overflow records. hfsutils lists the folder
// and reads the large file back; the checker passes.
TEST(FileWriteLarge, ManyFilesThenAFileIntoTheirHoles) {
  TempDir dir;
  const std::string path = FormattedImage(dir.File("many.img"), 40000, "Many");
  constexpr int kFiles = 10000;
  auto name = [](int i) { return "Many:file " + std::to_string(i); };
  const std::vector<uint8_t> large = PatternBytes(1500 * 1024, 3);
  {
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    ASSERT_EQ(volume.CreateMacFolder("Many"), FileResult::kOk);
    for (int i = 0; i < kFiles; ++i) {
      ASSERT_EQ(WriteMacFile(volume, name(i), {static_cast<uint8_t>(i)}), FileResult::kOk) << i;
    }
    // The rest of the volume taken, so that the large file has only the holes.
    MacFile filler;
    ASSERT_EQ(volume.OpenMacFile("filler", kOpenCreate | kOpenWrite, filler), FileResult::kOk);
    const std::vector<uint8_t> block(512, 0xEE);
    while (volume.WriteDataFork(filler, block.data(), 512) == 512) {
    }
    ASSERT_EQ(volume.CloseMacFile(filler), FileResult::kOk);
    for (int i = 0; i < kFiles; i += 2) ASSERT_EQ(volume.DeleteMacFile(name(i)), FileResult::kOk);
    ASSERT_EQ(WriteMacFile(volume, "large", large), FileResult::kOk);
    EXPECT_GT(volume.Tree(btree::kExtentsTree)->LeafRecords(), 500u);
  }
  const VerifyResult result = CheckImage(path);
  EXPECT_TRUE(result.Clean()) << Describe(result);
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
  ASSERT_TRUE(oracle);
  const auto listed = oracle->List("Many");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), static_cast<size_t>(kFiles / 2));
  EXPECT_EQ(oracle->ReadData("large"), large);
  EXPECT_EQ(oracle->ReadData("Many:file 9999"), std::vector<uint8_t>{static_cast<uint8_t>(9999)});
}

}  // namespace
}  // namespace tessaport::testing

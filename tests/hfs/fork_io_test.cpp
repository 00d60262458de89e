// Reading forks through open files: pieces of every size, the logical end, seeks, and the
// failures of open, read and close.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

class ForkIo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mounted_.MountResult(), kMountOk); }

  MountedImage mounted_{RichVolumePath()};
  MountedVolume& volume_ = mounted_.Volume();
};

TEST_F(ForkIo, PiecesOfAnySizeReadTheSameBytes) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  const std::vector<uint8_t> data = oracle->ReadData("Both Forks").value();
  const std::vector<uint8_t> resource = oracle->ReadResource("Both Forks").value();
  for (uint32_t piece : {1u, 7u, 511u, 512u, 513u, 1024u, 4096u, 100000u}) {
    EXPECT_EQ(ReadWholeFork(volume_, "Both Forks", false, piece), data) << piece;
    EXPECT_EQ(ReadWholeFork(volume_, "Both Forks", true, piece), resource) << piece;
  }
}

TEST_F(ForkIo, ReadsStopAtTheLogicalEnd) {
  MacFile file;
  ASSERT_EQ(volume_.OpenMacFile("Read Me", kOpenRead, file), kFileOk);  // 100 bytes
  std::vector<uint8_t> buffer(200, 0xAA);
  EXPECT_EQ(volume_.SeekDataFork(file, 90, 0), 90);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 50), 10);  // only up to the end
  EXPECT_EQ(buffer[10], 0xAA);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 50), 0);   // at the end
  EXPECT_EQ(volume_.ReadResourceFork(file, buffer.data(), 50), 0);  // empty fork
  EXPECT_EQ(volume_.CloseMacFile(file), kFileOk);
}

TEST_F(ForkIo, Seeks) {
  MacFile file;
  ASSERT_EQ(volume_.OpenMacFile("Read Me", kOpenRead, file), kFileOk);
  const struct {
    int64_t offset;
    int origin;
    int64_t result;
  } seeks[] = {{10, 2, 90},   {5, 1, 95},  {-20, 1, 75}, {3, 0, 3},     {7, 9, 3},
               {-1, 0, kFileFailed},     {200, 2, kFileFailed}, {150, 0, 150}};
  for (const auto& s : seeks) {
    EXPECT_EQ(volume_.SeekDataFork(file, s.offset, s.origin), s.result)
        << s.offset << " from " << s.origin;
  }
  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), 0);  // past the end
  EXPECT_EQ(volume_.SeekResourceFork(file, 0, 2), 0);
  volume_.CloseMacFile(file);
}

TEST_F(ForkIo, OpenAndCloseFailures) {
  MacFile file;
  EXPECT_EQ(volume_.OpenMacFile("No Such File", kOpenRead, file), kFileNotFound);
  EXPECT_EQ(volume_.OpenMacFile("Nowhere:x", kOpenRead, file), kFileNotFound);
  EXPECT_EQ(volume_.OpenMacFile("Docs", kOpenRead, file), kNotAFile);
  // Writing, creating and truncating belong to the write side.
  EXPECT_EQ(volume_.OpenMacFile("hello", kOpenRead | kOpenWrite, file), kFileFailed);
  EXPECT_EQ(volume_.OpenMacFile("new", kOpenCreate | kOpenWrite, file), kFileFailed);

  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), kFileFailed);  // never opened
  ASSERT_EQ(volume_.OpenMacFile("hello", kOpenRead, file), kFileOk);
  EXPECT_EQ(volume_.CloseMacFile(file), kFileOk);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), kFileFailed);  // closed
  EXPECT_EQ(volume_.SeekDataFork(file, 0, 0), kFileFailed);
  EXPECT_EQ(volume_.CloseMacFile(file), kFileFailed);
}

TEST(ForkIoVolumes, ClosingAReadOnlyFileWritesNothing) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  const std::vector<uint8_t> before = ReadFileBytes(path);
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), kMountOk);
    ASSERT_TRUE(ReadWholeFork(mounted.Volume(), "Both Forks", true));
  }
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(ForkIoVolumes, AllocationBlocksOf64KiBHaveNoForkBuffers) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  {
    HfsImageEditor editor(path);
    PutU32(editor.Mdb() + mdb::kAlBlkSiz, 65536);
    PutU16(editor.Mdb() + mdb::kNmAlBlks, 6);
    std::fill_n(editor.Mdb() + mdb::kCTExtRec, kExtentRecordSize, 0);
    std::fill_n(editor.Mdb() + mdb::kXTExtRec, kExtentRecordSize, 0);
    PutU16(editor.Mdb() + mdb::kCTExtRec + 2, 1);
    PutU16(editor.Mdb() + mdb::kXTExtRec + 2, 1);
    editor.Save();
  }
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), kMountOk);
  MacFile file;
  EXPECT_EQ(mounted.Volume().OpenMacFile("big", kOpenRead, file), kNoMemory);
}

}  // namespace
}  // namespace tessaport::testing

// Reading forks through open files: pieces of every size, the logical end, seeks, and the
// failures of open, read and close.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {
namespace {

// Each test gets a fresh fixture, so mounted_ opens the rich sample volume before SetUp runs;
// SetUp then stops the test if that mount failed.
class ForkIo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mounted_.MountResult(), MountResult::kOk); }

  MountedImage mounted_{RichVolumePath()};
  // This must stay declared after mounted_, because members are initialized in declaration order
  // and the reference is taken from the mounted image.
  MountedVolume& volume_ = mounted_.Volume();
};

TEST_F(ForkIo, PiecesOfAnySizeReadTheSameBytes) {
  // hfsutils reads the same image separately and serves as the reference for the expected bytes of
  // both forks.
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  const std::vector<uint8_t> data = oracle->ReadData("Both Forks").value();
  const std::vector<uint8_t> resource = oracle->ReadResource("Both Forks").value();
  // The sizes 1 and 7 force many tiny reads, 511, 512 and 513 fall on either side of 512, and
  // 100000 asks for a large piece in one call.
  for (uint32_t piece : {1u, 7u, 511u, 512u, 513u, 1024u, 4096u, 100000u}) {
    EXPECT_EQ(ReadWholeFork(volume_, "Both Forks", false, piece), data) << piece;
    EXPECT_EQ(ReadWholeFork(volume_, "Both Forks", true, piece), resource) << piece;
  }
}

TEST_F(ForkIo, ReadsStopAtTheLogicalEnd) {
  MacFile file;
  ASSERT_EQ(volume_.OpenMacFile("Read Me", kOpenRead, file), FileResult::kOk);  // 100 bytes
  std::vector<uint8_t> buffer(200, 0xAA);
  EXPECT_EQ(volume_.SeekDataFork(file, 90, 0), 90);
  // The position is 90 of 100 bytes, so a 50-byte request returns 10; buffer[10] keeping 0xAA
  // shows nothing was written past the count.
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 50), 10);  // only up to the end
  EXPECT_EQ(buffer[10], 0xAA);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 50), 0);   // at the end
  // The resource fork has its own position, and this file's resource fork is empty.
  EXPECT_EQ(volume_.ReadResourceFork(file, buffer.data(), 50), 0);  // empty fork
  EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kOk);
}

constexpr FileResult kFailed = FileResult::kFailed;

TEST_F(ForkIo, Seeks) {
  MacFile file;
  ASSERT_EQ(volume_.OpenMacFile("Read Me", kOpenRead, file), FileResult::kOk);
  // Each seek starts from where the one before left off: origin 0 counts from the start, 1 from
  // the current position, and 2 backwards from the end, so {10, 2} gives 100 - 10 = 90. Origin 9
  // is unknown and reports the position as 3, a negative target fails, and 150 past the end is
  // allowed.
  const struct {
    int64_t offset;
    int origin;
    Result<uint32_t> result;
  } seeks[] = {{10, 2, 90}, {5, 1, 95},       {-20, 1, 75},      {3, 0, 3},
               {7, 9, 3},   {-1, 0, kFailed}, {200, 2, kFailed}, {150, 0, 150}};
  for (const auto& s : seeks) {
    EXPECT_EQ(volume_.SeekDataFork(file, s.offset, s.origin), s.result)
        << s.offset << " from " << s.origin;
  }
  std::vector<uint8_t> buffer(10);
  // The last seek left the position at 150, beyond the 100-byte end.
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), 0);  // past the end
  // Seeking the empty resource fork to its end gives 0, whatever the data fork's position.
  EXPECT_EQ(volume_.SeekResourceFork(file, 0, 2), 0);
  EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kOk);
}

TEST_F(ForkIo, OpenAndCloseFailures) {
  MacFile file;
  EXPECT_EQ(volume_.OpenMacFile("No Such File", kOpenRead, file), FileResult::kNotFound);
  EXPECT_EQ(volume_.OpenMacFile("Nowhere:x", kOpenRead, file), FileResult::kNotFound);
  EXPECT_EQ(volume_.OpenMacFile("Docs", kOpenRead, file), FileResult::kNotAFile);
  // The failures of opening for writing: file_write_test.cpp (this volume is shared).

  std::vector<uint8_t> buffer(10);
  // The failed opens above leave the default-constructed file unopened.
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), kFailed);  // never opened
  ASSERT_EQ(volume_.OpenMacFile("hello", kOpenRead, file), FileResult::kOk);
  EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kOk);
  EXPECT_EQ(volume_.ReadDataFork(file, buffer.data(), 10), kFailed);  // closed
  EXPECT_EQ(volume_.SeekDataFork(file, 0, 0), kFailed);
  // A second close of the same file fails.
  EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kFailed);
}

TEST(ForkIoVolumes, ClosingAReadOnlyFileWritesNothing) {
  TempDir dir;
  // Working on a copy keeps the byte comparison free of other tests' changes.
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  const std::vector<uint8_t> before = ReadFileBytes(path);
  {
    // The image is unmounted when this scope ends, before the bytes are compared again.
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    ASSERT_TRUE(ReadWholeFork(mounted.Volume(), "Both Forks", true));
  }
  EXPECT_EQ(ReadFileBytes(path), before);
}

// A 5000 MB volume made by the formatter has allocation blocks of more than 64 KiB; a file
// hfsutils copies in reads back in pieces of every kind.
TEST(ForkIoVolumes, AllocationBlocksOver64KiBAreRead) {
  TempDir dir;
  const std::string path = dir.File("large.img");
  {
    DiskContext disks;
    ASSERT_EQ(CreateBlankImage(path, 5000 * kImageBytesPerMegabyte, false), kFormatOk);
    const ImageAttachResult attached = AttachImage(disks, path);
    ASSERT_TRUE(attached.unit) << ImageErrorText(attached.error);
    // The scope ends here, so the disk context is gone before hfsutils opens the image.
    ASSERT_EQ(InitializeWholeDisk(disks, *attached.unit, "Large"), kFormatOk);
  }
  const std::vector<uint8_t> data = PatternBytes(300000, 9);
  {
    std::optional<HfsutilsImage> image = HfsutilsImage::Open(path);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->PutData("file", data));
  }
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  ASSERT_GT(mounted.Volume().AllocBlockSize(), 65536u);
  // 1000-byte pieces often cross block boundaries, 65536 is smaller than one block, and 1 MiB is
  // larger than the whole 300000-byte file.
  for (uint32_t piece : {1000u, 65536u, 1u << 20}) {
    EXPECT_EQ(ReadWholeFork(mounted.Volume(), "file", false, piece), data) << piece;
  }
}

}  // namespace
}  // namespace tessaport::testing

// New blank images: sizes, sparse files, and files that are refused or replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "format/blank_image.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// st_blocks counts 512-byte units. Under a megabyte allocated for a 300 MB file shows the file is
// sparse and not written out.
TEST(BlankImageTest, MakesAZeroFilledSparseFile) {
  TempDir dir;
  const std::string path = dir.File("big.hda");
  ASSERT_EQ(CreateBlankImage(path, 300 * kImageBytesPerMegabyte, false), kFormatOk);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(static_cast<uint64_t>(info.st_size), 300 * kImageBytesPerMegabyte);
  EXPECT_LT(static_cast<uint64_t>(info.st_blocks) * 512, kImageBytesPerMegabyte)
      << "the file takes (almost) no space";

  ASSERT_EQ(CreateBlankImage(dir.File("floppy.img"), kImageBytes1440K, false), kFormatOk);
  // A small image reads back as the full size, all zero bytes.
  EXPECT_EQ(ReadFileBytes(dir.File("floppy.img")), std::vector<uint8_t>(kImageBytes1440K));
}

TEST(BlankImageTest, RefusesAnExistingFileUnlessToldToReplaceIt) {
  TempDir dir;
  const std::string path = dir.File("disk.img");
  WriteFileBytes(path, std::vector<uint8_t>(4096, 0xEE));
  // Without the replace flag an existing file is refused, and its 0xEE bytes stay.
  EXPECT_EQ(CreateBlankImage(path, kImageBytes800K, false), kImageExists);
  EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>(4096, 0xEE));
  EXPECT_EQ(CreateBlankImage(path, kImageBytes800K, true), kFormatOk);
  EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>(kImageBytes800K));

  int why = 0;
  // A path that names a folder is refused even with replace set, and the folder survives.
  EXPECT_EQ(CreateBlankImage(dir.Path().string(), kImageBytes800K, true, &why), kImageNotAFile);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
  // When the file cannot be created, the system error is passed back through the last argument:
  // here ENOENT, because the folder does not exist.
  EXPECT_EQ(CreateBlankImage(dir.File("no/such/folder.img"), kImageBytes800K, false, &why),
            kImageCreateFailed);
  EXPECT_EQ(why, ENOENT);
}

TEST(BlankImageTest, RefusesSizesThatAreNotWholeBlocks) {
  TempDir dir;
  // Zero bytes, 1000 bytes (not a multiple of 512) and one megabyte over the maximum are all
  // refused. None of them leaves a file behind.
  for (uint64_t bytes : {uint64_t{0}, uint64_t{1000},
                         (kMaxImageMegabytes + 1) * kImageBytesPerMegabyte}) {
    EXPECT_EQ(CreateBlankImage(dir.File("x.img"), bytes, false), kImageBadSize) << bytes;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.img")));
}

}  // namespace
}  // namespace tessaport::testing

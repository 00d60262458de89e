// Positioned reads and writes of image files, through the cached read window.
#include <gtest/gtest.h>

#include "disk/image/image_file.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {
namespace {

TEST(ImageFile, ReadsSeeEveryWriteAndSizeChange) {
  TempDir dir;
  const std::string path = dir.File("image.img");
  const size_t size = 200000;  // whole 16 KiB windows and a partial one
  std::vector<uint8_t> bytes = PatternBytes(size, 1);
  WriteFileBytes(path, bytes);
  ImageFile::OpenResult opened = ImageFile::Open(path);
  ASSERT_TRUE(opened.file) << ImageErrorText(opened.error);
  ImageFile& file = *opened.file;

  auto expectRead = [&](uint64_t offset, size_t length) {
    std::vector<uint8_t> out(length);
    ASSERT_TRUE(file.ReadAt(offset, length, out.data())) << offset << "+" << length;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + static_cast<ptrdiff_t>(offset)))
        << offset << "+" << length;
  };
  expectRead(1024, 512);
  expectRead(16384 - 100, 512);  // across two windows
  expectRead(196608 + 100, size - 196608 - 100);  // in the last, partial window
  for (uint64_t at = 0; at + 512 <= size; at += 7 * 4096) expectRead(at, 512);  // many windows
  expectRead(0, size);
  std::vector<uint8_t> out(512);
  EXPECT_FALSE(file.ReadAt(size - 100, 512, out.data()));

  // A write into the cached window shows at once.
  expectRead(2048, 512);
  const std::vector<uint8_t> patch = PatternBytes(512, 2);
  ASSERT_TRUE(file.WriteAt(2048, patch.size(), patch.data()));
  std::copy(patch.begin(), patch.end(), bytes.begin() + 2048);
  expectRead(2048, 512);
  expectRead(1900, 300);

  ASSERT_TRUE(file.ZeroAndResize(4096));
  bytes.assign(4096, 0);
  expectRead(2048, 512);
  EXPECT_FALSE(file.ReadAt(4096, 512, out.data()));
}

}  // namespace
}  // namespace tessaport::testing

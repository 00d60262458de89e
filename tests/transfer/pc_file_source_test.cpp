// A PC file read through PcFileSource hands out its bytes in order whatever the sizes
// asked for: small reads are served from a larger read ahead, large ones go straight to
// the caller, and reads at a position or a rewind do not disturb what comes next.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "fixtures/temp_dir.h"
#include "transfer/byte_stream.h"

namespace tessaport::testing {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Reads the whole source with the sizes given (repeating the last), answering the bytes.
std::vector<uint8_t> ReadInSizes(PcFileSource& file, const std::vector<size_t>& sizes) {
  std::vector<uint8_t> all;
  for (size_t i = 0;; ++i) {
    const size_t want = sizes[std::min(i, sizes.size() - 1)];
    std::vector<uint8_t> piece(want);
    const TransferResult<size_t> got = file.Read(piece.data(), want);
    EXPECT_TRUE(got.Ok());
    if (!got || *got == 0) break;
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(*got));
    if (*got < want) break;  // only the end answers short
  }
  return all;
}

TEST(PcFileSource, ReadsInAnySizesGiveTheFileInOrder) {
  struct Case {
    size_t fileSize;
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {0, {128}},
      {137, {128, 9, 1}},                // a MacBinary header, then the body
      {137, {200}},                      // more than the file in one go
      {40000, {128, kPieceSize}},        // small then large: the read ahead is used up first
      {40000, {kPieceSize, 3, kPieceSize + 5}},
      {40000, {1000}},
      {kPieceSize * 2, {kPieceSize}},    // exactly whole pieces
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Pattern(c.fileSize);
    WriteFileBytes(dir.File("f"), bytes);
    PcFileSource file(dir.File("f"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), c.fileSize);
    EXPECT_EQ(ReadInSizes(file, c.sizes), bytes) << c.fileSize << " read first " << c.sizes[0];
  }
}

TEST(PcFileSource, ReadsAtAPositionAndRewindsKeepTheReadingInOrder) {
  TempDir dir;
  const std::vector<uint8_t> bytes = Pattern(20000);
  WriteFileBytes(dir.File("f"), bytes);
  PcFileSource file(dir.File("f"));
  ASSERT_TRUE(file.IsOpen());
  std::vector<uint8_t> head(100);
  ASSERT_EQ(file.Read(head.data(), head.size()), size_t{100});
  std::vector<uint8_t> tail(50);
  ASSERT_TRUE(file.ReadAt(19950, tail.data(), tail.size()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin() + 19950));
  std::vector<uint8_t> next(100);
  ASSERT_EQ(file.Read(next.data(), next.size()), size_t{100});
  EXPECT_TRUE(std::equal(next.begin(), next.end(), bytes.begin() + 100));
  EXPECT_FALSE(file.ReadAt(19990, tail.data(), tail.size()));  // past the end

  ASSERT_TRUE(file.Rewind());
  EXPECT_EQ(ReadInSizes(file, {7, 300}), bytes);
}

}  // namespace
}  // namespace tessaport::testing

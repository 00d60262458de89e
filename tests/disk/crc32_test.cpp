// CRC-32: the published check value, and agreement with a bit-at-a-time reference over
// every length and alignment around the eight-byte steps, whole or continued in two parts.
#include <gtest/gtest.h>

#include <vector>

#include "disk/crc32.h"

namespace tessaport::testing {
namespace {

uint32_t BitwiseCrc32(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32, MatchesTheCheckValueAndABitwiseReferenceWholeOrInParts) {
  const auto* check = reinterpret_cast<const uint8_t*>("123456789");
  EXPECT_EQ(Crc32(check, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(check, 0), 0u);

  std::vector<uint8_t> bytes(64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t length = 0; offset + length <= bytes.size(); ++length) {
      const uint8_t* data = bytes.data() + offset;
      const uint32_t expected = BitwiseCrc32(data, length);
      ASSERT_EQ(Crc32(data, length), expected) << offset << " " << length;
      const size_t split = length / 3;
      ASSERT_EQ(Crc32(data + split, length - split, Crc32(data, split)), expected)
          << offset << " " << length;
    }
  }
}

}  // namespace
}  // namespace tessaport::testing

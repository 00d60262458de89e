/*
 * Validates a volume name: it must be non-empty, within the format length, and hold no colon,
 * blank, delete or control byte.
 */
#include "format/volume_name.h"

#include <algorithm>
#include <cstdint>

namespace tessaport {

namespace {

constexpr uint8_t kMacNonBreakingSpace = 0xCA;
constexpr uint8_t kDelete = 0x7F;

bool IsRefusedCharacter(char c) {
  const auto byte = static_cast<uint8_t>(c);
  // The unsigned cast keeps high Mac Roman bytes from reading as negative.
  return byte <= ' ' || byte == kDelete || byte == kMacNonBreakingSpace || c == ':';
}

}  // namespace

bool IsValidVolumeName(std::string_view macName) {
  return !macName.empty() && macName.size() <= kMaxFormatNameLength &&
         std::none_of(macName.begin(), macName.end(), IsRefusedCharacter);
}

}  // namespace tessaport

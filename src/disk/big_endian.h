// Big-endian fields of on-disk and in-file structures, read and written at each use.
#pragma once

#include <cstdint>

namespace tessaport {

// For example, 0x1234 becomes 0x3412. The cast drops the bits that `v << 8` pushes above 16.
constexpr uint16_t SwapWord(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t SwapLong(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The most significant byte comes first whatever the host order, so bytes 12 34 read as 0x1234.
constexpr uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Each byte is widened to uint32_t before shifting, so a first byte of 0x80 or above never shifts
// into the sign bit of an int.
constexpr uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// The high byte is stored first. Each cast keeps the low eight bits of the shifted value.
constexpr void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
constexpr void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace tessaport

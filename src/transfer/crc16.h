// CRC-16/XMODEM: polynomial 0x1021, initial value 0, most significant bit first, no
// reflection, no final XOR. The MacBinary II header CRC and the BinHex 4.0 section CRCs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaport {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t crc = b << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[b] = static_cast<uint16_t>(crc);
  }
  return table;
}

// Entry b is the CRC of byte b shifted into a zero register (entry 1 is 0x1021).
inline constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

constexpr uint16_t UpdateCrc16(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(kCrc16Table[((crc >> 8) ^ byte) & 0xFF] ^ (crc << 8));
}

constexpr uint16_t UpdateCrc16(uint16_t crc, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) crc = UpdateCrc16(crc, bytes[i]);
  return crc;
}

}  // namespace tessaport

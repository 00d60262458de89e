// CRC-32 (the polynomial of zlib, PNG and Ethernet), for checksums of files we write
// ourselves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport {

// The CRC of `length` bytes, continuing from `crc` (0 to start).
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);

}  // namespace tessaport

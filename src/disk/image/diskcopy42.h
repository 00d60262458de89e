// DiskCopy 4.2 images: an 84-byte header (name, data and tag sizes, their checksums),
// then the disk's data, then its tags.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport {

inline constexpr size_t kDiskCopyHeaderSize = 84;
inline constexpr size_t kDiskCopyNameLength = 0;     // Pascal string, at most 63 characters
inline constexpr size_t kDiskCopyDataSize = 64;
inline constexpr size_t kDiskCopyTagSize = 68;
inline constexpr size_t kDiskCopyDataChecksum = 72;
inline constexpr size_t kDiskCopyTagChecksum = 76;
inline constexpr size_t kDiskCopyMagic = 82;         // 0x0100
inline constexpr uint16_t kDiskCopyMagicValue = 0x0100;

// True when `header` (84 bytes) describes a DiskCopy 4.2 image of `fileSize` bytes.
bool IsDiskCopy42Header(const uint8_t* header, uint64_t fileSize);

// The checksum of a data area: for each big-endian 16-bit word, add it, then rotate the
// 32-bit sum right by one bit. `sum` carries a running checksum over consecutive pieces
// (each of an even length but the last).
uint32_t DiskCopy42Checksum(const uint8_t* data, size_t length, uint32_t sum = 0);

}  // namespace tessaport

// NDIF images (Disk Copy 6): the disk's chunks in the data fork, mapped by the 'bcem'
// resource (id 128) of the resource fork. All numbers are big-endian (docs/ndif.md):
//   0    version (2), driver kind (2)
//   4    volume name, a Pascal string in 64 bytes
//   68   the disk's sectors (512 bytes each)
//   72   the most sectors a chunk holds
//   124  the number of chunk entries
//   128  chunk entries, 12 bytes each: the first sector (24 bits) and the kind (8 bits),
//        the offset of the stored bytes in the data fork, their length
// A chunk runs to the next entry's first sector; the last entry, of kind 0xFF, ends the map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "disk/image/image_chunks.h"

namespace tessaport {

namespace ndif {
inline constexpr uint32_t kMapType = 0x6263656D;  // 'bcem'
inline constexpr size_t kSectorCount = 68;
inline constexpr size_t kEntryCount = 124;
inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kEntrySize = 12;
inline constexpr uint8_t kChunkZero = 0x00;
inline constexpr uint8_t kChunkRaw = 0x02;
inline constexpr uint8_t kChunkKenCode = 0x80;
inline constexpr uint8_t kChunkRle = 0x81;
inline constexpr uint8_t kChunkLzh = 0x82;
inline constexpr uint8_t kChunkAdc = 0x83;
inline constexpr uint8_t kChunkStuffIt = 0xF0;
inline constexpr uint8_t kChunkEnd = 0xFF;
}  // namespace ndif

struct NdifMap {
  uint64_t sectorCount = 0;
  std::vector<ImageChunk> chunks;
};

// Reads a 'bcem' resource into a checked chunk map whose stored bytes lie in a data fork of
// `dataForkLength` bytes starting at `dataForkOffset` of the file; answers what is wrong, or
// nothing.
[[nodiscard]] std::optional<ImageDefect> ParseNdifMap(std::span<const uint8_t> bcem,
                                                      uint64_t dataForkOffset,
                                                      uint64_t dataForkLength, NdifMap& map);

}  // namespace tessaport

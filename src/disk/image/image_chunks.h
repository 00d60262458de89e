// The chunk map of a compressed disk image (UDIF, NDIF): which sectors of the disk each
// chunk gives, how it is stored, and where its bytes lie in the image file. Sectors are
// 512 bytes. A map is checked whole before it is used (CheckChunkMap), so that a read
// never follows a chunk outside the file or decompresses one beyond its size.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "disk/image/image_defect.h"

namespace tessaport {

enum class ChunkKind : uint8_t {
  kZero,    // zeros; nothing stored
  kIgnore,  // sectors the image leaves out; read as zeros
  kRaw,     // stored as they are
  kAdc,     // Apple Data Compression (adc.h)
  kZlib,
  kBzip2,
};

struct ImageChunk {
  uint64_t firstSector = 0;
  uint64_t sectorCount = 0;
  ChunkKind kind = ChunkKind::kZero;
  uint64_t fileOffset = 0;  // of the stored bytes
  uint64_t fileLength = 0;
};

// The largest chunk that is decompressed whole (real images use 1 MiB or less).
inline constexpr uint64_t kMaxCompressedChunkSectors = 1u << 16;  // 32 MiB
inline constexpr uint64_t kMaxStoredChunkBytes = 64u << 20;

// Sorts the chunks by their first sector and checks the map against a disk of
// `diskSectors` sectors and a stored area of the file [areaStart, areaEnd): chunks may not
// overlap or reach past the disk, stored bytes must lie in the area, compressed chunks and
// their stored bytes must not exceed the limits above, raw chunks must store exactly their
// sectors. Answers what is wrong, or nothing. Sectors no chunk gives read as zeros.
[[nodiscard]] std::optional<ImageDefect> CheckChunkMap(std::vector<ImageChunk>& chunks,
                                                       uint64_t diskSectors, uint64_t areaStart,
                                                       uint64_t areaEnd);

}  // namespace tessaport

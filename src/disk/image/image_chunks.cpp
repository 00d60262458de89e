#include "disk/image/image_chunks.h"

#include <algorithm>

#include "disk/status.h"

namespace tessaport {

std::string_view ChunkKindName(ChunkKind kind) {
  switch (kind) {
    case ChunkKind::kZero: return "zero";
    case ChunkKind::kIgnore: return "ignored";
    case ChunkKind::kRaw: return "raw";
    case ChunkKind::kAdc: return "ADC";
    case ChunkKind::kZlib: return "zlib";
    case ChunkKind::kBzip2: return "bzip2";
  }
  return "unknown";
}

std::string CheckChunkMap(std::vector<ImageChunk>& chunks, uint64_t diskSectors,
                          uint64_t areaStart, uint64_t areaEnd) {
  std::erase_if(chunks, [](const ImageChunk& chunk) { return chunk.sectorCount == 0; });
  std::stable_sort(chunks.begin(), chunks.end(), [](const ImageChunk& a, const ImageChunk& b) {
    return a.firstSector < b.firstSector;
  });
  uint64_t end = 0;
  for (const ImageChunk& chunk : chunks) {
    const std::string at = "the chunk at sector " + std::to_string(chunk.firstSector);
    if (chunk.firstSector < end) return at + " overlaps the one before it";
    if (chunk.firstSector > diskSectors || chunk.sectorCount > diskSectors - chunk.firstSector) {
      return at + " reaches past the end of the disk";
    }
    end = chunk.firstSector + chunk.sectorCount;
    if (chunk.kind == ChunkKind::kZero || chunk.kind == ChunkKind::kIgnore) continue;
    if (chunk.fileOffset < areaStart || chunk.fileOffset > areaEnd ||
        chunk.fileLength > areaEnd - chunk.fileOffset) {
      return at + " lies outside the image's data";
    }
    if (chunk.kind == ChunkKind::kRaw) {
      if (chunk.fileLength != chunk.sectorCount * kBlockSize) {
        return at + " stores " + std::to_string(chunk.fileLength) + " bytes for " +
               std::to_string(chunk.sectorCount) + " sectors";
      }
      continue;
    }
    if (chunk.sectorCount > kMaxCompressedChunkSectors || chunk.fileLength > kMaxStoredChunkBytes) {
      return at + " is too large";
    }
  }
  return {};
}

}  // namespace tessaport

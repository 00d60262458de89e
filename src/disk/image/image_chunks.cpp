/*
 * Normalises a chunk map and checks it in one pass. Empty chunks are dropped, the rest are ordered
 * by first sector, and each chunk is then checked against the end of the one before it, the disk
 * size, the stored area and the size limits. The first defect found is returned, carrying that
 * chunk's first sector.
 */
#include "disk/image/image_chunks.h"

#include <algorithm>

#include "disk/status.h"

namespace tessaport {

std::optional<ImageDefect> CheckChunkMap(std::vector<ImageChunk>& chunks, uint64_t diskSectors,
                                         uint64_t areaStart, uint64_t areaEnd) {
  // Chunks with no sectors are removed before checking, so they can never count as overlapping.
  std::erase_if(chunks, [](const ImageChunk& chunk) { return chunk.sectorCount == 0; });
  // The stable sort keeps file order among chunks that start at the same sector, so the later one
  // of them is reported as overlapping.
  std::stable_sort(chunks.begin(), chunks.end(), [](const ImageChunk& a, const ImageChunk& b) {
    return a.firstSector < b.firstSector;
  });
  uint64_t end = 0;
  for (const ImageChunk& chunk : chunks) {
    const auto defect = [&](ImageDefectKind kind) {
      ImageDefect found = DefectOf(kind);
      found.sector = chunk.firstSector;
      return found;
    };
    // `end` is one past the previous chunk's last sector, and gaps are allowed. For example, after
    // a chunk covering sectors 0 to 99, a chunk starting at sector 99 overlaps.
    if (chunk.firstSector < end) return defect(ImageDefectKind::kChunkOverlaps);
    // The test subtracts rather than adds, and it tests firstSector first, so neither side can
    // wrap.
    if (chunk.firstSector > diskSectors || chunk.sectorCount > diskSectors - chunk.firstSector) {
      return defect(ImageDefectKind::kChunkPastDisk);
    }
    end = chunk.firstSector + chunk.sectorCount;
    // Zero and ignore chunks store no bytes, so their file fields are not checked.
    if (chunk.kind == ChunkKind::kZero || chunk.kind == ChunkKind::kIgnore) continue;
    // The stored bytes must lie within [areaStart, areaEnd), tested in the same wrap-free way.
    if (chunk.fileOffset < areaStart || chunk.fileOffset > areaEnd ||
        chunk.fileLength > areaEnd - chunk.fileOffset) {
      return defect(ImageDefectKind::kChunkOutsideData);
    }
    if (chunk.kind == ChunkKind::kRaw) {
      if (chunk.fileLength != chunk.sectorCount * kBlockSize) {
        ImageDefect found = defect(ImageDefectKind::kRawChunkSize);
        found.sectorCount = chunk.sectorCount;
        found.byteCount = chunk.fileLength;
        return found;
      }
      continue;
    }
    // The limits apply only to compressed kinds, since raw chunks are held to their exact size
    // just above.
    if (chunk.sectorCount > kMaxCompressedChunkSectors || chunk.fileLength > kMaxStoredChunkBytes) {
      return defect(ImageDefectKind::kChunkTooLarge);
    }
  }
  return std::nullopt;
}

}  // namespace tessaport

/*
 * Turns an NDIF 'bcem' resource into a chunk map: the header gives the disk's sector count and the
 * number of entries, and each 12-byte entry starts a chunk that runs to the next entry's first
 * sector. Kinds this program does not read are refused, and the finished list goes to
 * CheckChunkMap with the data fork's bounds.
 */
#include "disk/image/ndif.h"

#include "disk/big_endian.h"

namespace tessaport {

namespace {

// Builds the defect for a kind ParseNdifMap does not read: a named compression for the four known
// ones, otherwise an unknown-chunk defect carrying the kind byte.
ImageDefect KindRefusal(uint8_t kind) {
  switch (kind) {
    case ndif::kChunkKenCode: return UnreadCompressionDefect(ChunkCompression::kKenCode);
    case ndif::kChunkRle: return UnreadCompressionDefect(ChunkCompression::kRle);
    case ndif::kChunkLzh: return UnreadCompressionDefect(ChunkCompression::kLzh);
    case ndif::kChunkStuffIt: return UnreadCompressionDefect(ChunkCompression::kStuffIt);
    default: return UnknownChunkDefect(ImageDefectKind::kNdifUnknownChunk, kind);
  }
}

}  // namespace

std::optional<ImageDefect> ParseNdifMap(std::span<const uint8_t> bcem, uint64_t dataForkOffset,
                                        uint64_t dataForkLength, NdifMap& map) {
  map = {};
  if (bcem.size() < ndif::kHeaderSize) return DefectOf(ImageDefectKind::kNdifMapCut);
  const uint8_t* p = bcem.data();
  map.sectorCount = GetU32(p + ndif::kSectorCount);
  const uint32_t count = GetU32(p + ndif::kEntryCount);
  if (map.sectorCount == 0) return DefectOf(ImageDefectKind::kNdifNoSectors);
  // A 248-byte resource holds (248 - 128) / 12 = 10 entries, so a count of 11 is refused before
  // any entry is read.
  if (count == 0 || count > (bcem.size() - ndif::kHeaderSize) / ndif::kEntrySize) {
    return DefectOf(ImageDefectKind::kNdifMapOvercounted);
  }
  bool ended = false;
  for (uint32_t i = 0; i < count && !ended; ++i) {
    const uint8_t* e = p + ndif::kHeaderSize + size_t{i} * ndif::kEntrySize;
    const uint64_t sector = GetU32(e) >> 8;
    const uint8_t kind = e[3];
    // Each entry sizes the chunk before it, so first sectors must strictly rise; the end entry
    // does this too, which sizes the last real chunk.
    if (!map.chunks.empty()) {
      ImageChunk& before = map.chunks.back();
      if (sector <= before.firstSector) return DefectOf(ImageDefectKind::kNdifChunksOutOfOrder);
      before.sectorCount = sector - before.firstSector;
    }
    if (kind == ndif::kChunkEnd) {
      ended = true;
      break;
    }
    ImageChunk chunk;
    switch (kind) {
      case ndif::kChunkZero: chunk.kind = ChunkKind::kZero; break;
      case ndif::kChunkRaw: chunk.kind = ChunkKind::kRaw; break;
      case ndif::kChunkAdc: chunk.kind = ChunkKind::kAdc; break;
      default: return KindRefusal(kind);
    }
    chunk.firstSector = sector;
    chunk.fileOffset = dataForkOffset + GetU32(e + 4);
    chunk.fileLength = GetU32(e + 8);
    map.chunks.push_back(chunk);
  }
  if (!ended) return DefectOf(ImageDefectKind::kNdifNoEnd);
  return CheckChunkMap(map.chunks, map.sectorCount, dataForkOffset,
                       dataForkOffset + dataForkLength);
}

}  // namespace tessaport

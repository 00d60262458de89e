#include "disk/image/ndif.h"

#include <cstdio>

#include "disk/big_endian.h"

namespace tessaport {

namespace {

std::string KindRefusal(uint8_t kind) {
  const char* name = kind == ndif::kChunkKenCode  ? "KenCode"
                     : kind == ndif::kChunkRle     ? "RLE"
                     : kind == ndif::kChunkLzh     ? "LZH"
                     : kind == ndif::kChunkStuffIt ? "StuffIt"
                                                   : nullptr;
  if (name != nullptr) {
    return std::string("it holds ") + name + "-compressed chunks, which this program does not read";
  }
  char code[5];
  std::snprintf(code, sizeof code, "%02X", kind);
  return std::string("it holds chunks of an unknown kind (0x") + code + ")";
}

}  // namespace

std::string ParseNdifMap(std::span<const uint8_t> bcem, uint64_t dataForkOffset,
                         uint64_t dataForkLength, NdifMap& map) {
  map = {};
  if (bcem.size() < ndif::kHeaderSize) return "its 'bcem' map is cut short";
  const uint8_t* p = bcem.data();
  map.sectorCount = GetU32(p + ndif::kSectorCount);
  const uint32_t count = GetU32(p + ndif::kEntryCount);
  if (map.sectorCount == 0) return "its 'bcem' map gives a disk of no sectors";
  if (count == 0 || count > (bcem.size() - ndif::kHeaderSize) / ndif::kEntrySize) {
    return "its 'bcem' map counts more chunks than it holds";
  }
  bool ended = false;
  for (uint32_t i = 0; i < count && !ended; ++i) {
    const uint8_t* e = p + ndif::kHeaderSize + size_t{i} * ndif::kEntrySize;
    const uint64_t sector = GetU32(e) >> 8;
    const uint8_t kind = e[3];
    if (!map.chunks.empty()) {
      ImageChunk& before = map.chunks.back();
      if (sector <= before.firstSector) return "its 'bcem' map's chunks are out of order";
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
  if (!ended) return "its 'bcem' map has no end entry";
  return CheckChunkMap(map.chunks, map.sectorCount, dataForkOffset,
                       dataForkOffset + dataForkLength);
}

}  // namespace tessaport

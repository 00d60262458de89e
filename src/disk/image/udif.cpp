#include "disk/image/udif.h"

#include <cstdio>

#include "disk/big_endian.h"
#include "disk/image/udif_plist.h"

namespace tessaport {

namespace {

uint64_t GetU64(const uint8_t* p) { return (uint64_t{GetU32(p)} << 32) | GetU32(p + 4); }

}  // namespace

bool IsUdifTrailer(std::span<const uint8_t> tail) {
  return tail.size() == udif::kTrailerSize && GetU32(tail.data()) == udif::kTrailerMagic;
}

std::string ParseUdifTrailer(std::span<const uint8_t> tail, uint64_t fileSize,
                             UdifTrailer& trailer) {
  if (!IsUdifTrailer(tail)) return "no koly trailer";
  const uint8_t* p = tail.data();
  if (GetU32(p + 4) != udif::kVersion || GetU32(p + udif::kHeaderSize) != udif::kTrailerSize) {
    return "a koly trailer of an unknown version";
  }
  trailer.dataForkOffset = GetU64(p + udif::kDataForkOffset);
  trailer.dataForkLength = GetU64(p + udif::kDataForkLength);
  trailer.xmlOffset = GetU64(p + udif::kXmlOffset);
  trailer.xmlLength = GetU64(p + udif::kXmlLength);
  trailer.sectorCount = GetU64(p + udif::kSectorCount);
  trailer.dataChecksum = {GetU32(p + udif::kDataChecksumType), GetU32(p + udif::kDataChecksumBits),
                          GetU32(p + udif::kDataChecksum)};
  trailer.masterChecksum = {GetU32(p + udif::kMasterChecksumType),
                            GetU32(p + udif::kMasterChecksumBits), GetU32(p + udif::kMasterChecksum)};
  const uint64_t body = fileSize - udif::kTrailerSize;  // the trailer is in the file
  if (trailer.dataForkOffset > body || trailer.dataForkLength > body - trailer.dataForkOffset) {
    return "the data fork lies outside the file";
  }
  if (trailer.xmlLength == 0) return "no property list (an image older than UDIF 6.3?)";
  if (trailer.xmlOffset > body || trailer.xmlLength > body - trailer.xmlOffset) {
    return "the property list lies outside the file";
  }
  if (trailer.xmlLength > udif::kMaxXmlLength) return "the property list is too large";
  if (trailer.sectorCount == 0 || trailer.sectorCount > UINT32_MAX) {
    return "a disk of " + std::to_string(trailer.sectorCount) + " sectors";
  }
  return {};
}

std::string ParseUdifBlkx(std::span<const uint8_t> table, uint64_t dataForkOffset,
                          std::vector<ImageChunk>& chunks, UdifTable& info) {
  if (table.size() < udif::kTableHeaderSize || GetU32(table.data()) != udif::kTableMagic) {
    return "a blkx table without its mish header";
  }
  const uint8_t* p = table.data();
  const uint64_t first = GetU64(p + udif::kTableFirstSector);
  const uint64_t sectors = GetU64(p + udif::kTableSectorCount);
  const uint32_t count = GetU32(p + udif::kTableChunkCount);
  if (count > (table.size() - udif::kTableHeaderSize) / udif::kChunkEntrySize) {
    return "a blkx table counts more chunks than it holds";
  }
  if (first > UINT32_MAX || sectors > UINT32_MAX) return "a blkx table beyond any disk";
  info = {first, sectors,
          {GetU32(p + udif::kTableChecksumType), GetU32(p + udif::kTableChecksumBits),
           GetU32(p + udif::kTableChecksum)}};
  uint64_t next = 0;  // sectors of this table given so far
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = p + udif::kTableHeaderSize + size_t{i} * udif::kChunkEntrySize;
    const uint32_t type = GetU32(e + udif::kChunkType);
    if (type == udif::kChunkComment) continue;
    if (type == udif::kChunkEnd) break;
    ImageChunk chunk;
    switch (type) {
      case udif::kChunkZero: chunk.kind = ChunkKind::kZero; break;
      case udif::kChunkRaw: chunk.kind = ChunkKind::kRaw; break;
      case udif::kChunkIgnore: chunk.kind = ChunkKind::kIgnore; break;
      case udif::kChunkAdc: chunk.kind = ChunkKind::kAdc; break;
      case udif::kChunkZlib: chunk.kind = ChunkKind::kZlib; break;
      case udif::kChunkBzip2: chunk.kind = ChunkKind::kBzip2; break;
      case udif::kChunkLzfse: return "it holds LZFSE-compressed chunks, which this program does not read";
      case udif::kChunkLzma: return "it holds LZMA-compressed chunks, which this program does not read";
      default: {
        char code[9];
        std::snprintf(code, sizeof code, "%08X", type);
        return std::string("it holds chunks of an unknown kind (0x") + code + ")";
      }
    }
    const uint64_t sector = GetU64(e + udif::kChunkSector);
    chunk.sectorCount = GetU64(e + udif::kChunkSectorCount);
    if (sector < next) return "a blkx table's chunks are out of order or overlap";
    if (sector > sectors || chunk.sectorCount > sectors - sector) {
      return "a chunk reaches past its blkx table's sectors";
    }
    next = sector + chunk.sectorCount;
    chunk.firstSector = first + sector;
    const uint64_t offset = GetU64(e + udif::kChunkOffset);
    chunk.fileLength = GetU64(e + udif::kChunkLength);
    if (offset > UINT64_MAX - dataForkOffset) return "a chunk lies outside the data fork";
    chunk.fileOffset = dataForkOffset + offset;
    chunks.push_back(chunk);
  }
  return {};
}

std::string ParseUdifMap(const UdifTrailer& trailer, std::string_view xml, UdifMap& map) {
  map = {};
  map.trailer = trailer;
  UdifPlist plist;
  if (std::string error = ParseUdifPlist(xml, plist); !error.empty()) return error;
  for (const std::vector<uint8_t>& table : plist.blkx) {
    UdifTable info;
    if (std::string error = ParseUdifBlkx(table, trailer.dataForkOffset, map.chunks, info);
        !error.empty()) {
      return error;
    }
    map.tables.push_back(info);
  }
  return CheckChunkMap(map.chunks, trailer.sectorCount, trailer.dataForkOffset,
                       trailer.dataForkOffset + trailer.dataForkLength);
}

}  // namespace tessaport

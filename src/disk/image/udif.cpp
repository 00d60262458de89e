/*
 * Reads a UDIF image's description in three steps: the koly trailer locates the data fork and
 * property list and gives the disk's sector count, each 'blkx' table from the property list adds
 * its chunks, and CheckChunkMap checks the combined list against the trailer. Each step answers
 * the first defect it finds.
 */
#include "disk/image/udif.h"

#include "disk/big_endian.h"
#include "disk/image/udif_plist.h"

namespace tessaport {

namespace {

uint64_t GetU64(const uint8_t* p) { return (uint64_t{GetU32(p)} << 32) | GetU32(p + 4); }

}  // namespace

// Only an exact 512-byte tail counts, so a file shorter than the trailer is never taken for UDIF.
bool IsUdifTrailer(std::span<const uint8_t> tail) {
  return tail.size() == udif::kTrailerSize && GetU32(tail.data()) == udif::kTrailerMagic;
}

std::optional<ImageDefect> ParseUdifTrailer(std::span<const uint8_t> tail, uint64_t fileSize,
                                            UdifTrailer& trailer) {
  if (!IsUdifTrailer(tail)) return DefectOf(ImageDefectKind::kNoTrailer);
  const uint8_t* p = tail.data();
  if (GetU32(p + 4) != udif::kVersion || GetU32(p + udif::kHeaderSize) != udif::kTrailerSize) {
    return DefectOf(ImageDefectKind::kTrailerVersion);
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
  // Forks and the property list must lie in the bytes before the trailer, tested as offset, then
  // length, so no sum overflows.
  const uint64_t body = fileSize - udif::kTrailerSize;  // the trailer is in the file
  if (trailer.dataForkOffset > body || trailer.dataForkLength > body - trailer.dataForkOffset) {
    return DefectOf(ImageDefectKind::kUdifDataForkOutsideFile);
  }
  if (trailer.xmlLength == 0) return DefectOf(ImageDefectKind::kNoPropertyList);
  if (trailer.xmlOffset > body || trailer.xmlLength > body - trailer.xmlOffset) {
    return DefectOf(ImageDefectKind::kPropertyListOutsideFile);
  }
  if (trailer.xmlLength > udif::kMaxXmlLength) {
    return DefectOf(ImageDefectKind::kPropertyListTooLarge);
  }
  // The defect carries the count read, such as 0 or 2^32.
  if (trailer.sectorCount == 0 || trailer.sectorCount > UINT32_MAX) {
    ImageDefect defect = DefectOf(ImageDefectKind::kDiskSize);
    defect.sectorCount = trailer.sectorCount;
    return defect;
  }
  return std::nullopt;
}

std::optional<ImageDefect> ParseUdifBlkx(std::span<const uint8_t> table, uint64_t dataForkOffset,
                                         std::vector<ImageChunk>& chunks, UdifTable& info) {
  if (table.size() < udif::kTableHeaderSize || GetU32(table.data()) != udif::kTableMagic) {
    return DefectOf(ImageDefectKind::kTableNoMish);
  }
  const uint8_t* p = table.data();
  const uint64_t first = GetU64(p + udif::kTableFirstSector);
  const uint64_t sectors = GetU64(p + udif::kTableSectorCount);
  const uint32_t count = GetU32(p + udif::kTableChunkCount);
  // A 284-byte table has room for (284 - 204) / 40 = 2 entries.
  if (count > (table.size() - udif::kTableHeaderSize) / udif::kChunkEntrySize) {
    return DefectOf(ImageDefectKind::kTableOvercounted);
  }
  if (first > UINT32_MAX || sectors > UINT32_MAX) {
    return DefectOf(ImageDefectKind::kTableBeyondDisk);
  }
  info = {first, sectors,
          {GetU32(p + udif::kTableChecksumType), GetU32(p + udif::kTableChecksumBits),
           GetU32(p + udif::kTableChecksum)}};
  // A chunk may start at or after next, leaving a gap, but not before it.
  uint64_t next = 0;  // sectors of this table given so far
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = p + udif::kTableHeaderSize + size_t{i} * udif::kChunkEntrySize;
    const uint32_t type = GetU32(e + udif::kChunkType);
    // Comment entries leave next alone; an end entry stops the table, and entries after it are
    // never read.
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
      case udif::kChunkLzfse: return UnreadCompressionDefect(ChunkCompression::kLzfse);
      case udif::kChunkLzma: return UnreadCompressionDefect(ChunkCompression::kLzma);
      default: return UnknownChunkDefect(ImageDefectKind::kUdifUnknownChunk, type);
    }
    const uint64_t sector = GetU64(e + udif::kChunkSector);
    chunk.sectorCount = GetU64(e + udif::kChunkSectorCount);
    if (sector < next) return DefectOf(ImageDefectKind::kTableChunksOutOfOrder);
    // Sectors are relative to the table: with 100 sectors, a chunk at 90 of 20 sectors fails
    // because 20 > 100 - 90.
    if (sector > sectors || chunk.sectorCount > sectors - sector) {
      return DefectOf(ImageDefectKind::kChunkPastTable);
    }
    next = sector + chunk.sectorCount;
    // Both terms are at most UINT32_MAX here, so the absolute sector fits.
    chunk.firstSector = first + sector;
    const uint64_t offset = GetU64(e + udif::kChunkOffset);
    chunk.fileLength = GetU64(e + udif::kChunkLength);
    // Only overflow is checked here; the data fork's bounds are handed to CheckChunkMap later.
    if (offset > UINT64_MAX - dataForkOffset) {
      return DefectOf(ImageDefectKind::kChunkOutsideDataFork);
    }
    chunk.fileOffset = dataForkOffset + offset;
    chunks.push_back(chunk);
  }
  return std::nullopt;
}

std::optional<ImageDefect> ParseUdifMap(const UdifTrailer& trailer, std::string_view xml,
                                        UdifMap& map) {
  map = {};
  map.trailer = trailer;
  UdifPlist plist;
  if (std::optional<ImageDefect> defect = ParseUdifPlist(xml, plist)) return defect;
  // All tables feed one chunk list, and tables[i] describes the i-th table of the property list.
  for (const std::vector<uint8_t>& table : plist.blkx) {
    UdifTable info;
    if (std::optional<ImageDefect> defect =
            ParseUdifBlkx(table, trailer.dataForkOffset, map.chunks, info)) {
      return defect;
    }
    map.tables.push_back(info);
  }
  // With a trailer that ParseUdifTrailer accepted, the data fork ends within the file, so this sum
  // does not overflow.
  return CheckChunkMap(map.chunks, trailer.sectorCount, trailer.dataForkOffset,
                       trailer.dataForkOffset + trailer.dataForkLength);
}

}  // namespace tessaport

// What is wrong in the structure of a compressed disk image (an NDIF 'bcem' map, a UDIF
// trailer, property list or blkx table, a chunk map): a kind and the numbers or names of
// the data it points at. The front ends make the words (ui/image_error_text).
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

// Chunk compressions the images may hold that this program does not read.
enum class ChunkCompression : uint8_t {
  kKenCode,
  kRle,
  kLzh,
  kStuffIt,
  kLzfse,
  kLzma,
};

enum class ImageDefectKind : uint8_t {
  kReadFailed,  // a read of the image's own structure failed
  // NDIF
  kDataForkOutsideFile,  // the data fork the forks give lies outside the file
  kNdifMapCut,
  kNdifNoSectors,
  kNdifMapOvercounted,  // counts more chunks than it holds
  kNdifChunksOutOfOrder,
  kNdifNoEnd,
  kNdifUnknownChunk,  // `code`, one byte
  // Either format: `compression`.
  kUnreadCompression,
  // UDIF trailer
  kNoTrailer,
  kTrailerVersion,
  kUdifDataForkOutsideFile,
  kNoPropertyList,
  kPropertyListOutsideFile,
  kPropertyListTooLarge,
  kDiskSize,  // `sectorCount`: none, or more than 32 bits count
  // UDIF property list; `at` is the byte where reading stopped, `tag` an element's name.
  kPlistNoPlist,
  kPlistNotClosed,  // `tag`
  kPlistTextAfterEnd,
  kPlistTooDeep,
  kPlistValueExpected,
  kPlistUnknownEmptyElement,  // `tag`
  kPlistUnknownElement,       // `tag`
  kPlistKeyExpected,
  kPlistBadKey,
  kPlistBadText,  // `tag`
  kNoBlkxList,
  kBlkxNoData,
  kBlkxDataNotBase64,
  // UDIF blkx tables
  kTableNoMish,
  kTableOvercounted,  // counts more chunks than it holds
  kTableBeyondDisk,
  kUdifUnknownChunk,  // `code`, four bytes
  kTableChunksOutOfOrder,
  kChunkPastTable,
  kChunkOutsideDataFork,
  // The chunk map of either format; `sector` is the chunk's first sector.
  kChunkOverlaps,
  kChunkPastDisk,
  kChunkOutsideData,
  kRawChunkSize,  // `byteCount` stored for `sectorCount` sectors
  kChunkTooLarge,
};

struct ImageDefect {
  ImageDefectKind kind = ImageDefectKind::kReadFailed;
  uint64_t sector = 0;
  uint64_t sectorCount = 0;
  uint64_t byteCount = 0;
  uint64_t at = 0;
  uint32_t code = 0;
  ChunkCompression compression = ChunkCompression::kKenCode;
  std::string tag;

  bool operator==(const ImageDefect&) const = default;
};

// A defect of `kind`; the parser sets the data it names.
inline ImageDefect DefectOf(ImageDefectKind kind) {
  ImageDefect defect;
  defect.kind = kind;
  return defect;
}

// Chunks of a compression this program does not read.
inline ImageDefect UnreadCompressionDefect(ChunkCompression compression) {
  ImageDefect defect = DefectOf(ImageDefectKind::kUnreadCompression);
  defect.compression = compression;
  return defect;
}

// Chunks of a kind the format does not define (kNdifUnknownChunk, kUdifUnknownChunk).
inline ImageDefect UnknownChunkDefect(ImageDefectKind kind, uint32_t code) {
  ImageDefect defect = DefectOf(kind);
  defect.code = code;
  return defect;
}

}  // namespace tessaport

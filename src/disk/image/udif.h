// UDIF disk images (.dmg): the disk's chunks in the data fork, described by 'blkx' tables
// in an XML property list; both located by the 512-byte "koly" trailer at the end of the
// file. All numbers are big-endian (docs/udif.md has the layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "disk/image/image_chunks.h"

namespace tessaport {

namespace udif {
inline constexpr size_t kTrailerSize = 512;
inline constexpr uint32_t kTrailerMagic = 0x6B6F6C79;  // 'koly'
inline constexpr size_t kVersion = 4;
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kDataForkOffset = 24;
inline constexpr size_t kDataForkLength = 32;
inline constexpr size_t kDataChecksumType = 80;
inline constexpr size_t kDataChecksumBits = 84;
inline constexpr size_t kDataChecksum = 88;
inline constexpr size_t kXmlOffset = 216;
inline constexpr size_t kXmlLength = 224;
inline constexpr size_t kMasterChecksumType = 352;
inline constexpr size_t kMasterChecksumBits = 356;
inline constexpr size_t kMasterChecksum = 360;
inline constexpr size_t kSectorCount = 492;
inline constexpr uint32_t kChecksumNone = 0;
inline constexpr uint32_t kChecksumCrc32 = 2;

inline constexpr uint32_t kTableMagic = 0x6D697368;  // 'mish'
inline constexpr size_t kTableFirstSector = 8;
inline constexpr size_t kTableSectorCount = 16;
inline constexpr size_t kTableChecksumType = 64;
inline constexpr size_t kTableChecksumBits = 68;
inline constexpr size_t kTableChecksum = 72;
inline constexpr size_t kTableChunkCount = 200;
inline constexpr size_t kTableHeaderSize = 204;
inline constexpr size_t kChunkEntrySize = 40;
inline constexpr size_t kChunkType = 0;
inline constexpr size_t kChunkSector = 8;
inline constexpr size_t kChunkSectorCount = 16;
inline constexpr size_t kChunkOffset = 24;
inline constexpr size_t kChunkLength = 32;

inline constexpr uint32_t kChunkZero = 0x00000000;
inline constexpr uint32_t kChunkRaw = 0x00000001;
inline constexpr uint32_t kChunkIgnore = 0x00000002;
inline constexpr uint32_t kChunkAdc = 0x80000004;
inline constexpr uint32_t kChunkZlib = 0x80000005;
inline constexpr uint32_t kChunkBzip2 = 0x80000006;
inline constexpr uint32_t kChunkLzfse = 0x80000007;
inline constexpr uint32_t kChunkLzma = 0x80000008;
inline constexpr uint32_t kChunkComment = 0x7FFFFFFE;
inline constexpr uint32_t kChunkEnd = 0xFFFFFFFF;

inline constexpr uint64_t kMaxXmlLength = 64u << 20;
}  // namespace udif

// A checksum as UDIF keeps one: its kind (udif::kChecksumCrc32...), its size in bits, and
// its first 32 bits (all of a CRC-32).
struct UdifChecksum {
  uint32_t type = 0;
  uint32_t bits = 0;
  uint32_t value = 0;
};

// What the trailer says.
struct UdifTrailer {
  uint64_t dataForkOffset = 0;
  uint64_t dataForkLength = 0;
  uint64_t xmlOffset = 0;
  uint64_t xmlLength = 0;
  uint64_t sectorCount = 0;
  UdifChecksum dataChecksum;    // of the data fork's bytes
  UdifChecksum masterChecksum;  // of the blkx tables' CRC-32s, in order
};

// A blkx table's sectors and the checksum of their decompressed bytes.
struct UdifTable {
  uint64_t firstSector = 0;
  uint64_t sectorCount = 0;
  UdifChecksum checksum;
};

// True when `tail` (the file's last 512 bytes) is a koly trailer.
bool IsUdifTrailer(std::span<const uint8_t> tail);

// Reads the trailer of a file of `fileSize` bytes; answers what is wrong, or nothing.
[[nodiscard]] std::optional<ImageDefect> ParseUdifTrailer(std::span<const uint8_t> tail,
                                                          uint64_t fileSize, UdifTrailer& trailer);

// Adds the chunks of one 'blkx' table to `chunks`, their offsets made absolute by the data
// fork's offset, and tells the table's sectors and checksum. Chunks must come in order
// within a table, each after the one before. Answers what is wrong, or nothing.
[[nodiscard]] std::optional<ImageDefect> ParseUdifBlkx(std::span<const uint8_t> table,
                                                       uint64_t dataForkOffset,
                                                       std::vector<ImageChunk>& chunks,
                                                       UdifTable& info);

// The trailer, the property list and every table, checked into one chunk map.
struct UdifMap {
  UdifTrailer trailer;
  std::vector<ImageChunk> chunks;
  std::vector<UdifTable> tables;  // in the property list's order
};
// `xml` is the property list the trailer locates. Answers what is wrong, or nothing.
[[nodiscard]] std::optional<ImageDefect> ParseUdifMap(const UdifTrailer& trailer,
                                                      std::string_view xml, UdifMap& map);

}  // namespace tessaport

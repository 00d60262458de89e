// The GUID partition table (GPT) as it lies on a disk: the protective MBR in block 0, the
// header in the first logical block after it (and its copy in the last one), and the array
// of partition entries it points at. Integers little-endian; block numbers in the disk's
// logical blocks. The header and the entry array each carry a CRC-32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaport::gpt {

// The protective MBR: one partition of this type covers the disk.
inline constexpr size_t kMbrSignature = 510;  // 0x55 0xAA
inline constexpr size_t kMbrFirstEntry = 446;
inline constexpr size_t kMbrEntrySize = 16;
inline constexpr size_t kMbrEntryType = 4;
inline constexpr uint8_t kProtectiveType = 0xEE;

inline constexpr char kSignature[] = "EFI PART";
inline constexpr size_t kHeaderSizeField = 12;   // u32
inline constexpr size_t kHeaderCrc = 16;         // u32, over the header with this field zero
inline constexpr size_t kMyLba = 24;             // u64
inline constexpr size_t kAlternateLba = 32;      // u64
inline constexpr size_t kEntriesLba = 72;        // u64
inline constexpr size_t kEntryCount = 80;        // u32
inline constexpr size_t kEntrySize = 84;         // u32
inline constexpr size_t kEntriesCrc = 88;        // u32
inline constexpr uint32_t kMinHeaderSize = 92;
inline constexpr uint32_t kMinEntrySize = 128;
// Bounds on what a header may ask for: the usual table is 128 entries of 128 bytes.
inline constexpr uint32_t kMaxEntrySize = 4096;
inline constexpr uint32_t kMaxEntryBytes = 1024 * 1024;

// A partition entry.
inline constexpr size_t kEntryType = 0;      // 16-byte GUID, its first three fields little-endian
inline constexpr size_t kEntryFirstLba = 32; // u64
inline constexpr size_t kEntryLastLba = 40;  // u64, inclusive

// 48465300-0000-11AA-AA11-00306543ECAC, Apple HFS and HFS+, as it is stored.
inline constexpr std::array<uint8_t, 16> kAppleHfsType = {0x00, 0x53, 0x46, 0x48, 0x00, 0x00,
                                                          0xAA, 0x11, 0xAA, 0x11, 0x00, 0x30,
                                                          0x65, 0x43, 0xEC, 0xAC};

// Whether block 0 is a protective MBR.
bool IsProtectiveMbr(std::span<const uint8_t> block);

// What a checked header says.
struct Header {
  uint64_t myLba = 0;
  uint64_t alternateLba = 0;
  uint64_t entriesLba = 0;
  uint32_t entryCount = 0;
  uint32_t entrySize = 0;
  uint32_t entriesCrc = 0;
};

// The header in `block` (one logical block) when its signature, size, CRC and entry bounds
// hold.
std::optional<Header> ParseHeader(std::span<const uint8_t> block);

// A partition of an Apple HFS/HFS+ type, in logical blocks.
struct ApplePartition {
  uint64_t firstLba = 0;
  uint64_t lastLba = 0;
};

// The Apple HFS/HFS+ partitions of an entry array whose CRC matches the header's; nothing
// when it does not.
std::optional<std::vector<ApplePartition>> ApplePartitions(const Header& header,
                                                           std::span<const uint8_t> entries);

}  // namespace tessaport::gpt

// The GUID partition table: recognising it, checking its header and entry array, and the
// scan's walk over its Apple HFS/HFS+ partitions.
#include "disk/guid_partition_table.h"

#include <algorithm>
#include <cstring>

#include "disk/crc32.h"
#include "disk/volume_device.h"

namespace tessaport {

namespace gpt {

namespace {

// Little-endian readers, since every GPT integer is stored low byte first, whatever the host's
// byte order.
uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint64_t GetLe64(const uint8_t* p) { return GetLe32(p) | (uint64_t{GetLe32(p + 4)} << 32); }

}  // namespace

// Needs the 0x55 0xAA signature at byte 510, then the protective type in any one of the four MBR
// partition entries.
bool IsProtectiveMbr(std::span<const uint8_t> block) {
  if (block.size() < 512 || block[kMbrSignature] != 0x55 || block[kMbrSignature + 1] != 0xAA) {
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (block[kMbrFirstEntry + i * kMbrEntrySize + kMbrEntryType] == kProtectiveType) return true;
  }
  return false;
}

std::optional<Header> ParseHeader(std::span<const uint8_t> block) {
  // Compares the eight signature characters only; sizeof counts the terminating NUL, which the
  // header does not store.
  if (block.size() < kMinHeaderSize ||
      std::memcmp(block.data(), kSignature, sizeof(kSignature) - 1) != 0) {
    return std::nullopt;
  }
  const uint32_t size = GetLe32(block.data() + kHeaderSizeField);
  // The size the header gives is bounded between the 92-byte minimum and the block, so the CRC
  // below covers only bytes that were read.
  if (size < kMinHeaderSize || size > block.size()) return std::nullopt;
  // The CRC was computed with its own field zero, so a copy with those four bytes cleared is
  // checked against the stored value.
  std::vector<uint8_t> copy(block.begin(), block.begin() + size);
  std::memset(copy.data() + kHeaderCrc, 0, 4);
  if (Crc32(copy.data(), copy.size()) != GetLe32(block.data() + kHeaderCrc)) return std::nullopt;
  Header header;
  header.myLba = GetLe64(block.data() + kMyLba);
  header.alternateLba = GetLe64(block.data() + kAlternateLba);
  header.entriesLba = GetLe64(block.data() + kEntriesLba);
  header.entryCount = GetLe32(block.data() + kEntryCount);
  header.entrySize = GetLe32(block.data() + kEntrySize);
  header.entriesCrc = GetLe32(block.data() + kEntriesCrc);
  // Bounds what a damaged header can ask the scan to read: an entry size from 128 to 4096 bytes, a
  // multiple of 8, at least one entry and at most 1 MiB in all. The usual 128 × 128 = 16384 bytes
  // passes.
  if (header.entrySize < kMinEntrySize || header.entrySize > kMaxEntrySize ||
      header.entrySize % 8 != 0 || header.entryCount == 0 ||
      uint64_t{header.entryCount} * header.entrySize > kMaxEntryBytes) {
    return std::nullopt;
  }
  return header;
}

std::optional<std::vector<ApplePartition>> ApplePartitions(const Header& header,
                                                           std::span<const uint8_t> entries) {
  // The CRC covers exactly entryCount × entrySize bytes; `entries` may be longer, since it is read
  // in whole blocks.
  const size_t bytes = size_t{header.entryCount} * header.entrySize;
  if (entries.size() < bytes || Crc32(entries.data(), bytes) != header.entriesCrc) return std::nullopt;
  std::vector<ApplePartition> found;
  for (size_t i = 0; i < header.entryCount; ++i) {
    const uint8_t* entry = entries.data() + i * header.entrySize;
    // The type is compared byte for byte with the GUID in its stored, partly little-endian form.
    if (!std::equal(kAppleHfsType.begin(), kAppleHfsType.end(), entry + kEntryType)) continue;
    const ApplePartition partition{GetLe64(entry + kEntryFirstLba), GetLe64(entry + kEntryLastLba)};
    // An entry whose last block lies before its first is dropped; one with first equal to last is
    // kept as a one-block partition.
    if (partition.lastLba >= partition.firstLba) found.push_back(partition);
  }
  return found;
}

}  // namespace gpt

// The header sits in the logical block after the MBR, its copy in the disk's last one; a
// copy is used when the first fails its checks. Partitions that lie past what 512-byte
// block numbers of 32 bits can reach are left out.
bool VolumeDevice::WalkGuidPartitionTable(uint16_t unit, const VolumeProbe& probe) {
  // GPT block numbers are in the device's own sectors; each is multiplied by this ratio to get
  // kBlockSize blocks. Sectors no larger than kBlockSize give 1, since max keeps the ratio from
  // being 0.
  const uint32_t lbaBlocks = std::max<uint32_t>(1, BytesPerSector() / kBlockSize);
  std::vector<uint8_t> block(size_t{lbaBlocks} * kBlockSize);
  partitionStart_ = 0;
  if (ReadBlocks(0, 1, block.data()) != kStatusOk || !gpt::IsProtectiveMbr(block)) return false;
  const uint32_t deviceBlocks = DeviceBlocks();
  // The primary header first, in the logical block after the MBR, then the copy in the device's
  // last logical block. Each attempt that fails a check moves on to the next.
  for (const uint64_t headerBlock : {uint64_t{lbaBlocks}, uint64_t{deviceBlocks} - lbaBlocks}) {
    partitionStart_ = 0;
    if (headerBlock + lbaBlocks > deviceBlocks ||
        ReadBlocks(static_cast<uint32_t>(headerBlock), static_cast<uint16_t>(lbaBlocks),
                   block.data()) != kStatusOk) {
      continue;
    }
    const std::optional<gpt::Header> header = gpt::ParseHeader(block);
    if (!header) continue;
    // The entry array is read in whole kBlockSize blocks, rounding up: 16384 bytes of entries take
    // 32 blocks when kBlockSize is 512.
    const size_t bytes = size_t{header->entryCount} * header->entrySize;
    const uint64_t first = header->entriesLba * lbaBlocks;
    const auto count = static_cast<uint32_t>((bytes + kBlockSize - 1) / kBlockSize);
    if (first + count > deviceBlocks) continue;
    std::vector<uint8_t> entries(size_t{count} * kBlockSize);
    bool read = true;
    // Reads in runs of at most 128 blocks, each within ReadBlocks' 16-bit count. A failed run ends
    // the loop, and the attempt falls through to the copy.
    for (uint32_t done = 0; done < count && read; done += 128) {
      partitionStart_ = 0;
      const uint32_t run = std::min<uint32_t>(128, count - done);
      read = ReadBlocks(static_cast<uint32_t>(first + done), static_cast<uint16_t>(run),
                        entries.data() + size_t{done} * kBlockSize) == kStatusOk;
    }
    if (!read) continue;
    const std::optional<std::vector<gpt::ApplePartition>> partitions =
        gpt::ApplePartitions(*header, entries);
    if (!partitions) continue;
    for (const gpt::ApplePartition& p : *partitions) {
      // LBAs are converted to kBlockSize blocks, and lastLba is inclusive, hence the + 1: first 40
      // and last 409639 with a ratio of 1 give 409600 blocks from block 40.
      const uint64_t start = p.firstLba * lbaBlocks;
      const uint64_t blocks = (p.lastLba - p.firstLba + 1) * lbaBlocks;
      if (start + blocks > UINT32_MAX) continue;
      // Whether a volume was recognised does not matter here; the table counts as walked either
      // way.
      static_cast<void>(AddVolumeIfKnown(unit, static_cast<uint32_t>(start),
                                         static_cast<uint32_t>(blocks), probe));
    }
    // Success as soon as one header and its entry array pass their checks, even with no Apple
    // partitions; the copy is then not read.
    return true;
  }
  return false;
}

}  // namespace tessaport

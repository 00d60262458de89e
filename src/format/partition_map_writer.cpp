/*
 * Places the table's rows on a disk and writes the Apple partition map around them.
 * PlacePartitions validates the rows and assigns their starts. ClearPartitionMap zeroes blocks
 * 0-63 before the volumes are written. WritePartitionMap builds each entry in one reused 512-byte
 * buffer and writes them: the partition entries, the optional free entry, the map's own entry,
 * then the driver descriptor at block 0. After the first failed write, later writes are skipped.
 */
#include "format/partition_map_writer.h"

#include <cstring>
#include <string_view>

#include "disk/big_endian.h"
#include "disk/partition_map_layout.h"
#include "disk/transfer_buffer.h"
#include "format/volume_layout.h"
#include "format/volume_name.h"

namespace tessaport {

namespace {

// Status flags as Apple's disk setup tools write them: the map and HFS partitions valid,
// allocated, in use, readable and writable (HFS partitions with the extra bit those tools
// set); free space valid, allocated, readable and writable but not in use.
constexpr uint32_t kMapStatus = pmap::kStatusValid | pmap::kStatusAllocated |
                                pmap::kStatusInUse | pmap::kStatusReadable |
                                pmap::kStatusWritable;
constexpr uint32_t kHfsStatus = kMapStatus | pmap::kStatusHfsUndocumented;
constexpr uint32_t kFreeStatus =
    pmap::kStatusValid | pmap::kStatusAllocated | pmap::kStatusReadable | pmap::kStatusWritable;

constexpr uint32_t kMaxPartitionMegabytes = kMaxVolumeBlocks / kBlocksPerMegabyte;  // 65535

void PutString(uint8_t* at, std::string_view text) {
  // At most kPmStringSize-1 bytes are copied into the zeroed block, so at least one trailing zero
  // remains. Longer text is cut off.
  std::memcpy(at, text.data(), std::min(text.size(), pmap::kPmStringSize - 1));
}

void BuildEntry(uint32_t entries, uint32_t start, uint32_t blocks, std::string_view name,
                std::string_view type, uint32_t status, uint8_t* block) {
  // Zeroing first leaves every field this code does not set, and the tail of each string, at zero.
  std::memset(block, 0, kBlockSize);
  PutU16(block + pmap::kPmSig, pmap::kEntrySignature);
  // Every entry carries the total number of entries in the map.
  PutU32(block + pmap::kPmMapBlkCnt, entries);
  PutU32(block + pmap::kPmPyPartStart, start);
  PutU32(block + pmap::kPmPartBlkCnt, blocks);
  PutString(block + pmap::kPmPartName, name);
  PutString(block + pmap::kPmParType, type);
  // The data area starts at the partition's first block and covers all of its blocks.
  PutU32(block + pmap::kPmLgDataStart, 0);
  PutU32(block + pmap::kPmDataCnt, blocks);
  PutU32(block + pmap::kPmPartStatus, status);
}

void BuildDriverDescriptor(uint32_t diskBlocks, uint8_t* block) {
  // Device type and ID, driver data and driver count stay 0: no driver is installed.
  std::memset(block, 0, kBlockSize);
  PutU16(block + pmap::kDdSig, pmap::kDriverDescriptorSignature);
  PutU16(block + pmap::kDdBlkSize, kBlockSize);
  PutU32(block + pmap::kDdBlkCount, diskBlocks);
}

}  // namespace

FormatStatus PlacePartitions(uint32_t diskBlocks, const std::vector<PartitionRow>& rows,
                             std::vector<PlacedPartition>& placed) {
  placed.clear();
  // An empty table or one with more than ten rows is refused.
  if (rows.empty() || rows.size() > kMaxPartitions) return kFormatBadTable;
  uint64_t totalMegabytes = 0;
  for (const PartitionRow& row : rows) {
    if (!IsValidVolumeName(row.name)) return kFormatBadName;
    if (row.size == 0) return kFormatBadSize;
    if (row.size > kMaxPartitionMegabytes) return kFormatVolumeTooLarge;
    // Row sizes are summed in 64 bits so that ten rows cannot overflow.
    totalMegabytes += row.size;
  }
  // The comparison is made in whole megabytes. For example, a disk of 204800 blocks allows rows
  // totalling at most 100 MB.
  if (totalMegabytes > diskBlocks / kBlocksPerMegabyte) return kFormatTableTooLarge;

  uint32_t start = kFirstPartitionBlock;
  for (const PartitionRow& row : rows) {
    // Each row gets its size times 2048 blocks. Rows of at most 65535 MB keep this below 2^27
    // blocks.
    placed.push_back({row.name, start, row.size * kBlocksPerMegabyte});
    start += row.size * kBlocksPerMegabyte;
  }
  // Rows that fill the disk leave no room for the map: the last one makes it.
  if (start > diskBlocks) placed.back().blocks -= start - diskBlocks;
  return kFormatOk;
}

FormatStatus ClearPartitionMap(VolumeDevice& device) {
  // The buffer holds 64 blocks of 512 bytes, written in one call. The count 64 fits the 16-bit
  // cast.
  TransferBuffer zeros(size_t{kFirstPartitionBlock} * kBlockSize);
  if (!zeros) return kFormatOutOfMemory;
  std::memset(zeros.data(), 0, zeros.size());
  return device.WriteBlocks(0, static_cast<uint16_t>(kFirstPartitionBlock), zeros.data()) ==
                 kStatusOk
             ? kFormatOk
             : kFormatWriteFailed;
}

FormatStatus WritePartitionMap(VolumeDevice& device, uint32_t diskBlocks,
                               const std::vector<PlacedPartition>& placed) {
  TransferBuffer block(kBlockSize);
  if (!block) return kFormatOutOfMemory;
  // This is the first block after the last partition, or 64 when nothing is placed.
  const uint32_t end = placed.empty() ? kFirstPartitionBlock
                                      : placed.back().start + placed.back().blocks;
  const bool freeSpace = end < diskBlocks;
  // The count is the map entry, plus one entry per partition, plus one free entry if space
  // remains. For example, two partitions with space left over give 4.
  const auto entries = static_cast<uint32_t>(1 + placed.size() + (freeSpace ? 1 : 0));

  Status status = kStatusOk;
  // Partition entries start in the block after the map's own entry.
  uint32_t entryBlock = pmap::kFirstEntryBlock + 1;
  for (const PlacedPartition& partition : placed) {
    BuildEntry(entries, partition.start, partition.blocks, partition.name, pmap::kHfsType,
               kHfsStatus, block.data());
    // After a failed write, entries are still built but no longer written, and the first error
    // decides the result.
    if (status == kStatusOk) status = device.WriteBlocks(entryBlock++, 1, block.data());
  }
  if (freeSpace) {
    BuildEntry(entries, end, diskBlocks - end, pmap::kFreeName, pmap::kFreeType, kFreeStatus,
               block.data());
    if (status == kStatusOk) status = device.WriteBlocks(entryBlock, 1, block.data());
  }
  // Blocks 0 and 1 stay zero from ClearPartitionMap until these last two writes.
  BuildEntry(entries, pmap::kFirstEntryBlock, kMapPartitionBlocks, pmap::kMapName,
             pmap::kMapType, kMapStatus, block.data());
  if (status == kStatusOk) status = device.WriteBlocks(pmap::kFirstEntryBlock, 1, block.data());
  BuildDriverDescriptor(diskBlocks, block.data());
  if (status == kStatusOk) status = device.WriteBlocks(0, 1, block.data());
  // Any failed block write is reported as kFormatWriteFailed.
  return status == kStatusOk ? kFormatOk : kFormatWriteFailed;
}

}  // namespace tessaport

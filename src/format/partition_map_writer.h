// The Apple partition map of a hard disk: where the partitions of a table go, and the
// driver descriptor and map entries that describe them.
//
//   block 0         driver descriptor ("ER", 512-byte blocks, the disk's block count)
//   block 1         the map's own entry ("Apple_partition_map", blocks 1-63)
//   block 2...      one "Apple_HFS" entry per partition, in table order
//   next block      "Apple_Free" for whatever is left after the last partition, if any
//   block 64...     the partitions, one after the other
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/volume_device.h"
#include "format/format_status.h"

namespace tessaport {

// The map partition: blocks 1 to 63 (room for 63 entries), as Apple's tools make it.
inline constexpr uint32_t kMapPartitionBlocks = 63;
inline constexpr uint32_t kFirstPartitionBlock = 1 + kMapPartitionBlocks;
inline constexpr uint32_t kBlocksPerMegabyte = 2048;
inline constexpr size_t kMaxPartitions = 10;

// One row of the partition editor's table: a name in Macintosh characters and a size (in
// megabytes for a hard disk; the medium index for a floppy).
struct PartitionRow {
  std::string name;
  uint32_t size = 0;
};

struct PlacedPartition {
  std::string name;
  uint32_t start = 0;   // device block
  uint32_t blocks = 0;
};

// Places the rows on a disk of `diskBlocks` blocks, in order from block 64, each of its
// size in megabytes. The rows must fit the disk in whole megabytes, as the editor keeps
// them; when they fill it, the last partition gives up the 64 blocks that the map takes.
// Refuses (kFormatBadTable, kFormatBadName, kFormatBadSize, kFormatVolumeTooLarge,
// kFormatTableTooLarge) without placing anything.
FormatStatus PlacePartitions(uint32_t diskBlocks, const std::vector<PartitionRow>& rows,
                             std::vector<PlacedPartition>& placed);

// Writes zeros over blocks 0-63, so that no earlier map or whole-disk volume stays visible
// while the partitions are written.
FormatStatus ClearPartitionMap(VolumeDevice& device);

// Writes the map entries (the map's own entry after the others) and then the driver
// descriptor. The device's partition start must be 0.
FormatStatus WritePartitionMap(VolumeDevice& device, uint32_t diskBlocks,
                               const std::vector<PlacedPartition>& placed);

}  // namespace tessaport

// The format operation of the partition editor, and the whole-disk volume of the command
// line. Every check is made before the first write: a refused request changes nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "format/format_status.h"
#include "format/partition_map_writer.h"

namespace tessaport {

struct DiskContext;

// The editor's Format button: a floppy drive (kind 3, 4 or 6) becomes one volume from the
// table's single row, whose size is the medium index; a hard disk (kind 253 or 255, 512-byte
// sectors) gets an Apple partition map with one HFS volume per row, in order.
FormatStatus FormatMacDisk(DiskContext& disks, uint16_t unit, uint16_t kind,
                           const std::vector<PartitionRow>& table);

// A hard disk partitioned as the table says (see FormatMacDisk).
FormatStatus PartitionHardDisk(DiskContext& disks, uint16_t unit, uint16_t kind,
                               const std::vector<PartitionRow>& table);

// One HFS volume over a whole disk that is not a floppy drive, without a partition map
// (400K and 800K disks are laid out like that).
FormatStatus InitializeWholeDisk(DiskContext& disks, uint16_t unit, std::string_view name);

}  // namespace tessaport

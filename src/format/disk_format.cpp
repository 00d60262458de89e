/*
 * Routes the editor's format request either to the floppy path or to the hard-disk path, and also
 * builds one volume over a whole disk for the command line. Each entry point opens a VolumeDevice
 * on the shared DiskContext, selects the unit through SelectWritable, and finishes every check
 * (kind, sector size, placement, layout) before the first write. The hard-disk path zeroes blocks
 * 0-63, then writes each volume at its placed start, then writes the map. The partition start is
 * set back to 0 before any write addressed from the start of the disk.
 */
#include "format/disk_format.h"

#include "disk/journal_replay.h"
#include "disk/volume_device.h"
#include "format/floppy_format.h"
#include "format/volume_initializer.h"
#include "format/volume_name.h"
#include "hfs/mac_date.h"

namespace tessaport {

namespace {

bool IsHardDiskKind(uint16_t kind) {
  return kind == kKindAspiDisk || kind == kKindBiosHardDisk;
}

// Selects `unit` on `device` and checks that it can be written; kFormatOk or the refusal.
FormatStatus SelectWritable(VolumeDevice& device, uint16_t unit) {
  // A device that could not be set up is reported as out of memory. The unit is selected only
  // after that check.
  if (!device.Usable()) return kFormatOutOfMemory;
  if (!device.SelectDevice(unit)) return kFormatNoDrive;
  if (device.ReadOnly()) return kFormatReadOnly;
  // The journal is discarded only once the unit is selected and known to be writable, so a refused
  // unit keeps its journal.
  DiscardJournal(device);
  return kFormatOk;
}

// The device's size in 512-byte blocks.
uint64_t DeviceBlocks(const BlockDevice& device) {
  // Blocks per sector is the sector size divided by 512. For example, 1000 sectors of 2048 bytes
  // give 4000 blocks. The 64-bit product cannot overflow.
  return uint64_t{device.TotalSectors()} * (device.BytesPerSector() / kBlockSize);
}

}  // namespace

FormatStatus FormatMacDisk(DiskContext& disks, uint16_t unit, uint16_t kind,
                           const std::vector<PartitionRow>& table) {
  if (IsMacFloppyKind(kind)) {
    // A floppy takes exactly one row, and that row's size field holds a medium index, not
    // megabytes.
    if (table.size() != 1) return kFormatBadTable;
    const uint32_t medium = table.front().size;
    // Indices above kMedium2880K are refused here, before the narrowing cast.
    if (medium > kMedium2880K) return kFormatBadMedium;
    return FormatFloppy(disks, unit, kind, table.front().name, static_cast<uint16_t>(medium));
  }
  return PartitionHardDisk(disks, unit, kind, table);
}

FormatStatus PartitionHardDisk(DiskContext& disks, uint16_t unit, uint16_t kind,
                               const std::vector<PartitionRow>& table) {
  VolumeDevice device(disks);
  const FormatStatus selected = SelectWritable(device, unit);
  if (selected != kFormatOk) return selected;
  // The caller's kind must equal the kind the device reports, and it must be a hard-disk kind.
  if (device.Kind() != kind || !IsHardDiskKind(kind)) return kFormatWrongKind;
  if (device.BytesPerSector() != kBlockSize) return kFormatBadSectorSize;

  // Sectors are 512 bytes here, so the sector count is already the block count.
  const uint32_t diskBlocks = device.TotalSectors();
  std::vector<PlacedPartition> placed;
  const FormatStatus fits = PlacePartitions(diskBlocks, table, placed);
  if (fits != kFormatOk) return fits;
  std::vector<VolumeLayout> layouts;
  for (const PlacedPartition& partition : placed) {
    // Layouts are computed for every partition before anything is written, so a single partition
    // that is too small refuses the whole table.
    const std::optional<VolumeLayout> layout = ComputeVolumeLayout(partition.blocks);
    if (!layout) return kFormatVolumeTooSmall;
    layouts.push_back(*layout);
  }

  // The old map goes first and the new one comes last, so that the volume scan never lists
  // a volume that is not complete.
  device.SetPartitionStart(0);
  FormatStatus status = ClearPartitionMap(device);
  const uint32_t date = MacDateNow();
  // The first failed volume stops the loop. The map is then never written, and blocks 0-63 stay
  // zeroed.
  for (size_t i = 0; i < placed.size() && status == kFormatOk; ++i) {
    device.SetPartitionStart(placed[i].start);
    status = InitializeVolume(device, layouts[i], placed[i].name, date);
  }
  // Map blocks are addressed from the start of the disk, which WritePartitionMap requires.
  device.SetPartitionStart(0);
  if (status == kFormatOk) status = WritePartitionMap(device, diskBlocks, placed);
  return status;
}

FormatStatus InitializeWholeDisk(DiskContext& disks, uint16_t unit, std::string_view name) {
  if (!IsValidVolumeName(name)) return kFormatBadName;
  VolumeDevice device(disks);
  const FormatStatus selected = SelectWritable(device, unit);
  if (selected != kFormatOk) return selected;
  if (!IsHardDiskKind(device.Kind())) return kFormatWrongKind;

  const uint64_t blocks = DeviceBlocks(device);
  if (blocks < kMinVolumeBlocks) return kFormatVolumeTooSmall;
  // The upper bound is checked before the block count is narrowed to 32 bits for the layout.
  if (blocks > kMaxVolumeBlocks) return kFormatVolumeTooLarge;
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(static_cast<uint32_t>(blocks));
  if (!layout) return kFormatVolumeTooSmall;
  device.SetPartitionStart(0);
  return InitializeVolume(device, *layout, name, MacDateNow());
}

}  // namespace tessaport

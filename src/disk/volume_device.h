// A drive seen as 512-byte blocks numbered from the selected volume's partition start,
// whatever its sector size, and the Volume list of the volumes the last scan found.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "disk/block_device.h"
#include "disk/block_journal.h"
#include "disk/disk_context.h"
#include "disk/transfer_buffer.h"
#include "disk/volume_probe.h"

namespace tessaport {

class VolumeDevice : public BlockDevice {
 public:
  static constexpr size_t kScratchSize = 2048;
  static constexpr size_t kBounceSize = kMaxSectorSize;

  explicit VolumeDevice(DiskContext& disks);

  // `count` 512-byte blocks at block `block` of the selected volume.
  Status ReadBlocks(uint32_t block, uint16_t count, uint8_t* buffer) override;
  Status WriteBlocks(uint32_t block, uint16_t count, uint8_t* buffer) override;

  // `count` 512-byte blocks at block `block` from the start of the device, whatever the
  // selected partition: the addresses of the redo journal.
  Status WriteDeviceBlocks(uint64_t block, uint16_t count, uint8_t* buffer);
  // The device's size in 512-byte blocks.
  uint32_t DeviceBlocks() const;
  // Blocks that reads see in place of the device's own (device addresses): a journal
  // replayed in memory only, on a device that cannot be written. Empty: none.
  void SetOverlay(const std::vector<JournalBlock>& blocks);
  bool HasOverlay() const { return !overlay_.empty(); }

  bool Usable() const { return usable_; }
  uint32_t PartitionStart() const { return partitionStart_; }
  // The selected volume's size in 512-byte blocks (its partition's, or the rest of the
  // device from its start).
  uint32_t PartitionBlocks() const { return partitionBlocks_; }
  // Addresses a volume at this start on the selected device, reaching to the device's end
  // or over `blocks` blocks (the formatter writes volumes at their partition's start).
  void SetPartitionStart(uint32_t start);
  void SetPartition(uint32_t start, uint32_t blocks);

  // Settles the sectors per track and track order of a Macintosh floppy in a floppy drive by
  // reading the last block of the first track under each candidate geometry, densest first.
  void ProbeFloppyDensity();

  // The Volume list, kept in the DiskContext (shared by its devices).
  // Rebuilds the list from every unit: whole devices and the partitions of Apple and TS
  // maps whose first blocks `probe` recognises. Answers how many volumes were listed, or
  // kStatusNoLibrary, having done nothing, when this object is not usable.
  DiskResult<size_t> ScanVolumes(const VolumeProbe& probe);
  int16_t VolumeCount() const;
  // Selects entry `index`'s device and partition start; answers the kind, or
  // kStatusNoDevice past the end or when its unit no longer answers (the selection is then
  // unchanged).
  DiskResult<uint16_t> SelectVolume(int16_t index);
  const char* SelectedVolumeName() const { return selectedVolumeName_.c_str(); }
  FileSystemKind SelectedFileSystem() const { return selectedFileSystem_; }
  // The entry's name, or null past the end.
  const char* VolumeName(int16_t index) const;
  const std::vector<VolumeEntry>& Volumes() const;

 protected:
  // One of the four 512-byte areas of the scratch buffer.
  uint8_t* ScratchArea(int index) const { return scratch_.data() + index * kBlockSize; }

  int16_t mounted_ = 0;

 private:
  Status ConvertedTransfer(bool write, uint64_t first, uint16_t count, uint8_t* buffer);
  Status ReadDeviceBlock(uint32_t block, uint8_t* area);
  void ScanUnit(uint16_t unit, const VolumeProbe& probe);
  void WalkPartitionMap(uint16_t unit, const VolumeProbe& probe);
  void WalkOldStyleMap(uint16_t unit, const VolumeProbe& probe);
  // Lists the Apple HFS/HFS+ partitions of a GUID partition table behind a protective MBR;
  // false when the disk has no such table (guid_partition_table.cpp).
  bool WalkGuidPartitionTable(uint16_t unit, const VolumeProbe& probe);
  // Lists the partition when the probe recognises its first blocks; answers whether it did.
  bool AddVolumeIfKnown(uint16_t unit, uint32_t partitionStart, uint32_t partitionBlocks,
                        const VolumeProbe& probe);

  bool usable_ = false;
  std::string selectedVolumeName_;
  FileSystemKind selectedFileSystem_ = FileSystemKind::kUnknown;
  uint32_t partitionStart_ = 0;
  uint32_t partitionBlocks_ = 0;
  TransferBuffer scratch_;
  // The partial sectors of devices whose sectors are larger than 512 bytes.
  TransferBuffer bounce_;
  std::unordered_map<uint64_t, std::array<uint8_t, kBlockSize>> overlay_;
};

}  // namespace tessaport

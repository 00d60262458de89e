// The volume scan: every unit, whole-device HFS volumes, Apple partition maps and the
// older TS maps, into the Volume list of the device's DiskContext.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "disk/big_endian.h"
#include "disk/partition_map_layout.h"
#include "disk/volume_device.h"
#include "hfs/mdb.h"

namespace tessaport {

namespace {

constexpr char kVolumeSuffix[] = " <VOLUME>";

bool IsHfsPartitionType(const uint8_t* entry) {
  const auto* type = reinterpret_cast<const char*>(entry + pmap::kPmParType);
  const size_t length = strnlen(type, pmap::kPmStringSize);
  return length == sizeof(pmap::kHfsType) - 1 && std::memcmp(type, pmap::kHfsType, length) == 0;
}

}  // namespace

int16_t VolumeDevice::VolumeCount() const { return static_cast<int16_t>(Disks().volumes.size()); }

const std::vector<VolumeEntry>& VolumeDevice::Volumes() const { return Disks().volumes; }

const char* VolumeDevice::VolumeName(int16_t index) const {
  if (index < 0 || index >= VolumeCount()) return nullptr;
  return Disks().volumes[index].name.c_str();
}

int16_t VolumeDevice::SelectVolume(int16_t index) {
  if (index < 0 || index >= VolumeCount()) return kKindNone;
  const VolumeEntry entry = Disks().volumes[index];
  const int16_t kind = SelectDeviceIfPresent(entry.unit);
  if (kind != kKindNone) {
    selectedVolumeName_ = entry.name;
    SetPartition(entry.partitionStart, entry.partitionBlocks);
  }
  return kind;
}

int16_t VolumeDevice::ScanVolumes() {
  if (!usable_) return 0;
  Disks().volumes.clear();
  // Only units that hold a drive can list a volume: the empty unit numbers are not probed.
  const std::vector<uint16_t> units = Disks().units.Units();
  for (const uint16_t unit : units) {
    if (unit < kUnitLimit) ScanUnit(unit);
  }
  // Ends with the selection a scan of every unit number leaves: none, unless the last
  // number holds a drive (then scanned last here too).
  if (!Disks().units.Find(kUnitLimit - 1)) SelectDevice(kUnitLimit - 1);
  return -1;
}

// Reads one device block (no partition start) into a scratch area, trying twice.
Status VolumeDevice::ReadDeviceBlock(uint32_t block, uint8_t* area) {
  partitionStart_ = 0;
  Status status = ReadBlocks(block, 1, area);
  if (status != kStatusOk) status = ReadBlocks(block, 1, area);
  return status;
}

void VolumeDevice::ScanUnit(uint16_t unit) {
  const int16_t kind = SelectDevice(unit);
  if (kind == kKindNone) return;
  uint8_t* area = ScratchArea(1);
  if (IsMacFloppyKind(Kind())) {
    if (!FixedMedium()) {
      // A drive whose medium may change is listed without reading it, by its drive letter
      // or, for a drive of the machine, its device name ("fd0: <VOLUME>").
      const std::string drive = Host() ? Host()->path.substr(Host()->path.find_last_of('/') + 1)
                                       : std::string(1, static_cast<char>('A' + unit));
      Disks().volumes.push_back({unit, 0, DeviceBlocks(), drive + ":" + kVolumeSuffix});
    } else if (ReadDeviceBlock(mdb::kBlock, area) == kStatusOk && MdbView(area).HasSignature()) {
      AppendVolume(unit, 0, DeviceBlocks(), area);
    }
    return;
  }
  if (Kind() != kKindAspiDisk && Kind() != kKindCdRom && Kind() != kKindBiosHardDisk) return;

  if (ReadDeviceBlock(mdb::kBlock, area) != kStatusOk) return;
  if (MdbView(area).HasSignature()) {
    AppendVolume(unit, 0, DeviceBlocks(), area);
    return;
  }
  if (ReadDeviceBlock(1, area) == kStatusOk && GetU16(area) == pmap::kEntrySignature) {
    WalkPartitionMap(unit);
    return;
  }
  if (ReadDeviceBlock(0, area) != kStatusOk ||
      GetU16(area) != pmap::kDriverDescriptorSignature) {
    return;
  }
  if (ReadDeviceBlock(1, area) != kStatusOk || GetU16(area) != pmap::kOldMapSignature) return;
  WalkOldStyleMap(unit);
}

// Entries sit one per block from device block 1 until a block without the signature (or
// one that cannot be read); reads past the device's end fail, which bounds the walk.
void VolumeDevice::WalkPartitionMap(uint16_t unit) {
  uint8_t* entry = ScratchArea(1);
  for (uint32_t i = pmap::kFirstEntryBlock; GetU16(entry) == pmap::kEntrySignature; ++i) {
    const uint32_t start = GetU32(entry + pmap::kPmPyPartStart);
    if (IsHfsPartitionType(entry)) AddVolumeIfHfs(unit, start, GetU32(entry + pmap::kPmPartBlkCnt));
    if (i == UINT32_MAX || ReadDeviceBlock(i + 1, entry) != kStatusOk) break;
  }
}

void VolumeDevice::WalkOldStyleMap(uint16_t unit) {
  // Copy the map out of the scratch area: reading the volumes reuses it.
  uint8_t map[kBlockSize];
  std::memcpy(map, ScratchArea(1), kBlockSize);
  for (size_t i = 0; i < pmap::kOldMapMaxEntries; ++i) {
    const uint8_t* entry = map + pmap::kOldMapFirstEntry + i * pmap::kOldMapEntrySize;
    const uint32_t size = GetU32(entry + pmap::kOldMapSize);
    if (size == 0) break;
    AddVolumeIfHfs(unit, GetU32(entry + pmap::kOldMapStart), size);
  }
}

// Reads block 2 of the partition at `start` into the third scratch area and lists it when
// it holds a Master Directory Block.
void VolumeDevice::AddVolumeIfHfs(uint16_t unit, uint32_t start, uint32_t blocks) {
  partitionStart_ = start;
  uint8_t* area = ScratchArea(2);
  if (ReadBlocks(mdb::kBlock, 1, area) == kStatusOk && MdbView(area).HasSignature()) {
    AppendVolume(unit, start, blocks, area);
  }
}

// The list holds at most as many entries as its signed 16-bit count can say; volumes found
// beyond that (only a map of tens of thousands of entries has them) are not listed.
void VolumeDevice::AppendVolume(uint16_t unit, uint32_t partitionStart, uint32_t partitionBlocks,
                                const uint8_t* mdbBlock) {
  if (Disks().volumes.size() >= static_cast<size_t>(INT16_MAX)) return;
  Disks().volumes.push_back(
      {unit, partitionStart, partitionBlocks, MdbView(mdbBlock).VolumeName() + kVolumeSuffix});
}

}  // namespace tessaport

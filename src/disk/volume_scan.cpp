// The volume scan: every unit, whole-device volumes, Apple partition maps, the older TS
// maps and GUID partition tables, into the Volume list of the device's DiskContext. Which blocks hold a volume, the
// file systems above say (VolumeProbe).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "disk/big_endian.h"
#include "disk/partition_map_layout.h"
#include "disk/volume_device.h"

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

DiskResult<uint16_t> VolumeDevice::SelectVolume(int16_t index) {
  if (index < 0 || index >= VolumeCount()) return kStatusNoDevice;
  const VolumeEntry entry = Disks().volumes[index];
  DiskResult<uint16_t> kind = SelectDeviceIfPresent(entry.unit);
  if (kind) {
    selectedVolumeName_ = entry.name;
    selectedFileSystem_ = entry.fileSystem;
    SetPartition(entry.partitionStart, entry.partitionBlocks);
  }
  return kind;
}

DiskResult<size_t> VolumeDevice::ScanVolumes(const VolumeProbe& probe) {
  if (!usable_) return kStatusNoLibrary;
  Disks().volumes.clear();
  // Only units that hold a drive can list a volume: the empty unit numbers are not probed.
  const std::vector<uint16_t> units = Disks().units.Units();
  for (const uint16_t unit : units) {
    if (unit < kUnitLimit) ScanUnit(unit, probe);
  }
  // Ends with the selection a scan of every unit number leaves: none, unless the last
  // number holds a drive (then scanned last here too).
  if (!Disks().units.Find(kUnitLimit - 1)) static_cast<void>(SelectDevice(kUnitLimit - 1));
  return Disks().volumes.size();
}

// Reads one device block (no partition start) into a scratch area, trying twice.
Status VolumeDevice::ReadDeviceBlock(uint32_t block, uint8_t* area) {
  partitionStart_ = 0;
  Status status = ReadBlocks(block, 1, area);
  if (status != kStatusOk) status = ReadBlocks(block, 1, area);
  return status;
}

void VolumeDevice::ScanUnit(uint16_t unit, const VolumeProbe& probe) {
  if (!SelectDevice(unit)) return;
  uint8_t* area = ScratchArea(1);
  if (IsMacFloppyKind(Kind())) {
    if (!FixedMedium()) {
      // A drive whose medium may change is listed without reading it, by its drive letter
      // or, for a drive of the machine, its device name ("fd0: <VOLUME>").
      const std::string drive = Host() ? Host()->path.substr(Host()->path.find_last_of('/') + 1)
                                       : std::string(1, static_cast<char>('A' + unit));
      Disks().volumes.push_back({unit, 0, DeviceBlocks(), drive + ":" + kVolumeSuffix});
    } else {
      static_cast<void>(AddVolumeIfKnown(unit, 0, DeviceBlocks(), probe));
    }
    return;
  }
  if (Kind() != kKindAspiDisk && Kind() != kKindCdRom && Kind() != kKindBiosHardDisk) return;

  if (AddVolumeIfKnown(unit, 0, DeviceBlocks(), probe)) return;
  if (ReadDeviceBlock(1, area) == kStatusOk && GetU16(area) == pmap::kEntrySignature) {
    WalkPartitionMap(unit, probe);
    return;
  }
  if (WalkGuidPartitionTable(unit, probe)) return;
  if (ReadDeviceBlock(0, area) != kStatusOk ||
      GetU16(area) != pmap::kDriverDescriptorSignature) {
    return;
  }
  if (ReadDeviceBlock(1, area) != kStatusOk || GetU16(area) != pmap::kOldMapSignature) return;
  WalkOldStyleMap(unit, probe);
}

// Entries sit one per block from device block 1 until a block without the signature (or
// one that cannot be read); reads past the device's end fail, which bounds the walk.
void VolumeDevice::WalkPartitionMap(uint16_t unit, const VolumeProbe& probe) {
  uint8_t* entry = ScratchArea(1);
  for (uint32_t i = pmap::kFirstEntryBlock; GetU16(entry) == pmap::kEntrySignature; ++i) {
    const uint32_t start = GetU32(entry + pmap::kPmPyPartStart);
    if (IsHfsPartitionType(entry)) {
      static_cast<void>(AddVolumeIfKnown(unit, start, GetU32(entry + pmap::kPmPartBlkCnt), probe));
    }
    if (i == UINT32_MAX || ReadDeviceBlock(i + 1, entry) != kStatusOk) break;
  }
}

void VolumeDevice::WalkOldStyleMap(uint16_t unit, const VolumeProbe& probe) {
  // Copy the map out of the scratch area: reading the volumes reuses it.
  uint8_t map[kBlockSize];
  std::memcpy(map, ScratchArea(1), kBlockSize);
  for (size_t i = 0; i < pmap::kOldMapMaxEntries; ++i) {
    const uint8_t* entry = map + pmap::kOldMapFirstEntry + i * pmap::kOldMapEntrySize;
    const uint32_t size = GetU32(entry + pmap::kOldMapSize);
    if (size == 0) break;
    static_cast<void>(AddVolumeIfKnown(unit, GetU32(entry + pmap::kOldMapStart), size, probe));
  }
}

// Reads the first blocks of the partition at `start` and lists it when the probe knows
// them. The list holds at most as many entries as its signed 16-bit count can say; volumes
// found beyond that (only a map of tens of thousands of entries has them) are not listed.
bool VolumeDevice::AddVolumeIfKnown(uint16_t unit, uint32_t start, uint32_t blocks,
                                    const VolumeProbe& probe) {
  partitionStart_ = start;
  std::array<uint8_t, VolumeProbe::kBlocks * kBlockSize> first{};
  if (ReadBlocks(0, VolumeProbe::kBlocks, first.data()) != kStatusOk) return false;
  std::optional<ProbedVolume> found = probe.Probe(first, *this);
  if (!found) return false;
  if (Disks().volumes.size() < static_cast<size_t>(INT16_MAX)) {
    Disks().volumes.push_back(
        {unit, start, blocks, std::move(found->name) + kVolumeSuffix, found->kind});
  }
  return true;
}

}  // namespace tessaport

#include "format/floppy_format.h"

#include "disk/volume_device.h"
#include "format/volume_initializer.h"
#include "format/volume_name.h"
#include "hfs/mac_date.h"

namespace tessaport {

namespace {

constexpr FloppyGeometry kMedia[] = {
    {80, 2, 9},   // 720K
    {80, 2, 18},  // 1.44M
    {80, 2, 36},  // 2.88M
};

// The densest medium a drive of this kind takes: a 720K drive only 720K disks, a 1.44M
// drive 720K and 1.44M disks, a 2.88M drive all three.
uint16_t DensestMedium(uint16_t kind) {
  switch (kind) {
    case kKind720K: return kMedium720K;
    case kKind1440K: return kMedium1440K;
    default: return kMedium2880K;
  }
}

// The low-level format: the whole medium at once where the drive can, else track by track.
FormatStatus LowLevelFormat(BlockDevice& device, const FloppyGeometry& geometry) {
  const Status whole = device.FormatDisk();
  if (whole == kStatusOk) return kFormatOk;
  if (whole != kStatusNoLibrary) return kFormatLowLevelFailed;
  for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
    for (uint16_t head = 0; head < geometry.heads; ++head) {
      if (device.FormatTrack(cylinder, head) != kStatusOk) return kFormatLowLevelFailed;
    }
  }
  return kFormatOk;
}

}  // namespace

const FloppyGeometry* FloppyMediumGeometry(uint16_t mediumIndex) {
  return mediumIndex < std::size(kMedia) ? &kMedia[mediumIndex] : nullptr;
}

FormatStatus FormatFloppy(uint16_t unit, uint16_t kind, std::string_view name,
                          uint16_t mediumIndex) {
  if (!IsValidVolumeName(name)) return kFormatBadName;
  const FloppyGeometry* geometry = FloppyMediumGeometry(mediumIndex);
  if (geometry == nullptr) return kFormatBadMedium;
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(geometry->Blocks());
  if (!layout) return kFormatVolumeTooSmall;

  VolumeDevice device;
  if (!device.Usable()) return kFormatOutOfMemory;
  const int16_t found = device.SelectDeviceWithGeometry(unit, geometry->heads,
                                                        geometry->sectorsPerTrack,
                                                        geometry->cylinders, kCylinderMajor);
  if (found == kKindNone) return kFormatNoDrive;
  if (unit > kFloppyUnitLast || static_cast<uint16_t>(found) != kind || !IsMacFloppyKind(kind)) {
    return kFormatWrongKind;
  }
  if (!device.FixedMedium() && mediumIndex > DensestMedium(kind)) return kFormatBadMedium;
  if (device.ReadOnly()) return kFormatReadOnly;

  const FormatStatus formatted = LowLevelFormat(device, *geometry);
  if (formatted != kFormatOk) return formatted;
  device.SetPartitionStart(0);
  return InitializeVolume(device, *layout, name, MacDateNow());
}

}  // namespace tessaport

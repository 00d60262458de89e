/*
 * Formats a Macintosh floppy. It first checks the name, the medium and the layout, then selects
 * the drive at the medium's geometry. It refuses a unit of the wrong kind, a read-only unit, or a
 * medium denser than the drive can take. Only after all of these checks does it run a low-level
 * format and write one HFS volume starting at block 0.
 */
#include "format/floppy_format.h"

#include "disk/journal_replay.h"
#include "disk/volume_device.h"
#include "format/volume_initializer.h"
#include "format/volume_name.h"
#include "hfs/mac_date.h"

namespace tessaport {

namespace {

// The low-level format: the whole medium at once where the drive can, else track by track.
FormatStatus LowLevelFormat(BlockDevice& device) {
  // The whole-medium format is tried first. Only kStatusNoLibrary falls back to formatting track
  // by track; any other error counts as a failure.
  const Status whole = device.FormatDisk();
  if (whole == kStatusOk) return kFormatOk;
  if (whole != kStatusNoLibrary) return kFormatLowLevelFailed;
  for (uint16_t cylinder = 0; cylinder < kFloppyCylinders; ++cylinder) {
    for (uint16_t head = 0; head < kFloppyHeads; ++head) {
      // Tracks are formatted cylinder by cylinder, both heads each time, and the first failing
      // track stops the loop.
      if (device.FormatTrack(cylinder, head) != kStatusOk) return kFormatLowLevelFailed;
    }
  }
  return kFormatOk;
}

}  // namespace

FormatStatus FormatFloppy(DiskContext& disks, uint16_t unit, uint16_t kind, std::string_view name,
                          uint16_t mediumIndex) {
  if (!IsValidVolumeName(name)) return kFormatBadName;
  const FloppyMedium* medium = FloppyMediumOfIndex(mediumIndex);
  if (medium == nullptr) return kFormatBadMedium;
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(medium->Blocks());
  if (!layout) return kFormatVolumeTooSmall;

  VolumeDevice device(disks);
  if (!device.Usable()) return kFormatOutOfMemory;
  // The drive is selected at the chosen medium's sectors per track, and the result carries the
  // kind the drive reports.
  const DiskResult<uint16_t> found = device.SelectDeviceWithGeometry(
      unit, kFloppyHeads, medium->sectorsPerTrack, kFloppyCylinders, kCylinderMajor);
  if (!found) return kFormatNoDrive;
  // The unit must be within the floppy units, and the drive's reported kind must match the
  // caller's kind.
  if (unit > kFloppyUnitLast || *found != kind || !IsMacFloppyKind(kind)) {
    return kFormatWrongKind;
  }
  // A drive takes media up to its own density; an image becomes whatever it is given.
  if (!device.FixedMedium() && mediumIndex > FloppyMediumOfKind(kind)->index) {
    return kFormatBadMedium;
  }
  if (device.ReadOnly()) return kFormatReadOnly;
  DiscardJournal(device);

  // The volume is written only after the low-level format succeeds.
  const FormatStatus formatted = LowLevelFormat(device);
  if (formatted != kFormatOk) return formatted;
  device.SetPartitionStart(0);
  return InitializeVolume(device, *layout, name, MacDateNow());
}

}  // namespace tessaport

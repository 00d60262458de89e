/*
 * Drives a kernel floppy through its ioctls. Probe takes the drive's CMOS type, then the geometry
 * the driver holds for the medium, or a default for the type when the driver gives none.
 * BiosDiskCall asks the driver for the medium geometry at each call and checks cylinder, head and
 * sector against it before a positioned read or write. Formatting first calls PrepareWrite,
 * installs a Macintosh geometry with FDSETPRM, then formats tracks between FDFMTBEG and FDFMTEND.
 * FormatTrack installs the geometry only when the current one differs.
 */
#include "disk/linux/linux_floppy_drive.h"

#include <linux/fd.h>

#include "disk/floppy_media.h"
#include "disk/journal_file.h"
#include "disk/linux/host_drive_names.h"

namespace tessaport {

namespace {

// What the floppy controller needs to write each Macintosh medium: gap lengths, data rate
// (500 kb/s for 1.44M, 250 kb/s for 720K, 1 Mb/s perpendicular for 2.88M) and step rate.
struct MediumTiming {
  uint16_t sectorsPerTrack;
  unsigned char gap;
  unsigned char rate;
  unsigned char spec1;
  unsigned char formatGap;
};
// Rows are found by sectors per track alone, so 9, 18 and 36 are the only counts SetMedium and the
// format calls accept.
constexpr MediumTiming kMediumTimings[] = {
    {9, 0x2A, 0x02, 0xDF, 0x50},
    {18, 0x1B, 0x00, 0xCF, 0x6C},
    {36, 0x1B, 0x43, 0xAF, 0x54},
};

// Points into the static table; null for any other count.
const MediumTiming* TimingOf(uint16_t sectorsPerTrack) {
  for (const MediumTiming& timing : kMediumTimings) {
    if (timing.sectorsPerTrack == sectorsPerTrack) return &timing;
  }
  return nullptr;
}

// The geometry a drive type takes when no medium tells the driver another.
struct DriveDefault {
  uint16_t kind, cylinders, sectorsPerTrack;
};
constexpr DriveDefault kPcDriveDefaults[] = {{kKind360K, 40, 9}, {kKind1200K, 80, 15}};

// A Macintosh kind sets its geometry first, and a PC kind in the list overrides it. A kind in
// neither keeps sectorsPerTrack 0, which Probe then refuses.
DriveInfo DefaultGeometry(DriveInfo info) {
  if (const FloppyMedium* medium = FloppyMediumOfKind(info.kind)) {
    info.cylinders = kFloppyCylinders;
    info.sectorsPerTrack = medium->sectorsPerTrack;
  }
  for (const DriveDefault& d : kPcDriveDefaults) {
    if (d.kind == info.kind) {
      info.cylinders = d.cylinders;
      info.sectorsPerTrack = d.sectorsPerTrack;
    }
  }
  info.heads = kFloppyHeads;
  return info;
}

}  // namespace

LinuxFloppyDrive::LinuxFloppyDrive(std::unique_ptr<DeviceFile> file, uint16_t unit,
                                   std::string device)
    : file_(std::move(file)), unit_(unit), device_(std::move(device)) {}

std::optional<LinuxFloppyDrive::Geometry> LinuxFloppyDrive::MediumGeometry() const {
  floppy_struct parameters{};
  // A failing ioctl is taken as no medium.
  if (file_->Ioctl(FDGETPRM, &parameters) < 0) return std::nullopt;
  return Geometry{parameters.track, parameters.head, parameters.sect};
}

DriveInfo LinuxFloppyDrive::Probe() const {
  DriveInfo none;
  floppy_drive_params drive{};
  // A non-positive CMOS type means no drive type is set, so nothing is reported.
  if (file_->Ioctl(FDGETDRVPRM, &drive) < 0 || drive.cmos <= 0) return none;

  DriveInfo info;
  info.kind = static_cast<uint16_t>(drive.cmos);
  info.name = FloppyDriveName(unit_, info.kind, device_);
  if (const std::optional<Geometry> medium = MediumGeometry()) {
    // Values that do not fit 16 bits refuse the drive rather than being truncated.
    if (medium->cylinders > 0xFFFF || medium->heads > 0xFFFF || medium->sectorsPerTrack > 0xFFFF) {
      return none;
    }
    info.cylinders = static_cast<uint16_t>(medium->cylinders);
    info.heads = static_cast<uint16_t>(medium->heads);
    info.sectorsPerTrack = static_cast<uint16_t>(medium->sectorsPerTrack);
  } else {
    info = DefaultGeometry(info);
  }
  if (info.sectorsPerTrack == 0) return none;
  // Example: 80 × 2 × 18 = 2880 sectors.
  info.totalSectors = uint32_t{info.cylinders} * info.heads * info.sectorsPerTrack;
  info.bytesPerSector = kBlockSize;
  info.readOnly = file_->WritesRefused();
  // The host size comes from the geometry, not from the device.
  info.host = HostDrive{file_->Path(), "", uint64_t{info.totalSectors} * kBlockSize,
                        file_->WhyReadOnly(), LockTakenOn(*file_)};
  return info;
}

Status LinuxFloppyDrive::BiosDiskCall(int function, uint16_t head, uint16_t cylinder,
                                      uint16_t sector, uint16_t count, uint8_t* buffer) {
  if (function != kBiosRead && function != kBiosWrite) return kBiosBadCommand;
  // Read anew at each call, so a medium swapped since the last call is addressed with its own
  // geometry.
  const std::optional<Geometry> medium = MediumGeometry();
  if (!medium) return kBiosNotReady;
  // Unlike the hard disk, the cylinder is checked too. On a 9-sector medium, sector 10 answers
  // sector not found.
  const uint32_t lastSector = uint32_t{sector} + count - 1;
  if (sector == 0 || count == 0 || cylinder >= medium->cylinders || head >= medium->heads ||
      lastSector > medium->sectorsPerTrack) {
    return kBiosSectorNotFound;
  }
  const uint64_t first =
      (uint64_t{cylinder} * medium->heads + head) * medium->sectorsPerTrack + sector - 1;
  const uint64_t offset = first * kBlockSize;
  const size_t length = size_t{count} * kBlockSize;
  return function == kBiosRead ? file_->Read(offset, length, buffer)
                               : file_->Write(offset, length, buffer);
}

Status LinuxFloppyDrive::SetMedium(uint16_t sectorsPerTrack) {
  const MediumTiming* timing = TimingOf(sectorsPerTrack);
  if (timing == nullptr) return kBiosBadCommand;
  floppy_struct parameters{};
  // Example: 80 × 2 × 18 = 2880 sectors.
  parameters.size = uint32_t{kFloppyCylinders} * kFloppyHeads * sectorsPerTrack;
  parameters.sect = sectorsPerTrack;
  parameters.head = kFloppyHeads;
  parameters.track = kFloppyCylinders;
  parameters.gap = timing->gap;
  parameters.rate = timing->rate;
  parameters.spec1 = timing->spec1;
  parameters.fmt_gap = timing->formatGap;
  const int result = file_->Ioctl(FDSETPRM, &parameters);
  // Ioctl answers a negative errno, so it is negated back.
  return result < 0 ? StatusOfErrno(-result) : kStatusOk;
}

// Formats the tracks of cylinders [firstCylinder, lastCylinder] and heads [firstHead,
// lastHead] at the geometry set, between the driver's begin and end of formatting.
Status LinuxFloppyDrive::FormatTracks(uint16_t firstCylinder, uint16_t lastCylinder,
                                      uint16_t firstHead, uint16_t lastHead) {
  // The loops stop at the first failing call.
  int result = file_->Ioctl(FDFMTBEG, nullptr);
  for (uint32_t cylinder = firstCylinder; result >= 0 && cylinder <= lastCylinder; ++cylinder) {
    for (uint32_t head = firstHead; result >= 0 && head <= lastHead; ++head) {
      format_descr track{};
      track.head = head;
      track.track = cylinder;
      result = file_->Ioctl(FDFMTTRK, &track);
    }
  }
  // FDFMTEND runs even after a failure. Its own error is reported only when formatting itself
  // succeeded, so the first error wins.
  const int ended = file_->Ioctl(FDFMTEND, nullptr);
  if (result >= 0) result = ended;
  return result < 0 ? StatusOfErrno(-result) : kStatusOk;
}

Status LinuxFloppyDrive::FormatTrack(uint16_t cylinder, uint16_t head, uint16_t sectorsPerTrack) {
  if (TimingOf(sectorsPerTrack) == nullptr) return kBiosBadCommand;
  if (cylinder >= kFloppyCylinders || head >= kFloppyHeads) return kBiosSectorNotFound;
  Status status = file_->PrepareWrite();
  // Read even when PrepareWrite failed; it is only used when PrepareWrite succeeded.
  const std::optional<Geometry> medium = MediumGeometry();
  if (status == kStatusOk && (!medium || medium->sectorsPerTrack != sectorsPerTrack)) {
    status = SetMedium(sectorsPerTrack);
  }
  return status == kStatusOk ? FormatTracks(cylinder, cylinder, head, head) : status;
}

Status LinuxFloppyDrive::FormatDisk(uint16_t cylinders, uint16_t heads, uint16_t sectorsPerTrack) {
  // The sectors-per-track count is checked inside SetMedium, which answers bad command for any
  // count it lacks.
  if (cylinders != kFloppyCylinders || heads != kFloppyHeads) return kBiosBadCommand;
  Status status = file_->PrepareWrite();
  if (status == kStatusOk) status = SetMedium(sectorsPerTrack);
  if (status != kStatusOk) return status;
  return FormatTracks(0, kFloppyCylinders - 1, 0, kFloppyHeads - 1);
}

std::unique_ptr<JournalStore> LinuxFloppyDrive::OpenJournal() const {
  return JournalFile::ForDevice(file_->Path(), StateFolderFromEnvironment());
}

}  // namespace tessaport

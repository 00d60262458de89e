/*
 * Turns the drives that discovery finds into attached units and explains those it cannot use.
 * Discover runs DiscoverDrives again at every call. Attach opens the device file with options for
 * its type and a read-only reason, builds the Drive of its type, and offers it to the unit table
 * at the drive's own unit. AttachAll lists discovery's skipped drives first, then attaches the
 * rest in discovery order. FindDevice resolves a user's path under the device folder and matches
 * it against a fresh discovery.
 */
#include "disk/linux/machine_drives.h"

#include "disk/linux/device_file.h"
#include "disk/linux/host_drive_names.h"
#include "disk/linux/linux_cd_drive.h"
#include "disk/linux/linux_disk_drive.h"
#include "disk/linux/linux_floppy_drive.h"
#include "disk/linux/scsi_generic_drive.h"

namespace tessaport {

namespace {

DeviceFile::Options OptionsOf(const DriveCandidate& drive) {
  DeviceFile::Options options;
  // A floppy's transfers must reach the medium: a disk swapped in the drive is never
  // answered from the last one's cached blocks, and a read that failed is tried again on
  // the medium itself.
  options.direct = drive.type == HostDriveType::kFloppy;
  options.nonBlocking = drive.removable;
  return options;
}

// Only a type outside the switch gives nullptr.
std::shared_ptr<Drive> MakeDrive(const DriveCandidate& drive, std::unique_ptr<DeviceFile> file) {
  switch (drive.type) {
    case HostDriveType::kFloppy:
      return std::make_shared<LinuxFloppyDrive>(std::move(file), drive.unit, drive.device);
    case HostDriveType::kDisk:
      return std::make_shared<LinuxDiskDrive>(std::move(file),
                                              HardDiskName(drive.unit, drive.model, drive.device),
                                              drive.model, drive.removable);
    case HostDriveType::kCdRom:
      return std::make_shared<LinuxCdDrive>(std::move(file), CdDriveName(drive.unit, drive.device),
                                            drive.model);
    case HostDriveType::kScsiGeneric:
      return std::make_shared<ScsiGenericDrive>(std::move(file), drive.scsiHost, drive.scsiTarget,
                                                drive.device);
  }
  return nullptr;
}

}  // namespace

MachineDrives::MachineDrives(DeviceSystem& system, DevicePaths paths)
    : system_(system), paths_(std::move(paths)) {}

DriveDiscovery MachineDrives::Discover() const { return DiscoverDrives(system_, paths_); }

MachineDrives::AttachResult MachineDrives::Attach(UnitTable& units, const DriveCandidate& drive,
                                                  bool allowWrites) const {
  // A busy reason is kept even when writes are not allowed, so the more specific cause is
  // reported.
  ReadOnlyReason readOnlyReason = drive.busyReason;
  if (!readOnlyReason && !allowWrites) readOnlyReason = {ReadOnlyCause::kWritesNotAllowed};
  DeviceFile::OpenResult opened =
      DeviceFile::Open(system_, drive.path, OptionsOf(drive), readOnlyReason);
  // The errno from the failed open is kept for the message.
  if (!opened.file) {
    return {std::nullopt,
            {.kind = DriveProblemKind::kCannotOpen, .path = drive.path, .error = opened.error}};
  }
  // The drive's unit is passed as both arguments. An empty answer is reported as kUnitInUse.
  const std::optional<uint16_t> unit =
      units.Attach(drive.unit, drive.unit, MakeDrive(drive, std::move(opened.file)));
  if (!unit) {
    return {std::nullopt,
            {.kind = DriveProblemKind::kUnitInUse, .path = drive.path, .unit = drive.unit}};
  }
  return {unit, {}};
}

MachineDrives::Attached MachineDrives::AttachAll(UnitTable& units, bool allowWrites) const {
  const DriveDiscovery found = Discover();
  Attached attached;
  for (const SkippedDrive& skipped : found.skipped) {
    // Skipped drives carry only a device name, so the path is rebuilt under the device folder.
    attached.skipped.push_back({.kind = skipped.reason, .path = paths_.dev + "/" + skipped.device});
  }
  for (const DriveCandidate& drive : found.drives) {
    AttachResult result = Attach(units, drive, allowWrites);
    if (result.unit) {
      attached.drives.push_back({*result.unit, drive});
    } else {
      attached.skipped.push_back(std::move(result.problem));
    }
  }
  return attached;
}

std::optional<MachineDrives::Lookup> MachineDrives::FindDevice(const std::string& path) const {
  const std::optional<std::string> resolved = system_.CanonicalPath(path);
  const std::optional<std::string> devFolder = system_.CanonicalPath(paths_.dev);
  // A prefix test with a trailing slash, so a folder such as /devx does not match /dev. Example: a
  // by-id link resolving to /dev/sdb gives device "sdb".
  if (!resolved || !devFolder || resolved->rfind(*devFolder + "/", 0) != 0) return std::nullopt;
  const std::string device = resolved->substr(devFolder->size() + 1);

  const DriveDiscovery found = Discover();
  for (const DriveCandidate& drive : found.drives) {
    if (drive.device == device) return Lookup{drive, {}};
  }
  for (const SkippedDrive& skipped : found.skipped) {
    if (skipped.device == device)
      return Lookup{std::nullopt, {.kind = skipped.reason, .path = path}};
  }
  // Checks sysfs for /block/<drive>/<device>/partition, which marks <device> as a partition of
  // that drive. Only disks found as candidates are tried, so a partition of a skipped drive falls
  // through to kNotADrive.
  for (const DriveCandidate& drive : found.drives) {
    const std::string partition =
        paths_.sys + "/block/" + drive.device + "/" + device + "/partition";
    if (drive.type == HostDriveType::kDisk && system_.ReadTextFile(partition)) {
      return Lookup{std::nullopt,
                    {.kind = DriveProblemKind::kPartition, .path = path, .wholeDrive = drive.path}};
    }
  }
  return Lookup{std::nullopt, {.kind = DriveProblemKind::kNotADrive, .path = path}};
}

}  // namespace tessaport

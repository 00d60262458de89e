// Finding the machine's drives in sysfs and giving each its unit: floppy drives (fdN) to
// unit N, the disk the system runs from to 128 and the other disks (loop devices last) to
// 129-255, CD-ROM drives (srN) to 256 + N, and SCSI direct-access and optical-memory
// devices that no block device reaches (sgN) to 512-575. Nothing is opened here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/linux/device_system.h"
#include "disk/linux/drive_problem.h"
#include "disk/read_only_reason.h"

namespace tessaport {

enum class HostDriveType { kFloppy, kDisk, kCdRom, kScsiGeneric };

struct DriveCandidate {
  HostDriveType type = HostDriveType::kDisk;
  uint16_t unit = 0;
  std::string device;      // "sdb"
  std::string path;        // "/dev/sdb"
  std::string model;       // "SanDisk SDDR"; empty when the drive gives none
  bool removable = false;  // the medium can change
  int scsiHost = 0;        // SCSI generic devices: host adapter and target
  int scsiTarget = 0;
  ReadOnlyReason busyReason{};  // set when the system uses the drive: it is attached read-only
};

// A drive that was found but cannot be used, and why.
struct SkippedDrive {
  std::string device;  // "sdc"
  DriveProblemKind reason = DriveProblemKind::kNoMedium;
};

struct DriveDiscovery {
  std::vector<DriveCandidate> drives;  // in unit order
  std::vector<SkippedDrive> skipped;
};

DriveDiscovery DiscoverDrives(DeviceSystem& system, const DevicePaths& paths);

}  // namespace tessaport

// The machine's own drives as units: found in sysfs, opened, and attached to the units of
// their kind before any image.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "disk/linux/device_system.h"
#include "disk/linux/drive_discovery.h"
#include "disk/linux/drive_problem.h"
#include "disk/unit_table.h"

namespace tessaport {

class MachineDrives {
 public:
  // `system` must outlive this object and every drive it attaches.
  explicit MachineDrives(DeviceSystem& system, DevicePaths paths = {});

  DriveDiscovery Discover() const;

  // Opens a drive found by Discover and attaches it to its unit. A drive the system uses
  // is attached read-only, and so is every drive when `allowWrites` is false.
  struct AttachResult {
    std::optional<uint16_t> unit;  // empty on failure
    DriveProblem problem{};        // why, on failure
  };
  AttachResult Attach(UnitTable& units, const DriveCandidate& drive, bool allowWrites) const;
  // Attaches every drive found, in unit order. A drive that cannot be used (no medium,
  // cannot be opened) is skipped with its problem.
  struct AttachedDrive {
    uint16_t unit;
    DriveCandidate drive;
  };
  struct Attached {
    std::vector<AttachedDrive> drives;
    std::vector<DriveProblem> skipped;
  };
  Attached AttachAll(UnitTable& units, bool allowWrites) const;

  // Whether `path` names one of the machine's devices (/dev/sdb, /dev/cdrom, a link in
  // /dev/disk/by-id): nothing when it does not (an image file, a missing path); otherwise
  // the drive, or why the device cannot be used (a partition, a drive with no medium, a
  // device that is no drive), its path being `path`.
  struct Lookup {
    std::optional<DriveCandidate> drive;
    DriveProblem problem{};  // when there is no drive
  };
  std::optional<Lookup> FindDevice(const std::string& path) const;

 private:
  DeviceSystem& system_;
  DevicePaths paths_;
};

}  // namespace tessaport

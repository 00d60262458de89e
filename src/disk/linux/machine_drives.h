// The machine's own drives as units: found in sysfs, opened, and attached to the units of
// their kind before any image.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "disk/image/image_attach.h"
#include "disk/linux/device_system.h"
#include "disk/linux/drive_discovery.h"
#include "disk/unit_table.h"

namespace tessaport {

class MachineDrives {
 public:
  // `system` must outlive this object and every drive it attaches.
  explicit MachineDrives(DeviceSystem& system, DevicePaths paths = {});

  DriveDiscovery Discover() const;

  // Opens a drive found by Discover and attaches it to its unit. A drive the system uses
  // is attached read-only, and so is every drive when `allowWrites` is false.
  AttachResult Attach(UnitTable& units, const DriveCandidate& drive, bool allowWrites) const;
  // Attaches every drive found. A drive that cannot be used (no medium, cannot be opened)
  // is skipped with a note.
  struct Attached {
    std::vector<uint16_t> units;
    std::vector<std::string> notes;
  };
  Attached AttachAll(UnitTable& units, bool allowWrites) const;

  // Whether `path` names one of the machine's devices (/dev/sdb, /dev/cdrom, a link in
  // /dev/disk/by-id): nothing when it does not (an image file, a missing path); otherwise
  // the drive, or an error saying why the device cannot be used (a partition, a drive with
  // no medium, a device that is no drive).
  struct Lookup {
    std::optional<DriveCandidate> drive;
    std::string error;
  };
  std::optional<Lookup> FindDevice(const std::string& path) const;

 private:
  DeviceSystem& system_;
  DevicePaths paths_;
};

}  // namespace tessaport

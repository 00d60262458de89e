// A floppy drive of the kernel's floppy driver (/dev/fd0, units 0-127) behind a BIOS-style
// disk service. The kind is the drive's CMOS type; cylinder, head and sector go to the
// medium through the geometry the driver uses for it, so that a sector beyond the medium's
// track answers "sector not found" as a BIOS would (the mount's density probe relies on
// it). Transfers bypass the page cache: each one reaches the medium in the drive.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/linux/device_file.h"

namespace tessaport {

class LinuxFloppyDrive : public Drive {
 public:
  LinuxFloppyDrive(std::unique_ptr<DeviceFile> file, uint16_t unit, std::string device);

  DriveInfo Probe() const override;
  // The device's flock against other programs, as an image's.
  ImageLockResult Lock(ImageLockKind kind, bool wait) override { return file_->Lock(kind, wait); }
  std::optional<FileIdentity> LockedFile() const override { return file_->Identity(); }
  // Kept in the state folder, named after the device's path.
  std::unique_ptr<JournalStore> OpenJournal() const override;
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t* buffer) override;
  // Low-level formats through the driver: the medium's geometry is set, then tracks are
  // formatted. Only the Macintosh media (80 cylinders, 2 heads, 9, 18 or 36 sectors).
  Status FormatTrack(uint16_t cylinder, uint16_t head, uint16_t sectorsPerTrack) override;
  Status FormatDisk(uint16_t cylinders, uint16_t heads, uint16_t sectorsPerTrack) override;

 private:
  struct Geometry {
    uint32_t cylinders = 0;
    uint32_t heads = 0;
    uint32_t sectorsPerTrack = 0;
  };
  // The geometry the driver uses for the medium in the drive; nothing without a medium.
  std::optional<Geometry> MediumGeometry() const;
  // Makes the driver address the medium with this Macintosh geometry, for writing.
  Status SetMedium(uint16_t sectorsPerTrack);
  Status FormatTracks(uint16_t firstCylinder, uint16_t lastCylinder, uint16_t firstHead,
                      uint16_t lastHead);

  std::unique_ptr<DeviceFile> file_;
  uint16_t unit_;
  std::string device_;
};

}  // namespace tessaport

// A CD-ROM drive of the machine (/dev/sr0, units 256-281): 2048-byte sectors, read-only.
// The drive answers whether or not a disc is in it; reads without one fail.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/linux/device_file.h"

namespace tessaport {

class LinuxCdDrive : public Drive {
 public:
  LinuxCdDrive(std::unique_ptr<DeviceFile> file, std::string name, std::string model);

  DriveInfo Probe() const override;
  // The device's flock against other programs, as an image's; a CD is never written.
  ImageLockResult Lock(ImageLockKind kind, bool wait) override {
    return file_->Lock(kind, wait, false);
  }
  std::optional<FileIdentity> LockedFile() const override { return file_->Identity(); }
  Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override;
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override;

 private:
  std::unique_ptr<DeviceFile> file_;
  std::string name_;
  std::string model_;
};

}  // namespace tessaport

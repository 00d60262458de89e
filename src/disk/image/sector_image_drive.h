// An image addressed by logical sectors: a CD image (2048-byte sectors, read-only) or any
// other disk image (512-byte logical blocks).
#pragma once

#include "disk/image/image_drive.h"

namespace tessaport {

class SectorImageDrive : public ImageDrive {
 public:
  enum class Type { kCd, kDisk };

  SectorImageDrive(Type type, std::unique_ptr<ImageStore> store);

  DriveInfo Probe() const override;
  Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override;
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override;

 private:
  uint16_t SectorSize() const;

  Type type_;
};

}  // namespace tessaport

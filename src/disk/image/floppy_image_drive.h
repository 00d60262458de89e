// A raw floppy image (720K, 1.44M or 2.88M) behind an emulated BIOS disk service: 80
// cylinders, 2 heads and the medium's sectors per track, stored cylinder by cylinder.
#pragma once

#include "disk/floppy_media.h"
#include "disk/image/image_drive.h"

namespace tessaport {

class FloppyImageDrive : public ImageDrive {
 public:
  explicit FloppyImageDrive(std::unique_ptr<ImageStore> store);

  DriveInfo Probe() const override;
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t* buffer) override;
  // Zeroes one track of the medium; the sectors per track must be the medium's.
  Status FormatTrack(uint16_t cylinder, uint16_t head, uint16_t sectorsPerTrack) override;
  // Makes the image a zeroed medium of this geometry (80 x 2 x 9, 18 or 36).
  Status FormatDisk(uint16_t cylinders, uint16_t heads, uint16_t sectorsPerTrack) override;

 private:
  const FloppyMedium& Medium() const;
  bool InMedium(uint16_t head, uint16_t cylinder, uint16_t sector, uint16_t count) const;
};

}  // namespace tessaport

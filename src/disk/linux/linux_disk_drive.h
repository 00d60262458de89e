// A fixed or removable disk of the machine (units 128-255): SATA, NVMe, USB and card
// readers, SD cards, loop devices. It answers as a BIOS hard disk (kind 255) through a
// translated geometry of 16 heads and 4096 sectors per track: any 32-bit sector number has
// a cylinder below 65536, and a long transfer moves 2 MiB per system call. The size is
// asked of the device at every probe, so a card changed in its reader is seen.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/linux/device_file.h"

namespace tessaport {

inline constexpr uint16_t kDiskHeads = 16;
inline constexpr uint16_t kDiskSectorsPerTrack = 4096;

class LinuxDiskDrive : public Drive {
 public:
  // `name` is the unit's display name; `removable` when the medium can change.
  LinuxDiskDrive(std::unique_ptr<DeviceFile> file, std::string name, std::string model,
                 bool removable);

  DriveInfo Probe() const override;
  // The device's flock against other programs, as an image's.
  ImageLockResult Lock(ImageLockKind kind, bool wait) override { return file_->Lock(kind, wait); }
  std::optional<FileIdentity> LockedFile() const override { return file_->Identity(); }
  // Kept in the state folder, named after the device's path.
  std::unique_ptr<JournalStore> OpenJournal() const override;
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t* buffer) override;

 private:
  std::unique_ptr<DeviceFile> file_;
  std::string name_;
  std::string model_;
  bool removable_;
};

// The size of the medium in a device, asked of the kernel; 0 when it cannot say.
uint64_t DeviceSize(const DeviceFile& file);
// True when the kernel reports the device read-only (a card's write-protect switch).
bool DeviceWriteProtected(const DeviceFile& file);

}  // namespace tessaport

// A SCSI direct-access or optical-memory device that no block device reaches, driven
// through SCSI generic (/dev/sg*, units 512-575): READ CAPACITY gives its size (sent twice,
// the first answer clears a pending unit attention), INQUIRY its name, READ(10) and
// WRITE(10) move its blocks. The kernel times each request out after 1000 ms; we wait in
// the ioctl, never by polling.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/linux/device_file.h"
#include "disk/linux/scsi_command.h"

namespace tessaport {

inline constexpr unsigned kScsiTimeoutMs = 1000;
// Long transfers go in commands of at most this many bytes: what every SCSI generic
// driver accepts in one request, and little enough to finish within the timeout on the
// slowest drives (a ZIP drive moves 64 KiB in well under 100 ms).
inline constexpr uint32_t kScsiMaxTransferBytes = 65536;

class ScsiGenericDrive : public Drive {
 public:
  ScsiGenericDrive(std::unique_ptr<DeviceFile> file, int host, int target, std::string device);

  DriveInfo Probe() const override;
  // The device's flock against other programs, as an image's.
  ImageLockResult Lock(ImageLockKind kind, bool wait) override { return file_->Lock(kind, wait); }
  std::optional<FileIdentity> LockedFile() const override { return file_->Identity(); }
  // Kept in the state folder, named after the device's path.
  std::unique_ptr<JournalStore> OpenJournal() const override;
  Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override;
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override;

 private:
  enum class Direction { kFromDevice, kToDevice };
  // One command: kStatusOk, kStatusTimeout, or kStatusScsiError. `received` (when given)
  // takes the bytes that came back; without it, anything short of `length` fails.
  Status Send(const ScsiCommand& command, Direction direction, uint8_t* data, uint32_t length,
              uint32_t* received = nullptr) const;
  Status Transfer(bool write, uint32_t sector, uint32_t count, uint8_t* buffer);

  std::unique_ptr<DeviceFile> file_;
  int host_;
  int target_;
  std::string device_;
  mutable uint32_t blockLength_ = 0;  // from the last probe
};

}  // namespace tessaport

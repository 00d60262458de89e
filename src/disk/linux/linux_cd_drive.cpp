/*
 * Serves a CD-ROM as a read-only drive of 2048-byte sectors. Probe reports a placeholder geometry
 * and passes the real byte size in the host data. Reads turn a sector number into a byte offset on
 * the device file, and every write fails.
 */
#include "disk/linux/linux_cd_drive.h"

#include "disk/linux/linux_disk_drive.h"

namespace tessaport {

namespace {
constexpr uint16_t kCdSectorSize = 2048;
}  // namespace

LinuxCdDrive::LinuxCdDrive(std::unique_ptr<DeviceFile> file, std::string name, std::string model)
    : file_(std::move(file)), name_(std::move(name)), model_(std::move(model)) {}

DriveInfo LinuxCdDrive::Probe() const {
  DriveInfo info;
  info.kind = kKindCdRom;
  info.name = name_;
  info.cylinders = 1;
  info.heads = 1;
  info.sectorsPerTrack = 65535;
  // These are nominal maxima, not the disc's size.
  info.totalSectors = UINT32_MAX;
  info.bytesPerSector = kCdSectorSize;
  info.readOnly = true;
  info.host = HostDrive{file_->Path(), model_, DeviceSize(*file_), {ReadOnlyCause::kCdRom}};
  return info;
}

Status LinuxCdDrive::ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) {
  // The widening keeps large offsets exact: sector 3,000,000 is byte 6,144,000,000, past 32 bits.
  return file_->Read(uint64_t{sector} * kCdSectorSize, size_t{count} * kCdSectorSize, buffer);
}

Status LinuxCdDrive::WriteSectors(uint32_t, uint32_t, const uint8_t*) { return kStatusCdWrite; }

}  // namespace tessaport

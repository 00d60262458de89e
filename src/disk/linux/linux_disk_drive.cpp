/*
 * Serves a whole block device as a BIOS hard disk. Probe asks the kernel for the medium's size at
 * each call, derives cylinders from the fixed heads-by-sectors translation, and merges the
 * opening's read-only reason with the kernel's write-protect flag. BiosDiskCall turns cylinder,
 * head and sector back into a byte offset and reads or writes the device file directly.
 */
#include "disk/linux/linux_disk_drive.h"

#include <linux/fs.h>

#include <algorithm>

#include "disk/journal_file.h"

namespace tessaport {

namespace {
// 16 × 4096 = 65536 sectors per cylinder.
constexpr uint32_t kSectorsPerCylinder = uint32_t{kDiskHeads} * kDiskSectorsPerTrack;
}  // namespace

uint64_t DeviceSize(const DeviceFile& file) {
  uint64_t bytes = 0;
  // A failing ioctl gives 0, which Probe takes as no medium.
  return file.Ioctl(BLKGETSIZE64, &bytes) < 0 ? 0 : bytes;
}

bool DeviceWriteProtected(const DeviceFile& file) {
  int readOnly = 0;
  return file.Ioctl(BLKROGET, &readOnly) >= 0 && readOnly != 0;
}

LinuxDiskDrive::LinuxDiskDrive(std::unique_ptr<DeviceFile> file, std::string name,
                               std::string model, bool removable)
    : file_(std::move(file)),
      name_(std::move(name)),
      model_(std::move(model)),
      removable_(removable) {}

DriveInfo LinuxDiskDrive::Probe() const {
  const uint64_t bytes = DeviceSize(*file_);
  // Clamped so the count fits totalSectors.
  const uint64_t sectors = std::min<uint64_t>(bytes / kBlockSize, UINT32_MAX);
  if (sectors == 0) return {};  // no medium in the reader

  DriveInfo info;
  info.kind = kKindBiosHardDisk;
  info.name = name_;
  info.heads = kDiskHeads;
  info.sectorsPerTrack = kDiskSectorsPerTrack;
  // Rounded up, so a partial last cylinder counts: 65537 sectors give 2 cylinders.
  const uint64_t cylinders = (sectors + kSectorsPerCylinder - 1) / kSectorsPerCylinder;
  // At most UINT32_MAX sectors gives 65536 cylinders after rounding up, so only that one case is
  // clamped, to 65535.
  info.cylinders = static_cast<uint16_t>(std::min<uint64_t>(cylinders, 0xFFFF));
  info.totalSectors = static_cast<uint32_t>(sectors);
  info.bytesPerSector = kBlockSize;
  info.fixedMedium = !removable_;
  ReadOnlyReason reason = file_->WhyReadOnly();
  // A reason from the opening wins over write protection. A lock held elsewhere makes the drive
  // read-only without any reason.
  if (!reason && DeviceWriteProtected(*file_)) reason = {ReadOnlyCause::kWriteProtected};
  info.readOnly = static_cast<bool>(reason) || file_->LockTaken();
  info.host = HostDrive{file_->Path(), model_, bytes, reason, LockTakenOn(*file_)};
  return info;
}

Status LinuxDiskDrive::BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                                    uint16_t count, uint8_t* buffer) {
  if (function != kBiosRead && function != kBiosWrite) return kBiosBadCommand;
  // Sectors are 1-based and a transfer must stay within one track. Sector 4000 with count 200 ends
  // at 4199 > 4096 and answers sector not found.
  const uint32_t lastSector = uint32_t{sector} + count - 1;
  if (sector == 0 || count == 0 || head >= kDiskHeads || lastSector > kDiskSectorsPerTrack) {
    return kBiosSectorNotFound;
  }
  // Example: cylinder 1, head 2, sector 1 gives (16 + 2) × 4096 = 73728.
  const uint64_t first =
      (uint64_t{cylinder} * kDiskHeads + head) * kDiskSectorsPerTrack + sector - 1;
  const uint64_t offset = first * kBlockSize;
  const size_t length = size_t{count} * kBlockSize;
  return function == kBiosRead ? file_->Read(offset, length, buffer)
                               : file_->Write(offset, length, buffer);
}

std::unique_ptr<JournalStore> LinuxDiskDrive::OpenJournal() const {
  return JournalFile::ForDevice(file_->Path(), StateFolderFromEnvironment());
}

}  // namespace tessaport

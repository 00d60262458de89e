/*
 * Turns sector requests into byte ranges of the store, with 2048 bytes per sector for a CD and
 * kBlockSize otherwise, and describes the drive through Probe; a CD refuses every write.
 */
#include "disk/image/sector_image_drive.h"

#include <algorithm>

namespace tessaport {

namespace {
constexpr uint16_t kCdSectorSize = 2048;
}

SectorImageDrive::SectorImageDrive(Type type, std::unique_ptr<ImageStore> store)
    : ImageDrive(std::move(store)), type_(type) {}

uint16_t SectorImageDrive::SectorSize() const {
  return type_ == Type::kCd ? kCdSectorSize : kBlockSize;
}

DriveInfo SectorImageDrive::Probe() const {
  DriveInfo info;
  const bool cd = type_ == Type::kCd;
  info.kind = cd ? kKindCdRom : kKindAspiDisk;
  info.name = (cd ? "CD-ROM Image - " : "Disk Image - ") + File().FileName();
  info.cylinders = 1;
  info.heads = 1;
  info.sectorsPerTrack = 65535;
  // A partial last sector is not counted: reading it fails.
  const uint64_t sectors = DataSize() / SectorSize();
  // A CD always reports UINT32_MAX sectors; a disk's count is clipped to 32 bits, so an image of
  // 2^32 + 5 sectors reports UINT32_MAX.
  info.totalSectors = cd ? UINT32_MAX : static_cast<uint32_t>(std::min<uint64_t>(sectors, UINT32_MAX));
  info.bytesPerSector = SectorSize();
  info.fixedMedium = true;
  info.readOnly = cd || ReadOnly();
  return info;
}

Status SectorImageDrive::ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) {
  // Widened to 64 bits before multiplying, so sector 2^31 times 2048 does not wrap.
  return ReadData(uint64_t{sector} * SectorSize(), uint64_t{count} * SectorSize(), buffer);
}

Status SectorImageDrive::WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) {
  if (type_ == Type::kCd) return kStatusCdWrite;
  return WriteData(uint64_t{sector} * SectorSize(), uint64_t{count} * SectorSize(), buffer);
}

}  // namespace tessaport

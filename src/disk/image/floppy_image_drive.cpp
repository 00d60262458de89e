/*
 * Turns BIOS cylinder, head and sector calls into byte ranges of a raw floppy image. The medium,
 * and so the sectors per track, is looked up from the image's current size each time it is needed.
 * Because of that, formatting the whole disk to a new size also changes the geometry that later
 * calls see.
 */
#include "disk/image/floppy_image_drive.h"

#include <vector>

namespace tessaport {

FloppyImageDrive::FloppyImageDrive(std::unique_ptr<ImageStore> store)
    : ImageDrive(std::move(store)) {}

const FloppyMedium& FloppyImageDrive::Medium() const {
  // Attached only when the size is a floppy's; a format keeps it one.
  const FloppyMedium* medium = FloppyMediumOfSize(DataSize());
  // A size that matches no medium falls back to the 720K geometry.
  return medium != nullptr ? *medium : *FloppyMediumOfIndex(kMedium720K);
}

DriveInfo FloppyImageDrive::Probe() const {
  const FloppyMedium& medium = Medium();
  DriveInfo info;
  info.kind = medium.kind;
  info.name = std::string(medium.label) + " Floppy Image - " + File().FileName();
  info.cylinders = kFloppyCylinders;
  info.heads = kFloppyHeads;
  info.sectorsPerTrack = medium.sectorsPerTrack;
  info.totalSectors = medium.Blocks();
  info.bytesPerSector = kBlockSize;
  info.fixedMedium = true;
  info.readOnly = ReadOnly();
  return info;
}

bool FloppyImageDrive::InMedium(uint16_t head, uint16_t cylinder, uint16_t sector,
                                uint16_t count) const {
  // The sum is taken in 32 bits, so a large sector plus count cannot wrap 16 bits.
  const uint32_t lastSector = uint32_t{sector} + count - 1;
  // Sectors are 1-based and a transfer must stay within one track. For example, sector 1 with
  // count 18 ends at 18, which fits a medium with 18 sectors per track.
  return cylinder < kFloppyCylinders && head < kFloppyHeads && sector >= 1 && count >= 1 &&
         lastSector <= Medium().sectorsPerTrack;
}

Status FloppyImageDrive::BiosDiskCall(int function, uint16_t head, uint16_t cylinder,
                                      uint16_t sector, uint16_t count, uint8_t* buffer) {
  if (function != kBiosRead && function != kBiosWrite) return kBiosBadCommand;
  if (!InMedium(head, cylinder, sector, count)) return kBiosSectorNotFound;
  // The range is checked first, so an out-of-range write on a read-only image answers
  // kBiosSectorNotFound.
  if (function == kBiosWrite && ReadOnly()) return kBiosWriteProtected;
  const uint32_t perTrack = Medium().sectorsPerTrack;
  // Tracks are laid out cylinder by cylinder with heads inside each cylinder. For example,
  // cylinder 1, head 1, sector 3 at 18 per track gives ((1*2+1)*18+2)*512 = 28672.
  const uint64_t offset =
      ((uint64_t{cylinder} * kFloppyHeads + head) * perTrack + sector - 1) * kBlockSize;
  const uint64_t length = uint64_t{count} * kBlockSize;
  return function == kBiosRead ? ReadData(offset, length, buffer)
                               : WriteData(offset, length, buffer);
}

Status FloppyImageDrive::FormatTrack(uint16_t cylinder, uint16_t head,
                                     uint16_t sectorsPerTrack) {
  // Formatting a single track cannot change the medium's geometry.
  if (sectorsPerTrack != Medium().sectorsPerTrack) return kBiosSectorNotFound;
  if (!InMedium(head, cylinder, 1, sectorsPerTrack)) return kBiosSectorNotFound;
  std::vector<uint8_t> zeros(size_t{sectorsPerTrack} * kBlockSize);
  // The zeros go through BiosDiskCall, so a read-only image answers kBiosWriteProtected.
  return BiosDiskCall(kBiosWrite, head, cylinder, 1, sectorsPerTrack,
                      zeros.data());
}

Status FloppyImageDrive::FormatDisk(uint16_t cylinders, uint16_t heads,
                                    uint16_t sectorsPerTrack) {
  // The medium is chosen by sectors per track alone, while the cylinders and heads must be the
  // fixed ones.
  const FloppyMedium* medium = FloppyMediumOfGeometry(sectorsPerTrack);
  if (medium == nullptr || cylinders != kFloppyCylinders || heads != kFloppyHeads) {
    return kBiosBadCommand;
  }
  // Resizing the data to this medium's size is what makes Medium() report the new geometry
  // afterwards.
  return ZeroData(medium->Bytes());
}

}  // namespace tessaport

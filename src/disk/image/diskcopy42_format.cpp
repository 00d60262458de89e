// DiskCopy 4.2 images (diskcopy42.h): recognised by their header, attached as disks of
// 512-byte blocks (units 512-575).
#include "disk/big_endian.h"
#include "disk/image/diskcopy42.h"
#include "disk/image/diskcopy42_store.h"
#include "disk/image/image_format.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

// IsDiskCopy42Header reads a full 84-byte header, so a shorter probe head is refused before it is
// called.
bool ProbeDiskCopy42(const ImageProbe& probe) {
  return probe.head.size() >= kDiskCopyHeaderSize &&
         IsDiskCopy42Header(probe.head.data(), probe.file.Size());
}

OpenedImage OpenDiskCopy42(std::unique_ptr<ImageFile> file, const ImageAttachOptions&) {
  // The open step gets only the file, so it reads the header again from offset 0.
  uint8_t header[kDiskCopyHeaderSize];
  if (!file->ReadAt(0, sizeof header, header)) {
    return {nullptr, 0, 0, ImageErrorOf(ImageErrorKind::kCannotRead, file->Path())};
  }
  // The probe has already checked this size against the file.
  const uint64_t dataSize = GetU32(header + kDiskCopyDataSize);
  return {std::make_shared<SectorImageDrive>(
              SectorImageDrive::Type::kDisk,
              std::make_unique<DiskCopy42Store>(std::move(file), dataSize)),
          kScsiUnitFirst, kScsiUnitLast, {}};
}

}  // namespace

// The extern declaration gives this const object external linkage, which a namespace-scope const
// would otherwise lack.
extern const ImageFormat kDiskCopy42ImageFormat;
const ImageFormat kDiskCopy42ImageFormat{"DiskCopy 4.2", ProbeDiskCopy42, OpenDiskCopy42};

}  // namespace tessaport

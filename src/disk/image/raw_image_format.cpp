// Raw images: a floppy's exact size attaches as a floppy (units 0-127, through the emulated
// BIOS disk service), any other size as a disk of 512-byte blocks (units 512-575).
#include "disk/floppy_media.h"
#include "disk/image/floppy_image_drive.h"
#include "disk/image/image_format.h"
#include "disk/image/raw_image_store.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

bool ProbeRaw(const ImageProbe&) { return true; }

OpenedImage OpenRaw(std::unique_ptr<ImageFile> file, const ImageAttachOptions&) {
  auto store = std::make_unique<RawImageStore>(std::move(file));
  if (FloppyMediumOfSize(store->Size()) != nullptr) {
    return {std::make_shared<FloppyImageDrive>(std::move(store)), kFloppyUnitFirst,
            kFloppyUnitLast, {}};
  }
  return {std::make_shared<SectorImageDrive>(SectorImageDrive::Type::kDisk, std::move(store)),
          kScsiUnitFirst, kScsiUnitLast, {}};
}

}  // namespace

extern const ImageFormat kRawImageFormat;
const ImageFormat kRawImageFormat{"raw", ProbeRaw, OpenRaw};

}  // namespace tessaport

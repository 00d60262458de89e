// NDIF images (ndif.h), read-only: a Macintosh file whose resource fork holds a 'bcem'
// map. The layer above finds the forks (a MacBinary file, an AppleDouble pair, a resource
// fork file given beside the image) and hands them in ImageAttachOptions::forks; attached
// as disks of 512-byte blocks (units 512-575).
#include "disk/image/chunked_image_store.h"
#include "disk/image/image_format.h"
#include "disk/image/ndif.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

const ImageResource* BlockMap(const ImageAttachOptions& options) {
  if (options.forks == nullptr) return nullptr;
  const ImageResource* found = nullptr;
  for (const ImageResource& resource : options.forks->resources) {
    if (resource.type != ndif::kMapType) continue;
    if (found == nullptr || resource.id == 128) found = &resource;
  }
  return found;
}

bool ProbeNdif(const ImageProbe& probe) { return BlockMap(probe.options) != nullptr; }

OpenedImage OpenNdif(std::unique_ptr<ImageFile> file, const ImageAttachOptions& options) {
  const ImageForks& forks = *options.forks;
  const auto fail = [&](const std::string& why) {
    return OpenedImage{nullptr, 0, 0, "cannot read the NDIF image '" + file->Path() + "': " + why};
  };
  if (forks.dataOffset > file->Size() || forks.dataLength > file->Size() - forks.dataOffset) {
    return fail("its data fork lies outside the file");
  }
  NdifMap map;
  if (std::string error =
          ParseNdifMap(BlockMap(options)->data, forks.dataOffset, forks.dataLength, map);
      !error.empty()) {
    return fail(error);
  }
  return {std::make_shared<SectorImageDrive>(
              SectorImageDrive::Type::kDisk,
              std::make_unique<ChunkedImageStore>("NDIF", std::move(file), std::move(map.chunks),
                                                  map.sectorCount)),
          kScsiUnitFirst, kScsiUnitLast, ""};
}

}  // namespace

extern const ImageFormat kNdifImageFormat;
const ImageFormat kNdifImageFormat{"NDIF", ProbeNdif, OpenNdif};

}  // namespace tessaport

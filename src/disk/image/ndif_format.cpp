// NDIF images (ndif.h), read-only: a Macintosh file whose resource fork holds a 'bcem'
// map. The layer above finds the forks (a MacBinary file, an AppleDouble pair, a resource
// fork file given beside the image) and hands them in ImageAttachOptions::forks; attached
// as disks of 512-byte blocks (units 512-575).
#include <optional>
#include <string_view>
#include <utility>

#include "disk/image/chunked_image_store.h"
#include "disk/image/image_format.h"
#include "disk/image/ndif.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

constexpr std::string_view kNdif = "NDIF";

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
  if (forks.dataOffset > file->Size() || forks.dataLength > file->Size() - forks.dataOffset) {
    return DamagedImage(*file, kNdif, DefectOf(ImageDefectKind::kDataForkOutsideFile));
  }
  NdifMap map;
  if (std::optional<ImageDefect> defect =
          ParseNdifMap(BlockMap(options)->data, forks.dataOffset, forks.dataLength, map)) {
    return DamagedImage(*file, kNdif, std::move(*defect));
  }
  return {std::make_shared<SectorImageDrive>(
              SectorImageDrive::Type::kDisk,
              std::make_unique<ChunkedImageStore>(kNdif, std::move(file), std::move(map.chunks),
                                                  map.sectorCount)),
          kScsiUnitFirst, kScsiUnitLast, {}};
}

}  // namespace

extern const ImageFormat kNdifImageFormat;
const ImageFormat kNdifImageFormat{kNdif, ProbeNdif, OpenNdif};

}  // namespace tessaport

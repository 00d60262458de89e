/*
 * Opens an image file and refuses it if the same file is already attached in the context.
 * Otherwise it hands the file to the first registered format whose probe accepts it, then places
 * the resulting drive in the first free unit of that format's range. A successful attach is
 * recorded with the file's identity so that later attaches and DetachAllImages can find it.
 */
#include "disk/image/image_attach.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "disk/disk_context.h"

namespace tessaport {

namespace {

// Probes see at most the first 4096 and last 512 bytes. For a file shorter than 512 bytes, the
// head and tail both hold the whole file.
constexpr size_t kProbeHead = 4096;
constexpr size_t kProbeTail = 512;

OpenedImage OpenWithItsFormat(std::unique_ptr<ImageFile> file, const ImageAttachOptions& options) {
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(kProbeHead, file->Size())));
  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(kProbeTail, file->Size())));
  if (!file->ReadAt(0, head.size(), head.data()) ||
      !file->ReadAt(file->Size() - tail.size(), tail.size(), tail.data())) {
    return {nullptr, 0, 0, ImageErrorOf(ImageErrorKind::kCannotRead, file->Path())};
  }
  const ImageProbe probe{*file, head, tail, options};
  // The order of ImageFormats decides between formats that both accept a file. A matching format's
  // open result is returned as it is, even on failure, and no later format is tried.
  for (const ImageFormat* format : ImageFormats()) {
    if (format->probe(probe)) return format->open(std::move(file), options);
  }
  return {nullptr, 0, 0, ImageErrorOf(ImageErrorKind::kNotDiskImage, file->Path())};
}

}  // namespace

ImageAttachResult AttachImage(DiskContext& disks, const std::string& path, bool readOnly) {
  return AttachImage(disks, path, ImageAttachOptions{readOnly, nullptr});
}

ImageAttachResult AttachImage(DiskContext& disks, const std::string& path,
                              const ImageAttachOptions& options) {
  ImageFile::OpenResult opened = ImageFile::Open(path, options.readOnly);
  if (!opened.file) return {std::nullopt, std::move(opened.error)};
  // The identity comes from the device and inode, so two different paths to one file are caught as
  // the same file.
  const FileIdentity identity = opened.file->Identity();
  for (const AttachedImage& attached : disks.attachedImages) {
    // This check runs before any probing, and the error names the unit already holding the file.
    if (attached.file == identity) {
      ImageError error = ImageErrorOf(ImageErrorKind::kAlreadyAttached, path);
      error.unit = attached.unit;
      return {std::nullopt, std::move(error)};
    }
  }

  OpenedImage image = OpenWithItsFormat(std::move(opened.file), options);
  if (!image.drive) return {std::nullopt, std::move(image.error)};
  const std::optional<uint16_t> unit =
      disks.units.Attach(image.firstUnit, image.lastUnit, image.drive);
  if (!unit) return {std::nullopt, ImageErrorOf(ImageErrorKind::kNoFreeUnit, path)};
  // Only a successful attach is recorded, so a failure leaves the list unchanged.
  disks.attachedImages.push_back({*unit, identity});
  return {unit, {}};
}

void DetachAllImages(DiskContext& disks) {
  // Every recorded unit is detached, and then the list is emptied.
  for (const AttachedImage& attached : disks.attachedImages) disks.units.Detach(attached.unit);
  disks.attachedImages.clear();
}

}  // namespace tessaport

// One disk image format of the registry (image_formats.cpp): a probe that tells its files
// from the others, and an open that answers the drive through which the disk is reached.
// A new format is one file defining its ImageFormat and one entry in the registry's table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/drive.h"
#include "disk/image/image_error.h"
#include "disk/image/image_file.h"

namespace tessaport {

// A resource of the file's resource fork, found by the layer that reads resource forks
// (MacBinary files, AppleDouble pairs, a resource fork file given beside the image).
struct ImageResource {
  uint32_t type = 0;  // four characters, big-endian: 'bcem' is 0x6263656D
  int16_t id = 0;
  std::vector<uint8_t> data;
};

// The forks of an image kept as a Macintosh file: where its data fork lies in the file
// attached, and its resources.
struct ImageForks {
  uint64_t dataOffset = 0;  // 128 in a MacBinary file
  uint64_t dataLength = 0;
  std::vector<ImageResource> resources;
};

struct ImageAttachOptions {
  bool readOnly = false;             // attach read-only even when the file could be written
  const ImageForks* forks = nullptr;  // the file's forks when it is a Macintosh file
};

// What a probe is given: the file, its first bytes (up to 4 KiB) and its last 512 (fewer
// when the file is shorter).
struct ImageProbe {
  const ImageFile& file;
  std::span<const uint8_t> head;
  std::span<const uint8_t> tail;
  const ImageAttachOptions& options;
};

// An opened image: its drive and the unit range it is attached in, or why it cannot be
// used.
struct [[nodiscard]] OpenedImage {
  std::shared_ptr<Drive> drive;
  uint16_t firstUnit = kScsiUnitFirst;
  uint16_t lastUnit = kScsiUnitLast;
  ImageError error;
};

// The failure of opening `file` as a `format` image because of `defect`.
inline OpenedImage DamagedImage(const ImageFile& file, std::string_view format,
                                ImageDefect defect) {
  ImageError error = ImageErrorOf(ImageErrorKind::kDamaged, file.Path());
  error.format = format;
  error.defect = std::move(defect);
  return {nullptr, 0, 0, std::move(error)};
}

struct ImageFormat {
  std::string_view name;  // "DiskCopy 4.2"
  // True when the file is of this format. Probes are tried in the table's order; the first
  // that answers true opens the file, and its failure is the attach's.
  bool (*probe)(const ImageProbe& probe);
  OpenedImage (*open)(std::unique_ptr<ImageFile> file, const ImageAttachOptions& options);
};

// The formats, in the order they are probed; the last (a raw image) takes every file.
std::span<const ImageFormat* const> ImageFormats();

}  // namespace tessaport

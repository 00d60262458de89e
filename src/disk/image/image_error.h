// Why a disk image file cannot be opened or attached: a kind and the data it names (the
// path, the system's error number, a unit, the format and the defect found in it). The
// front ends make the words (ui/image_error_text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "disk/image/image_defect.h"

namespace tessaport {

enum class ImageErrorKind : uint8_t {
  kNone = 0,
  kCannotOpen,      // `systemError`
  kCannotRead,      // `systemError`, or 0 when a read came short
  kFolder,
  kNotRegularFile,
  kEmpty,
  kNotDiskImage,
  kAlreadyAttached,  // as `unit`
  kNoFreeUnit,
  kDamaged,                // a `format` image with its `defect`
  kResourceForkUnreadable,  // `path` is the resource fork named for the image
};

struct ImageError {
  ImageErrorKind kind = ImageErrorKind::kNone;
  std::string path;
  int systemError = 0;
  uint16_t unit = 0;
  std::string_view format;  // "NDIF", "UDIF"
  ImageDefect defect;

  bool Failed() const { return kind != ImageErrorKind::kNone; }
  bool operator==(const ImageError&) const = default;
};

// A failure of `kind` with the image's path (and the system's error number, for the kinds
// that keep one).
inline ImageError ImageErrorOf(ImageErrorKind kind, std::string path, int systemError = 0) {
  ImageError error;
  error.kind = kind;
  error.path = std::move(path);
  error.systemError = systemError;
  return error;
}

}  // namespace tessaport

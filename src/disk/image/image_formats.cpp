#include "disk/image/image_format.h"

namespace tessaport {

// Each defined in its own file.
extern const ImageFormat kCdImageFormat;
extern const ImageFormat kUdifImageFormat;
extern const ImageFormat kNdifImageFormat;
extern const ImageFormat kDiskCopy42ImageFormat;
extern const ImageFormat kRawImageFormat;

std::span<const ImageFormat* const> ImageFormats() {
  // CD images go by their extension first, as they always did; UDIF by its trailer and
  // NDIF by its resource fork come before DiskCopy 4.2's header; a raw image takes the rest.
  static const ImageFormat* const kTable[] = {
      &kCdImageFormat, &kUdifImageFormat, &kNdifImageFormat, &kDiskCopy42ImageFormat,
      &kRawImageFormat,
  };
  return kTable;
}

}  // namespace tessaport

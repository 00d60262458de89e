#include "disk/image/image_format.h"

namespace tessaport {

// Each defined in its own file.
extern const ImageFormat kCdImageFormat;
extern const ImageFormat kDiskCopy42ImageFormat;
extern const ImageFormat kRawImageFormat;

std::span<const ImageFormat* const> ImageFormats() {
  // CD images go by their extension first, as they always did; a raw image takes the rest.
  static const ImageFormat* const kTable[] = {
      &kCdImageFormat, &kDiskCopy42ImageFormat, &kRawImageFormat,
  };
  return kTable;
}

}  // namespace tessaport

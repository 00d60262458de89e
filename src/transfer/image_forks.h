// The forks of a disk image kept as a Macintosh file (an NDIF image's block map lives in
// its resource fork): found here, where MacBinary, AppleDouble and resource maps are read,
// and handed down to the disk layer's image formats (ImageForks).
#pragma once

#include <optional>
#include <string>

#include "disk/image/image_attach.h"
#include "disk/image/image_error.h"
#include "disk/image/image_format.h"

namespace tessaport {

struct FoundImageForks {
  std::optional<ImageForks> forks;  // nothing: the image is a plain file
  ImageError error;  // kResourceForkUnreadable: a resource fork was named but cannot be used
};

// `resourcePath` (may be empty) names the image's resource fork: a plain resource fork or
// an AppleDouble header file. Without it, the image is looked at as a MacBinary file, then
// for an AppleDouble header beside it ("._NAME", ".AppleDouble/NAME"). A MacBinary file's
// data fork is the part of the file after its header; otherwise the whole file.
FoundImageForks FindImageForks(const std::string& imagePath, const std::string& resourcePath);

// Attaches an image file (AttachImage) with the forks FindImageForks finds for it.
ImageAttachResult AttachImageWithForks(DiskContext& disks, const std::string& imagePath,
                                       const std::string& resourcePath, bool readOnly);

}  // namespace tessaport

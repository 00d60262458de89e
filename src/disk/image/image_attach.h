// Attaching disk image files to units, each in the range its format gives: floppy images
// (by size) to 0-127, CD images (by extension) to 256-281, every other image to 512-575.
// The format of a file is found by the registry of image formats (image_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "disk/image/image_error.h"
#include "disk/image/image_file.h"
#include "disk/image/image_format.h"

namespace tessaport {

struct DiskContext;

// An image file attached to a unit. Each file is attached once per context: two units on
// one file would each cache its blocks and miss what the other wrote.
struct AttachedImage {
  uint16_t unit;
  FileIdentity file;
};

// The unit an image file was attached to, or why it was not.
struct [[nodiscard]] ImageAttachResult {
  std::optional<uint16_t> unit;  // empty on failure
  ImageError error;
};

// Attaches an image to the first free unit of its range. `readOnly` attaches it read-only
// even when it could be written.
ImageAttachResult AttachImage(DiskContext& disks, const std::string& path, bool readOnly = false);
ImageAttachResult AttachImage(DiskContext& disks, const std::string& path,
                              const ImageAttachOptions& options);
// Detaches every attached image (the units become free).
void DetachAllImages(DiskContext& disks);

}  // namespace tessaport

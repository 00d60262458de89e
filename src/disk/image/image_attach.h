// Attaching disk image files to units: floppy images (by size) to 0-127, CD images (by
// extension) to 256-281, every other image (DiskCopy 4.2 included) to 512-575.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaport {

struct AttachResult {
  std::optional<uint16_t> unit;  // empty on failure
  std::string error;
};

// Attaches an image to the first free unit of its range. `readOnly` attaches it read-only
// even when it could be written.
AttachResult AttachImage(const std::string& path, bool readOnly = false);
// Detaches every attached image (the units become free).
void DetachAllImages();

}  // namespace tessaport

/*
 * Words the refusal for an image shorter than its volume.
 */
#include "ui/volume_refusals.h"

#include <fmt/format.h>

#include "ui/size_text.h"

namespace tessaport {

std::string CutShortVolumeText(const std::string& image, uint64_t missingBytes) {
  // The shortfall is shown twice: 1500000 bytes reads "1.5 MB (1500000 bytes)".
  return fmt::format("'{}' is cut short: its volume reaches {} ({} bytes) past the end of the "
                     "image, so it is opened read-only",
                     image, SizeText(missingBytes), missingBytes);
}

}  // namespace tessaport

// Formatting a Macintosh floppy: a low-level format at the medium's geometry, then one HFS
// volume over the whole disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/format_status.h"

namespace tessaport {

// Medium size indexes of the format dialog.
inline constexpr uint16_t kMedium720K = 0;
inline constexpr uint16_t kMedium1440K = 1;
inline constexpr uint16_t kMedium2880K = 2;

struct FloppyGeometry {
  uint16_t cylinders;
  uint16_t heads;
  uint16_t sectorsPerTrack;
  uint32_t Blocks() const { return uint32_t{cylinders} * heads * sectorsPerTrack; }
};

// 80 cylinders, 2 heads and 9, 18 or 36 sectors per track; null for another index.
const FloppyGeometry* FloppyMediumGeometry(uint16_t mediumIndex);

// Formats the floppy at `unit` (a drive of `kind` 3, 4 or 6) as the medium `mediumIndex`
// and makes it one HFS volume named `name` (Macintosh characters). A drive takes the media
// up to its own density; a floppy image takes any medium and becomes an image of it.
// Everything is checked before the first write.
FormatStatus FormatFloppy(uint16_t unit, uint16_t kind, std::string_view name,
                          uint16_t mediumIndex);

}  // namespace tessaport

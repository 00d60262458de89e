// Formatting a Macintosh floppy: a low-level format at the medium's geometry, then one HFS
// volume over the whole disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "disk/floppy_media.h"
#include "format/format_status.h"

namespace tessaport {

struct DiskContext;

// Formats the floppy at `unit` (a drive of `kind` 3, 4 or 6) as the medium `mediumIndex`
// and makes it one HFS volume named `name` (Macintosh characters). A drive takes the media
// up to its own density; a floppy image takes any medium and becomes an image of it.
// Everything is checked before the first write.
FormatStatus FormatFloppy(DiskContext& disks, uint16_t unit, uint16_t kind, std::string_view name,
                          uint16_t mediumIndex);

}  // namespace tessaport

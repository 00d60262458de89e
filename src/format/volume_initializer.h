// Writes a new, empty HFS volume: boot blocks, Master Directory Block and its alternate,
// Allocation bitmap, an Extents overflow B-tree of a header node only, and a Catalog B-tree
// whose one leaf holds the root folder and its thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "disk/volume_device.h"
#include "format/format_status.h"
#include "format/volume_layout.h"

namespace tessaport {

// Writes the volume laid out by `layout` through `device`, whose partition start is the
// volume's first block. `name` is the volume name in Macintosh characters (at most 27);
// `date` (a Macintosh date) becomes its creation and modification dates. The Master
// Directory Block is written last, so that a volume whose writes fail part-way is never
// taken for a volume. Answers kFormatOk, kFormatWriteFailed or kFormatOutOfMemory.
FormatStatus InitializeVolume(VolumeDevice& device, const VolumeLayout& layout, std::string_view name,
                        uint32_t date);

}  // namespace tessaport

// The words for a disk image that cannot be opened or attached, and for what is wrong in a
// compressed image's structure.
#pragma once

#include <string>

#include "disk/image/image_defect.h"
#include "disk/image/image_error.h"

namespace tessaport {

// "the chunk at sector 64 overlaps the one before it", "no koly trailer", ...
std::string ImageDefectText(const ImageDefect& defect);

// "'disk.img' is empty", "cannot read the UDIF image 'disk.dmg': no koly trailer", ...
// Empty when nothing failed.
std::string ImageErrorText(const ImageError& error);

}  // namespace tessaport

// "New Disk Image...": a blank image file of a chosen size, formatted as one HFS volume,
// ready to attach. Floppy sizes get a floppy volume, the others a volume over the whole
// image (as 800K disks and emulators' hard-disk files are laid out).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/floppy_media.h"
#include "format/format_status.h"

namespace tessaport {

struct DiskImageSize {
  std::string_view label;
  uint64_t bytes;
  std::optional<uint16_t> floppyMedium;  // the floppy medium, for floppy images
};

inline constexpr std::array<DiskImageSize, 9> kDiskImageSizes = {{
    {"400K disk", 409600, std::nullopt},
    {"800K disk", 819200, std::nullopt},
    {"720K floppy disk", 737280, kMedium720K},
    {"1.44M floppy disk", 1474560, kMedium1440K},
    {"2.88M floppy disk", 2949120, kMedium2880K},
    {"20 MB hard disk", 20ull << 20, std::nullopt},
    {"100 MB hard disk", 100ull << 20, std::nullopt},
    {"500 MB hard disk", 500ull << 20, std::nullopt},
    {"2 GB hard disk", 2000ull << 20, std::nullopt},
}};

// The size the New Disk Image dialog offers first: the 1.44M floppy.
inline constexpr size_t kDefaultDiskImageSize = 3;

// Why a volume name (UTF-8) cannot be given to a new volume; nothing when it can. Checked
// before the user chooses where the image goes.
std::optional<std::string> VolumeNameProblem(std::string_view volumeName);

// Makes `path` (replacing a file there, unless it is one of `attachedImages`) an image of
// `size` holding an empty volume named `volumeName` (UTF-8). A failure leaves no file
// behind; `error` then says why.
FormatStatus CreateDiskImage(const std::string& path, const DiskImageSize& size,
                             std::string_view volumeName,
                             const std::vector<std::string>& attachedImages, std::string& error);

}  // namespace tessaport

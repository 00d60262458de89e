// Why a folder of a selection walk could not be listed, whole or in part: what the
// Macintosh volume answered (kDamaged, kNotFound), what the PC file system answered, or
// that the folder lies inside itself (a loop through a damaged catalog or a bind mount).
// The front ends give the words.
#pragma once

#include <variant>

#include "fs/volume_results.h"
#include "pcfs/pc_status.h"

namespace tessaport {

struct FolderInsideItself {
  bool operator==(const FolderInsideItself&) const = default;
};

using ListingFailure = std::variant<FileResult, PcStatus, FolderInsideItself>;

}  // namespace tessaport

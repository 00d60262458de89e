// Macintosh paths on any volume: a convenience over the volume's IDs for the command line
// and the tests. Names are colon-separated from the root folder, or from `current` when
// the path starts with a colon; each empty component steps up to the parent folder, and a
// trailing colon names the folder before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fs/mac_volume.h"

namespace tessaport {

// A Macintosh path split into the folder that holds its last component and that name.
struct MacPathParts {
  std::string name;      // at most 31 characters on a Mac Roman volume
  uint32_t parentId = 0;  // 0 when the folder part does not resolve
};

// The folder a path names: "" is the root, ":" the current folder, "::" its parent, ":A:B"
// and "A:B" nested folders from the current folder and from the root. 0 when it names no
// folder.
uint32_t FolderIdOfPath(MacVolume& volume, std::string_view path,
                        uint32_t current = kRootFolderId);

// The folder that holds the path's last component, and that name (cut to 31 characters on
// a Mac Roman volume).
MacPathParts ResolvePath(MacVolume& volume, std::string_view path,
                         uint32_t current = kRootFolderId);

}  // namespace tessaport

// Macintosh paths from the volume's current folder (fs/mac_path.h).
#include "hfs/mounted_volume.h"

namespace tessaport {

void MountedVolume::SetCurrentFolder(std::string_view path) {
  const uint32_t id = FolderIdOfPath(path);
  // Any ID below kRootFolderId is raised to the root, so the current folder is never below it.
  currentFolder_ = id < kRootFolderId ? kRootFolderId : id;
}

MacPathParts MountedVolume::SplitMacPath(std::string_view path) {
  // Relative paths resolve from currentFolder_.
  return ResolvePath(*this, path, currentFolder_);
}

uint32_t MountedVolume::FolderIdOfPath(std::string_view path) {
  return tessaport::FolderIdOfPath(*this, path, currentFolder_);
}

}  // namespace tessaport

#include "fs/mac_path.h"

#include <vector>

namespace tessaport {

namespace {

// The longest Macintosh name.
constexpr size_t kMaxNameLength = 31;

}  // namespace

uint32_t FolderIdOfPath(MacVolume& volume, std::string_view path, uint32_t current) {
  uint32_t folder = kRootFolderId;
  if (!path.empty() && path.front() == ':') {
    folder = current;
    path.remove_prefix(1);
  }
  std::vector<std::string_view> components;
  for (size_t at = 0;;) {
    const size_t colon = path.find(':', at);
    components.push_back(path.substr(at, colon == std::string_view::npos ? path.npos : colon - at));
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  if (components.back().empty()) components.pop_back();

  CatalogEntry entry;
  for (const std::string_view component : components) {
    // An empty component finds the folder's thread, which names its parent.
    if (volume.GetCatalogEntry(folder, component, entry) != FileResult::kOk) return 0;
    switch (entry.kind) {
      case CatalogKind::kFolder:
        folder = entry.id;
        break;
      case CatalogKind::kFolderThread:
        folder = entry.threadParentId;
        break;
      default:
        return 0;
    }
  }
  return folder;
}

MacPathParts ResolvePath(MacVolume& volume, std::string_view path, uint32_t current) {
  MacPathParts parts;
  const size_t colon = path.rfind(':');
  std::string_view name = path;
  if (colon == std::string_view::npos) {
    parts.parentId = kRootFolderId;
  } else {
    // The folder part keeps its last colon, so that "::x" names x in the parent folder.
    name = path.substr(colon + 1);
    parts.parentId = FolderIdOfPath(volume, path.substr(0, colon + 1), current);
  }
  // A Mac Roman name longer than a Macintosh name can be is cut as the Macintosh cuts it;
  // UTF-8 names (HFS+: up to 255 characters) are taken whole.
  parts.name = std::string(
      volume.NameEncoding() == MacNameEncoding::kMacRoman ? name.substr(0, kMaxNameLength) : name);
  return parts;
}

}  // namespace tessaport

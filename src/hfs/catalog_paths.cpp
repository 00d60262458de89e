// Macintosh paths: colon-separated names from the root folder, or from the current folder
// when the path starts with a colon; an empty component steps up to the parent folder.
#include <vector>

#include "disk/big_endian.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

void MountedVolume::SetCurrentFolder(std::string_view path) {
  const uint32_t id = FolderIdOfPath(path);
  currentFolder_ = id < kRootFolderId ? kRootFolderId : id;
}

MacPathParts MountedVolume::SplitMacPath(std::string_view path) {
  MacPathParts parts;
  const size_t colon = path.rfind(':');
  std::string_view name = path;
  if (colon == std::string_view::npos) {
    parts.parentId = kRootFolderId;
  } else {
    // The folder part keeps its last colon, so that "::x" names x in the parent folder.
    name = path.substr(colon + 1);
    parts.parentId = FolderIdOfPath(path.substr(0, colon + 1));
  }
  parts.name = std::string(name.substr(0, catalog::kMaxNameLength));
  return parts;
}

// "" is the root; ":" the current folder; "::" its parent; ":A:B" and "A:B" nested items
// from the current folder and from the root. Each empty component steps up one folder
// (through the folder's thread); a trailing colon names the folder before it.
uint32_t MountedVolume::FolderIdOfPath(std::string_view path) {
  uint32_t folder = kRootFolderId;
  if (!path.empty() && path.front() == ':') {
    folder = currentFolder_;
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

  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  for (const std::string_view component : components) {
    if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(folder, component), cursor, key,
                     record) != SearchResult::kFound) {
      return 0;
    }
    switch (record[catalog::kRecordType]) {
      case catalog::kFolderRecord:
        folder = GetU32(record.data() + catalog::kFolderId);
        break;
      case catalog::kFolderThreadRecord:
        folder = GetU32(record.data() + catalog::kThreadParentId);
        break;
      default:
        return 0;
    }
  }
  return folder;
}

}  // namespace tessaport

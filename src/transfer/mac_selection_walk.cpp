#include "transfer/mac_selection_walk.h"

#include "hfs/mac_name_order.h"

namespace tessaport {

namespace {

// Files with both of these Finder flags are left out of the folders walked.
constexpr uint16_t kUnwalkedFlags = 0xC000;

// The catalog's name order, made total by the bytes: a damaged catalog may hold two
// names that it calls equal.
int32_t CompareCatalogNames(std::string_view a, std::string_view b) {
  const int32_t order = CompareMacNames(a, b);
  return order != 0 ? order : CompareNames(a, b);
}

}  // namespace

void MacSelection::Add(bool folder, const std::string& name, uint32_t id) {
  (folder ? folders : files).push_back({folder ? WalkItemKind::kFolder : WalkItemKind::kFile, name, id, {}});
}

MacSelectionWalk::MacSelectionWalk(MacFolderSource& source, MacSelection selection,
                                   uint32_t listFolderId, WalkOrder order)
    : listFolderId_(listFolderId),
      lister_(source),
      walk_(lister_, order, std::move(selection.folders), std::move(selection.files)) {}

uint32_t MacSelectionWalk::CurrentFolderId() const {
  const std::span<const WalkItem> path = walk_.Path();
  return path.empty() ? listFolderId_ : path.back().id;
}

FolderListing MacSelectionWalk::Lister::ListFolder(std::span<const WalkItem> path) {
  const uint32_t folderId = path.back().id;
  FolderListing listing;
  listing.identity = {0, folderId};
  entries_.clear();
  const FileResult listed = source_.ListFolder(folderId, entries_);
  if (listed != FileResult::kOk) listing.failure = listed;
  for (const MacFolderEntry& entry : entries_) {
    if (entry.kind == MacEntryKind::kFolder) {
      listing.folders.push_back({WalkItemKind::kFolder, entry.name, entry.id, {}});
    } else if ((entry.finderFlags & kUnwalkedFlags) != kUnwalkedFlags) {
      listing.files.push_back({WalkItemKind::kFile, entry.name, entry.id, {}});
    }
  }
  SortWalkItems(listing.folders, CompareCatalogNames);
  SortWalkItems(listing.files, CompareCatalogNames);
  return listing;
}

}  // namespace tessaport

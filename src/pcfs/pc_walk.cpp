#include "pcfs/pc_walk.h"

#include <algorithm>

#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

std::string JoinPath(std::string path, std::span<const WalkItem> folders) {
  for (const WalkItem& folder : folders) path = JoinPcPath(path, folder.name);
  return path;
}

// A selected folder or file as the walk takes it: a link to a folder is never entered. (A
// file row is never a folder, linked or not.)
WalkItem SelectedItem(const std::string& base, bool folder, const std::string& name) {
  PcItemInfo info;
  if (folder && !name.empty() && GetPcItemInfo(JoinPcPath(base, name), info) == PcStatus::kOk &&
      info.link && info.kind == PcItemKind::kFolder) {
    return {WalkItemKind::kFolderLink, name, 0, {}};
  }
  return {folder ? WalkItemKind::kFolder : WalkItemKind::kFile, name, 0, {}};
}

}  // namespace

PcWalk::PcWalk(PcSelection selection, WalkOrder order)
    : base_(std::move(selection.base)),
      chosenRow_(selection.chosenRow),
      lister_(base_),
      walk_(lister_, order, Sorted(std::move(selection.folders)), Sorted(std::move(selection.files))) {}

std::vector<WalkItem> PcWalk::Sorted(std::vector<WalkItem> items) {
  SortWalkItems(items, ComparePcNames);
  return items;
}

void PcSelection::Add(WalkItem item) {
  (item.kind == WalkItemKind::kFolder ? folders : files).push_back(std::move(item));
}

void PcSelection::AddNamed(const std::string& name, bool folder) {
  Add(SelectedItem(base, folder, name));
}

FolderListing PcWalk::Lister::ListFolder(std::span<const WalkItem> path) {
  // The root row's folder (an empty name) is the root the user chose; any other folder is
  // entered only when it is no link.
  const bool isRoot = path.back().name.empty();
  const PcFolderListing found = ListPcFolder(
      JoinPath(base_, path), isRoot ? PcLinks::kFollow : PcLinks::kNoFollow, PcDetail::kKinds);
  FolderListing listing;
  listing.identity = {found.folder.device, found.folder.inode};
  if (found.status != PcStatus::kOk) listing.failure = found.status;
  for (const PcDirEntry& entry : found.entries) {
    if (IsHiddenPcName(entry.name)) continue;
    const bool folder = entry.info.kind == PcItemKind::kFolder;
    if (folder && !entry.info.link) {
      listing.folders.push_back({WalkItemKind::kFolder, entry.name, 0, {}});
    } else {
      listing.files.push_back(
          {folder ? WalkItemKind::kFolderLink : WalkItemKind::kFile, entry.name, 0, {}});
    }
  }
  SortWalkItems(listing.folders, ComparePcNames);
  SortWalkItems(listing.files, ComparePcNames);
  return listing;
}

std::string PcWalk::FolderPath() const { return JoinPath(base_, walk_.Path()); }

std::string PcWalk::ItemPath(const WalkItem& item) const {
  return JoinPcPath(FolderPath(), item.name);
}

}  // namespace tessaport

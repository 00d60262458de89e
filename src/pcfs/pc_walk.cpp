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

std::string JoinRowNames(std::span<const ListRow> rows, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path = JoinPcPath(path, rows[i].name);
  return path;
}

// A selected folder or file as the walk takes it: a link to a folder is never entered. (A
// file row is never a folder, linked or not.)
WalkItem SelectedItem(const std::string& base, RowKind kind, const std::string& name) {
  PcItemInfo info;
  if (kind == RowKind::kFolder && GetPcItemInfo(JoinPcPath(base, name), info) == PcStatus::kOk &&
      info.link && info.kind == PcItemKind::kFolder) {
    return {WalkItemKind::kFolderLink, name, 0, {}};
  }
  return {kind == RowKind::kFolder ? WalkItemKind::kFolder : WalkItemKind::kFile, name, 0, {}};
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
  Add(SelectedItem(base, folder ? RowKind::kFolder : RowKind::kFile, name));
}

PcSelection::PcSelection(const ListModel& pcList) {
  const std::span<const ListRow> rows = pcList.Rows();
  const size_t pathRows = pcList.FirstContentRow();
  base = JoinRowNames(rows, pathRows);
  chosenRow = pathRows;
  for (const size_t index : pcList.SelectedIndices()) {
    const ListRow& row = rows[index];
    if (index < pathRows) {
      // A selected path row: that one folder, from its parent; the root row is the root.
      PcSelection one;
      one.chosenRow = index;
      one.base = JoinRowNames(rows, std::max<size_t>(index, 1));
      one.Add(index == 0 ? WalkItem{WalkItemKind::kFolder, "", 0, {}}
                         : SelectedItem(one.base, RowKind::kFolder, row.name));
      *this = std::move(one);
      return;
    }
    if ((row.kind == RowKind::kFolder || row.kind == RowKind::kFile) && !row.name.empty() &&
        row.name != "." && row.name != "..") {
      Add(SelectedItem(base, row.kind, row.name));
    }
  }
}

FolderListing PcWalk::Lister::ListFolder(std::span<const WalkItem> path) {
  // The root row's folder (an empty name) is the root the user chose; any other folder is
  // entered only when it is no link.
  const bool isRoot = path.back().name.empty();
  const PcFolderListing found = ListPcFolder(
      JoinPath(base_, path), isRoot ? PcLinks::kFollow : PcLinks::kNoFollow, PcDetail::kKinds);
  FolderListing listing;
  listing.identity = {found.folder.device, found.folder.inode};
  if (found.status != PcStatus::kOk) listing.error = PcStatusText(found.status);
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

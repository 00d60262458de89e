/*
 * Counts the files and progress pieces of a selection by walking it in copy order before the copy.
 * Only file items count. The PC side reads each file's size; the Macintosh side lists each folder
 * once and caches its entries' lengths.
 */
#include "ui/copy_totals.h"

#include <map>

#include "pcfs/pc_file_system.h"
#include "pcfs/pc_walk.h"
#include "transfer/copy_progress.h"
#include "transfer/mac_selection_walk.h"
#include "ui/list_selection.h"

namespace tessaport {

CopyTotals CountPcSelection(const ListModel& pcList, Translation translation) {
  CopyTotals totals;
  PcWalk walk(PcSelectionOf(pcList), WalkOrder::kCopy);
  while (const std::optional<WalkItem> item = walk.Next()) {
    if (item->kind != WalkItemKind::kFile) continue;
    PcItemInfo info;
    // A file whose info cannot be read is left out of both counts.
    if (GetPcItemInfo(walk.ItemPath(item.value()), info) != PcStatus::kOk) continue;
    // BinHex text decodes to about three quarters of its size.
    const uint64_t bytes = translation == Translation::kBinHex ? info.size / 4 * 3 : info.size;
    ++totals.files;
    totals.pieces += PieceCount(bytes);
  }
  return totals;
}

CopyTotals CountMacSelection(MacFolderSource& source, const ListModel& macList, uint32_t folderId) {
  CopyTotals totals;
  MacSelectionWalk walk(source, MacSelectionOf(macList), folderId, WalkOrder::kCopy);
  std::map<uint32_t, std::map<uint32_t, uint64_t>> lengths;  // folder ID -> file ID -> bytes
  while (const std::optional<WalkItem> item = walk.Next()) {
    if (item->kind != WalkItemKind::kFile) continue;
    const uint32_t folder = walk.CurrentFolderId();
    // Each folder is listed only once; later files in the same folder reuse its map.
    auto found = lengths.find(folder);
    if (found == lengths.end()) {
      std::vector<MacFolderEntry> entries;
      static_cast<void>(source.ListFolder(folder, entries));  // a damaged folder counts what it gives
      found = lengths.emplace(folder, std::map<uint32_t, uint64_t>{}).first;
      for (const MacFolderEntry& entry : entries) {
        found->second[entry.id] = uint64_t{entry.dataLength} + entry.resourceLength;
      }
    }
    ++totals.files;
    const auto file = found->second.find(item->id);
    // A file missing from its folder's listing still counts as a file, with the pieces of zero
    // bytes.
    totals.pieces += PieceCount(file == found->second.end() ? 0 : file->second);
  }
  return totals;
}

}  // namespace tessaport

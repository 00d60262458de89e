// The walk over the Macintosh list's selection: the items a copy to the PC or a Macintosh
// delete handles, read from the volume's catalog by folder ID. It tracks the folder that
// holds the item just delivered, so the caller names that item by the folder's ID and the
// item's name.
//
// Within a folder the files come first, then the folders, each in catalog name order;
// files whose Finder flags carry both 0x8000 and 0x4000 are left out (a selected one is
// still walked). A folder whose listing fails (a damaged catalog) is reported by an
// unreadable-folder item naming it, never skipped in silence.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pcfs/selection_walk.h"
#include "transfer/mac_folder_source.h"

namespace tessaport {

// The items a Macintosh walk starts from, all in one folder.
struct MacSelection {
  std::vector<WalkItem> folders;
  std::vector<WalkItem> files;

  // An item by its catalog ID and name.
  void Add(bool folder, const std::string& name, uint32_t id);
};

class MacSelectionWalk {
 public:
  // Walks the selection's folders and files (each run in the order given) of the folder
  // `listFolderId`. The source must outlive the walk.
  MacSelectionWalk(MacFolderSource& source, MacSelection selection, uint32_t listFolderId,
                   WalkOrder order);
  MacSelectionWalk(const MacSelectionWalk&) = delete;
  MacSelectionWalk& operator=(const MacSelectionWalk&) = delete;

  std::optional<WalkItem> Next() { return walk_.Next(); }
  // The folders entered from the list's folder to the one that holds the item delivered
  // last, the outermost first.
  std::span<const WalkItem> Path() const { return walk_.Path(); }

  // The folder that holds the item delivered last (after an end of folder: its parent).
  uint32_t CurrentFolderId() const;

 private:
  class Lister : public FolderLister {
   public:
    explicit Lister(MacFolderSource& source) : source_(source) {}
    FolderListing ListFolder(std::span<const WalkItem> path) override;

   private:
    MacFolderSource& source_;
    std::vector<MacFolderEntry> entries_;
  };

  uint32_t listFolderId_;
  Lister lister_;
  SelectionWalk walk_;
};

}  // namespace tessaport

// The walk over the PC list's selection: the items a copy to the Macintosh or a PC delete
// handles, read from the PC's folders. The walk path (the folder that holds the item just
// delivered) starts at the folder the list shows, or, when a path row is selected, at that
// row's parent.
//
// Within a folder, names beginning with "." are left out (hidden); the rest come files
// first, then folders, each in ComparePcNames order. A symbolic link to a folder is never
// entered: it comes as a folder link (a selected one too). A folder that cannot be read is
// reported by an unreadable-folder item naming it.
#pragma once

#include <optional>
#include <string>

#include "pcfs/list_model.h"
#include "pcfs/selection_walk.h"

namespace tessaport {

class PcWalk {
 public:
  // The PC list's path rows hold the folder shown: row 0 the root's path, then the name of
  // each folder below it. Selected path rows walk only the first of them, as one folder;
  // the root row gives a folder with an empty name (the root itself). Otherwise the
  // selected folder and file rows are walked, each run in name order.
  PcWalk(const ListModel& pcList, WalkOrder order);
  PcWalk(const PcWalk&) = delete;
  PcWalk& operator=(const PcWalk&) = delete;

  // The selected path row the walk took, or the list's first content row.
  size_t ChosenRow() const { return chosenRow_; }

  std::optional<WalkItem> Next() { return walk_.Next(); }

  // The walk path: the folder that holds the item delivered last.
  std::string FolderPath() const;
  // FolderPath() + "/" + the item's name.
  std::string ItemPath(const WalkItem& item) const;

 private:
  struct Selection {
    std::string base;
    size_t chosenRow = 0;
    std::vector<WalkItem> folders;
    std::vector<WalkItem> files;

    void Add(WalkItem item);  // to the folders or the files
  };

  class Lister : public FolderLister {
   public:
    explicit Lister(const std::string& base) : base_(base) {}
    FolderListing ListFolder(std::span<const WalkItem> path) override;

   private:
    const std::string& base_;
  };

  PcWalk(Selection selection, WalkOrder order);
  static Selection ReadSelection(const ListModel& pcList);

  std::string base_;
  size_t chosenRow_;
  Lister lister_;
  SelectionWalk walk_;
};

}  // namespace tessaport

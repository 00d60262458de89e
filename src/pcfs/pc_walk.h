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
#include <vector>

#include "pcfs/selection_walk.h"

namespace tessaport {

// The items a PC walk starts from: the folder that holds them (the walk path's start) and
// its folders and files.
struct PcSelection {
  std::string base;
  size_t chosenRow = 0;  // made from a list: the list's row the walk took
  std::vector<WalkItem> folders;
  std::vector<WalkItem> files;

  // An item of `base` by its name: a folder that is a link comes as a folder link. A
  // folder with an empty name is `base` itself.
  void AddNamed(const std::string& name, bool folder);
  bool Empty() const { return folders.empty() && files.empty(); }

  void Add(WalkItem item);  // to the folders or the files
};

class PcWalk {
 public:
  // Walks the selection's folders and files, each run in name order.
  PcWalk(PcSelection selection, WalkOrder order);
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
  class Lister : public FolderLister {
   public:
    explicit Lister(const std::string& base) : base_(base) {}
    FolderListing ListFolder(std::span<const WalkItem> path) override;

   private:
    const std::string& base_;
  };

  static std::vector<WalkItem> Sorted(std::vector<WalkItem> items);

  std::string base_;
  size_t chosenRow_;
  Lister lister_;
  SelectionWalk walk_;
};

}  // namespace tessaport

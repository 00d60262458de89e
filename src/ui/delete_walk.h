// Deleting a walked selection, shared by the PC list and the Macintosh list. The walk goes
// in copy order, so that a folder is met before its contents: with Confirm Deletes on, the
// question about a folder comes first, names its full path and how many items it holds,
// and a No keeps the folder with everything in it. A folder the user let go is removed
// when the walk leaves it, after its contents. Cancel ends the delete at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pcfs/selection_walk.h"
#include "transfer/shell.h"

namespace tessaport {

// What a delete needs of one side. The item given is the one the walk delivered last (for
// an end of folder: the folder being left, whose parent is the walk's current folder).
struct DeleteSide {
  std::function<std::optional<WalkItem>()> next;
  // The item's full path as the user knows it (UTF-8).
  std::function<std::string(const WalkItem&)> shownPath;
  // The files and folders inside a folder, at any depth, as the walk would deliver them.
  std::function<uint64_t(const WalkItem&)> countInside;
  // True when the item is gone.
  std::function<bool(const WalkItem&)> removeFolder;
  std::function<bool(const WalkItem&)> removeFile;
};

void DeleteWalkedItems(Shell& shell, bool confirmDeletes, const DeleteSide& side);

// The number of files and folders a walk delivers after its first item (a folder's
// contents, when the walk holds that one folder).
uint64_t CountItemsAfterFirst(const std::function<std::optional<WalkItem>()>& next);

}  // namespace tessaport

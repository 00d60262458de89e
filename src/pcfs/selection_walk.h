// The walk over a list's selection, shared by the PC side and the Macintosh side: it turns
// the selected rows into the items a copy or a delete handles one at a time (every
// selected file and folder and, recursively, everything inside the selected folders), and
// keeps the path from the walk's start to the item it delivers.
//
// Orders, for a selected folder F holding files b and a and a folder G holding file c:
//   copy order:   F, a, b, G, c, end of G, end of F   (a folder before its contents)
//   delete order: a, b, c, end of G, G, end of F, F   (a folder after its contents)
// Within a folder the files come first, then the folders, each run in the order the side's
// lister gives; the selection itself comes in the order the side gives.
//
// A folder is listed once, when the walk first reaches it. A folder whose listing fails
// (whole or in part) is reported by an item of its own: in copy order right after the
// folder, in delete order right before it; whatever was listed is still delivered. A
// folder found inside itself (a loop through a damaged catalog or a bind mount) is
// reported the same way and not entered. The stack and the path grow as needed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pcfs/listing_failure.h"

namespace tessaport {

enum class WalkOrder : uint8_t { kCopy = 0, kDelete = 1 };

enum class WalkItemKind : uint8_t {
  kFolder = 0,
  kEndOfFolder = 1,       // the walk leaves the folder named; its parent is current again
  kFile = 2,
  // 3 is the walk's own "enter the folder again" step and is never delivered.
  kUnreadableFolder = 4,  // the folder named could not be listed; `failure` says why
  kFolderLink = 5,        // a symbolic link to a folder (PC): never entered; delete removes
                          // the link itself
};

struct WalkItem {
  WalkItemKind kind = WalkItemKind::kFile;
  // The item's name in its folder (the side's bytes). An end of folder or an unreadable
  // folder names the folder.
  std::string name;
  uint32_t id = 0;  // Macintosh catalog ID; 0 on the PC side
  std::optional<ListingFailure> failure;  // kUnreadableFolder: what went wrong
};

// Tells folders apart: the same non-zero pair is the same folder.
struct FolderIdentity {
  uint64_t device = 0;
  uint64_t node = 0;
  bool Known() const { return device != 0 || node != 0; }
  bool operator==(const FolderIdentity&) const = default;
};

struct FolderListing {
  FolderIdentity identity;        // of the folder listed; unknown when not told
  std::vector<WalkItem> folders;  // delivered in this order
  std::vector<WalkItem> files;    // files and folder links, delivered in this order
  std::optional<ListingFailure> failure;  // none when the folder was listed whole
};

// What a side gives the walk: the contents of one folder.
class FolderLister {
 public:
  virtual ~FolderLister() = default;
  // Lists the last folder of `path`: the folders entered from the walk's start, the
  // outermost first.
  virtual FolderListing ListFolder(std::span<const WalkItem> path) = 0;
};

// Sorts items ascending by `compare` (a -1/0/+1 name order), as listers order their runs.
void SortWalkItems(std::vector<WalkItem>& items,
                   int32_t (*compare)(std::string_view, std::string_view));

class SelectionWalk {
 public:
  // `folders` and `files` are the selection, each in the order to deliver; the files come
  // first. The lister must outlive the walk.
  SelectionWalk(FolderLister& lister, WalkOrder order, std::vector<WalkItem> folders,
                std::vector<WalkItem> files);

  // The next item, or nothing once the walk is over (the path is then empty again).
  std::optional<WalkItem> Next();

  // The folders entered from the walk's start to the folder that holds the item delivered
  // last, the outermost first (after an end of folder: to that folder's parent).
  std::span<const WalkItem> Path() const { return path_; }

 private:
  struct Entry {
    explicit Entry(WalkItem walkItem) : item(std::move(walkItem)) {}
    // Enter `folder` again and go on (copy order).
    static Entry Reenter(WalkItem folder, FolderIdentity identity) {
      Entry entry(std::move(folder));
      entry.reenter = true;
      entry.identity = identity;
      return entry;
    }

    WalkItem item;
    bool reenter = false;
    bool entered = false;  // delete order: the contents are already on the stack
    FolderIdentity identity;
  };

  void Enter(const WalkItem& folder, FolderIdentity identity);
  void Leave();
  // Lists the folder just entered; a folder that is one of its own ancestors is not listed.
  FolderListing ListEntered();
  // Pushes the end of `folder` and the listing's contents, so they come off in order.
  void PushContents(const WalkItem& folder, FolderListing& listing);
  static WalkItem Unreadable(const WalkItem& folder, ListingFailure failure);

  FolderLister& lister_;
  WalkOrder order_;
  std::vector<Entry> stack_;
  std::vector<WalkItem> path_;
  std::vector<FolderIdentity> identities_;  // beside path_
};

}  // namespace tessaport

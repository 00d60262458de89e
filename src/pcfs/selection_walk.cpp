/*
 * Walks the selection depth-first with an explicit stack of entries instead of recursion. The
 * constructor and PushContents push each run in reverse, so items pop off in their delivery order.
 * Next pops entries and has each folder listed through ListEntered. Enter and Leave grow and
 * shrink path_ and identities_ together, which keeps the two vectors the same length for loop
 * detection.
 */
#include "pcfs/selection_walk.h"

#include <algorithm>

namespace tessaport {

void SortWalkItems(std::vector<WalkItem>& items,
                   int32_t (*compare)(std::string_view, std::string_view)) {
  const auto before = [compare](const WalkItem& a, const WalkItem& b) {
    return compare(a.name, b.name) < 0;
  };
  // Lists often come in order already (a shell's glob, a sorted list): one pass tells.
  if (!std::is_sorted(items.begin(), items.end(), before)) {
    std::sort(items.begin(), items.end(), before);
  }
}

SelectionWalk::SelectionWalk(FolderLister& lister, WalkOrder order, std::vector<WalkItem> folders,
                             std::vector<WalkItem> files)
    : lister_(lister), order_(order) {
  // Folders are pushed before files, each reversed: folders [F] and files [x, y] leave the stack
  // as F, y, x, which pops as x, y, F.
  stack_.reserve(folders.size() + files.size());
  for (auto run : {&folders, &files}) {
    for (auto item = run->rbegin(); item != run->rend(); ++item) {
      stack_.push_back(Entry(std::move(*item)));
    }
  }
}

std::optional<WalkItem> SelectionWalk::Next() {
  while (!stack_.empty()) {
    Entry entry = std::move(stack_.back());
    stack_.pop_back();
    // Restores the path for a folder delivered earlier in copy order, using the identity from its
    // first listing, so nothing is listed twice.
    if (entry.reenter) {
      Enter(entry.item, entry.identity);
      continue;
    }
    switch (entry.item.kind) {
      case WalkItemKind::kFolder: {
        if (order_ == WalkOrder::kCopy) {
          // List the folder now, deliver it while its parent is current, and enter it
          // again before its contents come off the stack.
          Enter(entry.item, {});
          FolderListing listing = ListEntered();
          // Saved before Leave pops it, so the re-entry can restore it.
          const FolderIdentity identity = identities_.back();
          Leave();
          PushContents(entry.item, listing);
          stack_.push_back(Entry::Reenter(entry.item, identity));
          // Pushed above the re-entry, so the unreadable item comes right after the folder while
          // the parent is still current.
          if (listing.failure) stack_.push_back(Entry(Unreadable(entry.item, *listing.failure)));
          return std::move(entry.item);
        }
        // The second pop in delete order: its contents and its end of folder are done, so the
        // folder itself is delivered with its parent current.
        if (entry.entered) return std::move(entry.item);
        entry.entered = true;
        stack_.push_back(entry);
        Enter(entry.item, {});
        FolderListing listing = ListEntered();
        // Pushed below the contents and the end of folder, so it comes after them and just before
        // the folder itself.
        if (listing.failure) stack_.push_back(Entry(Unreadable(entry.item, *listing.failure)));
        PushContents(entry.item, listing);
        continue;
      }
      case WalkItemKind::kEndOfFolder:
        // After an end of folder, Path() names the parent again.
        Leave();
        return std::move(entry.item);
      default:
        return std::move(entry.item);
    }
  }
  return std::nullopt;
}

void SelectionWalk::Enter(const WalkItem& folder, FolderIdentity identity) {
  path_.push_back(WalkItem{WalkItemKind::kFolder, folder.name, folder.id, {}});
  identities_.push_back(identity);
}

void SelectionWalk::Leave() {
  if (path_.empty()) return;
  path_.pop_back();
  identities_.pop_back();
}

FolderListing SelectionWalk::ListEntered() {
  FolderListing listing = lister_.ListFolder(path_);
  // Replaces the placeholder identity that Enter pushed. A known identity that matches any
  // ancestor (every entry but the last) empties the listing and marks it FolderInsideItself. An
  // unknown (0, 0) identity never matches.
  identities_.back() = listing.identity;
  if (listing.identity.Known() &&
      std::find(identities_.begin(), identities_.end() - 1, listing.identity) !=
          identities_.end() - 1) {
    listing.folders.clear();
    listing.files.clear();
    listing.failure = FolderInsideItself{};
  }
  return listing;
}

void SelectionWalk::PushContents(const WalkItem& folder, FolderListing& listing) {
  // Pushed first, so it lies below every item of the folder and pops after all of them.
  stack_.push_back(Entry(WalkItem{WalkItemKind::kEndOfFolder, folder.name, folder.id, {}}));
  for (auto run : {&listing.folders, &listing.files}) {
    for (auto item = run->rbegin(); item != run->rend(); ++item) {
      stack_.push_back(Entry(std::move(*item)));
    }
  }
}

WalkItem SelectionWalk::Unreadable(const WalkItem& folder, ListingFailure failure) {
  return WalkItem{WalkItemKind::kUnreadableFolder, folder.name, folder.id, failure};
}

}  // namespace tessaport

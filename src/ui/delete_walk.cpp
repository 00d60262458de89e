#include "ui/delete_walk.h"

#include "ui/listing_failure_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

uint64_t CountItemsAfterFirst(const std::function<std::optional<WalkItem>()>& next) {
  uint64_t count = 0;
  bool first = true;
  while (const std::optional<WalkItem> item = next()) {
    if (item->kind == WalkItemKind::kEndOfFolder || item->kind == WalkItemKind::kUnreadableFolder) {
      continue;
    }
    if (!first) ++count;
    first = false;
  }
  return count;
}

void DeleteWalkedItems(Shell& shell, bool confirmDeletes, const DeleteSide& side) {
  // Folders the user kept are skipped with everything inside: `kept` counts how deep the
  // walk is inside one.
  size_t kept = 0;
  while (const std::optional<WalkItem> item = side.next()) {
    if (kept > 0) {
      if (item->kind == WalkItemKind::kFolder) ++kept;
      if (item->kind == WalkItemKind::kEndOfFolder) --kept;
      continue;
    }
    const std::string path = side.shownPath(*item);
    switch (item->kind) {
      case WalkItemKind::kEndOfFolder:
        // Its contents are gone, as far as the user let them go.
        if (!side.removeFolder(*item)) shell.ShowMessage(ui_text::ItemFailure(ui_text::kFolderNotDeleted, path));
        continue;
      case WalkItemKind::kUnreadableFolder:
        shell.ShowMessage(ui_text::Status("Unable to read the folder " + path + ": " +
                                          (item->failure ? ListingFailureText(*item->failure) : "") + "."));
        continue;
      case WalkItemKind::kFolder:
      case WalkItemKind::kFile:
      case WalkItemKind::kFolderLink:  // a link is deleted as a file: what it points to stays
        break;
    }
    const bool folder = item->kind == WalkItemKind::kFolder;
    if (confirmDeletes) {
      const MessageAnswer answer = shell.ShowMessage(
          folder ? ui_text::FolderDeleteQuestion(path, side.countInside(*item)) : ui_text::FileDeleteQuestion(path));
      if (answer == MessageAnswer::kCancel) return;
      if (answer != MessageAnswer::kYes) {
        if (folder) kept = 1;
        continue;
      }
    }
    // A folder goes when the walk leaves it; a file now.
    if (!folder && !side.removeFile(*item)) {
      shell.ShowMessage(ui_text::ItemFailure(ui_text::kFileNotDeleted, path));
    }
  }
}

}  // namespace tessaport

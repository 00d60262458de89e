/*
 * Backs the File Properties dialog of the PC list. Open builds a form from a list row: a path row
 * gets the joined path up to it, and a folder gets its path. A file also gets its size, date, time
 * and a description from the extension table. Accept renames files only. It trims the edited name,
 * treats a change of case alone as no change, and checks the name. It asks before an extension
 * changes, then moves the file within its folder. openedName_, path_ and openedExtension_, set by
 * Open, are what Accept compares against.
 */
#include "ui/pc_info_form.h"

#include <algorithm>

#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"
#include "transfer/file_type_tables.h"
#include "ui/date_time_text.h"
#include "ui/pc_status_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

constexpr std::string_view kFolderDescription = "Folder";

// The text after the last "." of a name; empty when it has none.
std::string ExtensionOf(const std::string& name) {
  // The last dot counts: "archive.tar.gz" gives "gz", and ".profile" gives "profile".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // Lengths must match. Only ASCII A to Z are folded, so non-ASCII letters compare byte for byte.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string Trimmed(const std::string& text) {
  // Trims spaces only, not tabs; a name of spaces alone becomes empty.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<PcInfoForm> PcInfoForm::Open(const ListModel& list, size_t row, const std::string& folder) {
  // No form for row 0, for a row past the end, or for any row when FirstContentRow is 0.
  if (row >= list.RowCount() || row == 0 || list.FirstContentRow() == 0) return std::nullopt;
  const ListRow& shown = list.Rows()[row];
  PcInfoForm form;
  form.name = shown.name;
  form.openedName_ = shown.name;
  if (shown.kind == RowKind::kPath) {
    // A folder of the path: the components up to this one.
    std::string path;
    // Joins the names of rows 0 through `row`: for a path row at index 2, rows 0, 1 and 2.
    for (size_t i = 0; i <= row; ++i) path = JoinPcPath(path, list.Rows()[i].name);
    form.path_ = path;
    form.pathRow_ = true;
    form.description = kFolderDescription;
    return form;
  }
  form.path_ = JoinPcPath(folder, shown.name);
  if (shown.kind == RowKind::kFolder) {
    form.description = kFolderDescription;
    return form;
  }
  form.isFile_ = true;
  PcItemInfo info;
  // When the item cannot be read, the fields below get fixed placeholder values.
  if (GetPcItemInfo(form.path_, info) == PcStatus::kOk) {
    form.size = std::to_string(info.size);
    const ClockTime written = LocalClockTime(info.modified);
    form.date = ShortDateText(written);
    form.time = ClockTimeText(written);
  } else {
    // The times cannot be read: the fields read as the zero date and time.
    form.size = "0";
    form.date = "00/00/00";
    form.time = "12:00:00 am";
  }
  form.description = kPcExtensionTable[FindPcExtension(shown.name)].description;
  form.openedExtension_ = ExtensionOf(shown.name);
  return form;
}

DialogEnd PcInfoForm::Accept(Shell& shell) {
  // Cut to 255 bytes first, then trimmed.
  const std::string newName = Trimmed(name.substr(0, std::min<size_t>(name.size(), 255)));
  // Case-insensitive, so renaming "A.TXT" to "a.txt" closes without moving anything.
  if (EqualIgnoringCase(newName, openedName_)) return DialogEnd::kClose;
  // Folders and path rows are never renamed; the dialog closes after the message.
  if (!isFile_) {
    shell.ShowMessage(ui_text::Status(ui_text::kPcFolderNotRenamed));
    return DialogEnd::kClose;
  }
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
      newName.find('\0') != std::string::npos) {
    shell.ShowMessage(ui_text::Status(
        "A PC file name cannot be empty, \".\" or \"..\", and cannot hold a \"/\"."));
    // Stays open so the user can correct the name.
    return DialogEnd::kStayOpen;
  }
  // The extension compare ignores case too, so ".TXT" to ".txt" is not asked about. Any answer but
  // Yes keeps the dialog open.
  if (!EqualIgnoringCase(ExtensionOf(newName), openedExtension_)) {
    const Message question{std::string(ui_text::kPcExtensionQuestion), std::string(kCaptionProduct),
                           MessageIcon::kExclamation, MessageButtons::kYesNo};
    if (shell.ShowMessage(question) != MessageAnswer::kYes) return DialogEnd::kStayOpen;
  }
  // Takes openedName_'s length off the end of path_: "/home/u/a.txt" minus "a.txt" leaves
  // "/home/u/".
  const std::string folder = path_.substr(0, path_.size() - openedName_.size());
  // Asks the move not to replace a file already there.
  const PcStatus moved = MovePcFile(path_, JoinPcPath(folder, newName), PcReplace::kNo);
  if (moved != PcStatus::kOk) {
    shell.ShowMessage(ui_text::Status(std::string(ui_text::kPcRenameFailed) + " (" + PcStatusText(moved) + ".)"));
  }
  // Closes even after a failed move, once its message has been shown.
  return DialogEnd::kClose;
}

}  // namespace tessaport

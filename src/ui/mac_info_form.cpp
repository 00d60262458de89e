/*
 * Backs the Macintosh information dialog. MacItemOfRow names the item a list row shows, and Open
 * reads its catalog entry into text fields. Accept checks the edited fields, then writes type,
 * creator and flags through the session and renames the item. The four-character helpers convert
 * codes between Mac Roman bytes and UTF-8 in both directions.
 */
#include "ui/mac_info_form.h"

#include <cstring>

#include "fs/catalog_entry.h"
#include "hfs/mac_roman.h"
#include "hfs/mdb_layout.h"
#include "transfer/file_type_tables.h"
#include "ui/date_time_text.h"
#include "ui/file_result_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

// The name limit of files and folders; a volume root uses mdb::kMaxNameLength instead.
constexpr size_t kMacNameLimit = 31;
constexpr std::string_view kFolderDescription = "Macintosh Folder";

// The failure's message followed by the engine's reason.
Message Failure(std::string_view text, FileResult result) {
  return ui_text::Status(std::string(text) + " (" + FileResultText(result) + ".)");
}

std::string DateAndTime(uint32_t macDate) {
  const ClockTime time = MacDateClockTime(macDate);
  return ShortDateText(time) + " " + ClockTimeText(time);
}

}  // namespace

// Content rows lie in the folder shown. Path row 0 is the volume's own folder, under
// kRootParentId. Any other path row lies in the folder of the row above it, because path rows hold
// their folder's ID: row 2's parent is rows[1].id.
std::optional<MacItemRef> MacItemOfRow(const ListModel& list, size_t row, uint32_t folderId) {
  if (row >= list.RowCount()) return std::nullopt;
  const ListRow& shown = list.Rows()[row];
  if (shown.kind == RowKind::kVolume) return std::nullopt;
  if (shown.kind != RowKind::kPath) return MacItemRef{folderId, shown.name, false};
  if (row == 0) return MacItemRef{kRootParentId, shown.name, true};
  return MacItemRef{list.Rows()[row - 1].id, shown.name, false};
}

std::string FourCharText(const std::array<char, 4>& code) {
  // Stops at the first zero byte, so a code with a zero as its third byte gives two characters,
  // and a code without one gives four.
  const size_t length = strnlen(code.data(), code.size());
  return MacRomanToUtf8(std::string_view(code.data(), length));
}

std::optional<std::array<char, 4>> FourCharCodeOf(const std::string& text) {
  std::optional<std::string> mac = Utf8ToMacRoman(text);
  if (!mac) return std::nullopt;
  // Short text is padded with blanks and longer converted text is cut to its first 4 bytes: "AB"
  // becomes 'A', 'B', ' ', ' '.
  std::array<char, 4> code{' ', ' ', ' ', ' '};
  std::memcpy(code.data(), mac->data(), std::min(mac->size(), code.size()));
  return code;
}

std::optional<MacInfoForm> MacInfoForm::Open(MacVolumeSession& session, const MacItemRef& item,
                                             Shell& shell) {
  CatalogEntry entry;
  const FileResult found = session.ItemEntry(item.parentId, item.name, entry);
  if (found != FileResult::kOk || !(entry.IsFile() || entry.IsFolder())) {
    // An entry that is neither a file nor a folder is reported as kNotFound, because found is kOk
    // there and a kOk failure would make no sense.
    shell.ShowMessage(Failure(ui_text::kMacFileNotOpened, found == FileResult::kOk ? FileResult::kNotFound : found));
    return std::nullopt;
  }
  MacInfoForm form(session, item);
  form.name = session.ShownName(item.name);
  form.isFile_ = entry.IsFile();
  // The modification time fills two fields, date and time, while creation is one combined field.
  const ClockTime modified = MacDateClockTime(entry.modified);
  form.date = ShortDateText(modified);
  form.time = ClockTimeText(modified);
  form.created = DateAndTime(entry.created);
  // Folders stop here, leaving creator, type, fork lengths and both flag sets empty or zero.
  if (!entry.IsFile()) {
    form.description = kFolderDescription;
    return form;
  }
  form.creator = FourCharText(entry.creator);
  form.type = FourCharText(entry.type);
  form.dataFork = std::to_string(entry.dataLength);
  form.resourceFork = std::to_string(entry.resourceLength);
  FourCharCode type{};
  // Copied into a FourCharCode for FindMacType; the description comes from the table entry at the
  // index it returns.
  std::memcpy(type.data(), entry.type.data(), type.size());
  form.description = kMacTypeTable[FindMacType(type)].description;
  form.finderFlags_ = entry.finderFlags;
  form.fileFlags_ = entry.fileFlags;
  form.locked = (entry.fileFlags & kLockedFileFlag) != 0;
  form.invisible = (entry.finderFlags & kInvisibleFinderFlag) != 0;
  return form;
}

size_t MacInfoForm::NameLimit() const { return item_.volumeRoot ? mdb::kMaxNameLength : kMacNameLimit; }

DialogEnd MacInfoForm::Accept(Shell& shell) {
  // The name as the field holds it, cut to the limit.
  const MacNameEncoding encoding = session_->NameEncoding();
  // Only a Mac Roman name is cut to the limit: a 35-character name keeps its first 31. Names in
  // other encodings are checked only for conversion, emptiness and colons.
  std::optional<std::string> macName = NameFromUtf8(encoding, name);
  if (macName && encoding == MacNameEncoding::kMacRoman && macName->size() > NameLimit()) {
    macName->resize(NameLimit());
  }
  // A bad name or code keeps the dialog open with the fields as typed, so the user can correct
  // them.
  if (!macName || macName->empty() || macName->find(':') != std::string::npos) {
    shell.ShowMessage(ui_text::Status(
        "A Macintosh name has 1 to " + std::to_string(NameLimit()) +
        " characters of the Macintosh character set and no colon."));
    return DialogEnd::kStayOpen;
  }
  // Creator and type are checked only for files, since a folder never stores them.
  if (isFile_ && (!FourCharCodeOf(creator) || !FourCharCodeOf(type))) {
    shell.ShowMessage(ui_text::Status(
        "A creator or type has up to 4 characters of the Macintosh character set."));
    return DialogEnd::kStayOpen;
  }
  // Compared with the stored name, so a name that is unchanged after the cut leads to no rename.
  const bool renaming = *macName != item_.name;
  // A locked file is unlocked before its rename and locked after it.
  const bool wasLocked = (fileFlags_ & kLockedFileFlag) != 0;
  // For a file that was locked when read, the flags are stored before the rename, with the Locked
  // box as the user left it; for an unlocked file they are stored after it. A failed store before
  // the rename skips the rename.
  if (isFile_ && wasLocked && !StoreFileInfo(shell)) return DialogEnd::kClose;
  if (renaming && !Rename(shell, *macName)) return DialogEnd::kClose;
  // The result is dropped: StoreFileInfo has already shown its failure, and the dialog closes
  // either way.
  if (isFile_ && !wasLocked) static_cast<void>(StoreFileInfo(shell));
  return DialogEnd::kClose;
}

bool MacInfoForm::StoreFileInfo(Shell& shell) {
  // Only the invisible and locked bits take the boxes' values; every other bit keeps what was
  // read.
  const uint16_t finderFlags = static_cast<uint16_t>(
      (finderFlags_ & ~kInvisibleFinderFlag) | (invisible ? kInvisibleFinderFlag : 0));
  const uint8_t fileFlags = static_cast<uint8_t>(
      (fileFlags_ & ~kLockedFileFlag) | (locked ? kLockedFileFlag : 0));
  // Only Accept calls this, for a file, after both codes were checked to convert.
  const FileResult stored = session_->StoreFileInfo(item_.parentId, item_.name, *FourCharCodeOf(type),
                                                    *FourCharCodeOf(creator), finderFlags, fileFlags);
  if (stored != FileResult::kOk) {
    shell.ShowMessage(Failure(ui_text::kMacInfoNotStored, stored));
    return false;
  }
  // The stored flags become the form's own, so a second Accept judges wasLocked by what is now on
  // the volume.
  finderFlags_ = finderFlags;
  fileFlags_ = fileFlags;
  return true;
}

bool MacInfoForm::Rename(Shell& shell, const std::string& macName) {
  const FileResult renamed = item_.volumeRoot ? session_->RenameVolume(macName)
                                              : session_->RenameItem(item_.parentId, item_.name, macName);
  if (renamed != FileResult::kOk) {
    shell.ShowMessage(Failure(ui_text::kMacRenameFailed, renamed));
    return false;
  }
  // Later calls address the item by its new name, and Item() reports it to the window.
  item_.name = macName;
  return true;
}

}  // namespace tessaport

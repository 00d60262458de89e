/*
 * Finds the drives a Macintosh format can go to and keeps the dialog's editable table for the
 * chosen one. FormatDrives probes each unit through BlockDevice and keeps those with a known class
 * that the session offers. FormatEditor holds the drives, the current drive, the rows, the
 * selected row, the free megabytes and the button states. For a hard disk, each edit keeps free
 * plus the row sizes equal to the disk's megabytes; a floppy has one row whose size is a medium
 * index. Format converts the rows to Mac Roman names and hands them to the session.
 */
#include "ui/format_editor.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "disk/block_device.h"
#include "disk/floppy_media.h"
#include "hfs/mac_roman.h"
#include "ui/format_status_text.h"
#include "ui/size_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

// Units 0 to kLastUnit are probed, and the scan stops once kMaxDrives drives are kept.
constexpr uint16_t kLastUnit = 767;
constexpr size_t kMaxDrives = 20;
constexpr size_t kNameReadLimit = 31;
constexpr uint64_t kMegabyte = 1048576;
constexpr std::string_view kUntitled = "Untitled";

constexpr std::string_view kAddRefused =
    "All available drive space has been used or the maximum number of ten paritions has been "
    "exceeded. Please delete or reduce the size of a parition if you wish to add another.";
constexpr std::string_view kSizeTooBig =
    "Partition size is too big for this hard disk! Adjusting to largest size possible!";
constexpr std::string_view kSizeInvalid =
    "Invalid partition size! Partition size is being set to 1 megabyte.";
constexpr std::string_view kFormatQuestion =
    "Format %s? Everything on it will be erased, and cannot be brought back.";

// An ASPI disk counts only when its sector size equals kBlockSize; an unknown kind gives nullopt
// and the drive is left out.
std::optional<DriveClass> ClassOf(uint16_t kind, uint16_t bytesPerSector) {
  switch (kind) {
    case kKind720K: return DriveClass::kFloppy720K;
    case kKind1440K: return DriveClass::kFloppy1440K;
    case kKind2880K: return DriveClass::kFloppy2880K;
    case kKindAspiDisk:
      if (bytesPerSector == kBlockSize) return DriveClass::kScsiDisk;
      return std::nullopt;
    case kKindBiosHardDisk: return DriveClass::kHardDisk;
    default: return std::nullopt;
  }
}

bool IsFloppyClass(DriveClass driveClass) {
  return driveClass == DriveClass::kFloppy720K || driveClass == DriveClass::kFloppy1440K ||
         driveClass == DriveClass::kFloppy2880K;
}

// The size field as an unsigned 32-bit number: digits only, blanks around allowed.
std::optional<uint32_t> ParseSize(const std::string& text) {
  // " 42 " gives 42; an empty or all-blank field, "4 2", "12M", a leading sign or a value over
  // UINT32_MAX gives nullopt.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  uint32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end || *begin == '-' || *begin == '+') return std::nullopt;
  return value;
}

Message Exclamation(std::string_view text, std::string_view caption) {
  return {std::string(text), std::string(caption), MessageIcon::kExclamation, MessageButtons::kOk};
}

}  // namespace

std::string NameWithoutBlanks(const std::string& typed) {
  // The cut to kNameReadLimit comes before the blanks go, so "My Disk" becomes "MyDisk" and the
  // result can be shorter than 31.
  std::string name = typed.substr(0, std::min(typed.size(), kNameReadLimit));
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

std::vector<FormatDrive> FormatDrives(MacVolumeSession& session) {
  std::vector<FormatDrive> drives;
  BlockDevice probe(session.Disks());
  for (uint16_t unit = 0; unit <= kLastUnit && drives.size() < kMaxDrives; ++unit) {
    const DiskResult<uint16_t> selected = probe.SelectDevice(unit);
    if (!selected) continue;
    const uint16_t kind = *selected;
    const std::optional<DriveClass> driveClass = ClassOf(kind, probe.BytesPerSector());
    const MacVolumeSession::FormatUse use = session.FormatUseOf(unit);
    // kAskFirst drives stay even when they cannot be written yet, since Format asks for write
    // access; any other drive must already be writable.
    if (!driveClass || use == MacVolumeSession::FormatUse::kNotOffered) continue;
    if (use != MacVolumeSession::FormatUse::kAskFirst && probe.ReadOnly()) continue;
    FormatDrive drive;
    drive.unit = unit;
    drive.kind = kind;
    drive.driveClass = *driveClass;
    drive.name = probe.Name();
    const uint64_t bytes = uint64_t{probe.TotalSectors()} * probe.BytesPerSector();
    drive.bytes = bytes;
    // Whole megabytes by sectors per megabyte: 2,000,000 sectors of 512 bytes give 2,000,000 /
    // 2048 = 976. A sector size of 0 gives 0 instead of dividing by zero, and the result is capped
    // at UINT32_MAX.
    drive.megabytes = probe.BytesPerSector() == 0
                          ? 0
                          : static_cast<uint32_t>(std::min<uint64_t>(
                                probe.TotalSectors() / (kMegabyte / probe.BytesPerSector()), UINT32_MAX));
    drive.askConsent = use == MacVolumeSession::FormatUse::kAskFirst;
    drives.push_back(std::move(drive));
  }
  return drives;
}

FormatEditor::FormatEditor(std::vector<FormatDrive> drives) : drives_(std::move(drives)) {
  // With no drives, nothing is chosen and every button stays off.
  if (drives_.empty()) return;
  current_ = 0;
  if (IsFloppy()) {
    ShowFloppy();
    modifyEnabled_ = true;
  } else {
    // Unlike ChooseDrive, the first hard disk opens with an empty table and all its megabytes
    // free, so Add is the only way to start.
    free_ = drives_[0].megabytes;
    addEnabled_ = true;
    removeEnabled_ = false;
    modifyEnabled_ = false;
  }
}

bool FormatEditor::IsFloppy() const { return current_ && IsFloppyClass(drives_[*current_].driveClass); }

void FormatEditor::ShowFloppy() {
  // The single row's size holds the drive class number, which is 0, 1 or 2 for the three floppy
  // classes; Lines and BeginFloppyEdit read it as a medium index.
  table_ = {{std::string(kUntitled), static_cast<uint32_t>(drives_[*current_].driveClass)}};
  selected_ = 0;
  free_ = 0;
  addEnabled_ = false;
  removeEnabled_ = false;
}

void FormatEditor::ChooseDrive(size_t index) {
  if (index >= drives_.size()) return;
  current_ = index;
  table_.clear();
  selected_.reset();
  if (IsFloppy()) {
    ShowFloppy();
    modifyEnabled_ = true;
    return;
  }
  // Choosing a hard disk gives one row spanning the whole disk with nothing free, so Add stays off
  // until Remove or a smaller size frees megabytes.
  table_ = {{std::string(kUntitled), drives_[index].megabytes}};
  selected_ = 0;
  free_ = 0;
  addEnabled_ = false;
  removeEnabled_ = true;
  modifyEnabled_ = true;
}

std::vector<std::string> FormatEditor::Lines() const {
  std::vector<std::string> lines;
  for (const FormatPartition& row : table_) {
    if (IsFloppy()) {
      // The size is a medium index here; an index FloppyMediumOfIndex does not know shows as
      // 2.88M.
      const FloppyMedium* medium = FloppyMediumOfIndex(static_cast<uint16_t>(row.size));
      lines.push_back(row.name + " (" + (medium ? medium->label : "2.88M") + ")");
    } else {
      lines.push_back(fmt::format("{} ({}M)", row.name, row.size));
    }
  }
  return lines;
}

void FormatEditor::SelectLine(std::optional<size_t> line) {
  // An out-of-range line clears the selection rather than keeping the old one.
  selected_ = line && *line < table_.size() ? line : std::nullopt;
}

std::string FormatEditor::FreeText() const { return fmt::format("{}M Free", free_); }

void FormatEditor::Refresh() { addEnabled_ = free_ > 0 && table_.size() < kMaxPartitions; }

void FormatEditor::Add(Shell& shell) {
  if (IsFloppy() || !current_) return;
  // Refused with the message when the table is full or nothing is free; otherwise the new row
  // takes 1 MB from free.
  if (table_.size() >= kMaxPartitions || free_ == 0) {
    shell.ShowMessage(Exclamation(kAddRefused, kCaptionError));
    return;
  }
  table_.push_back({std::string(kUntitled), 1});
  selected_ = table_.size() - 1;
  free_ -= 1;
  removeEnabled_ = true;
  modifyEnabled_ = true;
  Refresh();
}

void FormatEditor::Remove() {
  if (IsFloppy() || table_.empty() || !selected_) return;
  // The removed row's megabytes go back to free, and the selection moves to the first row, not to
  // a neighbour.
  free_ += table_[*selected_].size;
  table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(*selected_));
  addEnabled_ = true;
  if (table_.empty()) {
    selected_.reset();
    removeEnabled_ = false;
    modifyEnabled_ = false;
  } else {
    selected_ = 0;
    removeEnabled_ = true;
    modifyEnabled_ = true;
  }
}

FormatEditor::FloppyEdit FormatEditor::BeginFloppyEdit() const {
  FloppyEdit edit;
  if (!IsFloppy() || table_.empty()) return edit;
  edit.name = table_[0].name;
  const uint16_t kind = drives_[*current_].kind;
  // The list grows with the drive's capacity, so a 1.44M drive offers 720K and 1.44M and each list
  // position matches medium index 0, 1 or 2.
  if (kind == kKind720K || kind == kKind1440K || kind == kKind2880K) edit.sizes.push_back("720K Floppy");
  if (kind == kKind1440K || kind == kKind2880K) edit.sizes.push_back("1.44M Floppy");
  if (kind == kKind2880K) edit.sizes.push_back("2.88M Floppy");
  // The stored index is clamped to the last size offered, so the dialog never selects a size the
  // drive lacks.
  edit.selected = std::min<size_t>(table_[0].size, edit.sizes.empty() ? 0 : edit.sizes.size() - 1);
  return edit;
}

void FormatEditor::EndFloppyEdit(const std::optional<std::pair<std::string, size_t>>& accepted) {
  if (!IsFloppy() || table_.empty()) return;
  if (accepted) {
    table_[0].name = NameWithoutBlanks(accepted->first);
    table_[0].size = static_cast<uint32_t>(accepted->second);
  }
  // Whatever the dialog returned, the size never exceeds kMedium2880K.
  if (table_[0].size > kMedium2880K) table_[0].size = kMedium2880K;
  selected_ = 0;
}

std::optional<FormatEditor::PartitionEdit> FormatEditor::BeginPartitionEdit() const {
  if (IsFloppy() || !selected_) return std::nullopt;
  return PartitionEdit{table_[*selected_].name, std::to_string(table_[*selected_].size)};
}

void FormatEditor::EndPartitionEdit(const std::string& name, const std::string& sizeText, Shell& shell) {
  if (IsFloppy() || !selected_) return;
  FormatPartition& row = table_[*selected_];
  row.name = NameWithoutBlanks(name);
  // The old size goes back to free first, so the new size can reuse it: with 10 free and a 20 MB
  // row up to 30 may be typed, and 50 shows kSizeTooBig and sets 30, leaving 0 free.
  free_ += row.size;
  if (const std::optional<uint32_t> size = ParseSize(sizeText)) {
    row.size = *size;
    if (row.size > free_) {
      shell.ShowMessage(Exclamation(kSizeTooBig, kCaptionStatus));
      row.size = free_;
    }
  } else {
    shell.ShowMessage(Exclamation(kSizeInvalid, kCaptionStatus));
    // With nothing free the partition keeps no megabyte: the free count never goes below 0.
    row.size = free_ > 0 ? 1 : 0;
  }
  free_ -= row.size;
  // Add here follows free space only, not the row count; with ten rows Add still refuses with the
  // limit message.
  addEnabled_ = free_ > 0;
}

bool FormatEditor::Format(MacVolumeSession& session, const Preferences& preferences, Shell& shell) {
  if (!current_) return false;
  const FormatDrive& drive = drives_[*current_];
  std::string named = drive.name;
  // The disk's size text is added when known, so the questions and the progress line name it, e.g.
  // "unit name, 100 MB".
  if (drive.bytes > 0) named += ", " + SizeText(drive.bytes);
  if (preferences.confirmFormats) {
    Message question = ui_text::Question(kFormatQuestion, named);
    question.buttons = MessageButtons::kYesNo;
    question.icon = MessageIcon::kExclamation;
    if (shell.ShowMessage(question) != MessageAnswer::kYes) return false;
  }
  // A drive of this machine is opened for writing only after a second Yes. The unit the session
  // returns replaces the stored one, and askConsent is cleared so a later Format does not ask
  // again.
  if (drive.askConsent) {
    Message question = ui_text::Question(ui_text::kAllowDriveWrites, named);
    question.buttons = MessageButtons::kYesNo;
    if (shell.ShowMessage(question) != MessageAnswer::kYes) return false;
    const MacVolumeSession::UnitAttach allowed = session.AllowDriveWrites(drive.unit);
    if (!allowed.unit) {
      shell.ShowMessage(ui_text::Status("The drive cannot be opened for writing: " + allowed.error));
      return false;
    }
    drives_[*current_].askConsent = false;
    drives_[*current_].unit = *allowed.unit;
  }
  std::vector<PartitionRow> rows;
  for (const FormatPartition& row : table_) {
    // A name with no Mac Roman form is sent as an empty name rather than stopping the format here.
    const std::optional<std::string> mac = Utf8ToMacRoman(row.name);
    rows.push_back({mac.value_or(std::string()), row.size});
  }
  shell.OpenProgress("Formatting Macintosh Disk...");
  shell.SetProgressItem(named);
  // The range is a single step, filled once FormatDisk returns, so the bar shows no movement
  // during the format itself.
  shell.SetProgressRange(1);
  status_ = "Formatting...";
  const FormatStatus status = session.FormatDisk(drives_[*current_].unit, drive.kind, rows);
  shell.SetProgressPosition(1);
  shell.CloseProgress();
  // status_ gives the dialog's status line the outcome; a failure also shows a message with the
  // FormatStatusText reason.
  if (status != kFormatOk) {
    status_ = "The disk was not formatted.";
    shell.ShowMessage(ui_text::Status(std::string("Unable to format ") + drive.name + ": " +
                                      FormatStatusText(status) + "."));
    return false;
  }
  status_ = "The disk was formatted.";
  return true;
}

}  // namespace tessaport

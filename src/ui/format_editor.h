// The "Format/Partition Macintosh Disk" dialog's behaviour: the drives that can take a
// Macintosh format, the table of what the chosen drive will hold (a floppy: one volume with
// a name and a medium size; a hard disk: up to ten partitions with names and sizes in
// megabytes, never more than the disk has free), the Add, Remove and Modify rules with the
// two sub-dialogs ("Format Floppy Disk", "Edit Partition(s)"), and the Format button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/preferences.h"
#include "transfer/shell.h"
#include "ui/mac_volume_session.h"

namespace tessaport {

// Drive classes of the drive table.
enum class DriveClass : uint32_t {
  kFloppy720K = 0,
  kFloppy1440K = 1,
  kFloppy2880K = 2,
  kScsiDisk = 3,
  kHardDisk = 4,
};

struct FormatDrive {
  uint16_t unit = 0;
  uint16_t kind = 0;
  DriveClass driveClass = DriveClass::kHardDisk;
  std::string name;        // as `devices` names the unit
  uint64_t bytes = 0;
  uint32_t megabytes = 0;  // the disk's size in whole megabytes
  bool askConsent = false;  // a drive of this machine not yet allowed to be written
};

struct FormatPartition {
  std::string name;  // UTF-8, no blanks
  uint32_t size = 0;  // megabytes; a floppy: the medium index
};

// The drives a Macintosh format can go to, in unit order: attached images that can be
// written, and this machine's floppy drives and removable disks that nothing else uses.
std::vector<FormatDrive> FormatDrives(MacVolumeSession& session);

class FormatEditor {
 public:
  static constexpr std::string_view kTitle = "Format/Partition Macintosh Disk";
  static constexpr size_t kMaxPartitions = 10;
  static constexpr size_t kNameLimit = 26;  // characters typed

  // Opening the dialog: the first drive is chosen, as the dialog's opening shows it.
  explicit FormatEditor(std::vector<FormatDrive> drives);

  const std::vector<FormatDrive>& Drives() const { return drives_; }
  std::optional<size_t> CurrentDrive() const { return current_; }
  bool IsFloppy() const;
  // A selection change in the drive list.
  void ChooseDrive(size_t index);

  const std::vector<FormatPartition>& Table() const { return table_; }
  // The partition list's lines: "Name (1.44M)" or "Name (100M)".
  std::vector<std::string> Lines() const;
  std::optional<size_t> SelectedLine() const { return selected_; }
  void SelectLine(std::optional<size_t> line);
  uint32_t FreeMegabytes() const { return free_; }
  std::string FreeText() const;  // "%dM Free"
  bool AddEnabled() const { return addEnabled_; }
  bool RemoveEnabled() const { return removeEnabled_; }
  bool ModifyEnabled() const { return modifyEnabled_; }
  const std::string& StatusLine() const { return status_; }

  void Add(Shell& shell);
  void Remove();

  // Modify on a floppy: "Format Floppy Disk" shows the name and the medium sizes the drive
  // takes; OK (a name and a size item) or Cancel (nothing) ends it.
  struct FloppyEdit {
    std::string name;
    std::vector<std::string> sizes;  // "720K Floppy", "1.44M Floppy", "2.88M Floppy"
    size_t selected = 0;
  };
  FloppyEdit BeginFloppyEdit() const;
  void EndFloppyEdit(const std::optional<std::pair<std::string, size_t>>& accepted);

  // Modify on a hard disk: "Edit Partition(s)" over the selected line; nothing without one.
  struct PartitionEdit {
    std::string name;
    std::string size;  // the size field's text
  };
  std::optional<PartitionEdit> BeginPartitionEdit() const;
  // OK with the fields as typed (Cancel changes nothing and needs no call).
  void EndPartitionEdit(const std::string& name, const std::string& sizeText, Shell& shell);

  // The Format button: asks first when ConfirmFormats is on (a drive of this machine also
  // asks to be written), formats with the progress dialog and reports the result. True
  // when the disk was formatted.
  bool Format(MacVolumeSession& session, const Preferences& preferences, Shell& shell);

 private:
  void ShowFloppy();
  void Refresh();  // Add and the free text after a change of the table

  std::vector<FormatDrive> drives_;
  std::optional<size_t> current_;
  std::vector<FormatPartition> table_;
  std::optional<size_t> selected_;
  uint32_t free_ = 0;
  bool addEnabled_ = false;
  bool removeEnabled_ = false;
  bool modifyEnabled_ = false;
  std::string status_;
};

// The blanks of a typed name removed, cut to the characters read (31).
std::string NameWithoutBlanks(const std::string& typed);

}  // namespace tessaport

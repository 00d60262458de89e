// The texts of the windows' message boxes, in one place. Each helper gives the whole box:
// text, caption, icon and buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/shell.h"

namespace tessaport::ui_text {

// Preconditions of the commands (caption "Tessaport", stop icon).
inline constexpr std::string_view kFormatWithVolumeOpen =
    "You cannot have a Macintosh volume open when formatting a new Macintosh volume.";
inline constexpr std::string_view kInspectorNeedsOneFile =
    "You must file select a Macintosh file that contains the resources you wish to inspect.";
inline constexpr std::string_view kPropertiesNeedsOneItem =
    "Before you can view file attributes you must first select a single file by clicking in "
    "the Macintosh files windows or in the PC files window.";
inline constexpr std::string_view kNewFolderNeedsSelection =
    "Before you can create a new folder you must first select an item in either the Macintosh "
    "or PC file list";
inline constexpr std::string_view kDeleteNeedsSelection =
    "Before you can delete files you must first select some files to delete from either the "
    "Macintosh files window or the PC files window.";
inline constexpr std::string_view kMountNeedsNoVolume =
    "Mounting Macintosh volumes can only take place when you do not have a Macintosh volume "
    "open.";
inline constexpr std::string_view kCopyToMacNeedsSelection =
    "Before you can copy files to a Macintosh volume you must first open a Macintosh volume by "
    "double-clicking on a volume in the Macintosh files windows and then select some files to "
    "copy from the PC files window.";
inline constexpr std::string_view kCopyToPcNeedsSelection =
    "Before you can copy files to a PC folder you must first select some files to copy from "
    "the Macintosh files window.";

// Results of operations (caption "Status", exclamation icon).
inline constexpr std::string_view kNoDiskInDrive =
    "Tessaport cannot read the selected volume. Please check and be sure that there is a disk "
    "in the disk drive.";
inline constexpr std::string_view kNotValidMacDisk =
    "Tessaport cannot read the selected volume. Please check and be sure that the selected "
    "disk is a valid Macintosh disk!";
inline constexpr std::string_view kNoVolumesFound = "No Mac HFS volumes found!";
inline constexpr std::string_view kMacFolderNotCreated =
    "Error creating Macintosh folder! A folder with that name may already exist.";
inline constexpr std::string_view kFolderNotDeleted = "Unable to delete folder!";
inline constexpr std::string_view kFileNotDeleted = "Unable to delete file!";
inline constexpr std::string_view kUnableToInitialize =
    "Unable to initialize Tessaport! Try closing other applications to free up some memory.";

// An unreadable PC folder (caption "Error", stop icon).
inline constexpr std::string_view kPcFolderUnreadable =
    "An error occurred reading the selected DOS folder. Please verify that the drive is not "
    "occupied by a Macintosh formatted disk.";
inline constexpr std::string_view kPcFolderReadStopped =
    "An error occurred reading the selected DOS folder.";

// Writing commands on a volume that cannot be written (caption "Tessaport", stop icon).
inline constexpr std::string_view kVolumeReadOnly = "The volume is locked or cannot be written.";
// Delete with a path row selected: the folder shown, or one above it (same box).
inline constexpr std::string_view kPathRowNotDeleted =
    "The folders of the path above the list cannot be deleted from here. Open the folder that "
    "holds the one to delete and select it there.";

// "Detach Disk Image" without an image to detach (same box).
inline constexpr std::string_view kDetachNeedsVolume =
    "Before you can detach a disk image you must first select one of its volumes in the "
    "Macintosh files window.";
inline constexpr std::string_view kDetachNotAnImage =
    "The selected volume is on a drive of this machine, not on a disk image.";

// Questions (caption "Confirmation", Yes, No and Cancel).
inline constexpr std::string_view kConfirmDeleteFolder = "Are you sure you want to delete the folder %s?";
inline constexpr std::string_view kConfirmDeleteFile = "Are you sure you want to delete the file %s?";

// Opening a volume on a drive of this machine (caption "Confirmation", Yes and No).
inline constexpr std::string_view kAllowDriveWrites =
    "Allow changes to %s? Writing to a drive of this machine can destroy the data on it. "
    "Choose No to open it read-only.";
inline constexpr std::string_view kDriveStaysReadOnly =
    "The drive cannot be opened for writing; it stays read-only: ";

// The information dialogs, the resource inspector and the format dialog (caption "Status",
// exclamation icon, unless said otherwise).
inline constexpr std::string_view kMacInfoNotStored = "Unable to modify Macintosh creator/type fields!";
inline constexpr std::string_view kMacRenameFailed = "Error renaming Macintosh file or folder!";
inline constexpr std::string_view kPcFolderNotRenamed = "You cannot rename a PC folder!";
inline constexpr std::string_view kPcRenameFailed = "Error renaming PC file!";
// Caption "Tessaport", Yes and No.
inline constexpr std::string_view kPcExtensionQuestion =
    "You are about to change the type (extension) of the selected file. Is this what you want "
    "to do?";
inline constexpr std::string_view kOnlyFilesHaveResources = "Only Macintosh files can have resources!";
inline constexpr std::string_view kMacFileNotOpened = "Unable to open Macintosh file!";
inline constexpr std::string_view kNoResources = "The selected Macintosh file has no resources!";

// The dialog runtime's error boxes (caption "Quirra").
inline constexpr std::string_view kCaptionRuntime = "Quirra";
inline constexpr std::string_view kCannotCreateDialog = "Cannot create dialog box ";
inline constexpr std::string_view kCannotLoadBitmap = "Cannot load bitmap ";

inline Message Precondition(std::string_view text) {
  return {std::string(text), std::string(kCaptionProduct), MessageIcon::kStop, MessageButtons::kOk};
}
inline Message Status(std::string_view text) {
  return {std::string(text), std::string(kCaptionStatus), MessageIcon::kExclamation,
          MessageButtons::kOk};
}
inline Message PcFolderError(std::string_view text) {
  return {std::string(text), std::string(kCaptionError), MessageIcon::kStop, MessageButtons::kOk};
}
// `pattern` with its "%s" replaced by `name`.
inline Message Question(std::string_view pattern, std::string_view name) {
  std::string text(pattern);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return {std::move(text), std::string(kCaptionConfirmation), MessageIcon::kQuestion,
          MessageButtons::kYesNoCancel};
}
// The delete questions: the item's full path and, for a folder, how many items it holds.
inline Message FileDeleteQuestion(std::string_view path) { return Question(kConfirmDeleteFile, path); }
inline Message FolderDeleteQuestion(std::string_view path, uint64_t inside) {
  Message question = Question(kConfirmDeleteFolder, path);
  question.text += inside == 0   ? std::string(" It is empty.")
                   : inside == 1 ? std::string(" It holds 1 item.")
                                 : " It holds " + std::to_string(inside) + " items.";
  return question;
}
// A failure about one item of several: the result's text, then the item's name.
inline Message ItemFailure(std::string_view text, std::string_view name) {
  return Status(std::string(text) + "\n" + std::string(name));
}

// A command whose dialog or engine this version does not have yet.
inline Message NotAvailable(std::string_view what) {
  return {std::string(what) + " is not available yet in this version of Tessaport.",
          std::string(kCaptionProduct), MessageIcon::kInformation, MessageButtons::kOk};
}

// The runtime's error box: `text`, a blank and `detail`, unless the whole would pass 200
// characters; then the text alone.
inline Message ErrorBox(std::string_view text, std::string_view detail, MessageIcon icon) {
  std::string whole(text);
  if (!detail.empty() && text.size() + detail.size() + 1 < 201) {
    whole += ' ';
    whole += detail;
  }
  return {std::move(whole), std::string(kCaptionRuntime), icon, MessageButtons::kOk};
}

}  // namespace tessaport::ui_text

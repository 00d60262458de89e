// A copy's words, for both front ends: the progress dialog's lines, the save dialog, and
// the text of each outcome of an item not copied. Every failure shows in a box with the
// caption "Status" and the exclamation icon and ends only the item it is about.
#pragma once

#include <string>
#include <string_view>

#include "transfer/copy_outcome.h"
#include "transfer/copy_report.h"
#include "transfer/preferences.h"
#include "transfer/shell.h"
#include "transfer/translator.h"

namespace tessaport::copy_text {

inline constexpr std::string_view kCopyingPcFiles = "Copying PC Files...";
inline constexpr std::string_view kCopyingMacFiles = "Copying Macintosh Files...";

// Item lines, %s replaced in order.
inline constexpr std::string_view kCreatingMacFolder = "Creating Macintosh folder %s...";
inline constexpr std::string_view kCreatingPcFolder = "Creating PC folder %s...";
// A translation with a format of its own, by the format's name: "Translating MacBinary II
// file '%s' to the Macintosh", "...to the PC in BinHex format...".
inline constexpr std::string_view kToMacContainer = "Translating %s file '%s' to the Macintosh";
inline constexpr std::string_view kToMacAuto = "Translating PC %s file '%s' to the Macintosh...";
inline constexpr std::string_view kToMacManual =
    "Translating PC file '%s' to the Macintosh with %s translation...";
inline constexpr std::string_view kToPcContainer =
    "Translating Macintosh file '%s' to the PC in %s format...";
inline constexpr std::string_view kToPcAuto = "Translating Macintosh %s file '%s' to the PC...";
inline constexpr std::string_view kToPcManual =
    "Translating Macintosh file '%s' to the PC with %s translation...";

// The save dialog's title.
inline constexpr std::string_view kSaveTitle = "Select a Filename";

// Failures.
inline constexpr std::string_view kMacFolderNotCreated = "Error creating Macintosh folder!";
inline constexpr std::string_view kPcFileNotOpened = "Unable to open PC file!";
// A file refused by a translation with a format of its own, by the format's name ("The
// selected file is not in MacBinary II format!").
inline constexpr std::string_view kNotInFormat = "The selected file is not in %s format!";
inline constexpr std::string_view kNotPcx = "The selected file is not a PCX file!";
inline constexpr std::string_view kNotMonochromePcx =
    "The selected file is not a monochrome PCX file!";
inline constexpr std::string_view kMacFileNotCreated =
    "Unable to open Macintosh file for output! Please verify that this disk is not write "
    "protected.";
inline constexpr std::string_view kPcReadError = "Error reading PC file!";
inline constexpr std::string_view kFileLocked = "The file is locked";
inline constexpr std::string_view kMacWriteError = "Error writing Macintosh file. Check disk space!";
inline constexpr std::string_view kMacFileNotOpened = "Unable to open Macintosh file!";
inline constexpr std::string_view kMacReadError = "Error reading Macintosh file!";
inline constexpr std::string_view kPcWriteError = "Error writing PC file...check disk space!";
// Items the engine refuses rather than copy wrongly.
inline constexpr std::string_view kNoMacName =
    "The PC name '%s' cannot be given to a Macintosh file or folder!";
// A name with a character that Mac Roman lacks: a path typed for a Mac Roman volume, or an
// HFS+ name that a translation must carry in Mac Roman.
inline constexpr std::string_view kNoMacRomanName =
    "'%s' holds a character that Macintosh names cannot hold";
inline constexpr std::string_view kMacFolderUnreadable =
    "Error reading Macintosh folder '%s': %s!";
inline constexpr std::string_view kPcFolderUnreadable = "Error reading PC folder '%s': %s!";
inline constexpr std::string_view kFolderLinkSkipped =
    "'%s' is a link to a folder and is not copied!";
// A later item whose target an earlier item of the same copy wrote: the target's name,
// then the earlier item.
inline constexpr std::string_view kSameTarget =
    "Not copied: this copy has already written '%s' from '%s'!";
// A PC item that is neither a file nor a folder; not counted as a failure.
inline constexpr std::string_view kNotFileOrFolder =
    "Not copied: only files and folders are copied, and this is a pipe, socket or device.";
// A link where a PC folder is to be made: it is not written through.
inline constexpr std::string_view kPcFolderIsLink =
    "Error creating PC folder: a link of that name is there, and copies are not written "
    "through links!";

// The pattern with each "%s" replaced by the next argument.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// The progress dialog's heading of a copy.
std::string_view Heading(CopyDirection direction);

// The progress item line of a folder to make.
std::string FolderLine(CopyDirection direction, std::string_view name);

// The progress item line of a file: a container's line by its name; under Auto-Detect the
// type row's description; under Manual the translation type's name.
std::string ItemLine(const CopyFileStart& file);

// The text of an item not copied.
std::string OutcomeText(const CopyItemOutcome& outcome);

// The save dialog that asks for a PC file's path.
SaveFileRequest SaveRequest(std::string_view folder, std::string_view name);

// A failure's box: caption "Status", exclamation icon, OK; `item` names what it is about.
inline Message StatusMessage(std::string text, std::string item = {}) {
  return {std::move(text), std::string(kCaptionStatus), MessageIcon::kExclamation,
          MessageButtons::kOk, std::move(item)};
}

}  // namespace tessaport::copy_text

/*
 * Maps each engine FileResult to a phrase made to follow a colon in a message, e.g. "...: the
 * volume is full".
 */
#include "ui/file_result_text.h"

namespace tessaport {

std::string FileResultText(FileResult result) {
  switch (result) {
    case FileResult::kOk:
      return "done";
    case FileResult::kNotFound:
      return "not found";
    case FileResult::kExists:
      return "the name is already in use";
    case FileResult::kInsertFailed:
      return "the catalog has no room for it";
    case FileResult::kFolderNotEmpty:
      return "the folder is not empty";
    case FileResult::kWrongDirection:
      return "the file is not open for that";
    case FileResult::kVolumeFull:
      return "the volume is full";
    case FileResult::kNotAFile:
      return "it is a folder, not a file";
    case FileResult::kNotAFolder:
      return "it is a file, not a folder";
    case FileResult::kNoMemory:
      return "not enough memory";
    case FileResult::kWriteFailed:
      return "a block could not be written";
    case FileResult::kReadOnly:
      return "the volume is locked or cannot be written";
    case FileResult::kDamaged:
      return "the volume is damaged (run check)";
    case FileResult::kMoveIntoItself:
      return "a folder cannot move into itself or into a folder inside it";
    case FileResult::kLocked:
      return "The file is locked";
    case FileResult::kFailed:
      break;
  }
  // Reached by kFailed through its break, and by any value outside the listed cases, so every
  // result gets a phrase.
  return "the catalog refused the change";
}

}  // namespace tessaport

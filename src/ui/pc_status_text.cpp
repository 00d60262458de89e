/*
 * Turns each PcStatus into the short sentence the user sees. Every named status returns from
 * inside the switch.
 */
#include "ui/pc_status_text.h"

namespace tessaport {

const char* PcStatusText(PcStatus status) {
  switch (status) {
    case PcStatus::kOk: return "done";
    case PcStatus::kFailed: return "the system refused the operation";
    case PcStatus::kNotFound: return "no such file or folder";
    case PcStatus::kExists: return "an item of that name already exists";
    case PcStatus::kNotEmpty: return "the folder is not empty";
    case PcStatus::kNotAFile: return "not a plain file";
    case PcStatus::kNotAFolder: return "not a folder";
    case PcStatus::kNoMemory: return "out of memory";
    case PcStatus::kLink: return "a symbolic link, not followed";
    case PcStatus::kAccessDenied: return "permission denied";
    case PcStatus::kReadOnly: return "the file system is read-only";
    case PcStatus::kNoSpace: return "no space left on the device";
    case PcStatus::kNameTooLong: return "the name or path is too long";
    case PcStatus::kIoError: return "input/output error";
  }
  // Reached only for a value outside the named statuses, such as a number cast into the enum; the
  // user then still gets a sentence.
  return "unknown error";
}

}  // namespace tessaport

// Results of the PC file layer: 0 success, small negative codes for what the system
// refused. The layer throws nothing; the front ends give the words (ui/pc_status_text).
#pragma once

#include <cstdint>

namespace tessaport {

enum class [[nodiscard]] PcStatus : int16_t {
  kOk = 0,
  kFailed = -1,         // a failure with no closer description
  kNotFound = -2,       // no such file or folder (or a folder of the path is missing)
  kExists = -3,         // the name is already taken
  kNotEmpty = -5,       // a folder to remove still holds items
  kNotAFile = -9,       // a folder, device, pipe or socket where a plain file was expected
  kNotAFolder = -10,    // a file where a folder was expected
  kNoMemory = -11,
  kLink = -12,          // a symbolic link where it is not followed
  kAccessDenied = -20,  // the permissions refuse it
  kReadOnly = -21,      // the file system is mounted read-only
  kNoSpace = -22,       // the file system or the user's quota is full
  kNameTooLong = -23,   // a name or the whole path is longer than the system takes
  kIoError = -24,       // the device reported an input/output error
};

// The status that describes an errno value.
PcStatus PcStatusFromErrno(int error);

}  // namespace tessaport

// Results of the format operations and of creating blank images: 0 success, small negative
// codes for what was refused (nothing written) or what failed. The enumerators are visible
// unscoped, so that a result reads as before at every use.
#pragma once

#include <cstdint>

namespace tessaport {

enum class [[nodiscard]] FormatStatus : int16_t {
  kFormatOk = 0,
  // Refused before anything was written.
  kFormatBadName = -1,          // empty, too long, blank, colon
  kFormatNoDrive = -2,          // nothing usable at the unit
  kFormatWrongKind = -3,        // the unit is not of the kind given
  kFormatReadOnly = -4,         // a CD or a write-protected image
  kFormatBadMedium = -5,        // a medium the drive cannot take
  kFormatBadTable = -6,         // no row, or more than ten
  kFormatBadSize = -7,          // a partition of 0 MB
  kFormatTableTooLarge = -8,    // the rows do not fit the disk
  kFormatVolumeTooSmall = -9,   // under 400K
  kFormatVolumeTooLarge = -10,  // over 65535 MB
  kFormatBadSectorSize = -11,   // sectors other than 512 bytes
  // Failed while writing: the disk holds no usable new volume where the write failed.
  kFormatLowLevelFailed = -12,  // the floppy format failed
  kFormatWriteFailed = -13,
  kFormatOutOfMemory = -14,
  // Creating a blank image.
  kImageExists = -20,
  kImageBadSize = -21,
  kImageCreateFailed = -22,
  kImageNotAFile = -23,  // the name is taken by a folder, a device or a pipe
};
using enum FormatStatus;

}  // namespace tessaport

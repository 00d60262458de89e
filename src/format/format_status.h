// Results of the format operations and of creating blank images: 0 success, small negative
// codes for what was refused (nothing written) or what failed.
#pragma once

#include <cstdint>

namespace tessaport {

using FormatStatus = int16_t;

inline constexpr FormatStatus kFormatOk = 0;
// Refused before anything was written.
inline constexpr FormatStatus kFormatBadName = -1;          // empty, too long, blank, colon
inline constexpr FormatStatus kFormatNoDrive = -2;          // nothing usable at the unit
inline constexpr FormatStatus kFormatWrongKind = -3;        // the unit is not of the kind given
inline constexpr FormatStatus kFormatReadOnly = -4;         // a CD or a write-protected image
inline constexpr FormatStatus kFormatBadMedium = -5;        // a medium the drive cannot take
inline constexpr FormatStatus kFormatBadTable = -6;         // no row, or more than ten
inline constexpr FormatStatus kFormatBadSize = -7;          // a partition of 0 MB
inline constexpr FormatStatus kFormatTableTooLarge = -8;    // the rows do not fit the disk
inline constexpr FormatStatus kFormatVolumeTooSmall = -9;   // under 400K
inline constexpr FormatStatus kFormatVolumeTooLarge = -10;  // over 65535 MB
inline constexpr FormatStatus kFormatBadSectorSize = -11;   // sectors other than 512 bytes
// Failed while writing: the disk holds no usable new volume where the write failed.
inline constexpr FormatStatus kFormatLowLevelFailed = -12;  // the floppy format failed
inline constexpr FormatStatus kFormatWriteFailed = -13;
inline constexpr FormatStatus kFormatOutOfMemory = -14;
// Creating a blank image.
inline constexpr FormatStatus kImageExists = -20;
inline constexpr FormatStatus kImageBadSize = -21;
inline constexpr FormatStatus kImageCreateFailed = -22;

// A sentence for the user ("the partitions do not fit on the disk").
const char* FormatStatusText(FormatStatus status);

}  // namespace tessaport

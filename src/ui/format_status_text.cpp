/*
 * Gives each FormatStatus a lower-case sentence for messages, and lets a nonzero errno take
 * precedence over the status's own words.
 */
#include "ui/format_status_text.h"

#include <cstring>

namespace tessaport {

const char* FormatStatusText(FormatStatus status) {
  switch (status) {
    case kFormatOk: return "done";
    case kFormatBadName:
      return "a volume name must have 1 to 26 characters, no blanks and no colon";
    case kFormatNoDrive: return "no usable drive at that unit";
    case kFormatWrongKind: return "the drive is not of the kind given";
    case kFormatReadOnly: return "the disk cannot be written (read-only)";
    case kFormatBadMedium: return "the drive cannot take that floppy medium";
    case kFormatBadTable: return "a hard disk takes 1 to 10 partitions";
    case kFormatBadSize: return "a partition must be at least 1 MB";
    case kFormatTableTooLarge: return "the partitions do not fit on the disk";
    case kFormatVolumeTooSmall: return "the disk is too small for an HFS volume (at least 400K)";
    case kFormatVolumeTooLarge: return "an HFS volume can be at most 65535 MB";
    case kFormatBadSectorSize: return "only disks with 512-byte sectors can be partitioned";
    case kFormatLowLevelFailed: return "the low-level format of the floppy failed";
    case kFormatWriteFailed: return "writing to the disk failed";
    case kFormatOutOfMemory: return "out of memory";
    case kImageExists: return "the file exists (use --force to replace it)";
    case kImageBadSize: return "not an image size";
    case kImageCreateFailed: return "the image file cannot be made";
    case kImageNotAFile: return "not a regular file";
    // Any value outside these constants reads "unknown error", so each status yields a sentence.
    default: return "unknown error";
  }
}

std::string FormatFailureText(FormatStatus status, int systemError) {
  // kFormatWriteFailed with ENOSPC gives the system's "No space left on device" instead of
  // "writing to the disk failed"; with 0 the status sentence is used.
  return systemError != 0 ? std::strerror(systemError) : FormatStatusText(status);
}

}  // namespace tessaport

// Why one of the machine's drives cannot be used: found but skipped, not opened, or a path
// that names no drive. The disk layer answers the kind and its data; the front ends make
// the words.
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

enum class DriveProblemKind : uint8_t {
  kNoMedium,        // a removable drive with nothing in it
  kNoFreeDiskUnit,  // every hard disk unit is taken
  kNoFreeScsiUnit,  // every SCSI unit is taken
  kCannotOpen,      // the device could not be opened: `error`
  kUnitInUse,       // its unit (`unit`) is taken
  kPartition,       // a partition of the drive `wholeDrive`, not a drive
  kNotADrive,       // a device that is no drive this program reads
};

struct DriveProblem {
  DriveProblemKind kind = DriveProblemKind::kNotADrive;
  std::string path{};        // the drive's device, or the path the user named
  int error = 0;             // kCannotOpen: the errno
  uint16_t unit = 0;         // kUnitInUse
  std::string wholeDrive{};  // kPartition: the device to name instead

  bool operator==(const DriveProblem&) const = default;
};

}  // namespace tessaport

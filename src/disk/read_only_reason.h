// Why one of the machine's drives refuses writes. The disk layer answers the cause; the
// front ends make the words.
#pragma once

#include <cstdint>

namespace tessaport {

enum class ReadOnlyCause : uint8_t {
  kNone = 0,
  // The running system uses the drive.
  kRunningSystem,
  kMountedFileSystem,
  kSwapSpace,
  kDeviceMapper,  // held by the device mapper or a RAID array
  // The kernel refused to open it for writing.
  kInUse,
  kWriteProtected,
  kCannotOpenForWriting,  // for another reason, given by `error`
  kWritesNotAllowed,      // the user did not allow writes to it
  kCdRom,
};

struct ReadOnlyReason {
  ReadOnlyCause cause = ReadOnlyCause::kNone;
  int error = 0;  // the errno of kCannotOpenForWriting

  explicit operator bool() const { return cause != ReadOnlyCause::kNone; }
  bool operator==(const ReadOnlyReason&) const = default;
};

}  // namespace tessaport

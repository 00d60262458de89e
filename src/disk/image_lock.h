// One writer per disk image: a program that writes an image (or a drive) holds an exclusive
// flock on its file while the volume is open for writing, a program that reads it a shared
// one, so that no reader sees a commit half written and no two writers mix their changes.
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

enum class ImageLockKind : uint8_t {
  kNone,       // no lock held
  kShared,     // readers: any number at once, no writer
  kExclusive,  // one writer, no reader
};

struct ImageLockRequest {
  ImageLockKind kind = ImageLockKind::kNone;
  bool wait = false;  // wait for the holder to let go instead of failing at once
};

enum class [[nodiscard]] ImageLockResult : uint8_t {
  kLocked,  // the lock asked for is held (or none was asked for)
  kInUse,   // another program holds a lock that excludes it
  kFailed,  // the file system refused the lock for another reason
};

// Takes, changes or lets go of the flock on an open file. A change between shared and
// exclusive is not atomic in the kernel: another program may take the lock in between.
ImageLockResult LockOpenFile(int fd, ImageLockKind kind, bool wait);

// "the image is in use by another program", with the command and process ID of a holder
// of a lock on the file (device, inode) when /proc/locks names one.
std::string ImageInUseText(uint64_t device, uint64_t inode);

// The command name and process ID of a program holding a flock on the file, as
// "tessaport-cli, process 1234"; empty when none is found. `ownPid` is left out.
std::string ImageLockHolder(uint64_t device, uint64_t inode, int ownPid);

}  // namespace tessaport

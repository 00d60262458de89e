// One writer per disk image: a program that writes an image (or a drive) holds an exclusive
// flock on its file while the volume is open for writing, a program that reads it a shared
// one, so that no reader sees a commit half written and no two writers mix their changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaport {

// Which file an image (or a device node) is, whatever path reached it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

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

// A program holding a flock on a file.
struct LockHolder {
  std::string command;  // the program's name as the kernel keeps it; empty when unknown
  int pid = 0;
};

// The first program other than `ownPid` that /proc/locks names as holding a flock on
// `locked`; none when none is found.
std::optional<LockHolder> FindLockHolder(FileIdentity locked, int ownPid);

}  // namespace tessaport

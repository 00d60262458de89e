#include "disk/image_lock.h"

#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessaport {

ImageLockResult LockOpenFile(int fd, ImageLockKind kind, bool wait) {
  int operation = LOCK_UN;
  if (kind == ImageLockKind::kShared) operation = LOCK_SH;
  if (kind == ImageLockKind::kExclusive) operation = LOCK_EX;
  if (kind != ImageLockKind::kNone && !wait) operation |= LOCK_NB;
  if (::flock(fd, operation) != 0) {
    // A wait that a signal ended (Ctrl-C) is a wait given up: the image is still in use.
    return errno == EWOULDBLOCK || errno == EINTR ? ImageLockResult::kInUse
                                                   : ImageLockResult::kFailed;
  }
  return ImageLockResult::kLocked;
}

namespace {

// The program's name as the kernel keeps it (at most 15 characters).
std::string CommandOf(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

// /proc/locks lines read "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the file is
// major:minor (hex) and the inode (decimal). Blocked waiters carry "->" and are skipped.
std::optional<LockHolder> FindLockHolder(FileIdentity locked, int ownPid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, type, mode, access, file;
    int pid = 0;
    if (!(fields >> number >> type >> mode >> access >> pid >> file)) continue;
    if (type != "FLOCK" || pid == ownPid || pid <= 0) continue;
    unsigned major = 0, minor = 0;
    unsigned long long node = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &node) != 3) continue;
    if (node != locked.inode || ::makedev(major, minor) != locked.device) continue;
    return LockHolder{CommandOf(pid), pid};
  }
  return std::nullopt;
}

}  // namespace tessaport

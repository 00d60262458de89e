// The operating-system calls of the raw-device back end, behind one small interface: the
// back end runs unchanged against the machine or, in the tests, against a fake machine
// (a folder tree standing for /sys, /dev and /proc, device files backed by images).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaport {

// Where the machine shows its devices.
struct DevicePaths {
  std::string sys = "/sys";
  std::string dev = "/dev";
  std::string proc = "/proc";
};

// The last component of a path ("/dev/sdb" -> "sdb").
inline std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

class DeviceSystem {
 public:
  static constexpr size_t kMaxTextFile = 1 << 20;

  virtual ~DeviceSystem() = default;

  // The names in a folder (without "." and ".."), sorted; empty when it cannot be read.
  virtual std::vector<std::string> ListDirectory(const std::string& path) = 0;
  // A small text file (a sysfs attribute, the mount table), at most kMaxTextFile bytes;
  // nothing when it cannot be read.
  virtual std::optional<std::string> ReadTextFile(const std::string& path) = 0;
  // The path with every symbolic link resolved; nothing when it does not exist.
  virtual std::optional<std::string> CanonicalPath(const std::string& path) = 0;

  // open(2), pread(2), pwrite(2), ioctl(2), close(2): a failure answers -errno.
  virtual int Open(const std::string& path, int flags) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, size_t length, uint64_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* data, size_t length, uint64_t offset) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual void Close(int fd) = 0;
};

}  // namespace tessaport

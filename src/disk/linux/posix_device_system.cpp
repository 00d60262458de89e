/*
 * Implements DeviceSystem with direct POSIX calls. The descriptor calls answer their result, or a
 * negative errno instead of -1, so callers test for < 0 and negate. ListDirectory answers an empty
 * list on failure, and ReadTextFile and CanonicalPath answer nothing. Every descriptor is opened
 * close-on-exec.
 */
#include "disk/linux/posix_device_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace tessaport {

std::vector<std::string> PosixDeviceSystem::ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  // The deleter closes the directory on every return.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Sorted so callers see a stable order, whatever order readdir gives.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> PosixDeviceSystem::ReadTextFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  bool failed = false;
  // At most kMaxTextFile bytes are kept; a longer file is cut without notice. A signal
  // interruption is retried, and any other read error discards what was read.
  while (text.size() < kMaxTextFile) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    text.append(chunk, std::min(static_cast<size_t>(got), kMaxTextFile - text.size()));
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return text;
}

std::optional<std::string> PosixDeviceSystem::CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  // Resolves links, "." and ".."; fails on a missing path.
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

int PosixDeviceSystem::Open(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  return fd < 0 ? -errno : fd;
}

ssize_t PosixDeviceSystem::ReadAt(int fd, void* buffer, size_t length, uint64_t offset) {
  const ssize_t got = ::pread(fd, buffer, length, static_cast<off_t>(offset));
  return got < 0 ? -errno : got;
}

ssize_t PosixDeviceSystem::WriteAt(int fd, const void* data, size_t length, uint64_t offset) {
  const ssize_t put = ::pwrite(fd, data, length, static_cast<off_t>(offset));
  return put < 0 ? -errno : put;
}

int PosixDeviceSystem::Ioctl(int fd, unsigned long request, void* argument) {
  const int result = ::ioctl(fd, request, argument);
  return result < 0 ? -errno : result;
}

// The result of close is ignored.
void PosixDeviceSystem::Close(int fd) { ::close(fd); }

}  // namespace tessaport

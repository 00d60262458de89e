// The machine's own calls behind DeviceSystem.
#pragma once

#include "disk/linux/device_system.h"

namespace tessaport {

// Holds no state and no descriptors. Each method wraps one system call, or a loop of them, and
// converts failures as shown, so the caller must Close each descriptor Open returns.
class PosixDeviceSystem : public DeviceSystem {
 public:
  std::vector<std::string> ListDirectory(const std::string& path) override;
  std::optional<std::string> ReadTextFile(const std::string& path) override;
  std::optional<std::string> CanonicalPath(const std::string& path) override;
  int Open(const std::string& path, int flags) override;
  ssize_t ReadAt(int fd, void* buffer, size_t length, uint64_t offset) override;
  ssize_t WriteAt(int fd, const void* data, size_t length, uint64_t offset) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  void Close(int fd) override;
};

}  // namespace tessaport

// The fuzz input as a disk image file for AttachImage: one memfd for the whole run,
// rewritten with each input (a new file per input costs more than most inputs' parsing).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaport::fuzz {

// The path of a file holding exactly the input; empty when it cannot be written.
inline std::string ImageInputPath(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("fuzz-image", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0) return {};
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return {};
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace tessaport::fuzz

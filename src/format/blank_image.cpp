#include "format/blank_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "disk/status.h"

namespace tessaport {

namespace {

FormatStatus Failed(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return kImageCreateFailed;
}

}  // namespace

FormatStatus CreateBlankImage(const std::string& path, uint64_t bytes, bool replace,
                              std::string* error) {
  if (bytes == 0 || bytes % kBlockSize != 0 ||
      bytes > kMaxImageMegabytes * kImageBytesPerMegabyte) {
    return kImageBadSize;
  }
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (!replace) return kImageExists;
    // Never truncate a device, a folder or a pipe that happens to have this name.
    if (!S_ISREG(existing.st_mode)) return Failed(error, "not a regular file");
  }

  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return kImageExists;
    return Failed(error, std::strerror(errno));
  }
  // Growing an empty file leaves a hole: zeros that take no space until written.
  const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  const int sizeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!sized || !closed) {
    ::unlink(path.c_str());
    return Failed(error, std::strerror(sized ? errno : sizeError));
  }
  return kFormatOk;
}

}  // namespace tessaport

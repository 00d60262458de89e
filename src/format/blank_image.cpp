#include "format/blank_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "disk/status.h"

namespace tessaport {

namespace {

FormatStatus Failed(int* systemError, int error) {
  if (systemError != nullptr) *systemError = error;
  return kImageCreateFailed;
}

}  // namespace

FormatStatus CreateBlankImage(const std::string& path, uint64_t bytes, bool replace,
                              int* systemError) {
  if (bytes == 0 || bytes % kBlockSize != 0 ||
      bytes > kMaxImageMegabytes * kImageBytesPerMegabyte) {
    return kImageBadSize;
  }
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (!replace) return kImageExists;
    // Never truncate a device, a folder or a pipe that happens to have this name.
    if (!S_ISREG(existing.st_mode)) return kImageNotAFile;
  }

  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return kImageExists;
    return Failed(systemError, errno);
  }
  // Growing an empty file leaves a hole: zeros that take no space until written.
  const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  const int sizeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!sized || !closed) {
    ::unlink(path.c_str());
    return Failed(systemError, sized ? errno : sizeError);
  }
  return kFormatOk;
}

}  // namespace tessaport

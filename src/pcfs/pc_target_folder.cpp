/*
 * Owns one open folder descriptor together with the path shown to the user. The destructor closes
 * it, and a move hands it over and leaves -1 behind. OpenChosen opens the user's folder by its
 * path; each Enter then makes and opens a subfolder relative to its parent's descriptor without
 * following a link.
 */
#include "pcfs/pc_target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

// Opens a folder only to reach what is inside it: no read permission is needed.
#ifdef O_PATH
constexpr int kFolderOpen = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Without O_PATH, opening the folder needs read permission on it.
constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

PcTargetFolder::PcTargetFolder(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}

PcTargetFolder::~PcTargetFolder() {
  if (fd_ >= 0) close(fd_);
}

PcTargetFolder::PcTargetFolder(PcTargetFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      shown_(std::move(other.shown_)) {}

PcTargetFolder& PcTargetFolder::operator=(PcTargetFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    shown_ = std::move(other.shown_);
  }
  return *this;
}

PcTargetFolder PcTargetFolder::OpenChosen(const std::string& path) {
  // A failed open leaves the descriptor at -1, which IsOpen reports, but the shown path is kept.
  return PcTargetFolder(open(path.c_str(), kFolderOpen), path);
}

PcStatus PcTargetFolder::Enter(const std::string& name, PcTargetFolder& child) const {
  // The child gets its shown path first, so every failure below can still name it.
  child = PcTargetFolder(-1, JoinPcPath(shown_, name));
  if (fd_ < 0) return PcStatus::kNotFound;
  // An existing item of that name is accepted here; the openat below decides whether it is a
  // folder.
  if (mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
    return PcStatusFromErrno(errno);
  }
  const int fd = openat(fd_, name.c_str(), kFolderOpen | O_NOFOLLOW);
  if (fd < 0) {
    const int error = errno;
    // O_DIRECTORY and O_NOFOLLOW together answer ENOTDIR for a link on some systems.
    struct stat st {};
    // A link becomes kLink; any other item keeps its own error, such as ENOTDIR, which becomes
    // kNotAFolder.
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      return PcStatus::kLink;
    }
    return PcStatusFromErrno(error);
  }
  // The constructor takes the shown path by value, so it is copied out of child before child is
  // replaced.
  child = PcTargetFolder(fd, child.shown_);
  return PcStatus::kOk;
}

}  // namespace tessaport

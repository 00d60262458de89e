#include "disk/image/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessaport {

ImageFile::OpenResult ImageFile::Open(const std::string& path, bool readOnly) {
  const auto fail = [&](ImageErrorKind kind, int systemError = 0) {
    return OpenResult{nullptr, ImageErrorOf(kind, path, systemError)};
  };
  int fd = readOnly ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (readOnly || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly = true;
  }
  if (fd < 0) {
    if (errno == EISDIR) return fail(ImageErrorKind::kFolder);
    return fail(ImageErrorKind::kCannotOpen, errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(ImageErrorKind::kCannotRead, error);
  }
  ImageErrorKind refusal = ImageErrorKind::kNone;
  if (S_ISDIR(info.st_mode)) {
    refusal = ImageErrorKind::kFolder;
  } else if (!S_ISREG(info.st_mode)) {
    refusal = ImageErrorKind::kNotRegularFile;
  } else if (info.st_size == 0) {
    refusal = ImageErrorKind::kEmpty;
  }
  if (refusal != ImageErrorKind::kNone) {
    ::close(fd);
    return fail(refusal);
  }
  const FileIdentity identity{static_cast<uint64_t>(info.st_dev),
                              static_cast<uint64_t>(info.st_ino)};
  return {std::unique_ptr<ImageFile>(new ImageFile(
              path, fd, readOnly, static_cast<uint64_t>(info.st_size), identity)),
          {}};
}

ImageFile::ImageFile(std::string path, int fd, bool readOnly, uint64_t size,
                     FileIdentity identity)
    : path_(std::move(path)), fd_(fd), readOnly_(readOnly), size_(size), identity_(identity) {}

ImageFile::~ImageFile() { ::close(fd_); }

std::string ImageFile::FileName() const {
  const size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

namespace {
constexpr uint64_t kWindowSize = 16 * 1024;
constexpr uint64_t kWritebackBytes = 4 * 1024 * 1024;
}  // namespace

bool ImageFile::ReadAt(uint64_t offset, size_t length, uint8_t* out) const {
  if (offset > size_ || length > size_ - offset) return false;
  const uint64_t start = offset / kWindowSize * kWindowSize;
  if (length == 0 || offset + length > start + kWindowSize) return ReadDirect(offset, length, out);
  const Window* window = CachedWindow(start);
  if (window == nullptr) return false;
  std::memcpy(out, window->bytes.data() + (offset - start), length);
  return true;
}

// The window that starts at `start`, read into the least recently used slot when no slot
// holds it; null when the read fails.
const ImageFile::Window* ImageFile::CachedWindow(uint64_t start) const {
  Window* slot = &windows_[0];
  for (Window& window : windows_) {
    if (window.length != 0 && window.start == start) {
      window.lastUse = ++useCount_;
      return &window;
    }
    if (window.lastUse < slot->lastUse) slot = &window;
  }
  const auto length = static_cast<size_t>(std::min(kWindowSize, size_ - start));
  slot->bytes.resize(kWindowSize);
  slot->length = 0;
  if (!ReadDirect(start, length, slot->bytes.data())) return nullptr;
  slot->start = start;
  slot->length = length;
  slot->lastUse = ++useCount_;
  return slot;
}

void ImageFile::DropWindows() {
  for (Window& window : windows_) window.length = 0;
}

bool ImageFile::ReadDirect(uint64_t offset, size_t length, uint8_t* out) const {
  while (length > 0) {
    const ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<size_t>(got);
  }
  return true;
}

bool ImageFile::WriteAt(uint64_t offset, size_t length, const uint8_t* data) {
  if (readOnly_ || offset > size_ || length > size_ - offset) return false;
  const uint64_t start = offset;
  const uint8_t* bytes = data;
  const size_t total = length;
  while (length > 0) {
    const ssize_t put = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      DropWindows();  // part of the range may have changed
      return false;
    }
    data += put;
    offset += static_cast<uint64_t>(put);
    length -= static_cast<size_t>(put);
  }
  UpdateWindows(start, total, bytes);
  unsynced_ = true;
  // Long writes (fork data) are sent on their way to the disk as they come, so that the
  // sync before a commit waits for the last few megabytes instead of all of them. This
  // only starts the writing: the sync is still what makes it durable.
  unsentBytes_ += total;
  if (unsentBytes_ >= kWritebackBytes) {
    static_cast<void>(::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE));
    unsentBytes_ = 0;
  }
  return true;
}

// The cached windows keep the bytes just written, so that a write does not cost the reads
// that follow it.
void ImageFile::UpdateWindows(uint64_t offset, size_t length, const uint8_t* data) {
  for (Window& window : windows_) {
    if (window.length == 0) continue;
    const uint64_t from = std::max(offset, window.start);
    const uint64_t to = std::min(offset + length, window.start + window.length);
    if (from >= to) continue;
    std::memcpy(window.bytes.data() + (from - window.start), data + (from - offset), to - from);
  }
}

ImageLockResult ImageFile::Lock(ImageLockKind kind, bool wait) {
  if (kind == lock_) return ImageLockResult::kLocked;
  const ImageLockResult result = LockOpenFile(fd_, kind, wait);
  if (result == ImageLockResult::kLocked) {
    lock_ = kind;
    // What another program wrote before the lock was had may be in the cached windows.
    DropWindows();
  }
  return result;
}

bool ImageFile::ZeroAndResize(uint64_t size) {
  if (readOnly_) return false;
  DropWindows();
  unsynced_ = true;
  if (::ftruncate(fd_, 0) != 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  size_ = size;
  return true;
}

bool ImageFile::Sync() {
  if (readOnly_ || !unsynced_) return true;
  if (::fdatasync(fd_) != 0) return false;
  unsynced_ = false;
  return true;
}

}  // namespace tessaport

#include "disk/linux/device_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessaport {

namespace {

// Direct transfers need a buffer aligned to the device's logical block.
constexpr size_t kDirectAlignment = 4096;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBytes = std::unique_ptr<uint8_t, FreeDeleter>;

AlignedBytes AlignedBuffer(size_t length) {
  const size_t rounded = (length + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
  return AlignedBytes(static_cast<uint8_t*>(std::aligned_alloc(kDirectAlignment, rounded)));
}

int FlagsOf(DeviceFile::Options options) {
  return (options.direct ? O_DIRECT : 0) | (options.nonBlocking ? O_NONBLOCK : 0);
}

}  // namespace

Status StatusOfErrno(int error) {
  switch (error) {
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ETIMEDOUT:
      return kBiosNotReady;
    case EROFS:
    case EACCES:
    case EPERM:
      return kBiosWriteProtected;
    case EINVAL:
    case ENOTTY:
      return kBiosBadCommand;
    case ENOSPC:  // a write past the end of the device
      return kBiosSectorNotFound;
    default:
      return kBiosMediaError;
  }
}

DeviceFile::OpenResult DeviceFile::Open(DeviceSystem& system, const std::string& path,
                                        Options options, ReadOnlyReason readOnlyReason) {
  const int fd = system.Open(path, O_RDONLY | FlagsOf(options));
  if (fd < 0) return {nullptr, -fd};
  return {std::unique_ptr<DeviceFile>(new DeviceFile(system, path, options, fd, readOnlyReason)),
          0};
}

DeviceFile::DeviceFile(DeviceSystem& system, std::string path, Options options, int fd,
                       ReadOnlyReason readOnlyReason)
    : system_(system),
      path_(std::move(path)),
      options_(options),
      fd_(fd),
      readOnlyReason_(readOnlyReason) {}

DeviceFile::~DeviceFile() {
  if (fd_ >= 0) system_.Close(fd_);
}

Status DeviceFile::PrepareWrite() {
  if (WritesRefused()) return kBiosWriteProtected;
  if (writable_) return kStatusOk;
  // Our own read-only descriptor goes first: a SCSI generic device refuses an exclusive
  // open while any descriptor of it is open, ours included.
  if (fd_ >= 0) system_.Close(fd_);
  const int fd = system_.Open(path_, O_RDWR | O_EXCL | O_DSYNC | FlagsOf(options_));
  if (fd >= 0) {
    fd_ = fd;
    writable_ = true;
  } else {
    if (fd == -EBUSY) {
      readOnlyReason_ = {ReadOnlyCause::kInUse};
    } else if (fd == -EROFS) {
      readOnlyReason_ = {ReadOnlyCause::kWriteProtected};
    } else {
      readOnlyReason_ = {ReadOnlyCause::kCannotOpenForWriting, -fd};
    }
    fd_ = system_.Open(path_, O_RDONLY | FlagsOf(options_));
  }
  // The flock went with the old descriptor. Another program that took it in between may be
  // writing: then this one never writes.
  if (lock_ != ImageLockKind::kNone &&
      (fd_ < 0 || LockOpenFile(fd_, lock_, false) != ImageLockResult::kLocked)) {
    lock_ = ImageLockKind::kNone;
    if (writable_) {
      lockTaken_ = true;
      system_.Close(fd_);
      writable_ = false;
      fd_ = system_.Open(path_, O_RDONLY | FlagsOf(options_));
    }
  }
  return writable_ ? kStatusOk : kBiosWriteProtected;
}

Status DeviceFile::Read(uint64_t offset, size_t length, uint8_t* buffer) {
  return Transfer(offset, length, nullptr, buffer);
}

Status DeviceFile::Write(uint64_t offset, size_t length, const uint8_t* data) {
  const Status prepared = PrepareWrite();
  if (prepared != kStatusOk) return prepared;
  return Transfer(offset, length, data, nullptr);
}

// Writes `in` when it is given, else reads into `out`.
Status DeviceFile::Transfer(uint64_t offset, size_t length, const uint8_t* in, uint8_t* out) {
  if (fd_ < 0) return StatusOfErrno(-fd_);
  AlignedBytes bounce;
  if (options_.direct && length > 0) {
    bounce = AlignedBuffer(length);
    if (!bounce) return kBiosMediaError;
    if (in != nullptr) in = static_cast<const uint8_t*>(std::memcpy(bounce.get(), in, length));
  }
  uint8_t* target = bounce ? bounce.get() : out;
  size_t done = 0;
  while (done < length) {
    const ssize_t moved = in != nullptr
                              ? system_.WriteAt(fd_, in + done, length - done, offset + done)
                              : system_.ReadAt(fd_, target + done, length - done, offset + done);
    if (moved == -EINTR) continue;
    if (moved < 0) return StatusOfErrno(static_cast<int>(-moved));
    if (moved == 0) return kBiosSectorNotFound;  // past the end of the medium
    done += static_cast<size_t>(moved);
  }
  if (out != nullptr && bounce) std::memcpy(out, bounce.get(), length);
  return kStatusOk;
}

ImageLockResult DeviceFile::Lock(ImageLockKind kind, bool wait, bool writable) {
  if (kind == lock_) return ImageLockResult::kLocked;
  if (fd_ < 0) return ImageLockResult::kFailed;
  // The device system's descriptors are the process's own: flock applies to them.
  const ImageLockResult result = LockOpenFile(fd_, kind, wait);
  if (result != ImageLockResult::kLocked) return result;
  lock_ = kind;
  if (writable && kind == ImageLockKind::kExclusive && !writable_ && !WritesRefused()) {
    // A refused reopen leaves the device read-only with its reason, and still locked.
    static_cast<void>(PrepareWrite());
  }
  return lock_ == kind ? ImageLockResult::kLocked : ImageLockResult::kInUse;
}

std::optional<FileIdentity> LockTakenOn(const DeviceFile& file) {
  if (!file.LockTaken()) return std::nullopt;
  return file.Identity().value_or(FileIdentity{});
}

std::optional<FileIdentity> DeviceFile::Identity() const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

int DeviceFile::Ioctl(unsigned long request, void* argument) const {
  if (fd_ < 0) return fd_;
  return system_.Ioctl(fd_, request, argument);
}

}  // namespace tessaport

// One of the machine's devices, open for reading. The first write reopens it for writing,
// exclusively and synchronously: the kernel then refuses to mount it while we hold it, and
// refuses us when a file system, swap or another program already holds it; every write is
// on the device when the call returns, so a card pulled after a command finished holds all
// of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "disk/image_lock.h"
#include "disk/linux/device_system.h"
#include "disk/read_only_reason.h"
#include "disk/status.h"

namespace tessaport {

class DeviceFile {
 public:
  struct Options {
    bool direct = false;       // every transfer reaches the medium (no page cache)
    bool nonBlocking = false;  // opens without a medium in the drive
  };
  struct OpenResult {
    std::unique_ptr<DeviceFile> file;  // null on failure
    int error = 0;                     // the errno of the failed open
  };

  // Opens `path` read-only. A `readOnlyReason` refuses every write with it.
  static OpenResult Open(DeviceSystem& system, const std::string& path, Options options,
                         ReadOnlyReason readOnlyReason);
  ~DeviceFile();
  DeviceFile(const DeviceFile&) = delete;
  DeviceFile& operator=(const DeviceFile&) = delete;

  const std::string& Path() const { return path_; }
  // Why writes are refused; none while they may be tried, or when the only reason is that
  // another program took the lock (LockTaken).
  ReadOnlyReason WhyReadOnly() const { return readOnlyReason_; }
  // Another program took the lock while the device was reopened for writing: writes are
  // refused.
  bool LockTaken() const { return lockTaken_; }
  bool WritesRefused() const { return static_cast<bool>(readOnlyReason_) || lockTaken_; }
  // The file of the device node; none when it cannot be looked at.
  std::optional<FileIdentity> Identity() const;

  // Whole transfers: kStatusOk, or a BIOS-style error code (0x04 past the end, 0x80 no
  // medium, 0x10 a read or write error, 0x03 a refused write).
  Status Read(uint64_t offset, size_t length, uint8_t* buffer);
  Status Write(uint64_t offset, size_t length, const uint8_t* data);
  // Reopens the device for writing when it is not yet: kStatusOk, or kBiosWriteProtected
  // with WhyReadOnly saying why.
  Status PrepareWrite();
  // ioctl(2) on the open descriptor: 0 or more, or -errno.
  int Ioctl(unsigned long request, void* argument) const;

  // The flock of the device against other programs, as an image file takes it (writers
  // exclusive, readers shared). An exclusive lock on a device that `writable` says can be
  // written reopens it for writing at once, while nothing has been read under the lock yet,
  // so that the lock sits on the descriptor the writes use: a reopen at the first write
  // would let it go.
  ImageLockResult Lock(ImageLockKind kind, bool wait, bool writable = true);

 private:
  DeviceFile(DeviceSystem& system, std::string path, Options options, int fd,
             ReadOnlyReason readOnlyReason);
  Status Transfer(uint64_t offset, size_t length, const uint8_t* in, uint8_t* out);

  DeviceSystem& system_;
  std::string path_;
  Options options_;
  int fd_;  // -errno when the device could not be reopened
  bool writable_ = false;
  ImageLockKind lock_ = ImageLockKind::kNone;
  ReadOnlyReason readOnlyReason_;
  bool lockTaken_ = false;
};

// The BIOS-style status of a failed call's errno.
Status StatusOfErrno(int error);

// HostDrive::lockTakenOn of a drive on `file`: its device node when another program took
// the lock (no identity found, when the node cannot be looked at), else none.
std::optional<FileIdentity> LockTakenOn(const DeviceFile& file);

}  // namespace tessaport

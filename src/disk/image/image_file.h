// An open disk image file: positioned reads and writes, read-only when the file cannot be
// opened for writing.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/image/image_error.h"
#include "disk/image_lock.h"

namespace tessaport {

class ImageFile {
 public:
  struct [[nodiscard]] OpenResult {
    std::unique_ptr<ImageFile> file;  // null on failure
    ImageError error;
  };
  // Opens an existing regular, non-empty file, for writing when allowed and not refused.
  static OpenResult Open(const std::string& path, bool readOnly = false);

  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  const std::string& Path() const { return path_; }
  // The file name without its folder.
  std::string FileName() const;
  bool ReadOnly() const { return readOnly_; }
  uint64_t Size() const { return size_; }
  FileIdentity Identity() const { return identity_; }

  // Whole transfers only: false when fewer bytes could be moved. Small reads are served
  // from a few cached 16 KiB windows of the file (B-tree walks read many neighbouring
  // 512-byte nodes and come back to the same index nodes); a write through this object
  // updates the windows it overlaps.
  bool ReadAt(uint64_t offset, size_t length, uint8_t* out) const;
  bool WriteAt(uint64_t offset, size_t length, const uint8_t* data);
  // Makes the file `size` bytes of zeros (sparse where the file system allows).
  bool ZeroAndResize(uint64_t size);
  // Makes every write so far durable (fdatasync); nothing to do when nothing was written
  // since the last time.
  bool Sync();

  // Takes, changes or lets go of this program's lock on the file (image_lock.h); the lock
  // goes with the file when it is closed.
  ImageLockResult Lock(ImageLockKind kind, bool wait);
  ImageLockKind LockHeld() const { return lock_; }

 private:
  ImageFile(std::string path, int fd, bool readOnly, uint64_t size, FileIdentity identity);
  bool ReadDirect(uint64_t offset, size_t length, uint8_t* out) const;

  std::string path_;
  int fd_;
  bool readOnly_;
  uint64_t size_;
  FileIdentity identity_;
  ImageLockKind lock_ = ImageLockKind::kNone;
  bool unsynced_ = false;  // written since the last Sync
  // A cached window: file bytes [start, start + length); length 0 when empty.
  struct Window {
    std::vector<uint8_t> bytes;
    uint64_t start = 0;
    size_t length = 0;
    uint64_t lastUse = 0;
  };
  const Window* CachedWindow(uint64_t start) const;
  void DropWindows();
  void UpdateWindows(uint64_t offset, size_t length, const uint8_t* data);

  mutable std::array<Window, 4> windows_;
  mutable uint64_t useCount_ = 0;
  uint64_t unsentBytes_ = 0;  // written since the kernel was last told to write back
};

}  // namespace tessaport

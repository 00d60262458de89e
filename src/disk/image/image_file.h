// An open disk image file: positioned reads and writes, read-only when the file cannot be
// opened for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaport {

class ImageFile {
 public:
  struct OpenResult {
    std::unique_ptr<ImageFile> file;  // null on failure
    std::string error;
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

  // Whole transfers only: false when fewer bytes could be moved. Small reads are served
  // from one cached 64 KiB window of the file (B-tree walks read many neighbouring 512-byte
  // nodes); writes through this object keep it current.
  bool ReadAt(uint64_t offset, size_t length, uint8_t* out) const;
  bool WriteAt(uint64_t offset, size_t length, const uint8_t* data);
  // Makes the file `size` bytes of zeros (sparse where the file system allows).
  bool ZeroAndResize(uint64_t size);

 private:
  ImageFile(std::string path, int fd, bool readOnly, uint64_t size);
  bool ReadDirect(uint64_t offset, size_t length, uint8_t* out) const;

  std::string path_;
  int fd_;
  bool readOnly_;
  uint64_t size_;
  // The cached window: file bytes [windowStart_, windowStart_ + windowLength_).
  mutable std::vector<uint8_t> window_;
  mutable uint64_t windowStart_ = 0;
  mutable size_t windowLength_ = 0;
};

}  // namespace tessaport

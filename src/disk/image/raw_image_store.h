// An image whose disk bytes lie as they are in one stretch of its file: all of a raw image,
// or the data after a header.
#pragma once

#include "disk/image/image_store.h"

namespace tessaport {

class RawImageStore : public ImageStore {
 public:
  // The whole file.
  explicit RawImageStore(std::unique_ptr<ImageFile> file);
  // `size` bytes from `offset` of the file.
  RawImageStore(std::unique_ptr<ImageFile> file, uint64_t offset, uint64_t size);

  uint64_t Size() const override { return size_; }
  Status Read(uint64_t offset, uint64_t length, uint8_t* out) override;
  Status Write(uint64_t offset, uint64_t length, const uint8_t* data) override;
  // Only when the store is the whole file.
  Status ZeroAndResize(uint64_t size) override;

 protected:
  uint64_t FileOffset() const { return offset_; }

 private:
  uint64_t offset_;
  uint64_t size_;
};

}  // namespace tessaport

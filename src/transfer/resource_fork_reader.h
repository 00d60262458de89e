// The resource fork of an open Macintosh file, read at any offset: what the resource map
// reader and the taking out of a resource's data need.
#pragma once

#include "fs/mac_volume.h"
#include "transfer/byte_stream.h"

namespace tessaport {

class ResourceForkReader : public RandomAccessSource {
 public:
  // `fork` belongs to a file that stays open while the reader is used.
  explicit ResourceForkReader(ForkReader& fork) : fork_(fork), size_(fork.Length()) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;

 private:
  ForkReader& fork_;
  uint64_t size_ = 0;
};

}  // namespace tessaport

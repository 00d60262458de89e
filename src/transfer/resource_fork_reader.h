// The resource fork of an open Macintosh file, read at any offset through the volume
// engine: what the resource map reader and the taking out of a resource's data need.
#pragma once

#include "hfs/mounted_volume.h"
#include "transfer/byte_stream.h"

namespace tessaport {

class ResourceForkReader : public RandomAccessSource {
 public:
  // `file` is open for reading and stays open while the reader is used.
  ResourceForkReader(MountedVolume& volume, MacFile& file);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;

 private:
  MountedVolume& volume_;
  MacFile& file_;
  uint64_t size_ = 0;
};

}  // namespace tessaport

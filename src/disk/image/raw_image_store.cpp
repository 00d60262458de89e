/*
 * Reads and writes a stretch of size_ bytes that starts offset_ bytes into the file,
 * bounds-checking each request against size_ first.
 */
#include "disk/image/raw_image_store.h"

namespace tessaport {

RawImageStore::RawImageStore(std::unique_ptr<ImageFile> file)
    : ImageStore(std::move(file)), offset_(0), size_(File().Size()) {}

RawImageStore::RawImageStore(std::unique_ptr<ImageFile> file, uint64_t offset, uint64_t size)
    : ImageStore(std::move(file)), offset_(offset), size_(size) {}

Status RawImageStore::Read(uint64_t offset, uint64_t length, uint8_t* out) {
  // Tested as two comparisons so the sum never wraps: offset 100 with length 2^64 - 50 would sum
  // to 50 and pass a sum test.
  if (offset > size_ || length > size_ - offset) return kBiosSectorNotFound;
  return File().ReadAt(offset_ + offset, length, out) ? kStatusOk : kBiosMediaError;
}

Status RawImageStore::Write(uint64_t offset, uint64_t length, const uint8_t* data) {
  if (ReadOnly()) return kBiosWriteProtected;
  if (offset > size_ || length > size_ - offset) return kBiosSectorNotFound;
  return MutableFile().WriteAt(offset_ + offset, length, data) ? kStatusOk : kBiosMediaError;
}

Status RawImageStore::ZeroAndResize(uint64_t size) {
  if (ReadOnly()) return kBiosWriteProtected;
  if (offset_ != 0 || size_ != File().Size()) return kBiosBadCommand;
  if (!MutableFile().ZeroAndResize(size)) return kBiosMediaError;
  size_ = size;
  return kStatusOk;
}

}  // namespace tessaport

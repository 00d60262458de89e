/*
 * Lays a RawImageStore over the data area and keeps the header's data checksum in step with it.
 * Write only marks the checksum stale. Flush sums the data as it now is in the file, stores the
 * result in the header, and then runs the base flush. The stale flag is the only state shared
 * between the two.
 */
#include "disk/image/diskcopy42_store.h"

#include <algorithm>
#include <vector>

#include "disk/big_endian.h"
#include "disk/image/diskcopy42.h"

namespace tessaport {

DiskCopy42Store::DiskCopy42Store(std::unique_ptr<ImageFile> file, uint64_t dataSize)
    : RawImageStore(std::move(file), kDiskCopyHeaderSize, dataSize) {}

Status DiskCopy42Store::Write(uint64_t offset, uint64_t length, const uint8_t* data) {
  const Status status = RawImageStore::Write(offset, length, data);
  // A failed write may have changed part of the range too.
  if (status != kBiosWriteProtected && status != kBiosSectorNotFound) checksumStale_ = true;
  return status;
}

std::optional<uint32_t> DiskCopy42Store::DataChecksum() const {
  // The data size is a multiple of 512, so every piece, the last included, has an even length. For
  // example, 819200 bytes are read as 12 full pieces and one of 32768 bytes.
  constexpr uint64_t kChunk = 1 << 16;  // even, so words never straddle chunks
  std::vector<uint8_t> chunk(kChunk);
  uint32_t sum = 0;
  for (uint64_t at = 0; at < Size(); at += kChunk) {
    const uint64_t length = std::min(kChunk, Size() - at);
    // The sum is taken from the file's bytes, so it covers writes made through any path.
    if (!File().ReadAt(FileOffset() + at, length, chunk.data())) return std::nullopt;
    sum = DiskCopy42Checksum(chunk.data(), length, sum);
  }
  return sum;
}

Status DiskCopy42Store::Flush() {
  if (checksumStale_) {
    const std::optional<uint32_t> sum = DataChecksum();
    // The flag stays set on failure, so the next Flush tries again.
    if (!sum) return kBiosMediaError;
    uint8_t field[4];
    PutU32(field, *sum);
    // The checksum is stored big-endian in the header's data checksum field.
    if (!MutableFile().WriteAt(kDiskCopyDataChecksum, sizeof field, field)) return kBiosMediaError;
    checksumStale_ = false;
  }
  // The base flush runs whether or not the checksum was stale.
  return RawImageStore::Flush();
}

}  // namespace tessaport

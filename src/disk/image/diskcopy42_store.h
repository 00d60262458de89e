// A DiskCopy 4.2 image: the disk's data after the 84-byte header. The header's data
// checksum is brought up to date once per flush, not per write: a flush after writes reads
// the data once, writes the new checksum, then syncs the file. Every commit of a volume
// flushes before its journal is stored and again when it is settled, and replaying a
// journal ends with a flush, so the checksum on the disk is right whenever no journal is
// waiting to be replayed (docs/disk-images.md).
#pragma once

#include "disk/image/raw_image_store.h"

namespace tessaport {

class DiskCopy42Store : public RawImageStore {
 public:
  DiskCopy42Store(std::unique_ptr<ImageFile> file, uint64_t dataSize);

  Status Write(uint64_t offset, uint64_t length, const uint8_t* data) override;
  Status Flush() override;
  Status ZeroAndResize(uint64_t) override { return kBiosBadCommand; }

 private:
  // The checksum of the data as it is in the file; nothing when reading fails.
  std::optional<uint32_t> DataChecksum() const;

  bool checksumStale_ = false;  // written since the checksum was last brought up to date
};

}  // namespace tessaport

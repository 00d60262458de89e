// What an image format answers: the disk's bytes, addressed from 0 to Size(), however the
// format keeps them in its file (all of it, after a header, in compressed chunks). Drives
// address a store by sectors; the partitions of a disk are views over its drive.
#pragma once

#include <cstdint>

#include "disk/status.h"

namespace tessaport {

class BlockStore {
 public:
  virtual ~BlockStore() = default;

  // The disk's size in bytes.
  virtual uint64_t Size() const = 0;
  // True when every write fails (a read-only file, a format that is only read).
  virtual bool ReadOnly() const = 0;
  // kBiosSectorNotFound beyond Size(), kBiosMediaError when the file fails or holds damaged
  // data; `out` may be partly written on failure.
  [[nodiscard]] virtual Status Read(uint64_t offset, uint64_t length, uint8_t* out) = 0;
  // Also kBiosWriteProtected when the store is read-only.
  [[nodiscard]] virtual Status Write(uint64_t offset, uint64_t length, const uint8_t* data) = 0;
  // Makes every write so far durable, with whatever the format keeps about its data (a
  // header checksum) brought up to date first.
  [[nodiscard]] virtual Status Flush() = 0;
};

}  // namespace tessaport

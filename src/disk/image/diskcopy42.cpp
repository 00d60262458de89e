/*
 * Recognises a DiskCopy 4.2 header against the file's size and computes the rotating checksum of a
 * data area.
 */
#include "disk/image/diskcopy42.h"

#include "disk/big_endian.h"

namespace tessaport {

bool IsDiskCopy42Header(const uint8_t* header, uint64_t fileSize) {
  if (fileSize < kDiskCopyHeaderSize) return false;
  if (GetU16(header + kDiskCopyMagic) != kDiskCopyMagicValue) return false;
  // The name is a Pascal string, so its first byte is its length, and a length over 63 is refused.
  if (header[kDiskCopyNameLength] > 63) return false;
  const uint64_t dataSize = GetU32(header + kDiskCopyDataSize);
  const uint64_t tagSize = GetU32(header + kDiskCopyTagSize);
  // The sizes are widened to 64 bits before they are added, so the sum cannot wrap. The data must
  // be a whole, nonzero number of 512-byte blocks, and the header, data and tags must all fit in
  // the file.
  return dataSize != 0 && dataSize % 512 == 0 &&
         kDiskCopyHeaderSize + dataSize + tagSize <= fileSize;
}

uint32_t DiskCopy42Checksum(const uint8_t* data, size_t length, uint32_t sum) {
  // An odd last byte is never added. For example, a length of 5 adds the words at 0 and 2 and
  // skips byte 4.
  for (size_t i = 0; i + 1 < length; i += 2) {
    sum += GetU16(data + i);
    sum = (sum >> 1) | (sum << 31);
  }
  return sum;
}

}  // namespace tessaport

#include "transfer/resource_fork_reader.h"

#include <algorithm>

namespace tessaport {

ResourceForkReader::ResourceForkReader(MountedVolume& volume, MacFile& file)
    : volume_(volume), file_(file) {
  const int64_t end = volume_.SeekResourceFork(file_, 0, 2);
  size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
}

bool ResourceForkReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  if (volume_.SeekResourceFork(file_, static_cast<int64_t>(offset), 0) != static_cast<int64_t>(offset)) {
    return false;
  }
  for (size_t done = 0; done < count;) {
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(count - done, kPieceSize));
    const int64_t got = volume_.ReadResourceFork(file_, buffer + done, want);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace tessaport

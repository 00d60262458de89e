/*
 * Lets callers read any range of a resource fork, a piece at a time, after checking the range
 * against the fork's length taken when the reader was built.
 */
#include "transfer/resource_fork_reader.h"

#include <algorithm>

namespace tessaport {

bool ResourceForkReader::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  // Comparing count with size_ - offset cannot overflow as offset + count could.
  if (offset > size_ || count > size_ - offset) return false;
  if (fork_.Seek(offset) != FileResult::kOk) return false;
  for (size_t done = 0; done < count;) {
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(count - done, kPieceSize));
    const Result<uint32_t> got = fork_.Read(buffer + done, want);
    // A read of nothing would leave the loop spinning forever, so it counts as a failure.
    if (!got.Ok() || got.Value() == 0) return false;
    done += got.Value();
  }
  return true;
}

}  // namespace tessaport

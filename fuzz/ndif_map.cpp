// Fuzz target: an NDIF image's 'bcem' resource as a stranger may write it, read against a
// data fork of 1 MiB. Whatever map the parse accepts must lie within its disk and the data
// fork, in order, without overlaps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "disk/image/ndif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  constexpr uint64_t kForkOffset = 128;
  constexpr uint64_t kForkLength = 1 << 20;
  NdifMap map;
  if (ParseNdifMap({data, size}, kForkOffset, kForkLength, map)) return 0;
  uint64_t end = 0;
  for (const ImageChunk& chunk : map.chunks) {
    if (chunk.firstSector < end || chunk.firstSector + chunk.sectorCount > map.sectorCount) {
      std::abort();
    }
    end = chunk.firstSector + chunk.sectorCount;
    if (chunk.kind != ChunkKind::kZero &&
        (chunk.fileOffset < kForkOffset ||
         chunk.fileOffset + chunk.fileLength > kForkOffset + kForkLength)) {
      std::abort();
    }
  }
  return 0;
}

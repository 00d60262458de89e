// Fuzz target: a UDIF image's trailer and property list as a stranger may write them. The
// input is the file: its last 512 bytes are the trailer, which locates the property list
// within the input. Whatever map the parse accepts must lie within the disk and the data
// fork, in order, without overlaps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "disk/image/udif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  if (size < udif::kTrailerSize) return 0;
  UdifTrailer trailer;
  const std::span<const uint8_t> tail(data + size - udif::kTrailerSize, udif::kTrailerSize);
  if (ParseUdifTrailer(tail, size, trailer)) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + trailer.xmlOffset,
                             trailer.xmlLength);
  UdifMap map;
  if (ParseUdifMap(trailer, xml, map)) return 0;
  uint64_t end = 0;
  for (const ImageChunk& chunk : map.chunks) {
    if (chunk.firstSector < end || chunk.firstSector + chunk.sectorCount > trailer.sectorCount) {
      std::abort();
    }
    end = chunk.firstSector + chunk.sectorCount;
    const bool stored = chunk.kind != ChunkKind::kZero && chunk.kind != ChunkKind::kIgnore;
    if (stored && (chunk.fileOffset < trailer.dataForkOffset ||
                   chunk.fileOffset + chunk.fileLength >
                       trailer.dataForkOffset + trailer.dataForkLength)) {
      std::abort();
    }
  }
  return 0;
}

/*
 * Compresses one MacPaint line record by record from its start and returns the length, which the
 * caller passes straight to its writer.
 */
#include "transfer/packbits.h"

namespace tessaport {

size_t PackBitsLine(const MacPaintLine& line, PackedLine& out) {
  size_t length = 0;
  size_t p = 0;
  while (p < line.size()) {
    size_t end = p + 1;
    while (end < line.size() && line[end] == line[p]) ++end;
    if (end - p >= 2) {
      // A run of 3 gives header 254; a whole line of 72 gives 185.
      out[length++] = static_cast<uint8_t>(257 - (end - p));
      out[length++] = line[p];
    } else {
      while (end < line.size() && line[end] != line[end - 1]) ++end;
      out[length++] = static_cast<uint8_t>(end - p - 1);
      for (size_t i = p; i < end; ++i) out[length++] = line[i];
    }
    p = end;
  }
  return length;
}

}  // namespace tessaport

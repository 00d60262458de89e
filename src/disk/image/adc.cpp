/*
 * Decodes an ADC stream code by code into a fixed output span, keeping input position i and output
 * position o. Each length and back-distance is checked against what remains before a byte moves,
 * so damaged input answers false instead of reading or writing out of range.
 */
#include "disk/image/adc.h"

namespace tessaport {

bool DecodeAdc(std::span<const uint8_t> in, std::span<uint8_t> out) {
  size_t i = 0;
  size_t o = 0;
  while (i < in.size()) {
    const uint8_t code = in[i++];
    if (code & 0x80) {
      const size_t count = (code & 0x7F) + 1u;
      if (count > in.size() - i || count > out.size() - o) return false;
      for (size_t k = 0; k < count; ++k) out[o++] = in[i++];
      continue;
    }
    size_t count = 0;
    size_t distance = 0;
    if (code & 0x40) {
      if (in.size() - i < 2) return false;
      count = (code & 0x3Fu) + 4;
      distance = ((size_t{in[i]} << 8) | in[i + 1]) + 1;
      i += 2;
    } else {
      if (in.size() - i < 1) return false;
      count = ((code >> 2) & 0x0Fu) + 3;
      // Code 0x09 followed by 0x10 copies (2 + 3) = 5 bytes from ((1 << 8 | 0x10) + 1) = 273 bytes
      // back.
      distance = ((size_t{code} & 0x03) << 8 | in[i]) + 1;
      i += 1;
    }
    if (distance > o || count > out.size() - o) return false;
    // Copies byte by byte so that an overlapping copy rereads what it just wrote: distance 1
    // repeats the last byte count times.
    for (size_t k = 0; k < count; ++k, ++o) out[o] = out[o - distance];
  }
  return o == out.size();
}

}  // namespace tessaport

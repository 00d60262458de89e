// Apple Data Compression, as Disk Copy and UDIF images use it: a stream of codes, each
// either a run of literal bytes or a copy of earlier output:
//   1xxxxxxx                    (x + 1) literal bytes follow
//   01xxxxxx hhhhhhhh llllllll  copy (x + 4) bytes from (h:l + 1) bytes back
//   00xxxxyy llllllll           copy (x + 3) bytes from (y:l + 1) bytes back
// Copies may overlap what they write (a run of one byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaport {

// Decodes `in` into exactly `out`; false when the input is damaged (a copy from before the
// start, a code cut short) or does not give exactly out.size() bytes.
[[nodiscard]] bool DecodeAdc(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace tessaport

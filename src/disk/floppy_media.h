// The Macintosh floppy media: 80 cylinders, 2 heads and 9, 18 or 36 sectors per track,
// each with the floppy drive kind that goes with it and its index in the format dialog.
#pragma once

#include <cstdint>

#include "disk/status.h"

namespace tessaport {

inline constexpr uint16_t kFloppyCylinders = 80;
inline constexpr uint16_t kFloppyHeads = 2;

// Medium size indexes of the format dialog.
inline constexpr uint16_t kMedium720K = 0;
inline constexpr uint16_t kMedium1440K = 1;
inline constexpr uint16_t kMedium2880K = 2;

struct FloppyMedium {
  uint16_t index;
  uint16_t kind;
  uint16_t sectorsPerTrack;
  const char* label;  // "1.44M"

  constexpr uint32_t Blocks() const {
    return uint32_t{kFloppyCylinders} * kFloppyHeads * sectorsPerTrack;
  }
  constexpr uint64_t Bytes() const { return uint64_t{Blocks()} * kBlockSize; }
};

inline constexpr FloppyMedium kFloppyMedia[] = {
    {kMedium720K, kKind720K, 9, "720K"},
    {kMedium1440K, kKind1440K, 18, "1.44M"},
    {kMedium2880K, kKind2880K, 36, "2.88M"},
};

// Each answers null when no medium matches.
const FloppyMedium* FloppyMediumOfIndex(uint16_t index);
const FloppyMedium* FloppyMediumOfKind(uint16_t kind);
const FloppyMedium* FloppyMediumOfSize(uint64_t bytes);
const FloppyMedium* FloppyMediumOfGeometry(uint16_t sectorsPerTrack);

}  // namespace tessaport

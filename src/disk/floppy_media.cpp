/*
 * Looks up one entry of the kFloppyMedia table by format-dialog index, drive kind, image size in
 * bytes or sectors per track. Each lookup is a linear search through the same helper, which
 * answers the first matching entry or null.
 */
#include "disk/floppy_media.h"

namespace tessaport {

namespace {

template <typename Matches>
const FloppyMedium* FindMedium(Matches matches) {
  for (const FloppyMedium& medium : kFloppyMedia) {
    if (matches(medium)) return &medium;
  }
  return nullptr;
}

}  // namespace

const FloppyMedium* FloppyMediumOfIndex(uint16_t index) {
  return FindMedium([&](const FloppyMedium& m) { return m.index == index; });
}

const FloppyMedium* FloppyMediumOfKind(uint16_t kind) {
  return FindMedium([&](const FloppyMedium& m) { return m.kind == kind; });
}

// Only an exact size matches: the medium's Blocks() times kBlockSize, where 1.44M is 80 × 2 × 18 =
// 2880 blocks.
const FloppyMedium* FloppyMediumOfSize(uint64_t bytes) {
  return FindMedium([&](const FloppyMedium& m) { return m.Bytes() == bytes; });
}

const FloppyMedium* FloppyMediumOfGeometry(uint16_t sectorsPerTrack) {
  return FindMedium([&](const FloppyMedium& m) { return m.sectorsPerTrack == sectorsPerTrack; });
}

}  // namespace tessaport

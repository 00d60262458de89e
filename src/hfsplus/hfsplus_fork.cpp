/*
 * Maps a fork's bytes to the device. ParseForkData reads a fork record into a length and its
 * extents, and Holds checks those extents against the volume. ReadSectors turns a range of the
 * fork's 512-byte sectors into runs inside each extent, which ReadVolumeSectors splits into device
 * reads offset by the volume's base.
 */
#include "hfsplus/hfsplus_fork.h"

#include <algorithm>

#include "disk/big_endian.h"
#include "hfsplus/hfsplus_layout.h"

namespace tessaport::hfsplus {

namespace {

uint64_t GetU64(const uint8_t* p) { return (uint64_t{GetU32(p)} << 32) | GetU32(p + 4); }

// The most 512-byte blocks one device read asks for.
constexpr uint32_t kMaxReadSectors = 128;

}  // namespace

uint64_t ForkPlace::Blocks() const {
  uint64_t blocks = 0;
  for (const Extent& e : extents) blocks += e.count;
  return blocks;
}

ForkPlace ParseForkData(const uint8_t* forkData) {
  ForkPlace fork;
  fork.length = GetU64(forkData + kForkLogicalSize);
  for (size_t i = 0; i < kExtentsPerRecord; ++i) {
    const uint8_t* e = forkData + kForkExtents + i * kExtentSize;
    const Extent extent{GetU32(e), GetU32(e + 4)};
    // An extent with no blocks ends the list, and the slots after it are ignored.
    if (extent.count == 0) break;
    fork.extents.push_back(extent);
  }
  return fork;
}

bool VolumeReader::Holds(const ForkPlace& fork) const {
  for (const Extent& e : fork.extents) {
    // The test is written as a subtraction so that start plus count cannot overflow 32 bits.
    if (e.count == 0 || e.start >= totalBlocks_ || e.count > totalBlocks_ - e.start) return false;
  }
  return fork.Blocks() * blockSize_ >= fork.length;
}

bool VolumeReader::ReadVolumeSectors(uint64_t first, uint32_t sectors, uint8_t* out) {
  while (sectors > 0) {
    const uint32_t run = std::min(sectors, kMaxReadSectors);
    const uint64_t at = base_ + first;
    // Device reads take a 32-bit block number and a 16-bit count, so a run reaching past 32 bits
    // fails.
    if (at + run > UINT32_MAX) return false;
    if (device_.ReadBlocks(static_cast<uint32_t>(at), static_cast<uint16_t>(run), out) != kStatusOk) {
      return false;
    }
    first += run;
    sectors -= run;
    out += size_t{run} * kBlockSize;
  }
  return true;
}

bool VolumeReader::ReadSectors(const ForkPlace& fork, uint64_t first, uint32_t sectors,
                               uint8_t* out) {
  const uint32_t perBlock = blockSize_ / kBlockSize;
  uint64_t extentFirst = 0;  // the fork's first 512-byte block in the current extent
  for (const Extent& e : fork.extents) {
    if (sectors == 0) return true;
    const uint64_t extentSectors = uint64_t{e.count} * perBlock;
    // With 4096-byte blocks and extents of 2 and 3 blocks, fork sectors 0 to 15 lie in the first
    // extent and 16 to 39 in the second. Reading 4 sectors from sector 14 takes 2 sectors from
    // each extent.
    while (sectors > 0 && first < extentFirst + extentSectors) {
      if (first < extentFirst) return false;
      const uint64_t within = first - extentFirst;
      const auto run = static_cast<uint32_t>(std::min<uint64_t>(sectors, extentSectors - within));
      if (!ReadVolumeSectors(uint64_t{e.start} * perBlock + within, run, out)) return false;
      first += run;
      sectors -= run;
      out += size_t{run} * kBlockSize;
    }
    extentFirst += extentSectors;
  }
  // The result is false when the extents run out before every sector is read.
  return sectors == 0;
}

}  // namespace tessaport::hfsplus

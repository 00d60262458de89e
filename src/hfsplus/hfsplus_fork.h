// Where a fork of an HFS+ volume lies: its length and its extents (runs of allocation
// blocks), and the reader of the volume's blocks that finds a fork's bytes through them.
#pragma once

#include <cstdint>
#include <vector>

#include "disk/block_device.h"

namespace tessaport::hfsplus {

struct Extent {
  uint32_t start = 0;
  uint32_t count = 0;
};

struct ForkPlace {
  uint64_t length = 0;
  std::vector<Extent> extents;  // in file order
  // Allocation blocks the extents hold.
  uint64_t Blocks() const;
};

// The 80-byte fork data of a volume header or a file record: the length and the first
// extents (empty ones left out).
ForkPlace ParseForkData(const uint8_t* forkData);

// The volume's allocation blocks on its device: `base` 512-byte blocks from the
// partition's start (past an HFS wrapper's own blocks).
class VolumeReader {
 public:
  VolumeReader(BlockDevice& device, uint64_t base, uint32_t blockSize, uint32_t totalBlocks)
      : device_(device), base_(base), blockSize_(blockSize), totalBlocks_(totalBlocks) {}

  uint32_t BlockSize() const { return blockSize_; }
  uint32_t TotalBlocks() const { return totalBlocks_; }
  // Whether every extent lies inside the volume and they hold `length` bytes.
  bool Holds(const ForkPlace& fork) const;
  // Reads `sectors` 512-byte blocks of the fork from its 512-byte block `first`; false
  // when they lie outside its extents or a read fails.
  bool ReadSectors(const ForkPlace& fork, uint64_t first, uint32_t sectors, uint8_t* out);
  // 512-byte blocks from the volume's start.
  bool ReadVolumeSectors(uint64_t first, uint32_t sectors, uint8_t* out);

 private:
  BlockDevice& device_;
  uint64_t base_;
  uint32_t blockSize_;
  uint32_t totalBlocks_;
};

}  // namespace tessaport::hfsplus

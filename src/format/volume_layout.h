// Where everything of a new HFS volume goes and how big it is, for a volume of N 512-byte
// blocks: computed in full before a byte is written.
//
//   block 0-1        boot blocks (zeros)
//   block 2          Master Directory Block
//   block 3...       Allocation bitmap
//   drAlBlSt...      allocation blocks: the Extents overflow B-tree file from allocation
//                    block 0, the Catalog B-tree file right after it, then free space
//   block N-2        alternate Master Directory Block
//   block N-1        reserved (zeros)
#pragma once

#include <cstdint>
#include <optional>

namespace tessaport {

// 400K, the smallest Macintosh disk.
inline constexpr uint32_t kMinVolumeBlocks = 800;
// The largest volume whose allocation blocks (512 x (N / 65536 + 1) bytes) are at most
// 1 MB, so that one allocation block of a B-tree file never holds more nodes than the
// header node's map can track: 65535 MB less one block.
inline constexpr uint32_t kMaxVolumeBlocks = 65536u * 2048 - 1;

struct VolumeLayout {
  uint32_t totalBlocks = 0;          // N
  uint16_t blocksPerAllocBlock = 0;  // N / 65536 + 1
  uint32_t allocBlockSize = 0;       // drAlBlkSiz
  uint16_t bitmapStart = 0;          // drVBMSt
  uint16_t bitmapBlocks = 0;
  uint16_t firstAllocBlock = 0;      // drAlBlSt
  uint16_t allocBlocks = 0;          // drNmAlBlks
  // Tree files, in allocation blocks: the extents tree from allocation block 0, the
  // catalog tree right after it.
  uint16_t extentsTreeBlocks = 0;
  uint16_t catalogTreeBlocks = 0;
  // Growth steps of the tree files, in allocation blocks.
  uint16_t extentsClumpBlocks = 0;
  uint16_t catalogClumpBlocks = 0;
  uint32_t defaultClumpSize = 0;     // drClpSiz, bytes
  uint32_t alternateMdbBlock = 0;

  uint16_t CatalogTreeStart() const { return extentsTreeBlocks; }
  uint16_t FreeAllocBlocks() const {
    return static_cast<uint16_t>(allocBlocks - extentsTreeBlocks - catalogTreeBlocks);
  }
  // 512-byte nodes in a tree file of this many allocation blocks.
  uint32_t Nodes(uint16_t treeBlocks) const { return uint32_t{treeBlocks} * blocksPerAllocBlock; }
  // The first 512-byte volume block of an allocation block.
  uint32_t VolumeBlock(uint16_t allocBlock) const {
    return firstAllocBlock + uint32_t{allocBlock} * blocksPerAllocBlock;
  }
};

// The layout of a new volume of `totalBlocks` blocks; nullopt outside
// [kMinVolumeBlocks, kMaxVolumeBlocks].
std::optional<VolumeLayout> ComputeVolumeLayout(uint32_t totalBlocks);

// The most nodes the Extents overflow B-tree of a volume with this many allocation blocks
// can need while records are only added: one record per three allocation blocks (a fork
// gives up at least three blocks for each record it needs), leaves and index nodes no
// emptier than a split leaves them, and the header node.
uint32_t ExtentsTreeNodeBound(uint32_t allocBlocks);

}  // namespace tessaport

#include "format/volume_layout.h"

#include <algorithm>

#include "disk/status.h"
#include "hfs/btree_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

namespace {

constexpr uint32_t kBlocksPerAllocSizeStep = 65536;  // one more 512 bytes per 65536 blocks
constexpr uint32_t kBitsPerBitmapBlock = kBlockSize * 8;
constexpr uint32_t kMaxBitmapBlocks = (65535 + kBitsPerBitmapBlock - 1) / kBitsPerBitmapBlock;
// Each tree file starts at about 1/128 of the volume.
constexpr uint32_t kTreeShare = 128;
// The default clump: four allocation blocks.
constexpr uint32_t kDefaultClumpAllocBlocks = 4;

// Records a node keeps after a split (a full leaf of 22 extents records splits 13/9, a full
// index node of 35 records 21/14), and allocation blocks per extents record.
constexpr uint32_t kLeafMinRecords = 9;
constexpr uint32_t kIndexMinRecords = 14;
constexpr uint32_t kAllocBlocksPerExtentsRecord = 3;

constexpr uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// The smallest bitmap that covers the allocation blocks left beside it.
void PlaceBitmap(VolumeLayout& layout) {
  const uint32_t n = layout.totalBlocks;
  const uint32_t k = layout.blocksPerAllocBlock;
  for (uint32_t bitmap = 1; bitmap <= kMaxBitmapBlocks; ++bitmap) {
    const uint32_t first = mdb::kBlock + 1 + bitmap;
    const uint32_t allocBlocks = (n - first - mdb::kAlternateFromEnd) / k;
    if (allocBlocks <= bitmap * kBitsPerBitmapBlock) {
      layout.bitmapBlocks = static_cast<uint16_t>(bitmap);
      layout.firstAllocBlock = static_cast<uint16_t>(first);
      layout.allocBlocks = static_cast<uint16_t>(allocBlocks);
      return;
    }
  }
}

// A clump of `wanted` allocation blocks, cut so that the three extents a tree file may have
// (its first one and two clumps) never hold more nodes than the header node's map tracks.
uint16_t CappedClump(uint32_t treeBlocks, uint32_t wanted, uint32_t mapBlocks) {
  const uint32_t room = treeBlocks < mapBlocks ? (mapBlocks - treeBlocks) / 2 : 0;
  return static_cast<uint16_t>(std::max<uint32_t>(1, std::min(wanted, room)));
}

}  // namespace

uint32_t ExtentsTreeNodeBound(uint32_t allocBlocks) {
  const uint32_t records = CeilDiv(allocBlocks, kAllocBlocksPerExtentsRecord);
  uint32_t level = CeilDiv(records, kLeafMinRecords);
  uint32_t nodes = 1 + level;  // the header node and the leaves
  while (level > 1) {
    level = CeilDiv(level, kIndexMinRecords);
    nodes += level;
  }
  return nodes;
}

std::optional<VolumeLayout> ComputeVolumeLayout(uint32_t totalBlocks) {
  if (totalBlocks < kMinVolumeBlocks || totalBlocks > kMaxVolumeBlocks) return std::nullopt;
  VolumeLayout layout;
  layout.totalBlocks = totalBlocks;
  const uint32_t k = totalBlocks / kBlocksPerAllocSizeStep + 1;
  layout.blocksPerAllocBlock = static_cast<uint16_t>(k);
  layout.allocBlockSize = k * kBlockSize;
  layout.bitmapStart = static_cast<uint16_t>(mdb::kBlock + 1);
  PlaceBitmap(layout);
  layout.alternateMdbBlock = totalBlocks - mdb::kAlternateFromEnd;
  layout.defaultClumpSize = kDefaultClumpAllocBlocks * layout.allocBlockSize;

  // Each tree file: about N/128 blocks in whole allocation blocks, no more nodes than the
  // header node's map tracks, and at least the header node and one more.
  const uint32_t mapBlocks = btree::kMaxMapNodes / k;
  const uint32_t minimumBlocks = CeilDiv(2, k);
  const uint32_t treeBlocks =
      std::max(minimumBlocks, std::min(totalBlocks / kTreeShare, btree::kMaxMapNodes) / k);

  // The catalog grows by clumps of its own first size (as Apple's formatter sets it).
  layout.catalogTreeBlocks = static_cast<uint16_t>(treeBlocks);
  layout.catalogClumpBlocks = CappedClump(treeBlocks, treeBlocks, mapBlocks);

  // The extents tree's three extents must reach the most nodes it can ever need, so that it
  // never needs a fourth extent: the clump covers what the first extent lacks in two steps.
  uint32_t extentsBlocks = treeBlocks;
  const uint32_t neededBlocks =
      std::min(CeilDiv(ExtentsTreeNodeBound(layout.allocBlocks), k), mapBlocks);
  uint32_t stepBlocks = 0;
  if (neededBlocks > extentsBlocks) {
    // With an odd shortfall at the map's limit, one more block up front keeps both steps
    // within the map.
    if ((neededBlocks - extentsBlocks) % 2 != 0 && neededBlocks == mapBlocks) ++extentsBlocks;
    stepBlocks = CeilDiv(neededBlocks - extentsBlocks, 2);
  }
  layout.extentsTreeBlocks = static_cast<uint16_t>(extentsBlocks);
  layout.extentsClumpBlocks =
      CappedClump(extentsBlocks, std::max(extentsBlocks, stepBlocks), mapBlocks);
  return layout;
}

}  // namespace tessaport

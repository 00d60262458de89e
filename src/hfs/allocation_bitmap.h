// The Allocation bitmap of a mounted volume: one bit per allocation block, most significant
// bit first (allocation block 8k is bit 0x80 of byte k), set when the block is in use. The
// bitmap blocks stay pinned in the node cache for the life of the mount; every change goes
// through the cache's journal and keeps the MDB's free block count in step.
#pragma once

#include <cstdint>
#include <vector>

#include "hfs/engine_results.h"
#include "hfs/node_cache.h"

namespace tessaport {

class VolumeMdb;

class AllocationBitmap {
 public:
  AllocationBitmap(VolumeMdb& mdb) : mdb_(mdb) {}

  // Pins the blocks that cover `allocBlocks` bits from volume block `firstBlock`.
  [[nodiscard]] Status Load(NodeCache& cache, uint32_t firstBlock, uint16_t allocBlocks);
  void Unload() { blocks_.clear(); }

  uint16_t AllocBlocks() const { return allocBlocks_; }
  bool IsUsed(uint32_t block) const;
  uint32_t CountFree() const;

  // The first run of free blocks at least `wanted` long, cut to `wanted`; when none is that
  // long, the longest run (the first of equally long ones); a count of 0 when no block is
  // free. Changes nothing.
  uint16_t FindFreeRun(uint16_t wanted, uint16_t& start) const;
  // Marks blocks [start, start + count) used or free and moves the free count by `count`.
  // Refused, with nothing changed, when the range passes the last block or holds a block
  // that already has the new state: the free count never drifts from the bitmap.
  Flag MarkBlocksUsed(uint16_t start, uint16_t count);
  Flag MarkBlocksFree(uint16_t start, uint16_t count);

 private:
  static constexpr uint32_t kBitsPerBlock = 512 * 8;

  Flag Mark(uint16_t start, uint16_t count, bool used);
  void SetBit(uint32_t block, bool used);

  VolumeMdb& mdb_;
  std::vector<NodeCache::Ref> blocks_;
  uint16_t allocBlocks_ = 0;
};

}  // namespace tessaport

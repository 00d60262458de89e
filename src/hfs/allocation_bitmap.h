// The Allocation bitmap of a mounted volume: one bit per allocation block, most significant
// bit first (allocation block 8k is bit 0x80 of byte k), set when the block is in use. The
// bitmap blocks stay pinned in the node cache for the life of the mount; every change goes
// through the cache's journal and keeps the MDB's free block count in step.
//
// Blocks freed since the last commit are held (unless they never held anything of use):
// the search does not hand them out again until the freeing is on the disk. A transaction
// that is taken back then never finds the blocks it gave back holding another file's bytes
// (file data is written straight to its blocks, before the commit that records them).
//
// The search starts where the latest allocation ended, as Macintosh systems do with the
// volume's allocation pointer: a volume being filled is not scanned from its start for
// every file. Blocks given back from the end of that allocation move the start back to
// them. (A fork that grows first tries the blocks right after its last extent: see
// FileExtents::Extend.)
#pragma once

#include <cstdint>
#include <vector>

#include "hfs/engine_results.h"
#include "hfs/node_cache.h"

namespace tessaport {

class VolumeMdb;

// What blocks being freed may hold.
enum class FreedBlocks : uint8_t {
  kHeld,    // bytes a rollback would give back to their file: held until the commit
  kUnused,  // nothing anyone could want back (blocks a fork took ahead and never used)
};

class AllocationBitmap {
 public:
  AllocationBitmap(VolumeMdb& mdb) : mdb_(mdb) {}

  // Pins the blocks that cover `allocBlocks` bits from volume block `firstBlock`.
  [[nodiscard]] Status Load(NodeCache& cache, uint32_t firstBlock, uint16_t allocBlocks);
  void Unload() {
    blocks_.clear();
    held_.clear();
  }

  uint16_t AllocBlocks() const { return allocBlocks_; }
  bool IsUsed(uint32_t block) const;
  uint32_t CountFree() const;

  // The first run of free blocks at least `wanted` long from where the latest allocation
  // ended, then from block 0, cut to `wanted`; when none is that long, the longest run (the
  // first of equally long ones); a count of 0 when no block is free. Held blocks are not
  // free here. Changes nothing.
  uint16_t FindFreeRun(uint16_t wanted, uint16_t& start) const;
  // How many blocks from `start` on are free (held ones are not), up to `wanted`.
  uint16_t FreeRunAt(uint16_t start, uint16_t wanted) const;
  // Marks blocks [start, start + count) used or free and moves the free count by `count`.
  // Refused, with nothing changed, when the range passes the last block or holds a block
  // that already has the new state: the free count never drifts from the bitmap.
  Flag MarkBlocksUsed(uint16_t start, uint16_t count);
  Flag MarkBlocksFree(uint16_t start, uint16_t count, FreedBlocks freed = FreedBlocks::kHeld);
  // The freeing of the held blocks reached the disk: they may be handed out again.
  void ReleaseHeld();

 private:
  static constexpr uint32_t kBlockBytes = 512;
  static constexpr uint32_t kBitsPerBlock = kBlockBytes * 8;

  Flag Mark(uint16_t start, uint16_t count, bool used, FreedBlocks freed);
  void SetBit(uint32_t block, bool used);
  // Bitmap byte `index` with the held blocks and the bits past the last block set.
  uint8_t TakenByte(uint32_t index) const;
  bool IsTaken(uint32_t block) const;  // used, held, or past the last block
  // The first run of at least `wanted` free blocks in [from, to), or the longest there.
  void Scan(uint32_t from, uint32_t to, uint32_t wanted, uint32_t& best, uint32_t& bestStart) const;

  VolumeMdb& mdb_;
  std::vector<NodeCache::Ref> blocks_;
  uint16_t allocBlocks_ = 0;
  std::vector<uint8_t> held_;  // one bit per block, laid out as the bitmap
  bool anyHeld_ = false;
  uint32_t rover_ = 0;  // where the latest allocation ended
};

}  // namespace tessaport

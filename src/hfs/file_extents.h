// The extents of one fork or tree file: its first extent record (in the catalog file
// record, or in the MDB for the tree files) and its records in the Extents overflow
// B-tree, as one map from file allocation blocks to volume allocation blocks. The one
// class that maps, extends and truncates forks and tree files alike.
//
// Extending takes runs from the Allocation bitmap: a run that starts where the last extent
// ends lengthens it, the next one takes the next empty descriptor, and a run that finds the
// last record full starts a new Extents overflow record keyed by the file block where it
// begins. Overflow records follow at once (inserted, rewritten or deleted in the tree);
// the owner stores the first record back where it lives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "hfs/allocation_bitmap.h"
#include "hfs/engine_results.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

class AllocationBitmap;
class BTree;

// One extent: a run of volume allocation blocks.
struct ExtentDescriptor {
  uint16_t start = 0;
  uint16_t count = 0;  // 0: empty
  bool operator==(const ExtentDescriptor&) const = default;
};

// Descriptor i of an extent record (three big-endian descriptors of start and count).
ExtentDescriptor ExtentAt(const uint8_t* record, size_t i);

// One extent record of a map, in host order: it covers file allocation blocks
// [start, end), its extents following each other from start.
struct ExtentNode {
  uint16_t start = 0;
  uint32_t end = 0;  // may reach 65536: a file block past the last
  std::array<ExtentDescriptor, kExtentsPerRecord> extents{};
};

// A map, records in order of their first file block (the first record first).
using ExtentMap = std::vector<ExtentNode>;

class FileExtents {
 public:
  FileExtents(uint8_t forkType, uint32_t fileId) : forkType_(forkType), fileId_(fileId) {}

  // Builds the map from the first extent record and, when `overflow` is given, the file's
  // records in it. kDamaged when the walk over them fails.
  TreeResult Load(const uint8_t* firstRecord, BTree* overflow);
  // The first record only (a file known to have no overflow records).
  void LoadFirst(const uint8_t* firstRecord);

  const ExtentMap& Map() const { return map_; }
  // File blocks the extents cover.
  uint32_t AllocatedBlocks() const { return map_.empty() ? 0 : map_.back().end; }
  // The volume allocation block of a file block and the blocks from it to the end of its
  // extent; false when no extent holds it.
  bool MapBlock(uint32_t fileBlock, uint32_t& volumeBlock, uint32_t& run) const;
  void StoreFirstRecord(uint8_t* record) const;

  // Adds up to `wanted` blocks at the end, at least `minimum` (else nothing is kept and the
  // answer is kFull); `added` tells how many. Changes are journaled in the node cache: on
  // failure the caller takes them back, the map is put back here.
  TreeResult Extend(uint32_t wanted, uint32_t minimum, AllocationBitmap& bitmap, BTree* overflow,
                    uint32_t& added);
  // Gives back every block from file block `keep` on.
  TreeResult Truncate(uint32_t keep, AllocationBitmap& bitmap, BTree* overflow,
                      FreedBlocks freed = FreedBlocks::kHeld);

 private:
  TreeResult AppendRun(ExtentDescriptor run, BTree* overflow);
  // The volume block just past the fork's last extent, when it has one.
  std::optional<uint32_t> BlockAfterLastExtent() const;
  TreeResult StoreOverflow(const ExtentNode& node, BTree& overflow);

  uint8_t forkType_;
  uint32_t fileId_;
  ExtentMap map_;
};

// Maps a file allocation block through a map: the volume allocation block and the number
// of blocks from it to the end of its extent; false when no extent holds it.
bool MapExtentBlock(const ExtentMap& map, uint32_t fileBlock, uint32_t& volumeBlock, uint32_t& run);
// The same in 16-bit numbers: (0, 0) when no extent holds the block.
void MapForkBlock(const ExtentMap& map, uint16_t fileBlock, uint16_t& volumeBlock, uint16_t& run);

}  // namespace tessaport

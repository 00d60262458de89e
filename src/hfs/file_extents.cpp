/*
 * Keeps a fork's extents as an in-memory ExtentMap and keeps that map in step with the Allocation
 * bitmap and the Extents overflow B-tree. Load finds the fork's key at file block 0 and walks
 * forward while the file ID and fork type match. MapBlock resolves file blocks through
 * MapExtentBlock. Extend and Truncate copy the map before changing the bitmap, the map and the
 * overflow records, and restore the copy on failure. The first record is never written here; the
 * owner stores it back with StoreFirstRecord after a change.
 */
#include "hfs/file_extents.h"

#include <algorithm>
#include <optional>

#include "disk/big_endian.h"
#include "hfs/allocation_bitmap.h"
#include "hfs/btree.h"
#include "hfs/btree_node.h"

namespace tessaport {

namespace {

// File allocation blocks are 16-bit numbers (an overflow record's key holds one).
constexpr uint32_t kMaxFileBlocks = 0xFFFF;

// Each descriptor gets its start, then its count two bytes later, both big-endian; empty
// descriptors are written as zeros.
void PutExtents(const ExtentNode& node, uint8_t* record) {
  for (size_t i = 0; i < kExtentsPerRecord; ++i) {
    PutU16(record + i * kExtentDescriptorSize, node.extents[i].start);
    PutU16(record + i * kExtentDescriptorSize + 2, node.extents[i].count);
  }
}

// end adds up every count, and empty descriptors add 0: start 10 with counts 3, 2 and 0 gives end
// 15.
ExtentNode NodeOfRecord(const uint8_t* record, uint16_t start) {
  ExtentNode node;
  node.start = start;
  node.end = start;
  for (size_t i = 0; i < kExtentsPerRecord; ++i) {
    node.extents[i] = ExtentAt(record, i);
    node.end += node.extents[i].count;
  }
  return node;
}

}  // namespace

ExtentDescriptor ExtentAt(const uint8_t* record, size_t i) {
  const uint8_t* descriptor = record + i * kExtentDescriptorSize;
  return {GetU16(descriptor), GetU16(descriptor + 2)};
}

// Any overflow nodes already in the map are dropped.
void FileExtents::LoadFirst(const uint8_t* firstRecord) {
  map_.assign(1, NodeOfRecord(firstRecord, 0));
}

// The first record covers the file from block 0; each overflow record from the block its
// key names, in key order.
TreeResult FileExtents::Load(const uint8_t* firstRecord, BTree* overflow) {
  LoadFirst(firstRecord);
  if (overflow == nullptr) return TreeResult::kDone;
  TreeCursor cursor;
  // Start block 0 puts the cursor at the fork's first possible overflow key; on kNotFound the loop
  // moves with Next before it reads a record.
  const SearchResult found = overflow->Search(SearchKey::Extents(forkType_, fileId_, 0), cursor);
  if (found == SearchResult::kEmptyTree) return TreeResult::kDone;
  if (found == SearchResult::kDamaged) return TreeResult::kDamaged;
  for (bool onRecord = found == SearchResult::kFound;; onRecord = false) {
    if (!onRecord) {
      const WalkResult next = overflow->Next(cursor);
      if (next == WalkResult::kEnd) break;
      if (next != WalkResult::kRecord) return TreeResult::kDamaged;
    }
    KeyBuffer key{};
    RecordBuffer data{};
    if (overflow->Current(cursor, key, data) != WalkResult::kRecord) return TreeResult::kDamaged;
    const ExtentsKeyView view(key.data());
    // Keys are sorted, so the first record of another file or fork ends this fork's records.
    if (view.FileId() != fileId_ || view.ForkType() != forkType_) break;
    map_.push_back(NodeOfRecord(data.data(), view.StartBlock()));
  }
  return TreeResult::kDone;
}

bool FileExtents::MapBlock(uint32_t fileBlock, uint32_t& volumeBlock, uint32_t& run) const {
  return MapExtentBlock(map_, fileBlock, volumeBlock, run);
}

void FileExtents::StoreFirstRecord(uint8_t* record) const {
  PutExtents(map_.empty() ? ExtentNode{} : map_.front(), record);
}

// Writes an overflow node's record into the tree: rewritten when present, else inserted.
TreeResult FileExtents::StoreOverflow(const ExtentNode& node, BTree& overflow) {
  uint8_t data[kExtentRecordSize];
  PutExtents(node, data);
  TreeCursor cursor;
  const SearchResult found =
      overflow.Search(SearchKey::Extents(forkType_, fileId_, node.start), cursor);
  // A present key is rewritten in place rather than inserted a second time.
  if (found == SearchResult::kFound) return overflow.Replace(cursor, data);
  if (found == SearchResult::kDamaged) return TreeResult::kDamaged;
  return overflow.Insert(ExtentsKey(forkType_, fileId_, node.start), data);
}

TreeResult FileExtents::AppendRun(ExtentDescriptor run, BTree* overflow) {
  if (map_.empty()) map_.emplace_back();
  // Overflow keys hold 16-bit start blocks, so no run may carry the fork past 65535 file blocks.
  if (map_.back().end + run.count > kMaxFileBlocks) return TreeResult::kFull;
  ExtentNode* node = &map_.back();
  size_t used = 0;
  while (used < kExtentsPerRecord && node->extents[used].count != 0) ++used;
  ExtentDescriptor* last = used > 0 ? &node->extents[used - 1] : nullptr;
  // If the last extent is (100, 5), a run (105, 3) merges it into (100, 8); a run at 200 takes the
  // next empty descriptor instead.
  if (last != nullptr && last->start + last->count == run.start &&
      uint32_t{last->count} + run.count <= 0xFFFF) {
    last->count = static_cast<uint16_t>(last->count + run.count);
  } else if (used < kExtentsPerRecord) {
    node->extents[used] = run;
  } else {
    if (overflow == nullptr) return TreeResult::kFull;
    ExtentNode added;
    // The new node begins at the old last node's end, and that file block becomes its overflow
    // key.
    added.start = static_cast<uint16_t>(node->end);
    added.end = node->end;
    added.extents[0] = run;
    map_.push_back(added);
    node = &map_.back();
  }
  node->end += run.count;
  // Changes to the first node stay in the map until the owner stores the record.
  if (node == &map_.front()) return TreeResult::kDone;
  return StoreOverflow(*node, *overflow);
}

std::optional<uint32_t> FileExtents::BlockAfterLastExtent() const {
  for (auto node = map_.rbegin(); node != map_.rend(); ++node) {
    for (auto extent = node->extents.rbegin(); extent != node->extents.rend(); ++extent) {
      if (extent->count != 0) return uint32_t{extent->start} + extent->count;
    }
  }
  return std::nullopt;
}

TreeResult FileExtents::Extend(uint32_t wanted, uint32_t minimum, AllocationBitmap& bitmap,
                               BTree* overflow, uint32_t& added) {
  added = 0;
  const ExtentMap before = map_;
  auto fail = [&](TreeResult result) {
    map_ = before;
    added = 0;
    return result;
  };
  while (added < wanted) {
    // One descriptor's count holds at most 65535 blocks.
    const auto want = static_cast<uint16_t>(std::min<uint32_t>(wanted - added, 0xFFFF));
    // Free blocks right after the last extent come first: the fork stays in one piece.
    uint16_t start = 0;
    uint16_t count = 0;
    const std::optional<uint32_t> after = BlockAfterLastExtent();
    // A block after the fork that does not fit 16 bits skips straight to the general search.
    if (after && *after <= 0xFFFF) {
      start = static_cast<uint16_t>(*after);
      count = bitmap.FreeRunAt(start, want);
    }
    if (count == 0) count = bitmap.FindFreeRun(want, start);
    // No free run means nothing more can be added; the minimum check below decides the answer.
    if (count == 0) break;
    if (bitmap.MarkBlocksUsed(start, count) != Flag::kTrue) return fail(TreeResult::kDamaged);
    const TreeResult appended = AppendRun({start, count}, overflow);
    if (appended != TreeResult::kDone) return fail(appended);
    added += count;
  }
  // With wanted 10, minimum 4 and only 3 blocks found, the map is restored and the answer is
  // kFull.
  if (added < minimum) return fail(TreeResult::kFull);
  return TreeResult::kDone;
}

TreeResult FileExtents::Truncate(uint32_t keep, AllocationBitmap& bitmap, BTree* overflow,
                                 FreedBlocks freed) {
  if (keep >= AllocatedBlocks()) return TreeResult::kDone;
  const ExtentMap before = map_;
  // Nodes are walked from the last back; the first node that ends at or before keep stops the
  // walk.
  for (size_t n = map_.size(); n-- > 0;) {
    ExtentNode& node = map_[n];
    if (node.end <= keep) break;
    uint32_t first = node.start;
    for (ExtentDescriptor& extent : node.extents) {
      const uint32_t extentEnd = first + extent.count;
      if (extent.count != 0 && extentEnd > keep) {
        // An extent at volume block 100 with count 5, covering file blocks 10 to 14, with keep 12,
        // frees volume blocks 102 to 104 and becomes (100, 2).
        const uint32_t from = std::max(first, keep);
        const auto kept = static_cast<uint16_t>(from - first);
        if (bitmap.MarkBlocksFree(static_cast<uint16_t>(extent.start + kept),
                                  static_cast<uint16_t>(extentEnd - from), freed) != Flag::kTrue) {
          map_ = before;
          return TreeResult::kDamaged;
        }
        extent = kept == 0 ? ExtentDescriptor{} : ExtentDescriptor{extent.start, kept};
      }
      first = extentEnd;
    }
    node.end = std::max<uint32_t>(node.start, std::min(node.end, keep));
    // The first node belongs to the owner's record, so no overflow record is touched for it.
    if (n == 0) break;
    TreeResult stored = TreeResult::kDone;
    if (overflow == nullptr) {
      stored = TreeResult::kDamaged;
    } else if (node.start >= keep) {
      // A node lying wholly past keep loses its overflow record and leaves the map.
      stored = overflow->Delete(SearchKey::Extents(forkType_, fileId_, node.start));
      map_.pop_back();
    } else {
      // A node cut partway is rewritten with its shortened extents.
      stored = StoreOverflow(node, *overflow);
    }
    if (stored != TreeResult::kDone) {
      map_ = before;
      return stored;
    }
  }
  return TreeResult::kDone;
}

// A node with start 0 and extents (50, 4) and (80, 6) maps file block 6 to volume block 82 with a
// run of 4.
bool MapExtentBlock(const ExtentMap& map, uint32_t fileBlock, uint32_t& volumeBlock,
                    uint32_t& run) {
  volumeBlock = 0;
  run = 0;
  for (const ExtentNode& node : map) {
    if (fileBlock < node.start || fileBlock >= node.end) continue;
    uint32_t first = node.start;  // file block where the extent begins
    for (const ExtentDescriptor& extent : node.extents) {
      if (fileBlock < first + extent.count) {
        volumeBlock = extent.start + (fileBlock - first);
        run = first + extent.count - fileBlock;
        return true;
      }
      first += extent.count;
    }
    // When the node's descriptors fall short of the block, no other node is tried.
    return false;
  }
  return false;
}

void MapForkBlock(const ExtentMap& map, uint16_t fileBlock, uint16_t& volumeBlock, uint16_t& run) {
  uint32_t block = 0;
  uint32_t blocks = 0;
  // A volume block above 65535 counts as unmapped, and the run is capped at 65535.
  const bool mapped = MapExtentBlock(map, fileBlock, block, blocks) && block <= 0xFFFF;
  volumeBlock = mapped ? static_cast<uint16_t>(block) : 0;
  run = mapped ? static_cast<uint16_t>(std::min<uint32_t>(blocks, 0xFFFF)) : 0;
}

}  // namespace tessaport

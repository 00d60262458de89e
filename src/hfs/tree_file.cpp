/*
 * Maps a B-tree's node numbers onto volume blocks through the file's extent map, and lengthens the
 * file when the tree asks for room. EnsureLoaded builds the map on demand. For the Extents
 * overflow file it uses the MDB's first extent record alone. For the Catalog file it also uses the
 * overflow tree's records, once SetOverflowTree has named that tree. The node count comes from the
 * size stored in the MDB, not from the map. Grow extends the map, zeroes the new blocks through
 * the cache, and only after every write succeeds stores the first extent record and the new size
 * in the MDB.
 */
#include "hfs/tree_file.h"

#include <algorithm>
#include <vector>

#include "hfs/allocation_bitmap.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/node_cache.h"
#include "hfs/volume_mdb.h"

namespace tessaport {

namespace {
// Zeros of new tree-file space are written this many blocks at a time.
constexpr uint32_t kZeroChunkBlocks = 64;
}  // namespace

TreeFile::TreeFile(bool catalog, VolumeMdb& mdb, AllocationBitmap& bitmap, NodeCache& cache)
    : catalog_(catalog),
      mdb_(mdb),
      bitmap_(bitmap),
      cache_(cache),
      extents_(extents::kDataFork, catalog ? kCatalogFileId : kExtentsFileId) {}

uint32_t TreeFile::FileSize() const {
  const MdbView mdb = mdb_.View();
  return catalog_ ? mdb.CatalogFileSize() : mdb.ExtentsFileSize();
}

// The map is rebuilt whenever a rollback may have changed the MDB or the overflow tree.
bool TreeFile::EnsureLoaded() {
  // loaded_ alone would keep a map built before a rollback, so the cache's generation must also
  // still match.
  if (loaded_ && loadedGeneration_ == cache_.Generation()) return true;
  const MdbView mdb = mdb_.View();
  const uint8_t* first = catalog_ ? mdb.CatalogFileExtents() : mdb.ExtentsFileExtents();
  // Cleared before loading, so a failed overflow load leaves the map unloaded and the next call
  // tries again.
  loaded_ = false;
  if (catalog_ && overflow_ != nullptr) {
    if (extents_.Load(first, overflow_) != TreeResult::kDone) return false;
  } else {
    extents_.LoadFirst(first);
  }
  loaded_ = true;
  loadedGeneration_ = cache_.Generation();
  return true;
}

const FileExtents* TreeFile::Extents() { return EnsureLoaded() ? &extents_ : nullptr; }

// A partial node is dropped: with 512-byte nodes, a size of 1,600 bytes gives 3 nodes.
uint32_t TreeFile::FileNodes() { return static_cast<uint32_t>(FileSize() / btree::kNodeSize); }

uint32_t TreeFile::NodeBlock(uint32_t node) {
  const MdbView mdb = mdb_.View();
  const uint32_t perAllocBlock = mdb.AllocBlockSize() / kBlockSize;
  // A zero here would come from an allocation block size under 512, and it would break the
  // division and modulo below.
  if (perAllocBlock == 0 || !EnsureLoaded()) return kNoBlock;
  uint32_t allocBlock = 0;
  uint32_t run = 0;
  if (!extents_.MapBlock(node / perAllocBlock, allocBlock, run) ||
      allocBlock >= mdb.AllocBlocks()) {
    return kNoBlock;
  }
  // Each node is one block. With 2,048-byte allocation blocks, 4 nodes share one. Node 9 lies at
  // offset 1 in file allocation block 2; if that block maps to allocation block 30 and allocation
  // block 0 is at volume block 16, the result is 30*4+1+16=137.
  return allocBlock * perAllocBlock + node % perAllocBlock + mdb.FirstAllocBlock();
}

TreeResult TreeFile::Grow(uint32_t nodes) {
  if (!EnsureLoaded()) return TreeResult::kDamaged;
  const MdbView view = mdb_.View();
  const uint32_t blockSize = view.AllocBlockSize();
  const uint32_t perAllocBlock = blockSize / kBlockSize;
  const uint32_t have = extents_.AllocatedBlocks();
  const uint64_t neededBytes = uint64_t{nodes} * btree::kNodeSize;
  // With 512-byte nodes and 2,048-byte blocks, 10 nodes need 5,120 bytes; 2 blocks held give
  // 4,096, so needed is (1,024+2,047)/2,048=1. A file that is already large enough still asks for
  // 1 block.
  const auto needed = static_cast<uint32_t>(
      neededBytes > uint64_t{have} * blockSize
          ? (neededBytes - uint64_t{have} * blockSize + blockSize - 1) / blockSize
          : 1);
  const uint32_t clump = std::max<uint32_t>(
      1, (catalog_ ? view.CatalogClumpSize() : view.ExtentsClumpSize()) / blockSize);
  uint32_t added = 0;
  // Asks for a whole clump but accepts as few as needed; added reports what was taken. Only the
  // Catalog file may spill into the overflow tree.
  const TreeResult extended = extents_.Extend(std::max(needed, clump), needed, bitmap_,
                                              catalog_ ? overflow_ : nullptr, added);
  if (extended != TreeResult::kDone) return extended;

  // Zero the new space, then record the extents and the size in the MDB.
  std::vector<uint8_t> zeros(size_t{kZeroChunkBlocks} * kBlockSize, 0);
  for (uint32_t fileBlock = have; fileBlock < have + added;) {
    uint32_t allocBlock = 0;
    uint32_t run = 0;
    if (!extents_.MapBlock(fileBlock, allocBlock, run)) return TreeResult::kDamaged;
    // Clipped so that only blocks added by this call are zeroed.
    run = std::min(run, have + added - fileBlock);
    uint32_t block = allocBlock * perAllocBlock + view.FirstAllocBlock();
    for (uint32_t left = run * perAllocBlock; left > 0;) {
      // At most 64 blocks go to a single write.
      const uint32_t chunk = std::min(left, kZeroChunkBlocks);
      if (cache_.WriteThrough(block, static_cast<uint16_t>(chunk), zeros.data()) != kStatusOk) {
        return TreeResult::kWriteFailed;
      }
      block += chunk;
      left -= chunk;
    }
    fileBlock += run;
  }
  MdbEditor mdb = mdb_.Edit();
  // The size covers every allocated block, so it can exceed the nodes asked for.
  const uint32_t size = extents_.AllocatedBlocks() * blockSize;
  if (catalog_) {
    extents_.StoreFirstRecord(mdb.CatalogFileExtents());
    mdb.SetCatalogFileSize(size);
  } else {
    extents_.StoreFirstRecord(mdb.ExtentsFileExtents());
    mdb.SetExtentsFileSize(size);
  }
  return TreeResult::kDone;
}

}  // namespace tessaport

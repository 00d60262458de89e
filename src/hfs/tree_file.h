// The file that holds one B-tree: its extents from the MDB (and, for the Catalog file, its
// Extents overflow records), node-to-block mapping, and growth by clumps. Growth takes
// allocation blocks from the bitmap (lengthening the last extent when they follow it),
// zeroes them, and records the new extents and size in the MDB; the Catalog file's fourth
// and later extents go into the Extents overflow B-tree under file ID 4. The Extents
// overflow file grows only within its three MDB extents.
#pragma once

#include <cstdint>

#include "hfs/file_extents.h"
#include "hfs/tree_storage.h"

namespace tessaport {

class AllocationBitmap;
class BTree;
class NodeCache;
class VolumeMdb;

class TreeFile : public TreeStorage {
 public:
  TreeFile(bool catalog, VolumeMdb& mdb, AllocationBitmap& bitmap, NodeCache& cache);

  // The Extents overflow B-tree that holds the Catalog file's further extents.
  void SetOverflowTree(BTree* tree) { overflow_ = tree; }
  // Forgets the map: it is built again from the MDB (and the overflow tree) on next use.
  void Reset() { loaded_ = false; }

  uint32_t NodeBlock(uint32_t node) override;
  uint32_t FileNodes() override;
  TreeResult Grow(uint32_t nodes) override;

  // The file's extent map (loaded on demand); null when its overflow records are damaged.
  const FileExtents* Extents();

 private:
  bool EnsureLoaded();
  uint32_t FileSize() const;

  const bool catalog_;
  VolumeMdb& mdb_;
  AllocationBitmap& bitmap_;
  NodeCache& cache_;
  BTree* overflow_ = nullptr;
  FileExtents extents_;
  bool loaded_ = false;
  uint64_t loadedGeneration_ = 0;
};

}  // namespace tessaport

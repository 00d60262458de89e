// One B-tree of a mounted volume (the Catalog or the Extents overflow B-tree) over the
// file that holds it. Its nodes live in the node cache; its header node and map nodes stay
// pinned while it is open.
//
// Reading goes through a cursor that the caller owns: Search places it on the record with
// the key, or in the gap where such a key would go; Next moves it to the following record;
// Replace rewrites the record it stands on. A cursor remembers its tree and the tree's
// change stamp: every insertion or deletion (and every rollback) changes the stamp, and a
// cursor from before is refused rather than trusted. Walks tell the end of the tree from a
// damaged node, and leaves must follow each other in key order, so no walk repeats a
// record or loops.
//
// Insert and Delete change nodes in the cache only (the volume commits them): an insertion
// first counts the nodes its splits and a new root need and obtains them all (growing the
// tree file and adding map nodes when needed), so that it either completes or changes
// nothing. When a node's first key changes, the new key is carried up to every index
// record that names it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "hfs/btree_keys.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/engine_results.h"
#include "hfs/node_cache.h"
#include "hfs/tree_storage.h"

namespace tessaport {

class BTree;

// Buffers for the records the B-tree operations copy out.
using KeyBuffer = std::array<uint8_t, catalog::kKeyBufferSize>;
using RecordBuffer = std::array<uint8_t, catalog::kRecordBufferSize>;

// Levels a search descends at most: deeper trees are taken as damaged.
inline constexpr size_t kMaxTreeDepth = 10;

struct TreeCursor {
  const BTree* tree = nullptr;
  uint64_t stamp = 0;
  uint32_t node = 0;  // the leaf; 0 once a walk has passed the last one
  uint16_t index = 0;
  bool onRecord = false;  // on record `index`, or in the gap before it
};

class BTree {
 public:
  BTree(bool catalog, NodeCache& cache, TreeStorage& storage)
      : catalog_(catalog), cache_(cache), storage_(storage) {}
  BTree(const BTree&) = delete;
  BTree& operator=(const BTree&) = delete;

  // Pins the header node and checks it (a header node, 512-byte nodes, root and depth
  // within the tree, node map readable).
  MountResult Open();
  void Close();

  bool IsCatalog() const { return catalog_; }
  uint32_t Root() const;
  uint16_t Depth() const;
  uint32_t LeafRecords() const;
  uint32_t TotalNodes() const;
  uint32_t FreeNodes() const;
  uint32_t NodeBlock(uint32_t node) { return storage_.NodeBlock(node); }

  // Reading.
  SearchResult Search(const SearchKey& key, TreeCursor& cursor);
  WalkResult Next(TreeCursor& cursor);
  // The record the cursor stands on, copied out (key with its padded length, data with the
  // size of its type).
  WalkResult Current(const TreeCursor& cursor, KeyBuffer& keyOut, RecordBuffer& dataOut);
  // Hands each record after the cursor's to `visit` (key with its padded length, data with
  // the size of its type), reading each leaf once, until `visit` answers false (kRecord, the
  // cursor on that record) or the tree ends (kEnd). `visit` must not change the tree.
  using RecordVisitor =
      std::function<bool(std::span<const uint8_t> key, std::span<const uint8_t> data)>;
  WalkResult Walk(TreeCursor& cursor, const RecordVisitor& visit);
  // Catalog: a folder or file record of the same type; Extents: 12 bytes of extents.
  TreeResult Replace(const TreeCursor& cursor, std::span<const uint8_t> data);

  // Changes. `key` is a leaf key (catalog: key length, reserved, parent ID, name; extents:
  // 8 bytes); `data` the record's data. Insert can answer a cursor on the new record;
  // Delete answers the removed record's data.
  TreeResult Insert(std::span<const uint8_t> key, std::span<const uint8_t> data,
                    TreeCursor* placed = nullptr);
  TreeResult Delete(const SearchKey& key, std::vector<uint8_t>* removedData = nullptr);

  // The node map: a free node marked in use (0xFFFFFFFF when none is free and the file
  // cannot grow), and a node given back.
  uint32_t AllocNode();
  void FreeNode(uint32_t node);

  // For the volume repair: the header's leaf record count set, and its free node count set
  // to the free nodes the node map holds (answered).
  void SetLeafRecords(uint32_t count);
  uint32_t RecountFreeNodes();

 private:
  struct PathStep {
    uint32_t node = 0;
    uint16_t index = 0;  // index nodes: the record pointing down; the leaf: the key's place
  };
  // The nodes a descent passed, root first (at most kMaxTreeDepth).
  class TreePath {
   public:
    void clear() { size_ = 0; }
    void push_back(const PathStep& step) { steps_[size_++] = step; }
    size_t size() const { return size_; }
    const PathStep& operator[](size_t i) const { return steps_[i]; }
    const PathStep& back() const { return steps_[size_ - 1]; }

   private:
    std::array<PathStep, kMaxTreeDepth> steps_{};
    size_t size_ = 0;
  };
  struct MapRecord {
    NodeCache::Ref node;
    uint32_t number = 0;  // the node's number: 0 for the header
    size_t offset = 0;    // of the map record in the node
    size_t bits = 0;
  };

  // State derived from cached blocks is rebuilt after a rollback.
  void Refresh();
  uint64_t Stamp() const { return stamp_; }
  bool CursorValid(const TreeCursor& cursor) const;
  bool SplitRecord(std::span<const uint8_t> record, std::span<const uint8_t>& key,
                   std::span<const uint8_t>& data) const;

  Status ReadNode(uint32_t node, WriteOrder order, NodeCache::Ref& out);
  // Reads a node and checks its offset table and the key of every record.
  bool ReadWellFormed(uint32_t node, WriteOrder order, NodeCache::Ref& out);
  SearchResult Descend(const SearchKey& key, TreePath& path);
  bool LoadMap();
  bool MapBit(uint32_t node, MapRecord*& record, size_t& bit);
  size_t MapCapacity() const;
  TreeResult EnsureFreeNodes(uint32_t count);
  TreeResult AddMapNodes(uint32_t firstNewNode, uint32_t count);
  uint32_t TakeFreeNode();

  TreeResult Settle(const NodeCache::Savepoint& savepoint, TreeResult result);
  TreeResult DoInsert(std::span<const uint8_t> record, const SearchKey& key, PathStep& placed);
  TreeResult DoDelete(const SearchKey& key, std::vector<uint8_t>* removedData);
  TreeResult CarryFirstKeyUp(const TreePath& path, size_t level);
  TreeResult Unlink(NodeCache::Ref& node, bool leafLevel);
  TreeResult Collapse();

  const bool catalog_;
  NodeCache& cache_;
  TreeStorage& storage_;
  NodeCache::Ref header_;
  std::vector<MapRecord> map_;  // the header's map record, then each map node's
  uint64_t seenGeneration_ = 0;
  uint64_t stamp_ = 1;
  uint32_t freeHint_ = 0;  // no free node lies below it
};

}  // namespace tessaport

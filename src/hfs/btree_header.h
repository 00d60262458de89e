// The header node of a B-tree (node 0): the header record through named accessors, and the
// building of a new header node (the formatter's and the engine's).
#pragma once

#include <cstdint>

#include "disk/big_endian.h"
#include "hfs/btree_layout.h"

namespace tessaport {

class TreeHeaderView {
 public:
  explicit TreeHeaderView(const uint8_t* node) : node_(node) {}

  uint16_t Depth() const { return GetU16(node_ + btree::kDepth); }
  uint32_t Root() const { return GetU32(node_ + btree::kRoot); }
  uint32_t LeafRecords() const { return GetU32(node_ + btree::kNRecsTotal); }
  uint32_t FirstLeaf() const { return GetU32(node_ + btree::kFNode); }
  uint32_t LastLeaf() const { return GetU32(node_ + btree::kLNode); }
  uint16_t NodeSize() const { return GetU16(node_ + btree::kNodeSizeField); }
  uint16_t MaxKeyLength() const { return GetU16(node_ + btree::kKeyLen); }
  uint32_t TotalNodes() const { return GetU32(node_ + btree::kNNodes); }
  uint32_t FreeNodes() const { return GetU32(node_ + btree::kFree); }

 private:
  const uint8_t* node_;
};

class TreeHeaderEditor : public TreeHeaderView {
 public:
  explicit TreeHeaderEditor(uint8_t* node) : TreeHeaderView(node), node_(node) {}

  void SetDepth(uint16_t depth) { PutU16(node_ + btree::kDepth, depth); }
  void SetRoot(uint32_t node) { PutU32(node_ + btree::kRoot, node); }
  void SetLeafRecords(uint32_t count) { PutU32(node_ + btree::kNRecsTotal, count); }
  void SetFirstLeaf(uint32_t node) { PutU32(node_ + btree::kFNode, node); }
  void SetLastLeaf(uint32_t node) { PutU32(node_ + btree::kLNode, node); }
  void SetTotalNodes(uint32_t count) { PutU32(node_ + btree::kNNodes, count); }
  void SetFreeNodes(uint32_t count) { PutU32(node_ + btree::kFree, count); }

 private:
  uint8_t* node_;
};

// Marks node `node` (below 2048) in use in a header node's map record.
void MarkHeaderMapNode(uint8_t* headerNode, uint32_t node);

// An empty tree's header node: no root, `totalNodes` nodes of 512 bytes of which only the
// header itself (node 0) is marked in use, and the key length of the tree's keys. The map
// record covers the first 2048 nodes; trees with more need map nodes.
void BuildHeaderNode(uint8_t* node, uint32_t totalNodes, uint16_t maxKeyLength);

}  // namespace tessaport

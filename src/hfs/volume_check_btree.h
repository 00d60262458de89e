// The check of one B-tree: its header node, every node reached from the root level by
// level (kind, height, links both ways, key order, index keys against their children),
// the record counts and the node map with its map nodes. Each leaf record is handed to
// the caller with its decoded key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hfs/volume_check_context.h"

namespace tessaport::volume_check {

// A tree file: which tree it is and where its 512-byte nodes lie.
struct TreeFile {
  bool catalog = false;  // else the Extents overflow B-tree
  std::vector<Extent> extents;  // in file order
  uint32_t nodeCount = 0;  // nodes that both the file's size and its extents hold

  const char* Name() const { return catalog ? "catalog" : "extents"; }
  // The volume block of node `node`, or nothing when the extents do not reach it.
  std::optional<uint64_t> NodeBlock(uint32_t node, const VolumeLayout& layout) const;
};

// A key in host order: catalog keys use the ID and the name, extents keys the ID (the
// file's), the fork type and the first allocation block.
struct TreeKey {
  uint32_t id = 0;
  std::string name;  // Mac Roman
  uint8_t forkType = 0;
  uint16_t startBlock = 0;
};

// -1, 0 or +1 in the tree's key order.
int CompareTreeKeys(bool catalog, const TreeKey& a, const TreeKey& b);
std::string DescribeKey(bool catalog, const TreeKey& key);

// A leaf record: its place, its key and the bytes after the key.
struct LeafRecord {
  uint32_t node = 0;
  uint16_t index = 0;
  const TreeKey& key;
  const uint8_t* data = nullptr;
  size_t dataLength = 0;
};

using LeafVisitor = std::function<void(const LeafRecord&)>;

struct TreeCheckOutcome {
  bool complete = false;  // every node of the tree was read and every record handed out
  uint32_t nodesInUse = 0;
};

TreeCheckOutcome CheckTree(CheckContext& context, const TreeFile& file, const LeafVisitor& visit);

}  // namespace tessaport::volume_check

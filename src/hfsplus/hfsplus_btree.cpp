/*
 * Reads an HFS+ B-tree file through its fork. Open takes the node size, depth, root and node count
 * from the header node and refuses values that cannot describe a tree, so it must succeed before
 * any other call. ReadNode loads a node, checks its descriptor and offset table, and splits it
 * into key and data spans. Find and Next build on ReadNode to descend to a leaf and to walk the
 * leaves by their forward links. Nodes are shared pointers, so a Position keeps its node alive
 * after the cache is cleared.
 */
#include "hfsplus/hfsplus_btree.h"

#include "disk/big_endian.h"
#include "hfsplus/hfsplus_layout.h"

namespace tessaport::hfsplus {

namespace {

// Deeper trees are taken as damage: a catalog of millions of items is 8 levels deep.
constexpr uint16_t kMaxDepth = 16;
// Nodes kept in memory; the cache starts over when it is full.
constexpr size_t kCachedNodes = 256;

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

bool BTree::Open() {
  // The header node is at least 512 bytes; its record says how large every node is.
  std::vector<uint8_t> first(kMinNodeSize);
  // One 512-byte sector is enough to reach the header record, because it lies at the start of node
  // 0 whatever the node size.
  if (fork_.length < kMinNodeSize || !reader_.ReadSectors(fork_, 0, 1, first.data())) return false;
  if (static_cast<int8_t>(first[kNodeKind]) != kHeaderNode) return false;
  const uint8_t* header = first.data() + kNodeDescriptorSize;
  nodeSize_ = GetU16(header + kNodeSize);
  maxKeyLength_ = GetU16(header + kMaxKeyLength);
  depth_ = GetU16(header + kTreeDepth);
  root_ = GetU32(header + kRootNode);
  totalNodes_ = GetU32(header + kTotalNodes);
  keyCompareType_ = header[kKeyCompareType];
  variableIndexKeys_ = (GetU32(header + kTreeAttributes) & kVariableIndexKeys) != 0;
  // These bounds let later code trust the fields: every index below totalNodes_ lies inside the
  // fork, a node spans whole sectors, and depth 0 means an empty tree with no root to check.
  if (!PowerOfTwo(nodeSize_) || nodeSize_ < kMinNodeSize || nodeSize_ > kMaxNodeSize ||
      depth_ > kMaxDepth || totalNodes_ == 0 ||
      uint64_t{totalNodes_} * nodeSize_ > fork_.length ||
      (depth_ > 0 && (root_ == 0 || root_ >= totalNodes_))) {
    return false;
  }
  return true;
}

std::shared_ptr<const BTree::Node> BTree::ReadNode(uint32_t index) {
  // Node 0 is the header node and holds no key records, so it is refused just like an index past
  // the tree.
  if (index == 0 || index >= totalNodes_) return nullptr;
  if (const auto found = cache_.find(index); found != cache_.end()) return found->second;
  auto node = std::make_shared<Node>();
  node->bytes.resize(nodeSize_);
  const uint32_t sectors = nodeSize_ / kBlockSize;
  // The node size is a power of two of at least 512, so node 3 of a 4096-byte tree starts at fork
  // sector 24.
  if (!reader_.ReadSectors(fork_, uint64_t{index} * sectors, sectors, node->bytes.data())) {
    return nullptr;
  }
  const uint8_t* b = node->bytes.data();
  node->kind = static_cast<int8_t>(b[kNodeKind]);
  node->height = b[kNodeHeight];
  node->next = GetU32(b + kNodeFLink);
  const uint16_t count = GetU16(b + kNodeNumRecords);
  if (node->kind != kLeafNode && node->kind != kIndexNode) return nullptr;
  // The offsets (count + 1 of them, the last one the free space's) sit at the node's end
  // and must rise through the space between the descriptor and themselves.
  const size_t offsetsStart = size_t{nodeSize_} - 2 * (size_t{count} + 1);
  // This is checked before any offset is read, so a huge record count cannot reach below the
  // descriptor. With 512-byte nodes and 3 records, the four offsets fill bytes 504 to 511, and
  // each must rise from 14 up to 504.
  if (2 * (size_t{count} + 1) > nodeSize_ - kNodeDescriptorSize) return nullptr;
  size_t previous = kNodeDescriptorSize;
  std::vector<size_t> offsets;
  offsets.reserve(count + 1);
  for (size_t i = 0; i <= count; ++i) {
    const size_t offset = GetU16(b + nodeSize_ - 2 * (i + 1));
    if (offset < previous || offset > offsetsStart || (i == 0 && offset != kNodeDescriptorSize)) {
      return nullptr;
    }
    offsets.push_back(offset);
    previous = offset;
  }
  node->records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t size = offsets[i + 1] - offsets[i];
    if (size < 2) return nullptr;
    const uint8_t* record = b + offsets[i];
    // The key span starts at the key-length field, so offsets such as kKeyParentId count those 2
    // bytes. In index nodes without variable-length keys, every key takes maxKeyLength_ bytes.
    size_t keySize = GetU16(record);
    if (node->kind == kIndexNode && !variableIndexKeys_) keySize = maxKeyLength_;
    if (2 + keySize > size) return nullptr;
    Node::Record r;
    r.key = std::span<const uint8_t>(record, 2 + keySize);
    r.data = std::span<const uint8_t>(record + 2 + keySize, size - 2 - keySize);
    // An index record's data starts with the child node number that Find follows.
    if (node->kind == kIndexNode && r.data.size() < 4) return nullptr;
    node->records.push_back(r);
  }
  if (cache_.size() >= kCachedNodes) cache_.clear();
  cache_.emplace(index, node);
  return node;
}

BTree::Found BTree::Find(const KeyOrder& order) {
  Found found;
  if (depth_ == 0) return found;
  uint32_t index = root_;
  for (uint16_t height = depth_; height >= 1; --height) {
    const std::shared_ptr<const Node> node = ReadNode(index);
    const int8_t kind = height == 1 ? kLeafNode : kIndexNode;
    // A node of the wrong kind or height, or an empty one, means the tree does not match its
    // header.
    if (!node || node->kind != kind || node->height != height || node->records.empty()) {
      found.damaged = true;
      return found;
    }
    // The last record whose key is not above the one sought.
    size_t last = 0;
    bool any = false;
    for (size_t i = 0; i < node->records.size(); ++i) {
      // Keys are taken to be sorted, so the scan stops at the first key above the one sought.
      if (order(node->records[i].key) > 0) break;
      last = i;
      any = true;
    }
    if (height == 1) {
      if (any) found.at = Position{node, last};
      const size_t after = any ? last + 1 : 0;
      if (after < node->records.size()) found.after = Position{node, after};
      return found;
    }
    // When every key of an index node is above the one sought, last stays 0 and the descent takes
    // the first child, ending in a leaf with only an after.
    index = GetU32(node->records[last].data.data());
  }
  found.damaged = true;
  return found;
}

std::optional<BTree::Position> BTree::Next(const Position& at, bool& damaged, uint32_t& visited) {
  if (at.record + 1 < at.node->records.size()) return Position{at.node, at.record + 1};
  uint32_t next = at.node->next;
  while (next != 0) {
    // The caller keeps visited across calls, so a whole walk is bounded by the tree's node count.
    if (++visited > totalNodes_) {
      damaged = true;  // more nodes than the tree has: the leaves loop
      return std::nullopt;
    }
    std::shared_ptr<const Node> node = ReadNode(next);
    if (!node || node->kind != kLeafNode) {
      damaged = true;
      return std::nullopt;
    }
    // Empty leaves are passed over by following their own forward links.
    if (!node->records.empty()) return Position{node, 0};
    next = node->next;
  }
  return std::nullopt;
}

}  // namespace tessaport::hfsplus

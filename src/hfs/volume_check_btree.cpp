/*
 * Checks one B-tree file node by node and hands each leaf record, with its decoded key, to a
 * visitor supplied by the caller. CheckTree builds a TreeWalk. Its Run reads the header node,
 * decides whether the header describes a tree it can walk, descends from the root one level at a
 * time, and last compares the nodes it reached with the node map. Every node reached is marked in
 * the used_ bits, including the header and the map nodes; these marks catch a node reached twice
 * and feed the map comparison. Damage that leaves part of the tree unread clears complete_, which
 * holds back the findings that would only echo that damage.
 */
#include "hfs/volume_check_btree.h"

#include <fmt/format.h>

#include <array>

#include "disk/big_endian.h"
#include "hfs/btree_layout.h"
#include "hfs/btree_node.h"
#include "hfs/mac_name_order.h"

namespace tessaport::volume_check {

namespace {

// bthDepth up to bthFree and the reserved bytes after them.
constexpr size_t kHeaderRecordSize = 106;
// An index record's data is the child's node number, read as a 32-bit value right after the key.
constexpr size_t kChildPointerSize = 4;
// Deeper trees are not walked: 512-byte nodes reach every node of any tree file long
// before this many levels.
constexpr uint32_t kMaxWalkDepth = 32;

using NodeBytes = std::array<uint8_t, btree::kNodeSize>;

// Decodes the key at the start of a record into host order and sets keyBytes to the bytes the key
// takes up, so the caller finds the record's data right after it. A catalog key is accepted as
// CatalogKeyView judges it. An extents key must fit in the record and carry exactly the extents
// maximum key length in its length byte, so its size is always the fixed extents key size. On
// failure it returns nothing and leaves keyBytes untouched.
std::optional<TreeKey> DecodeKey(bool catalog, const uint8_t* record, size_t length,
                                 size_t& keyBytes) {
  if (catalog) {
    const CatalogKeyView view(record, length);
    if (!view.Valid()) return std::nullopt;
    keyBytes = view.Length();
    return TreeKey{view.ParentId(), std::string(view.Name()), 0, 0};
  }
  if (length < extents::kKeySize || record[extents::kKeyLen] != btree::kExtentsMaxKeyLength) {
    return std::nullopt;
  }
  keyBytes = extents::kKeySize;
  const ExtentsKeyView view(record);
  return TreeKey{view.FileId(), {}, view.ForkType(), view.StartBlock()};
}

// A link of 0 means no node, since node 0 is always the header, so messages show it as none.
std::string NodeName(uint32_t node) { return node == 0 ? "none" : fmt::format("node {}", node); }

// One node of a level, as the level above (or the header, for the root) names it.
struct LevelEntry {
  uint32_t node = 0;
  std::optional<TreeKey> parentKey;  // the index record's key; none for the root
  // Where the naming index record lies; these two fields have meaning only when parentKey is set.
  uint32_t parentNode = 0;
  uint16_t parentIndex = 0;
};

// Holds the state of one check: the header node's bytes, the depth and root read from it, the
// reached-node bits, and the counts gathered while walking.
class TreeWalk {
 public:
  TreeWalk(CheckContext& context, const TreeFile& file, const LeafVisitor& visit)
      : context_(context), file_(file), visit_(visit), used_(file.nodeCount, false) {}

  // Order matters. Node 0 is marked first so the map chain cannot claim it. ReadHeader fills
  // depth_ and root_ for the walk. CheckNodeMap runs last because it needs every node the walk
  // reached.
  TreeCheckOutcome Run() {
    // With no nodes the used_ vector is empty, so returning here also keeps Use(0) in range; the
    // default outcome is incomplete with zero nodes.
    if (file_.nodeCount == 0) {
      Report(VerifyProblem::kHeaderNode, "the tree file holds no header node");
      return {};
    }
    Use(0);
    // A header that cannot be read or parsed ends the check with the default outcome, which counts
    // as incomplete.
    if (!ReadHeader()) return {};
    if (WalkWanted()) WalkLevels();
    CheckNodeMap();
    TreeCheckOutcome outcome;
    outcome.complete = complete_;
    outcome.nodesInUse = nodesInUse_;
    return outcome;
  }

 private:
  // Findings about this tree: the text names it, and so do the facts.
  void Report(VerifyProblem problem, const std::string& what, FindingFacts facts = {}) {
    facts.tree = file_.catalog ? btree::kCatalogTree : btree::kExtentsTree;
    context_.Report(problem, fmt::format("{} tree: {}", file_.Name(), what), std::move(facts));
  }

  // Maps the node to a volume block through the tree file's extents and reads that one block. It
  // is false when the extents stop short of the node or the read fails.
  bool ReadNode(uint32_t node, NodeBytes& bytes) {
    const std::optional<uint64_t> block = file_.NodeBlock(node, context_.layout);
    return block && context_.ReadBlocks(*block, 1, bytes.data());
  }

  bool ReadHeader() {
    if (!ReadNode(0, header_)) {
      Report(VerifyProblem::kHeaderNode, "cannot read the header node");
      return false;
    }
    // At least three records are needed because the third is the first part of the node map, which
    // CheckNodeMap reads. The first record, the header record, must be long enough for all its
    // fields.
    const NodeView view(header_.data());
    if (view.Type() != btree::kHeaderNode || !view.WellFormed() || view.NumRecords() < 3 ||
        view.RecordLength(0) < kHeaderRecordSize) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("node 0 is no header node (kind {}, {} records)", view.Type(),
                         view.NumRecords()));
      return false;
    }
    const uint8_t* h = header_.data();
    depth_ = GetU16(h + btree::kDepth);
    root_ = GetU32(h + btree::kRoot);
    const uint16_t nodeSize = GetU16(h + btree::kNodeSizeField);
    const uint16_t keyLength = GetU16(h + btree::kKeyLen);
    const uint16_t wantedKeyLength =
        file_.catalog ? btree::kCatalogMaxKeyLength : btree::kExtentsMaxKeyLength;
    // A wrong node size or key length is reported, but the walk still goes on at the fixed node
    // size.
    if (nodeSize != btree::kNodeSize) {
      Report(VerifyProblem::kHeaderNode, fmt::format("node size {}, not 512", nodeSize));
    }
    if (keyLength != wantedKeyLength) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("maximum key length {}, not {}", keyLength, wantedKeyLength));
    }
    // The mismatch is only reported; the walk trusts nodeCount from the tree file, not the
    // header's count.
    const uint32_t headerNodes = GetU32(h + btree::kNNodes);
    if (headerNodes != file_.nodeCount) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("the header counts {} nodes, the tree file holds {}", headerNodes,
                         file_.nodeCount));
    }
    return true;
  }

  // An empty tree has no root and no leaves; any other needs a root inside the file and
  // a depth the walk can go through.
  bool WalkWanted() {
    const uint8_t* h = header_.data();
    // Depth 0 means an empty tree, so nothing is walked. A root, leaf or record count that it
    // still names clears complete_, since those nodes cannot be verified.
    if (depth_ == 0) {
      if (root_ != 0 || GetU32(h + btree::kFNode) != 0 || GetU32(h + btree::kLNode) != 0 ||
          GetU32(h + btree::kNRecsTotal) != 0) {
        Report(VerifyProblem::kHeaderNode,
               "the header says the tree is empty (depth 0) but names a root, leaves or records");
        complete_ = false;
      }
      return false;
    }
    // The root must be a real node within the file and not the header; with nodeCount 10, a root
    // of 10 or a depth of 40 stops here.
    if (depth_ > kMaxWalkDepth || root_ == 0 || root_ >= file_.nodeCount) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("depth {} and root node {} do not fit a tree of {} nodes", depth_, root_,
                         file_.nodeCount));
      complete_ = false;
      return false;
    }
    return true;
  }

  // Starts at the root at height depth_ and goes down one height per round; each round builds the
  // next level's entries from the current level's index records, down to height 1, the leaves. For
  // example, depth 2 checks the root at height 2, gathers its child pointers, then checks those as
  // leaves. A level that yields no children ends the loop early.
  void WalkLevels() {
    std::vector<LevelEntry> level = {LevelEntry{root_, std::nullopt, 0, 0}};
    for (uint32_t height = depth_; height >= 1 && !level.empty(); --height) {
      std::vector<LevelEntry> below = CheckLevel(level, height);
      // Only the leaf level is checked against the header's first and last leaf; the loop
      // condition keeps level nonempty, so front and back exist.
      if (height == 1) CheckLeafEnds(level);
      level = std::move(below);
    }
    const uint32_t headerRecords = GetU32(header_.data() + btree::kNRecsTotal);
    // Compared only when every node was read; otherwise a short count would just echo earlier
    // damage.
    if (complete_ && leafRecords_ != headerRecords) {
      Report(VerifyProblem::kRecordCount,
             fmt::format("the leaves hold {} records, the header counts {}", leafRecords_,
                         headerRecords),
             {.field = VerifyField::kLeafRecords, .recorded = headerRecords, .found = leafRecords_});
    }
  }

  void CheckLeafEnds(const std::vector<LevelEntry>& leaves) {
    const uint8_t* h = header_.data();
    const uint32_t first = GetU32(h + btree::kFNode);
    const uint32_t last = GetU32(h + btree::kLNode);
    if (first != leaves.front().node) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("the header's first leaf is {}, the first leaf is node {}",
                         NodeName(first), leaves.front().node));
    }
    if (last != leaves.back().node) {
      Report(VerifyProblem::kHeaderNode,
             fmt::format("the header's last leaf is {}, the last leaf is node {}", NodeName(last),
                         leaves.back().node));
    }
  }

  // Checks the nodes of one level in order and answers the level below, as the index
  // records name it.
  std::vector<LevelEntry> CheckLevel(const std::vector<LevelEntry>& level, uint32_t height) {
    std::vector<LevelEntry> below;
    // The previous key carries across node boundaries, so order is also checked from the last
    // record of one node to the first record of the next node at the same height.
    std::optional<TreeKey> previousKey;
    for (size_t j = 0; j < level.size(); ++j) {
      const LevelEntry& entry = level[j];
      NodeBytes bytes;
      // A node that cannot be used is skipped, and its children are lost to the walk.
      if (!ReachNode(entry, height, bytes)) continue;
      const NodeView view(bytes.data());
      // The level's order, as the index records above give it, sets the expected links. The first
      // node links back to 0 and the last forward to 0. Each other node links to its neighbours in
      // this list, even when a neighbour could not be read.
      const uint32_t expectedBack = j > 0 ? level[j - 1].node : 0;
      const uint32_t expectedForward = j + 1 < level.size() ? level[j + 1].node : 0;
      if (view.BLink() != expectedBack) {
        Report(VerifyProblem::kSiblingLink,
               fmt::format("node {} links back to {}, the node before it at height {} is {}",
                           entry.node, NodeName(view.BLink()), height, NodeName(expectedBack)));
      }
      if (view.FLink() != expectedForward) {
        Report(VerifyProblem::kSiblingLink,
               fmt::format("node {} links forward to {}, the node after it at height {} is {}",
                           entry.node, NodeName(view.FLink()), height, NodeName(expectedForward)));
      }
      CheckRecords(entry, view, height, previousKey, below);
    }
    return below;
  }

  // Each caller first checks that the node is in range and not yet used, so nodesInUse_ counts
  // distinct nodes.
  void Use(uint32_t node) {
    used_[node] = true;
    ++nodesInUse_;
  }

  // Marks the node reached and reads it; false (reported) when it cannot be used.
  bool ReachNode(const LevelEntry& entry, uint32_t height, NodeBytes& bytes) {
    // Names where the node was pointed from; used only in messages.
    const std::string from =
        entry.parentKey ? fmt::format(" (named by node {} record {})", entry.parentNode,
                                      entry.parentIndex)
                        : std::string(" (the root)");
    if (entry.node == 0 || entry.node >= file_.nodeCount) {
      Report(VerifyProblem::kNodeUnreadable,
             fmt::format("node {}{} lies outside the tree file", entry.node, from));
      complete_ = false;
      return false;
    }
    // A second reach is reported and the node is not read again; complete_ is left as it is, since
    // the node was already taken up once.
    if (used_[entry.node]) {
      Report(VerifyProblem::kNodeReachedTwice,
             fmt::format("node {}{} is reached a second time", entry.node, from));
      return false;
    }
    // Marked before the read, so a node that fails to read still counts as reached and cannot be
    // reached again.
    Use(entry.node);
    if (!ReadNode(entry.node, bytes)) {
      Report(VerifyProblem::kNodeUnreadable, fmt::format("cannot read node {}{}", entry.node, from));
      complete_ = false;
      return false;
    }
    const NodeView view(bytes.data());
    // A node with no records is rejected too; it would give the level nothing to check and nothing
    // to descend into.
    if (!view.WellFormed() || view.NumRecords() == 0) {
      Report(VerifyProblem::kNodeMalformed,
             fmt::format("node {}{}: {} records and an offset table that do not fit the node",
                         entry.node, from, view.NumRecords()));
      complete_ = false;
      return false;
    }
    // Height 1 is the leaf level and every higher level must hold index nodes; each node's own
    // height field must match its place.
    const uint8_t wantedType = height > 1 ? btree::kIndexNode : btree::kLeafNode;
    if (view.Type() != wantedType || view.Height() != height) {
      Report(VerifyProblem::kNodeKind,
             fmt::format("node {}{} has kind {} and height {}, its place wants kind {} and "
                         "height {}",
                         entry.node, from, view.Type(), view.Height(), wantedType, height));
      complete_ = false;
      return false;
    }
    return true;
  }

  // Goes through a node's records in order. Each key is decoded and checked against the previous
  // key at this height; a node's first key is also checked against the index key that named the
  // node. Index records add a child entry to below. Leaf records are counted and passed to the
  // visitor with the data that follows the key.
  void CheckRecords(const LevelEntry& entry, const NodeView& view, uint32_t height,
                    std::optional<TreeKey>& previousKey, std::vector<LevelEntry>& below) {
    const bool catalog = file_.catalog;
    for (uint16_t i = 0; i < view.NumRecords(); ++i) {
      const uint8_t* record = view.Record(i);
      const size_t length = view.RecordLength(i);
      size_t keyBytes = 0;
      const std::optional<TreeKey> key = DecodeKey(catalog, record, length, keyBytes);
      const bool index = height > 1;
      // Index records hold the key and the child's node number; Macintosh systems read
      // catalog index keys at their full length, whatever their key length byte says.
      const bool usable =
          key && (!index || (length == keyBytes + kChildPointerSize &&
                             (!catalog || record[catalog::kKeyLen] == catalog::kIndexKeyLength)));
      // An unusable record is skipped and does not move previousKey, so the next record is ordered
      // against the last good one.
      if (!usable) {
        Report(VerifyProblem::kBadRecord,
               fmt::format("node {} record {}: unusable {} record of {} bytes (key length {})",
                           entry.node, i, index ? "index" : "leaf", length,
                           record[catalog::kKeyLen]));
        complete_ = false;
        continue;
      }
      if (previousKey) CheckOrder(*previousKey, *key, entry.node, i);
      // Only a node's first record is compared with the index key that named it; the root has no
      // such key.
      if (i == 0 && entry.parentKey) CheckIndexKey(entry, *key);
      previousKey = key;
      if (index) {
        // The child gets this record's key, so its own first key can be checked against it.
        below.push_back({GetU32(record + keyBytes), key, entry.node, i});
        continue;
      }
      ++leafRecords_;
      // The key reference and the data pointer refer to locals of this walk, so they are valid
      // only during the visitor call.
      visit_(LeafRecord{entry.node, i, *key, record + keyBytes, length - keyBytes});
    }
  }

  // Keys must strictly ascend: an equal key is reported as a duplicate and a smaller one as out of
  // order, and the walk goes on either way.
  void CheckOrder(const TreeKey& previous, const TreeKey& key, uint32_t node, uint16_t index) {
    const int order = CompareTreeKeys(file_.catalog, previous, key);
    if (order < 0) return;
    const std::string where = index == 0 ? fmt::format("node {}'s first key", node)
                                         : fmt::format("node {} record {}", node, index);
    if (order == 0) {
      Report(VerifyProblem::kDuplicateKey,
             fmt::format("{}: key {} appears twice", where, DescribeKey(file_.catalog, key)));
    } else {
      Report(VerifyProblem::kKeyOrder,
             fmt::format("{}: key {} does not follow {}", where, DescribeKey(file_.catalog, key),
                         DescribeKey(file_.catalog, previous)));
    }
  }

  // The index key must equal the child's first key exactly; being no greater than it is not
  // enough.
  void CheckIndexKey(const LevelEntry& entry, const TreeKey& firstKey) {
    if (CompareTreeKeys(file_.catalog, *entry.parentKey, firstKey) == 0) return;
    Report(VerifyProblem::kIndexKey,
           fmt::format("node {} record {} holds index key {}, its child node {} begins with {}",
                       entry.parentNode, entry.parentIndex,
                       DescribeKey(file_.catalog, *entry.parentKey), entry.node,
                       DescribeKey(file_.catalog, firstKey)));
  }

  // The node map: the header's map record, then the map record of each map node along the
  // header's forward link, each as long as its node's offset table says.
  void CheckNodeMap() {
    std::vector<uint8_t> map;
    const NodeView header(header_.data());
    const uint8_t* mapRecord = header.Record(2);
    map.assign(mapRecord, mapRecord + header.RecordLength(2));
    bool mapComplete = true;
    // Follows the header's forward link through the map nodes. A node outside the file or already
    // used ends the chain, which also stops a chain that loops back on itself.
    for (uint32_t node = header.FLink(); node != 0;) {
      NodeBytes bytes;
      if (node >= file_.nodeCount || used_[node]) {
        Report(VerifyProblem::kNodeMap,
               fmt::format("the map node chain reaches node {}, outside the tree file or a node "
                           "already in use", node));
        mapComplete = false;
        break;
      }
      Use(node);
      const NodeView view(bytes.data());
      if (!ReadNode(node, bytes) || view.Type() != btree::kMapNode || !view.WellFormed() ||
          view.NumRecords() == 0) {
        Report(VerifyProblem::kNodeMap, fmt::format("node {} is no usable map node", node));
        mapComplete = false;
        break;
      }
      map.insert(map.end(), view.Record(0), view.Record(0) + view.RecordLength(0));
      node = view.FLink();
    }
    // Each map byte covers eight nodes; a 256-byte map covers 2048.
    const uint64_t mapped = uint64_t{map.size()} * 8;
    // Reported only when the whole chain was read; a broken chain has already been reported.
    if (mapComplete && mapped < file_.nodeCount) {
      Report(VerifyProblem::kNodeMap,
             fmt::format("the node map covers {} nodes, the tree file holds {}", mapped,
                         file_.nodeCount));
    }
    CompareWithMap(map);
  }

  // Compares the map bits with used_ for the nodes the map covers; nodes past the map's end are
  // not compared. Bits run from the high bit of each byte: node 10 is byte 1 with mask 0x80 >> 2,
  // which is 0x20.
  void CompareWithMap(const std::vector<uint8_t>& map) {
    const uint32_t covered =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{map.size()} * 8, file_.nodeCount));
    auto marked = [&map](uint32_t n) { return (map[n / 8] & (0x80 >> (n % 8))) != 0; };
    // A reached node that the map calls free is always reported, once per run of such nodes.
    ForEachRun(covered, [&](uint32_t n) { return used_[n] && !marked(n); },
               [&](uint32_t first, uint32_t count) {
                 Report(VerifyProblem::kNodeFreeInMap,
                        fmt::format("{} in use but free in the node map", Nodes(first, count)));
               });
    // Marked but unreached nodes count as lost space only after a complete walk; otherwise they
    // may be nodes the walk could not get to.
    if (complete_) {
      ForEachRun(covered, [&](uint32_t n) { return !used_[n] && marked(n); },
                 [&](uint32_t first, uint32_t count) {
                   Report(VerifyProblem::kUnusedNodeInMap,
                          fmt::format("{} marked in use but unused (space lost, no data)",
                                      Nodes(first, count)),
                          {.first = first, .count = count});
                 });
    }
    const uint32_t headerFree = GetU32(header_.data() + btree::kFree);
    uint32_t free = 0;
    // Free nodes are counted over the covered part and compared only when the map covers every
    // node, so a map that is too short gives no false count.
    for (uint32_t n = 0; n < covered; ++n) free += marked(n) ? 0 : 1;
    if (covered == file_.nodeCount && headerFree != free) {
      Report(VerifyProblem::kFreeNodeCount,
             fmt::format("the header counts {} free nodes, the node map {}", headerFree, free),
             {.field = VerifyField::kFreeNodes, .recorded = headerFree, .found = free});
    }
  }

  // Phrases one node or a run for messages; first 5 with count 3 gives nodes 5-7 are.
  static std::string Nodes(uint32_t first, uint32_t count) {
    return count == 1 ? fmt::format("node {} is", first)
                      : fmt::format("nodes {}-{} are", first, first + count - 1);
  }

  CheckContext& context_;
  const TreeFile& file_;
  const LeafVisitor& visit_;
  // Per node: reached. One bit a node, and a count kept as nodes are reached: a damaged
  // MDB can give a tree file millions of nodes of which only a few are ever read.
  std::vector<bool> used_;
  uint32_t nodesInUse_ = 0;
  // Node 0's bytes, kept for the whole check because the later steps read header fields and the
  // map record from it.
  NodeBytes header_{};
  uint32_t depth_ = 0;
  uint32_t root_ = 0;
  uint32_t leafRecords_ = 0;
  // Cleared when any part of the tree could not be read or used; it gates the checks that would
  // only echo that damage.
  bool complete_ = true;
};

}  // namespace

// Finds the allocation block that holds the node by subtracting each extent's length in turn, then
// adds the node's block offset within it. For example, with 4 blocks per allocation block and
// extents of 2 and 3 allocation blocks, node 13 is allocation block 3. That is index 1 of the
// second extent, and the block offset is 1.
std::optional<uint64_t> TreeFile::NodeBlock(uint32_t node, const VolumeLayout& layout) const {
  uint32_t allocBlock = node / layout.blocksPerAllocBlock;
  for (const Extent& extent : extents) {
    if (allocBlock < extent.count) {
      return layout.VolumeBlockOf(extent.start + allocBlock) + node % layout.blocksPerAllocBlock;
    }
    allocBlock -= extent.count;
  }
  return std::nullopt;
}

// Catalog keys order by parent ID, then by name in the Macintosh name order. Extents keys order by
// file ID, fork type, then start block, all compared as unsigned numbers.
int CompareTreeKeys(bool catalog, const TreeKey& a, const TreeKey& b) {
  if (a.id != b.id) return a.id < b.id ? -1 : 1;
  if (catalog) return CompareMacNames(a.name, b.name);
  if (a.forkType != b.forkType) return a.forkType < b.forkType ? -1 : 1;
  if (a.startBlock != b.startBlock) return a.startBlock < b.startBlock ? -1 : 1;
  return 0;
}

// Formats a key for messages in the form of its tree.
std::string DescribeKey(bool catalog, const TreeKey& key) {
  if (catalog) return fmt::format("(parent {}, {})", key.id, Quoted(key.name));
  return fmt::format("(file {}, {} fork, block {})", key.id, ForkName(key.forkType),
                     key.startBlock);
}

TreeCheckOutcome CheckTree(CheckContext& context, const TreeFile& file, const LeafVisitor& visit) {
  return TreeWalk(context, file, visit).Run();
}

}  // namespace tessaport::volume_check

// B-tree search: mapping tree nodes to volume blocks, the search down the index levels to
// a leaf, the walk along the leaves, and the in-place rewrite of a record.
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/btree_node.h"
#include "hfs/mac_name_order.h"
#include "hfs/mdb_layout.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

namespace {

bool IsTree(int tree) { return tree == btree::kCatalogTree || tree == btree::kExtentsTree; }

size_t TreeFileSizeOffset(int tree) {
  return tree == btree::kCatalogTree ? mdb::kCTFlSize : mdb::kXTFlSize;
}

uint32_t TreeFileId(int tree) {
  return tree == btree::kCatalogTree ? kCatalogFileId : kExtentsFileId;
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The bytes a catalog data record is copied out with, or 0 when the `available` bytes
// cannot hold it.
size_t CatalogDataSize(const uint8_t* data, size_t available) {
  if (available == 0) return 0;
  size_t size = 0;
  switch (data[catalog::kRecordType]) {
    case catalog::kFolderRecord:
      size = catalog::kFolderRecordSize;
      break;
    case catalog::kFileRecord:
      size = catalog::kFileRecordSize;
      break;
    case catalog::kFolderThreadRecord:
    case catalog::kFileThreadRecord:
      if (available <= catalog::kThreadName) return 0;
      if (data[catalog::kThreadName] > catalog::kMaxNameLength) return 0;
      size = catalog::kThreadName + 1 + data[catalog::kThreadName];
      break;
    default:  // a type this engine does not know: passed on as it stands
      size = available < catalog::kRecordBufferSize ? available : catalog::kRecordBufferSize;
      break;
  }
  return size <= available ? size : 0;
}

// The child node number of an index record, or 0 when the record cannot hold one.
uint32_t IndexChild(const NodeView& node, size_t index) {
  const uint8_t* record = node.Record(index);
  const size_t keyLength = PaddedKeyLength(record[0]);
  if (keyLength + 4 > node.RecordLength(index)) return 0;
  return GetU32(record + keyLength);
}

}  // namespace

size_t MountedVolume::TreeExtentRecordOffset(int tree) {
  return tree == btree::kCatalogTree ? mdb::kCTExtRec : mdb::kXTExtRec;
}

uint8_t* MountedVolume::TreeHeader(int tree) const {
  return tree == btree::kCatalogTree ? catalogHeader_.data() : extentsHeader_.data();
}

// The nodes the tree file holds: no walk along one level can visit more.
uint32_t MountedVolume::TreeNodeCount(int tree) const {
  return GetU32(mdb_.data() + TreeFileSizeOffset(tree)) / uint32_t{btree::kNodeSize};
}

uint32_t MountedVolume::MapTreeBlock(int tree, uint32_t node) {
  if (!IsMounted() || !IsTree(tree)) return kNoBlock;
  return MapTreeNode(tree, node);
}

// Node n is 512-byte block n of the tree file: its allocation block is found in the MDB's
// three extents, then in the tree file's Extents overflow records.
uint32_t MountedVolume::MapTreeNode(int tree, uint32_t node) {
  uint32_t q = node / blocksPerAllocBlock_;
  const uint32_t r = node % blocksPerAllocBlock_;
  uint32_t allocBlock = 0;
  bool found = false;
  auto take = [&](uint32_t start, uint32_t count) {
    if (q < count) {
      allocBlock = start + q;
      found = true;
    } else {
      q -= count;
    }
    return found;
  };
  const uint8_t* record = mdb_.data() + TreeExtentRecordOffset(tree);
  for (size_t i = 0; i < kExtentsPerRecord && !found; ++i) {
    const ExtentDescriptor extent = ExtentAt(record, i);
    take(extent.start, extent.count);
  }
  // While mounting, only the MDB's extents are there to use.
  if (!found && IsMounted()) {
    for (const ExtentDescriptor& extent : TreeOverflowExtents(tree).extents) {
      if (take(extent.start, extent.count)) break;
    }
  }
  if (!found || allocBlock >= GetU16(mdb_.data() + mdb::kNmAlBlks)) return kNoBlock;
  return allocBlock * blocksPerAllocBlock_ + r + firstAllocBlock_;
}

// A tree file's overflow extents never change under this engine (tree files grow only
// within their MDB extents), so they are read from the Extents overflow B-tree once per
// mount, without disturbing the cursor of the operation that needed them.
const MountedVolume::TreeOverflow& MountedVolume::TreeOverflowExtents(int tree) {
  TreeOverflow& overflow = treeOverflow_[tree];
  // Mapping the Extents overflow B-tree through its own records is never needed on a sound
  // volume; a walk that asks for it finds nothing instead of recursing.
  if (overflow.loaded || loadingTreeOverflow_) return overflow;
  loadingTreeOverflow_ = true;
  const SearchState saved = search_;
  uint8_t slots[2][kBlockSize];
  std::memcpy(slots[0], ScratchArea(0), kBlockSize);
  std::memcpy(slots[1], ScratchArea(1), kBlockSize);

  for (const ExtentNode& node : OverflowExtentNodes(extents::kDataFork, TreeFileId(tree))) {
    overflow.extents.insert(overflow.extents.end(), node.extents.begin(), node.extents.end());
  }

  std::memcpy(ScratchArea(0), slots[0], kBlockSize);
  std::memcpy(ScratchArea(1), slots[1], kBlockSize);
  search_ = saved;
  overflow.loaded = true;
  loadingTreeOverflow_ = false;
  return overflow;
}

ExtentMap MountedVolume::OverflowExtentNodes(uint8_t forkType, uint32_t fileId) {
  ExtentMap nodes;
  KeyBuffer key{};
  RecordBuffer data{};
  const int16_t found =
      SearchRecord(btree::kExtentsTree, SearchKey::Extents(forkType, fileId, 0), key, data);
  if (found == kSearchTreeUnusable) return nodes;
  // A miss past the end of its leaf copied out the next leaf's first record while the
  // cursor stayed behind: step onto that record so that it is taken once.
  if (found == kSearchNotFound &&
      search_.cursorIndex >= NodeView(ScratchArea(0)).NumRecords() &&
      NextRecord(btree::kExtentsTree, key, data) != kTrue) {
    return nodes;
  }
  do {
    const ExtentsKeyView view(key.data());
    if (view.FileId() != fileId || view.ForkType() != forkType) break;
    ExtentNode node;
    const uint32_t end = ReadExtentNode(data.data(), view.StartBlock(), node);
    if (end > UINT16_MAX) break;  // beyond any file block: nothing further is addressable
    node.end = static_cast<uint16_t>(end);
    nodes.push_back(node);
  } while (NextRecord(btree::kExtentsTree, key, data) == kTrue);
  return nodes;
}

// Reads a node into a slot; false when it cannot be mapped or read, or its offset table
// is damaged.
bool MountedVolume::ReadNode(int tree, uint32_t node, uint8_t* slot) {
  const uint32_t block = MapTreeNode(tree, node);
  if (block == kNoBlock || ReadBlocks(block, 1, slot) != kStatusOk) return false;
  return NodeView(slot).WellFormed();
}

// Compares record `index`'s key with the search key: negative, 0 or positive as the
// record's key sorts before, equal to or after it. A key that does not fit its record
// sets `damaged`.
int MountedVolume::CompareKey(int tree, const NodeView& node, size_t index,
                              const SearchKey& key, bool& damaged) const {
  const uint8_t* record = node.Record(index);
  if (tree == btree::kCatalogTree) {
    const CatalogKeyView view(record, node.RecordLength(index));
    if (!view.Valid()) {
      damaged = true;
      return 0;
    }
    if (view.ParentId() != key.parentId) return Order(view.ParentId(), key.parentId);
    return CompareMacNames(view.Name(), key.name);
  }
  if (node.RecordLength(index) < extents::kKeySize) {
    damaged = true;
    return 0;
  }
  // File ID, then fork type, then first allocation block: the order of every volume.
  const ExtentsKeyView view(record);
  if (view.FileId() != key.fileId) return Order(view.FileId(), key.fileId);
  if (view.ForkType() != key.forkType) return Order(view.ForkType(), key.forkType);
  return Order(view.StartBlock(), key.startBlock);
}

bool MountedVolume::CopyRecordOut(int tree, const NodeView& node, size_t index,
                                  KeyBuffer& keyOut, RecordBuffer& dataOut) const {
  keyOut.fill(0);
  dataOut.fill(0);
  const uint8_t* record = node.Record(index);
  const size_t length = node.RecordLength(index);
  if (tree == btree::kExtentsTree) {
    if (length < extents::kLeafRecordSize) return false;
    std::memcpy(keyOut.data(), record, extents::kKeySize);
    std::memcpy(dataOut.data(), record + extents::kKeySize, kExtentRecordSize);
    return true;
  }
  const CatalogKeyView key(record, length);
  if (!key.Valid() || key.Length() > keyOut.size()) return false;
  const size_t dataSize = CatalogDataSize(record + key.Length(), length - key.Length());
  if (dataSize == 0) return false;
  std::memcpy(keyOut.data(), record, key.Length());
  std::memcpy(dataOut.data(), record + key.Length(), dataSize);
  return true;
}

int16_t MountedVolume::SearchRecord(int tree, const SearchKey& key, KeyBuffer& keyOut,
                                    RecordBuffer& dataOut) {
  if (!IsMounted() || !IsTree(tree)) return kSearchTreeUnusable;
  search_ = SearchState{};
  uint32_t node = GetU32(TreeHeader(tree) + btree::kRoot);
  uint8_t* slot = ScratchArea(0);
  if (node == 0 || !ReadNode(tree, node, slot)) return kSearchTreeUnusable;
  const NodeView view(slot);
  bool damaged = false;

  uint16_t level = 0;
  while (view.Type() == btree::kIndexNode) {
    // The leaf takes the last place of the search path; a deeper tree is not walked.
    if (level + 1u >= kMaxTreeDepth || view.NumRecords() == 0) return kSearchTreeUnusable;
    // Record 0 is never compared: the first index key counts as lower than any key.
    size_t i = 1;
    while (i < view.NumRecords() && CompareKey(tree, view, i, key, damaged) <= 0 && !damaged) ++i;
    if (damaged) return kSearchTreeUnusable;
    search_.pathIndex[level] = static_cast<uint16_t>(i);
    search_.pathNode[level] = node;
    ++level;
    node = IndexChild(view, i - 1);
    if (node == 0 || !ReadNode(tree, node, slot)) return kSearchTreeUnusable;
  }
  if (view.Type() != btree::kLeafNode) return kSearchTreeUnusable;

  size_t i = 0;
  int order = 1;
  for (; i < view.NumRecords(); ++i) {
    order = CompareKey(tree, view, i, key, damaged);
    if (damaged) return kSearchTreeUnusable;
    if (order >= 0) break;
  }
  const bool exact = i < view.NumRecords() && order == 0;
  search_.indexLevels = level;
  search_.pathIndex[level] = static_cast<uint16_t>(i);
  search_.pathNode[level] = node;
  search_.cursorNode = node;
  search_.cursorIndex = static_cast<uint16_t>(i);
  search_.leavesVisited.insert(node);

  if (exact) {
    return CopyRecordOut(tree, view, i, keyOut, dataOut) ? kSearchFound : kSearchTreeUnusable;
  }
  if (tree == btree::kCatalogTree) return kSearchNotFound;

  // Extents tree: the record at the position (the first greater key) is copied out, from
  // the next leaf when the position lies past this leaf's last record.
  if (i < view.NumRecords()) {
    return CopyRecordOut(tree, view, i, keyOut, dataOut) ? kSearchNotFound : kSearchTreeUnusable;
  }
  if (view.FLink() == 0) {
    keyOut.fill(0);
    keyOut[extents::kKeyLen] = btree::kExtentsMaxKeyLength;
    keyOut[extents::kForkType] = extents::kResourceFork;
    PutU32(keyOut.data() + extents::kFileId, 0xFFFFFFFF);
    return kSearchNotFound;
  }
  uint8_t* next = ScratchArea(1);
  const NodeView nextView(next);
  if (!ReadNode(tree, view.FLink(), next) || nextView.Type() != btree::kLeafNode ||
      nextView.NumRecords() == 0 || !CopyRecordOut(tree, nextView, 0, keyOut, dataOut)) {
    return kSearchTreeUnusable;
  }
  return kSearchNotFound;
}

// Moves the cursor to the next leaf record. The walk ends at the last leaf, at a node that
// cannot be read or is not a leaf, at a leaf it has already passed (a chain that loops), or
// after more leaves than the tree file holds.
int16_t MountedVolume::NextRecord(int tree, KeyBuffer& keyOut, RecordBuffer& dataOut) {
  if (!IsMounted() || !IsTree(tree) || search_.cursorNode == 0) return kFalse;
  uint8_t* slot = ScratchArea(0);
  const NodeView view(slot);
  ++search_.cursorIndex;
  while (search_.cursorIndex >= view.NumRecords()) {
    const uint32_t next = view.FLink();
    search_.cursorIndex = 0;
    search_.cursorNode = next;
    if (next == 0) return kFalse;
    if (!search_.leavesVisited.insert(next).second ||
        search_.leavesVisited.size() > TreeNodeCount(tree) || !ReadNode(tree, next, slot) ||
        view.Type() != btree::kLeafNode) {
      search_.cursorNode = 0;
      return kFalse;
    }
  }
  if (!CopyRecordOut(tree, view, search_.cursorIndex, keyOut, dataOut)) {
    search_.cursorNode = 0;
    return kFalse;
  }
  return kTrue;
}

// Overwrites the data of the record under the cursor and writes its node. A catalog
// record keeps its key, its type and its last two (reserved) bytes; only folder and file
// records are rewritten.
int16_t MountedVolume::ReplaceRecord(int tree, const uint8_t* data) {
  if (!IsMounted() || !IsTree(tree) || search_.cursorNode == 0) return kFalse;
  uint8_t* slot = ScratchArea(0);
  const NodeView view(slot);
  if (search_.cursorIndex >= view.NumRecords()) return kFalse;
  uint8_t* record = slot + (view.Record(search_.cursorIndex) - slot);
  const size_t length = view.RecordLength(search_.cursorIndex);
  if (tree == btree::kCatalogTree) {
    const CatalogKeyView key(record, length);
    if (!key.Valid()) return kFalse;
    const uint8_t type = data[catalog::kRecordType];
    size_t size = 0;
    if (type == catalog::kFolderRecord) size = catalog::kFolderRecordSize;
    if (type == catalog::kFileRecord) size = catalog::kFileRecordSize;
    if (size == 0 || length < key.Length() + size || record[key.Length()] != type) return kFalse;
    constexpr size_t kReservedTail = 2;
    std::memcpy(record + key.Length(), data, size - kReservedTail);
  } else {
    if (length < extents::kLeafRecordSize) return kFalse;
    std::memcpy(record + extents::kKeySize, data, kExtentRecordSize);
  }
  const uint32_t block = MapTreeNode(tree, search_.cursorNode);
  if (block == kNoBlock || WriteBlocks(block, 1, slot) != kStatusOk) return kFalse;
  return kTrue;
}

}  // namespace tessaport

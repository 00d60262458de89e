// Opening a B-tree, searching it, walking its leaves, rewriting a record in place, and its
// node map (the header's map record and the map nodes linked from the header).
#include "hfs/btree.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/btree_header.h"
#include "hfs/btree_node.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

namespace {

// The bytes a catalog data record is copied out with, or 0 when the `available` bytes
// cannot hold it.
size_t CatalogDataSize(const uint8_t* data, size_t available) {
  // An empty span is answered 0 before the type byte is read, so the switch below never reads past
  // the record.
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
      // A thread record's size comes from its name length byte, which sits at kThreadName, so that
      // byte must lie inside `available`.
      if (available <= catalog::kThreadName) return 0;
      if (data[catalog::kThreadName] > catalog::kMaxNameLength) return 0;
      // The size is the bytes up to the name, plus the length byte, plus the name: a name length
      // of 5 gives kThreadName + 6 bytes.
      size = catalog::kThreadName + 1 + data[catalog::kThreadName];
      break;
    default:  // a type this engine does not know: passed on as it stands
      // Cut to the record buffer so that a copy of an unknown type always fits a RecordBuffer.
      size = std::min(available, catalog::kRecordBufferSize);
      break;
  }
  // A fixed-size folder or file record that runs past the node's record is answered 0, so callers
  // treat the record as damaged.
  return size <= available ? size : 0;
}

}  // namespace

// These accessors read straight from the pinned header node, so they reflect every edit made
// through header_.Edit() without a copy to keep in step.
uint32_t BTree::Root() const { return TreeHeaderView(header_.Bytes()).Root(); }
uint16_t BTree::Depth() const { return TreeHeaderView(header_.Bytes()).Depth(); }
uint32_t BTree::LeafRecords() const { return TreeHeaderView(header_.Bytes()).LeafRecords(); }
uint32_t BTree::TotalNodes() const { return TreeHeaderView(header_.Bytes()).TotalNodes(); }
uint32_t BTree::FreeNodes() const { return TreeHeaderView(header_.Bytes()).FreeNodes(); }

MountResult BTree::Open() {
  // Closing first drops any earlier map and bumps the stamp, so cursors from an earlier opening
  // are refused.
  Close();
  // The generation is taken before the reads, so the first Refresh after Open does not rebuild the
  // map again.
  seenGeneration_ = cache_.Generation();
  if (ReadNode(0, WriteOrder::kHeader, header_) != kStatusOk) return MountResult::kReadFailed;
  const NodeView view(header_.Bytes());
  const TreeHeaderView header(header_.Bytes());
  const uint32_t fileNodes = storage_.FileNodes();
  // Record 2 is the map record that LoadMap reads, hence at least 3 records. An empty tree has
  // root 0 and depth 0, and a non-empty one has neither.
  const bool sound = view.Type() == btree::kHeaderNode && view.WellFormed() &&
                     view.NumRecords() >= 3 &&
                     view.RecordLength(0) >= btree::kReservedRecord - btree::kFirstRecord &&
                     header.NodeSize() == btree::kNodeSize && header.TotalNodes() > 0 &&
                     header.TotalNodes() <= fileNodes && header.Root() < header.TotalNodes() &&
                     header.FreeNodes() < header.TotalNodes() && header.Depth() <= kMaxTreeDepth &&
                     (header.Root() == 0) == (header.Depth() == 0);
  if (!sound || !LoadMap()) {
    // Releasing the header leaves header_ false, which every later operation checks before it
    // touches the tree.
    Close();
    return MountResult::kDamaged;
  }
  return MountResult::kOk;
}

void BTree::Close() {
  map_.clear();
  header_.Release();
  freeHint_ = 0;
  // Bumping the stamp makes CursorValid refuse every cursor handed out while the tree was open.
  ++stamp_;
}

void BTree::Refresh() {
  // The generation only moves when the cache's blocks may differ from what this object derived
  // from them. Without a change there is nothing to rebuild.
  if (cache_.Generation() == seenGeneration_) return;
  seenGeneration_ = cache_.Generation();
  ++stamp_;
  // After a rollback, nodes below the old hint may be free again, so the search for a free node
  // starts over from node 0.
  freeHint_ = 0;
  // If LoadMap fails it leaves map_ empty. AddMapNodes then answers kDamaged, and TakeFreeNode
  // finds no node.
  if (header_) LoadMap();
}

bool BTree::CursorValid(const TreeCursor& cursor) const {
  // A closed tree has no pinned header, so even a cursor with a matching stamp is refused.
  return cursor.tree == this && cursor.stamp == stamp_ && header_;
}

Status BTree::ReadNode(uint32_t node, WriteOrder order, NodeCache::Ref& out) {
  const uint32_t block = storage_.NodeBlock(node);
  // A node beyond the extents the storage maps has no block, and it is reported like an unreadable
  // sector.
  if (block == kNoBlock) return kBiosSectorNotFound;
  return cache_.Read(block, order, out);
}

bool BTree::ReadWellFormed(uint32_t node, WriteOrder order, NodeCache::Ref& out) {
  // Node numbers are bounded by the header's total only while a header is pinned.
  if (header_ && node >= TotalNodes()) return false;
  if (ReadNode(node, order, out) != kStatusOk) return false;
  // The check mark is kept with the cached block, so each node's keys are verified once, not on
  // every read.
  if (out.Checked()) return true;
  const NodeView view(out.Bytes());
  if (!view.WellFormed()) return false;
  // Every key is checked here once, so that splits, merges and index keys built from any
  // record of the node can take its key as sound.
  for (size_t i = 0; i < view.NumRecords(); ++i) {
    if (RecordKeySize(catalog_, view.RecordBytes(i)) == 0) return false;
  }
  out.MarkChecked();
  return true;
}

// ---------------------------------------------------------------------------------------
// Search and walk

// Descends from the root to the leaf where `key` is or would go. Index nodes are scanned
// from record 1: record 0 counts as lower than any key, so a key below a node's first
// index key still reaches that node's first child.
SearchResult BTree::Descend(const SearchKey& key, TreePath& path) {
  path.clear();
  uint32_t node = Root();
  // Root 0 means an empty tree, and the path stays empty.
  if (node == 0) return SearchResult::kEmptyTree;
  for (size_t level = 0;; ++level) {
    NodeCache::Ref ref;
    // The depth limit stops a descent through index records that point back up the tree, which
    // would otherwise never end.
    if (level >= kMaxTreeDepth || !ReadWellFormed(node, WriteOrder::kNode, ref)) {
      return SearchResult::kDamaged;
    }
    const NodeView view(ref.Bytes());
    const size_t count = view.NumRecords();
    // above(i) is positive when record i's key sorts after `key`, zero when equal, and negative
    // when below.
    auto above = [&](size_t i) { return CompareRecordKey(catalog_, view.RecordBytes(i), key); };
    if (view.Type() == btree::kIndexNode) {
      // An index node with no record has no child to follow.
      if (count == 0) return SearchResult::kDamaged;
      // The first record from 1 on whose key is above `key` (records are in key order).
      size_t i = 1;
      // Binary search for the first record from 1 on above `key`. With index keys [k0, 10, 20, 30]
      // and key 25 it ends at 3, so record 2 (key 20) is followed. With key 5 it ends at 1, so
      // record 0 is followed.
      for (size_t end = count; i < end;) {
        const size_t middle = i + (end - i) / 2;
        if (above(middle) > 0) {
          end = middle;
        } else {
          i = middle + 1;
        }
      }
      path.push_back({node, static_cast<uint16_t>(i - 1)});
      node = IndexChild(catalog_, view.RecordBytes(i - 1));
      // Node 0 is the header, so an index record pointing there is damaged.
      if (node == 0) return SearchResult::kDamaged;
      continue;
    }
    if (view.Type() != btree::kLeafNode) return SearchResult::kDamaged;
    // The first record whose key is not below `key`.
    size_t i = 0;
    bool equal = false;
    // Lower bound: `equal` keeps the comparison at the last middle that narrowed `end`. Since i
    // finishes at that middle, it describes record i. Keys [3, 7, 9] searched for 7 end at i = 1,
    // equal.
    for (size_t end = count; i < end;) {
      const size_t middle = i + (end - i) / 2;
      const int order = above(middle);
      if (order >= 0) {
        end = middle;
        equal = order == 0;
      } else {
        i = middle + 1;
      }
    }
    path.push_back({node, static_cast<uint16_t>(i)});
    // When no record is at or above `key`, i equals count and the cursor stands in the gap after
    // the last record.
    return i < count && equal ? SearchResult::kFound : SearchResult::kNotFound;
  }
}

SearchResult BTree::Search(const SearchKey& key, TreeCursor& cursor) {
  Refresh();
  // The cursor is reset first, so a failed search leaves it with node 0, and a later Next on it
  // answers kEnd.
  cursor = TreeCursor{this, stamp_, 0, 0, false};
  if (!header_) return SearchResult::kDamaged;
  TreePath path;
  const SearchResult result = Descend(key, path);
  // Only a found or not-found search places the cursor. An empty or damaged tree leaves it at node
  // 0.
  if (result == SearchResult::kFound || result == SearchResult::kNotFound) {
    cursor.node = path.back().node;
    cursor.index = path.back().index;
    cursor.onRecord = result == SearchResult::kFound;
  }
  return result;
}

WalkResult BTree::Next(TreeCursor& cursor) {
  Refresh();
  if (!CursorValid(cursor)) return WalkResult::kStaleCursor;
  if (cursor.node == 0) return WalkResult::kEnd;
  NodeCache::Ref leaf;
  if (!ReadWellFormed(cursor.node, WriteOrder::kNode, leaf)) return WalkResult::kDamaged;
  const NodeView view(leaf.Bytes());
  if (view.Type() != btree::kLeafNode) return WalkResult::kDamaged;
  // A cursor in a gap moves onto the record at its index, and one on a record moves past it. After
  // a search that missed at gap 3, Next lands on record 3.
  const size_t index = cursor.onRecord ? cursor.index + 1u : cursor.index;
  if (index < view.NumRecords()) {
    cursor.index = static_cast<uint16_t>(index);
    cursor.onRecord = true;
    return WalkResult::kRecord;
  }
  const uint32_t next = view.FLink();
  // Node 0 marks a finished walk, so repeated calls keep answering kEnd.
  if (next == 0) {
    cursor.node = 0;
    cursor.onRecord = false;
    return WalkResult::kEnd;
  }
  // The next leaf must start above where this one ends: a chain that loops back or runs
  // out of order is damaged, and no record is handed out twice.
  NodeCache::Ref following;
  if (!ReadWellFormed(next, WriteOrder::kNode, following)) return WalkResult::kDamaged;
  const NodeView nextView(following.Bytes());
  // An empty leaf in the chain is taken as damaged, since its first key could not be ordered
  // against this leaf.
  if (nextView.Type() != btree::kLeafNode || nextView.NumRecords() == 0) {
    return WalkResult::kDamaged;
  }
  // The order check needs a last record here. An empty current leaf only happens for an empty
  // root, and it is skipped.
  if (view.NumRecords() > 0) {
    const std::span<const uint8_t> last = view.RecordBytes(view.NumRecords() - 1u);
    if (CompareRecordKey(catalog_, nextView.RecordBytes(0), KeyOfRecord(catalog_, last)) <= 0) {
      return WalkResult::kDamaged;
    }
  }
  cursor.node = next;
  cursor.index = 0;
  cursor.onRecord = true;
  return WalkResult::kRecord;
}

WalkResult BTree::Current(const TreeCursor& cursor, KeyBuffer& keyOut, RecordBuffer& dataOut) {
  Refresh();
  // The buffers are zeroed before any check, so a failed call hands out no bytes from an earlier
  // record, and short keys are padded with zeros.
  keyOut.fill(0);
  dataOut.fill(0);
  if (!CursorValid(cursor)) return WalkResult::kStaleCursor;
  if (cursor.node == 0 || !cursor.onRecord) return WalkResult::kEnd;
  NodeCache::Ref leaf;
  if (!ReadWellFormed(cursor.node, WriteOrder::kNode, leaf)) return WalkResult::kDamaged;
  const NodeView view(leaf.Bytes());
  if (view.Type() != btree::kLeafNode || cursor.index >= view.NumRecords()) {
    return WalkResult::kDamaged;
  }
  std::span<const uint8_t> key;
  std::span<const uint8_t> data;
  // A key larger than KeyBuffer is refused before the copy. The data size already comes bounded
  // from SplitRecord.
  if (!SplitRecord(view.RecordBytes(cursor.index), key, data) || key.size() > keyOut.size()) {
    return WalkResult::kDamaged;
  }
  std::memcpy(keyOut.data(), key.data(), key.size());
  std::memcpy(dataOut.data(), data.data(), data.size());
  return WalkResult::kRecord;
}

// A leaf record's key (with its padded length) and its data (the size of its type).
bool BTree::SplitRecord(std::span<const uint8_t> record, std::span<const uint8_t>& key,
                        std::span<const uint8_t>& data) const {
  const size_t keySize = RecordKeySize(catalog_, record);
  if (keySize == 0) return false;
  size_t dataSize = kExtentRecordSize;
  // Catalog data takes the size of its record type. Extents data is always kExtentRecordSize, but
  // only when the whole leaf record is present.
  if (catalog_) {
    dataSize = CatalogDataSize(record.data() + keySize, record.size() - keySize);
  } else if (record.size() < extents::kLeafRecordSize) {
    dataSize = 0;
  }
  if (dataSize == 0) return false;
  key = record.first(keySize);
  data = record.subspan(keySize, dataSize);
  return true;
}

WalkResult BTree::Walk(TreeCursor& cursor, const RecordVisitor& visit) {
  while (true) {
    // Onto the next record, into the next leaf when this one is done (checked as Next does).
    const WalkResult moved = Next(cursor);
    if (moved != WalkResult::kRecord) return moved;
    NodeCache::Ref leaf;
    if (!ReadWellFormed(cursor.node, WriteOrder::kNode, leaf)) return WalkResult::kDamaged;
    const NodeView view(leaf.Bytes());
    // The rest of this leaf's records are visited from the one node read. Afterwards the cursor
    // stands on the leaf's last record, so the next Next crosses into the following leaf with the
    // order check.
    for (size_t i = cursor.index; i < view.NumRecords(); ++i) {
      cursor.index = static_cast<uint16_t>(i);
      std::span<const uint8_t> key;
      std::span<const uint8_t> data;
      if (!SplitRecord(view.RecordBytes(i), key, data)) return WalkResult::kDamaged;
      // Stopping leaves the cursor on the record just visited, so a later Walk resumes after it.
      if (!visit(key, data)) return WalkResult::kRecord;
    }
  }
}

// A catalog record keeps its key, its type and its last two (reserved) bytes; only folder
// and file records are rewritten.
TreeResult BTree::Replace(const TreeCursor& cursor, std::span<const uint8_t> data) {
  Refresh();
  // A cursor in a gap has no record to rewrite.
  if (!CursorValid(cursor) || cursor.node == 0 || !cursor.onRecord) return TreeResult::kRefused;
  NodeCache::Ref leaf;
  if (!ReadWellFormed(cursor.node, WriteOrder::kNode, leaf)) return TreeResult::kDamaged;
  const NodeView view(leaf.Bytes());
  if (view.Type() != btree::kLeafNode || cursor.index >= view.NumRecords()) {
    return TreeResult::kDamaged;
  }
  const std::span<const uint8_t> record = view.RecordBytes(cursor.index);
  const size_t keySize = RecordKeySize(catalog_, record);
  if (keySize == 0) return TreeResult::kDamaged;
  size_t size = 0;
  if (catalog_) {
    // The last two bytes of a folder or file record are reserved and kept as stored, so they are
    // neither copied nor required in `data`.
    constexpr size_t kReservedTail = 2;
    const uint8_t type = data.empty() ? 0 : data[catalog::kRecordType];
    if (type == catalog::kFolderRecord) size = catalog::kFolderRecordSize - kReservedTail;
    if (type == catalog::kFileRecord) size = catalog::kFileRecordSize - kReservedTail;
    if (size == 0 || data.size() < size || record.size() < keySize + size + kReservedTail ||
        record[keySize] != type) {
      return TreeResult::kRefused;
    }
  } else {
    size = kExtentRecordSize;
    if (data.size() < size || record.size() < keySize + size) return TreeResult::kRefused;
  }
  // The rewrite goes through the cache's edit, and the stamp is left alone: the tree's shape and
  // keys do not change, so cursors stay valid.
  uint8_t* bytes = NodeEditor(leaf.Edit()).MutableRecord(cursor.index);
  std::memcpy(bytes + keySize, data.data(), size);
  return TreeResult::kDone;
}

// ---------------------------------------------------------------------------------------
// Node map

// The header's map record (its length from the header's offset table), then the map
// record of each map node linked from the header, each its length from its own table.
bool BTree::LoadMap() {
  map_.clear();
  NodeCache::Ref header;
  if (ReadNode(0, WriteOrder::kHeader, header) != kStatusOk) return false;
  const NodeView view(header.Bytes());
  if (!view.WellFormed() || view.NumRecords() < 3) return false;
  // Offsets are kept relative to the node, so the pinned Ref's bytes can be reached again after
  // edits.
  const auto headerOffset = static_cast<size_t>(view.Record(2) - view.Bytes());
  const size_t headerBits = view.RecordLength(2) * 8;
  uint32_t next = view.FLink();
  map_.push_back({std::move(header), 0, headerOffset, headerBits});
  const uint32_t total = TotalNodes();
  // `seen` bounds the chain by the node count, so a chain of map nodes that loops ends as damage
  // instead of running forever.
  for (uint32_t seen = 0; next != 0; ++seen) {
    NodeCache::Ref node;
    // Map nodes are read with the header's write order.
    if (seen >= total || next >= total || ReadNode(next, WriteOrder::kHeader, node) != kStatusOk) {
      map_.clear();
      return false;
    }
    const NodeView mapView(node.Bytes());
    // Each linked node must be a well-formed map node with a record.
    if (mapView.Type() != btree::kMapNode || !mapView.WellFormed() || mapView.NumRecords() == 0) {
      map_.clear();
      return false;
    }
    const auto offset = static_cast<size_t>(mapView.Record(0) - mapView.Bytes());
    const size_t bits = mapView.RecordLength(0) * 8;
    const uint32_t number = next;
    next = mapView.FLink();
    map_.push_back({std::move(node), number, offset, bits});
  }
  return true;
}

size_t BTree::MapCapacity() const {
  size_t bits = 0;
  for (const MapRecord& record : map_) bits += record.bits;
  return bits;
}

// Map records number nodes one after another. If the header's record held 2,048 bits, node 2,050
// would be bit 2 of the first map node's record.
bool BTree::MapBit(uint32_t node, MapRecord*& record, size_t& bit) {
  size_t base = 0;
  for (MapRecord& candidate : map_) {
    if (node < base + candidate.bits) {
      record = &candidate;
      bit = node - base;
      return true;
    }
    base += candidate.bits;
  }
  return false;
}

uint32_t BTree::TakeFreeNode() {
  const uint32_t total = TotalNodes();
  size_t base = 0;
  for (MapRecord& record : map_) {
    const uint8_t* bytes = record.node.Bytes() + record.offset;
    // The hint only ever lies at or below the first free node, so whole bytes before it are
    // skipped. A record starting past the hint is scanned from its first byte.
    const size_t firstByte = freeHint_ > base ? (freeHint_ - base) / 8 : 0;
    for (size_t byte = firstByte; byte * 8 < record.bits; ++byte) {
      if (bytes[byte] == 0xFF) continue;
      for (size_t bit = 0; bit < 8; ++bit) {
        const size_t node = base + byte * 8 + bit;
        // Bits past the header's total stand for nodes the file does not have, so the search stops
        // there.
        if (node >= total) return kNoBlock;
        const auto mask = static_cast<uint8_t>(0x80 >> bit);
        if ((bytes[byte] & mask) != 0) continue;
        record.node.Edit()[record.offset + byte] |= mask;
        TreeHeaderEditor header(header_.Edit());
        header.SetFreeNodes(header.FreeNodes() - 1);
        // The next search starts after this node, since nothing below it is free any more.
        freeHint_ = static_cast<uint32_t>(node + 1);
        return static_cast<uint32_t>(node);
      }
    }
    base += record.bits;
    if (base >= total) break;
  }
  return kNoBlock;
}

void BTree::FreeNode(uint32_t node) {
  Refresh();
  MapRecord* record = nullptr;
  size_t bit = 0;
  if (!header_ || node >= TotalNodes() || !MapBit(node, record, bit)) return;
  const auto mask = static_cast<uint8_t>(0x80 >> (bit % 8));
  // A node already free is left alone, so freeing it twice never raises the free count twice.
  if ((record->node.Bytes()[record->offset + bit / 8] & mask) == 0) return;
  record->node.Edit()[record->offset + bit / 8] &= static_cast<uint8_t>(~mask);
  TreeHeaderEditor header(header_.Edit());
  header.SetFreeNodes(header.FreeNodes() + 1);
  // The hint moves down to this node, keeping the rule that no free node lies below it.
  freeHint_ = std::min(freeHint_, node);
}

void BTree::SetLeafRecords(uint32_t count) {
  Refresh();
  if (header_ && LeafRecords() != count) TreeHeaderEditor(header_.Edit()).SetLeafRecords(count);
}

uint32_t BTree::RecountFreeNodes() {
  Refresh();
  if (!header_) return 0;
  const uint32_t total = TotalNodes();
  uint32_t free = 0;
  for (uint32_t node = 0; node < total; ++node) {
    MapRecord* record = nullptr;
    size_t bit = 0;
    // The map may track fewer nodes than the total. Nodes past it are not counted.
    if (!MapBit(node, record, bit)) break;
    const auto mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    free += (record->node.Bytes()[record->offset + bit / 8] & mask) == 0 ? 1 : 0;
  }
  if (FreeNodes() != free) TreeHeaderEditor(header_.Edit()).SetFreeNodes(free);
  return free;
}

// Keeps a finished insertion or deletion, with a new stamp that refuses older cursors, or
// takes a failed one back.
TreeResult BTree::Settle(const NodeCache::Savepoint& savepoint, TreeResult result) {
  if (result == TreeResult::kDone) {
    // Only a finished change moves the stamp, so cursors from before an insertion or deletion are
    // refused.
    ++stamp_;
    cache_.Release(savepoint);
  } else {
    cache_.RollbackTo(savepoint);
  }
  return result;
}

uint32_t BTree::AllocNode() {
  Refresh();
  if (!header_) return kNoBlock;
  // The savepoint lets a partial growth (file extended but map nodes not written) be undone as a
  // whole.
  const NodeCache::Savepoint savepoint = cache_.MakeSavepoint();
  if (EnsureFreeNodes(1) != TreeResult::kDone) {
    cache_.RollbackTo(savepoint);
    return kNoBlock;
  }
  cache_.Release(savepoint);
  // EnsureFreeNodes made at least one node free, so TakeFreeNode finds one.
  return TakeFreeNode();
}

// Grows the tree file until `count` nodes are free. Space past what the map records track
// gets map nodes, taken from the start of the new space and linked after the last one.
TreeResult BTree::EnsureFreeNodes(uint32_t count) {
  while (FreeNodes() < count) {
    const uint32_t oldTotal = TotalNodes();
    // Grows by the shortfall: with 100 nodes, 0 free and `count` 3, it asks for 103.
    const TreeResult grown = storage_.Grow(oldTotal + (count - FreeNodes()));
    if (grown != TreeResult::kDone) return grown;
    const uint32_t newTotal = storage_.FileNodes();
    // Storage that did not grow means the volume has no room, and looping again would never end.
    if (newTotal <= oldTotal) return TreeResult::kFull;
    TreeHeaderEditor header(header_.Edit());
    header.SetTotalNodes(newTotal);
    header.SetFreeNodes(header.FreeNodes() + (newTotal - oldTotal));
    const size_t capacity = MapCapacity();
    if (newTotal > capacity) {
      // Rounds up: a shortfall of one bit past the capacity still needs a whole map node.
      const auto mapNodes = static_cast<uint32_t>((newTotal - capacity + btree::kMapNodeBits - 1) /
                                                  btree::kMapNodeBits);
      // The new map nodes are taken from the new space and marked used, so the free count drops.
      // The loop checks it again.
      const TreeResult added = AddMapNodes(oldTotal, mapNodes);
      if (added != TreeResult::kDone) return added;
    }
  }
  return TreeResult::kDone;
}

TreeResult BTree::AddMapNodes(uint32_t firstNewNode, uint32_t count) {
  // Without the header's record there is no map to link the new nodes after.
  if (map_.empty()) return TreeResult::kDamaged;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t number = firstNewNode + i;
    NodeCache::Ref node;
    // A new node is read with the new-node write order, and its old bytes are replaced by Init.
    if (ReadNode(number, WriteOrder::kNewNode, node) != kStatusOk) return TreeResult::kDamaged;
    NodeEditor editor(node.Edit());
    editor.Init(btree::kMapNode, 0);
    const uint8_t record[btree::kMapNodeRecordSize] = {};
    editor.AppendRecord(record);
    MapRecord& last = map_.back();
    editor.SetBLink(last.number);  // 0 after the header
    NodeEditor(last.node.Edit()).SetFLink(number);
    // A map node's record always starts at the first record offset and holds kMapNodeBits bits.
    map_.push_back({std::move(node), number, btree::kFirstRecord, btree::kMapNodeBits});
  }
  // The new nodes are marked only after all of them are linked, because a new node's own bit may
  // lie in a map record added in this same call.
  for (uint32_t i = 0; i < count; ++i) {
    MapRecord* record = nullptr;
    size_t bit = 0;
    if (!MapBit(firstNewNode + i, record, bit)) return TreeResult::kDamaged;
    record->node.Edit()[record->offset + bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
  }
  TreeHeaderEditor header(header_.Edit());
  header.SetFreeNodes(header.FreeNodes() - count);
  return TreeResult::kDone;
}

}  // namespace tessaport

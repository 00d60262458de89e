// Inserting a record: the place from a search, every node the insertion needs obtained
// first, then splits up the search path (to a new root when the root splits), and new
// first keys carried up to the index records that name their nodes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hfs/btree.h"
#include "hfs/btree_header.h"
#include "hfs/btree_node.h"

namespace tessaport {

namespace {

using Record = std::vector<uint8_t>;

constexpr size_t kNodeOverhead = btree::kFirstRecord + 2;  // descriptor, free-space entry

bool Fits(const std::vector<Record>& records, size_t from, size_t to) {
  size_t bytes = kNodeOverhead;
  for (size_t i = from; i < to; ++i) bytes += records[i].size() + 2;
  return bytes <= btree::kNodeSize;
}

size_t Bytes(const std::vector<Record>& records, size_t from, size_t to) {
  size_t bytes = 0;
  for (size_t i = from; i < to; ++i) bytes += records[i].size();
  return bytes;
}

// Where a full node's records and the new one (`records`, the new one at `inserted`) are
// split: records [0, k) stay, [k, n) move to the new node. Both halves must fit, so the
// new record always finds room; among the splits that fit, the one closest to equal
// halves, except that a record added at the end of the last node of its level goes alone
// into the new node (names copied in order fill their nodes). 0 when no split fits.
size_t SplitPoint(const std::vector<Record>& records, size_t inserted, bool lastOfLevel) {
  const size_t n = records.size();
  if (lastOfLevel && inserted == n - 1 && Fits(records, 0, n - 1) && Fits(records, n - 1, n)) {
    return n - 1;
  }
  size_t best = 0;
  size_t bestDifference = SIZE_MAX;
  for (size_t k = 1; k < n; ++k) {
    if (!Fits(records, 0, k) || !Fits(records, k, n)) continue;
    const size_t left = Bytes(records, 0, k);
    const size_t right = Bytes(records, k, n);
    const size_t difference = left > right ? left - right : right - left;
    if (difference < bestDifference) {
      best = k;
      bestDifference = difference;
    }
  }
  return best;
}

std::vector<Record> RecordsOf(const NodeView& view) {
  std::vector<Record> records;
  for (size_t i = 0; i < view.NumRecords(); ++i) {
    const std::span<const uint8_t> bytes = view.RecordBytes(i);
    records.emplace_back(bytes.begin(), bytes.end());
  }
  return records;
}

}  // namespace

TreeResult BTree::Insert(std::span<const uint8_t> key, std::span<const uint8_t> data,
                         TreeCursor* placed) {
  Refresh();
  if (!header_ || key.empty()) return TreeResult::kDamaged;
  // The record: the key padded to even, then the data padded to even.
  const size_t keySize = catalog_ ? PaddedKeyLength(key[0]) : extents::kKeySize;
  if (key.size() > keySize || key.size() + 1 < keySize) return TreeResult::kRefused;
  Record record(key.begin(), key.end());
  record.resize(keySize, 0);
  record.insert(record.end(), data.begin(), data.end());
  if (record.size() % 2 != 0) record.push_back(0);
  if (RecordKeySize(catalog_, record) != keySize ||
      record.size() + kNodeOverhead + 2 > btree::kNodeSize) {
    return TreeResult::kRefused;
  }
  const NodeCache::Savepoint savepoint = cache_.MakeSavepoint();
  PathStep at;
  const TreeResult result = Settle(savepoint, DoInsert(record, KeyOfRecord(catalog_, record), at));
  if (placed != nullptr && result == TreeResult::kDone) {
    *placed = TreeCursor{this, stamp_, at.node, at.index, true};
  }
  return result;
}

// `placed` answers the leaf and index where the record went.
TreeResult BTree::DoInsert(std::span<const uint8_t> record, const SearchKey& key,
                           PathStep& placed) {
  if (Root() == 0) {
    const TreeResult room = EnsureFreeNodes(1);
    if (room != TreeResult::kDone) return room;
    const uint32_t number = TakeFreeNode();
    NodeCache::Ref leaf;
    if (number == kNoBlock) return TreeResult::kFull;
    if (ReadNode(number, WriteOrder::kNewNode, leaf) != kStatusOk) return TreeResult::kDamaged;
    NodeEditor editor(leaf.Edit());
    editor.Init(btree::kLeafNode, 1);
    editor.AppendRecord(record);
    TreeHeaderEditor header(header_.Edit());
    header.SetRoot(number);
    header.SetDepth(1);
    header.SetFirstLeaf(number);
    header.SetLastLeaf(number);
    header.SetLeafRecords(1);
    placed = {number, 0};
    return TreeResult::kDone;
  }

  TreePath path;
  const SearchResult found = Descend(key, path);
  if (found == SearchResult::kFound) return TreeResult::kRefused;
  if (found != SearchResult::kNotFound) return TreeResult::kDamaged;

  // Count the nodes the insertion needs: one per node that splits, one more for a new root.
  const size_t indexRecordSize = catalog_ ? catalog::kIndexRecordSize : extents::kIndexRecordSize;
  uint32_t needed = 0;
  size_t pendingSize = record.size();
  for (size_t level = path.size(); level-- > 0;) {
    NodeCache::Ref node;
    if (!ReadWellFormed(path[level].node, WriteOrder::kNode, node)) return TreeResult::kDamaged;
    if (pendingSize <= NodeView(node.Bytes()).Room()) break;
    ++needed;
    pendingSize = indexRecordSize;
    if (level == 0) ++needed;
  }
  const TreeResult room = EnsureFreeNodes(needed);
  if (room != TreeResult::kDone) return room;

  Record pending(record.begin(), record.end());
  size_t insertAt = path.back().index;
  for (size_t level = path.size() - 1;; --level) {
    const bool leafLevel = level == path.size() - 1;
    NodeCache::Ref node;
    if (!ReadWellFormed(path[level].node, WriteOrder::kNode, node)) return TreeResult::kDamaged;
    NodeEditor editor(node.Edit());
    if (pending.size() <= editor.Room()) {
      editor.InsertRecord(insertAt, pending);
      if (leafLevel) placed = {path[level].node, static_cast<uint16_t>(insertAt)};
      if (insertAt == 0 && level > 0) {
        const TreeResult carried = CarryFirstKeyUp(path, level);
        if (carried != TreeResult::kDone) return carried;
      }
      break;
    }

    // Split: the node keeps records [0, k) and a new node to its right takes the rest.
    std::vector<Record> records = RecordsOf(editor);
    records.insert(records.begin() + static_cast<ptrdiff_t>(insertAt), pending);
    const uint32_t next = editor.FLink();
    const size_t k = SplitPoint(records, insertAt, next == 0);
    const uint32_t sibling = TakeFreeNode();
    if (k == 0 || sibling == kNoBlock) return TreeResult::kDamaged;
    NodeCache::Ref right;
    if (ReadNode(sibling, WriteOrder::kNewNode, right) != kStatusOk) return TreeResult::kDamaged;
    const uint8_t type = editor.Type();
    const uint8_t height = editor.Height();
    const uint32_t previous = editor.BLink();
    editor.Init(type, height);
    editor.SetBLink(previous);
    editor.SetFLink(sibling);
    for (size_t i = 0; i < k; ++i) editor.AppendRecord(records[i]);
    NodeEditor rightEditor(right.Edit());
    rightEditor.Init(type, height);
    rightEditor.SetBLink(path[level].node);
    rightEditor.SetFLink(next);
    for (size_t i = k; i < records.size(); ++i) rightEditor.AppendRecord(records[i]);
    if (leafLevel) {
      placed = insertAt < k ? PathStep{path[level].node, static_cast<uint16_t>(insertAt)}
                            : PathStep{sibling, static_cast<uint16_t>(insertAt - k)};
    }
    if (next != 0) {
      NodeCache::Ref successor;
      if (!ReadWellFormed(next, WriteOrder::kNode, successor)) return TreeResult::kDamaged;
      NodeEditor(successor.Edit()).SetBLink(sibling);
    } else if (leafLevel) {
      TreeHeaderEditor(header_.Edit()).SetLastLeaf(sibling);
    }
    if (insertAt == 0 && level > 0) {
      const TreeResult carried = CarryFirstKeyUp(path, level);
      if (carried != TreeResult::kDone) return carried;
    }
    Record siblingIndex = IndexRecord(catalog_, records[k], sibling);
    if (level == 0) {
      // The root split: a new root above the two halves.
      const uint32_t number = TakeFreeNode();
      NodeCache::Ref root;
      if (number == kNoBlock || ReadNode(number, WriteOrder::kNewNode, root) != kStatusOk) {
        return TreeResult::kDamaged;
      }
      NodeEditor rootEditor(root.Edit());
      rootEditor.Init(btree::kIndexNode, static_cast<uint8_t>(height + 1));
      rootEditor.AppendRecord(IndexRecord(catalog_, records[0], path[0].node));
      rootEditor.AppendRecord(siblingIndex);
      TreeHeaderEditor header(header_.Edit());
      header.SetRoot(number);
      header.SetDepth(static_cast<uint16_t>(header.Depth() + 1));
      break;
    }
    pending = std::move(siblingIndex);
    insertAt = path[level - 1].index + 1u;
  }
  TreeHeaderEditor header(header_.Edit());
  header.SetLeafRecords(header.LeafRecords() + 1);
  return TreeResult::kDone;
}

// The node at `level` of the path has a new first record: the index record that names it
// takes its key, and so on up while that record is the first of its node.
TreeResult BTree::CarryFirstKeyUp(const TreePath& path, size_t level) {
  for (; level > 0; --level) {
    NodeCache::Ref child;
    NodeCache::Ref parent;
    if (!ReadWellFormed(path[level].node, WriteOrder::kNode, child) ||
        !ReadWellFormed(path[level - 1].node, WriteOrder::kNode, parent)) {
      return TreeResult::kDamaged;
    }
    const NodeView childView(child.Bytes());
    const size_t index = path[level - 1].index;
    NodeEditor parentEditor(parent.Edit());
    const size_t keySize = catalog_ ? catalog::kKeyBufferSize : extents::kKeySize;
    if (childView.NumRecords() == 0 || index >= parentEditor.NumRecords() ||
        parentEditor.RecordLength(index) < keySize + 4) {
      return TreeResult::kDamaged;
    }
    SetIndexKey(catalog_, parentEditor.MutableRecord(index), childView.RecordBytes(0));
    if (index != 0) break;
  }
  return TreeResult::kDone;
}

}  // namespace tessaport

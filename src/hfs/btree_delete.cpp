// Deleting a record: a node left empty is unlinked from its level, zeroed and given back to
// the node map, and the removal goes on with the index record that named it; a new first
// key is carried up; a root index node left with one record gives way to its child.
// Nodes are never merged.
#include <cstring>

#include "hfs/btree.h"
#include "hfs/btree_header.h"
#include "hfs/btree_node.h"

namespace tessaport {

TreeResult BTree::Delete(const SearchKey& key, std::vector<uint8_t>* removedData) {
  Refresh();
  if (!header_) return TreeResult::kDamaged;
  const NodeCache::Savepoint savepoint = cache_.MakeSavepoint();
  return Settle(savepoint, DoDelete(key, removedData));
}

TreeResult BTree::DoDelete(const SearchKey& key, std::vector<uint8_t>* removedData) {
  TreePath path;
  const SearchResult found = Descend(key, path);
  if (found == SearchResult::kNotFound || found == SearchResult::kEmptyTree) {
    return TreeResult::kRefused;
  }
  if (found != SearchResult::kFound) return TreeResult::kDamaged;

  const size_t leafLevel = path.size() - 1;
  if (removedData != nullptr) {
    NodeCache::Ref leaf;
    if (!ReadWellFormed(path[leafLevel].node, WriteOrder::kNode, leaf)) return TreeResult::kDamaged;
    const std::span<const uint8_t> record =
        NodeView(leaf.Bytes()).RecordBytes(path[leafLevel].index);
    const size_t keySize = RecordKeySize(catalog_, record);
    removedData->assign(record.begin() + static_cast<ptrdiff_t>(keySize), record.end());
  }

  size_t level = leafLevel;
  while (true) {
    NodeCache::Ref node;
    if (!ReadWellFormed(path[level].node, WriteOrder::kNode, node)) return TreeResult::kDamaged;
    if (NodeView(node.Bytes()).NumRecords() > 1) break;
    // Its only record goes: the node leaves the tree.
    const TreeResult unlinked = Unlink(node, level == leafLevel);
    if (unlinked != TreeResult::kDone) return unlinked;
    std::memset(node.Edit(), 0, btree::kNodeSize);
    FreeNode(path[level].node);
    if (level == 0) {
      TreeHeaderEditor header(header_.Edit());
      header.SetRoot(0);
      header.SetDepth(0);
      header.SetFirstLeaf(0);
      header.SetLastLeaf(0);
      header.SetLeafRecords(0);
      return TreeResult::kDone;
    }
    --level;
  }

  NodeCache::Ref node;
  if (!ReadWellFormed(path[level].node, WriteOrder::kNode, node)) return TreeResult::kDamaged;
  const size_t index = path[level].index;
  NodeEditor editor(node.Edit());
  if (index >= editor.NumRecords()) return TreeResult::kDamaged;
  editor.RemoveRecord(index);
  if (index == 0 && level > 0) {
    const TreeResult carried = CarryFirstKeyUp(path, level);
    if (carried != TreeResult::kDone) return carried;
  }
  const TreeResult collapsed = Collapse();
  if (collapsed != TreeResult::kDone) return collapsed;
  TreeHeaderEditor header(header_.Edit());
  header.SetLeafRecords(header.LeafRecords() - 1);
  return TreeResult::kDone;
}

// Takes a node out of its level: its neighbours link to each other, and at the leaf level
// the header's first and last leaf follow.
TreeResult BTree::Unlink(NodeCache::Ref& node, bool leafLevel) {
  const NodeView view(node.Bytes());
  const uint32_t next = view.FLink();
  const uint32_t previous = view.BLink();
  if (previous != 0) {
    NodeCache::Ref before;
    if (!ReadWellFormed(previous, WriteOrder::kNode, before)) return TreeResult::kDamaged;
    NodeEditor(before.Edit()).SetFLink(next);
  } else if (leafLevel) {
    TreeHeaderEditor(header_.Edit()).SetFirstLeaf(next);
  }
  if (next != 0) {
    NodeCache::Ref after;
    if (!ReadWellFormed(next, WriteOrder::kNode, after)) return TreeResult::kDamaged;
    NodeEditor(after.Edit()).SetBLink(previous);
  } else if (leafLevel) {
    TreeHeaderEditor(header_.Edit()).SetLastLeaf(previous);
  }
  return TreeResult::kDone;
}

// While the root is an index node with a single record, its child becomes the root.
TreeResult BTree::Collapse() {
  while (Depth() > 1) {
    NodeCache::Ref root;
    if (!ReadWellFormed(Root(), WriteOrder::kNode, root)) return TreeResult::kDamaged;
    const NodeView view(root.Bytes());
    if (view.Type() != btree::kIndexNode || view.NumRecords() != 1) break;
    const uint32_t child = IndexChild(catalog_, view.RecordBytes(0));
    if (child == 0) return TreeResult::kDamaged;
    const uint32_t oldRoot = Root();
    std::memset(root.Edit(), 0, btree::kNodeSize);
    FreeNode(oldRoot);
    TreeHeaderEditor header(header_.Edit());
    header.SetRoot(child);
    header.SetDepth(static_cast<uint16_t>(header.Depth() - 1));
  }
  return TreeResult::kDone;
}

}  // namespace tessaport

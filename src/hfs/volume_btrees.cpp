// The B-tree operations of the mounted volume: thin members over the two BTree objects,
// each change in a transaction of its own (or of the caller's), the catalog's changes
// keeping the MDB's file and folder counts.
#include "disk/big_endian.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

uint32_t MountedVolume::MapTreeBlock(int tree, uint32_t node) {
  BTree* target = Tree(tree);
  return target == nullptr ? kNoBlock : target->NodeBlock(node);
}

SearchResult MountedVolume::SearchRecord(int tree, const SearchKey& key, TreeCursor& cursor,
                                         KeyBuffer& keyOut, RecordBuffer& dataOut) {
  keyOut.fill(0);
  dataOut.fill(0);
  cursor = {};
  BTree* target = Tree(tree);
  if (target == nullptr) return SearchResult::kDamaged;
  const SearchResult result = target->Search(key, cursor);
  if (result == SearchResult::kFound) {
    return target->Current(cursor, keyOut, dataOut) == WalkResult::kRecord ? result
                                                                           : SearchResult::kDamaged;
  }
  if (result != SearchResult::kNotFound || target->IsCatalog()) return result;

  // An Extents overflow miss hands out the record at its place, from the next leaf when the
  // place lies past the end of this one, and the cursor moves on past it.
  TreeCursor next = cursor;
  const WalkResult moved = target->Next(next);
  if (moved == WalkResult::kEnd) {
    keyOut[extents::kKeyLen] = btree::kExtentsMaxKeyLength;
    keyOut[extents::kForkType] = extents::kResourceFork;
    PutU32(keyOut.data() + extents::kFileId, 0xFFFFFFFF);
    cursor = next;
    return result;
  }
  if (moved != WalkResult::kRecord ||
      target->Current(next, keyOut, dataOut) != WalkResult::kRecord) {
    return SearchResult::kDamaged;
  }
  cursor = next;
  ++cursor.index;
  cursor.onRecord = false;
  return result;
}

WalkResult MountedVolume::NextRecord(int tree, TreeCursor& cursor, KeyBuffer& keyOut,
                                     RecordBuffer& dataOut) {
  keyOut.fill(0);
  dataOut.fill(0);
  BTree* target = Tree(tree);
  if (target == nullptr) return WalkResult::kStaleCursor;
  const WalkResult moved = target->Next(cursor);
  if (moved != WalkResult::kRecord) return moved;
  return target->Current(cursor, keyOut, dataOut);
}

TreeResult MountedVolume::ReplaceRecord(int tree, const TreeCursor& cursor,
                                        std::span<const uint8_t> data) {
  BTree* target = Tree(tree);
  if (target == nullptr) return TreeResult::kRefused;
  if (readOnly_) return TreeResult::kReadOnly;
  Transaction transaction(*this);
  const TreeResult replaced = target->Replace(cursor, data);
  if (replaced != TreeResult::kDone) return replaced;
  return transaction.Commit();
}

// Folder and file records count in drDirCnt and drFilCnt, and, directly in the root, in
// drNmRtDirs and drNmFls; threads count nowhere.
void MountedVolume::CountCatalogRecord(std::span<const uint8_t> key, std::span<const uint8_t> data,
                                       int delta) {
  if (data.empty() || key.size() < catalog::kKeyName) return;
  const bool inRoot = GetU32(key.data() + catalog::kKeyParentId) == kRootFolderId;
  MdbEditor mdb = mdb_.Edit();
  switch (data[catalog::kRecordType]) {
    case catalog::kFolderRecord:
      mdb.SetFolderCount(mdb.FolderCount() + static_cast<uint32_t>(delta));
      if (inRoot) mdb.SetRootFolders(static_cast<uint16_t>(mdb.RootFolders() + delta));
      break;
    case catalog::kFileRecord:
      mdb.SetFileCount(mdb.FileCount() + static_cast<uint32_t>(delta));
      if (inRoot) mdb.SetRootFiles(static_cast<uint16_t>(mdb.RootFiles() + delta));
      break;
    default:
      break;
  }
}

TreeResult MountedVolume::InsertRecord(int tree, std::span<const uint8_t> key,
                                       std::span<const uint8_t> data, TreeCursor* placed) {
  BTree* target = Tree(tree);
  if (target == nullptr) return TreeResult::kRefused;
  if (readOnly_) return TreeResult::kReadOnly;
  Transaction transaction(*this);
  const TreeResult inserted = target->Insert(key, data, placed);
  if (inserted != TreeResult::kDone) return inserted;
  if (target->IsCatalog()) CountCatalogRecord(key, data, +1);
  return transaction.Commit();
}

TreeResult MountedVolume::DeleteRecord(int tree, const SearchKey& key) {
  BTree* target = Tree(tree);
  if (target == nullptr) return TreeResult::kRefused;
  if (readOnly_) return TreeResult::kReadOnly;
  Transaction transaction(*this);
  std::vector<uint8_t> removed;
  const TreeResult deleted = target->Delete(key, &removed);
  if (deleted != TreeResult::kDone) return deleted;
  if (target->IsCatalog()) {
    uint8_t keyBytes[catalog::kKeyName] = {};
    PutU32(keyBytes + catalog::kKeyParentId, key.parentId);
    CountCatalogRecord(keyBytes, removed, -1);
  }
  return transaction.Commit();
}

}  // namespace tessaport

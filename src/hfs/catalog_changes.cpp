// Changes to the catalog's namespace: creating folders, deleting files and folders,
// renaming and moving items. Each is one transaction: a step that fails takes back every
// step before it, so the catalog, the bitmap, the valences and the MDB's counts stay as
// they were. Folder threads, and file threads where a file has one, follow their items.
#include "disk/big_endian.h"
#include "hfs/mac_date.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

namespace {

// Folders nested deeper than this are taken as a loop of a damaged catalog.
constexpr int kMaxFolderDepth = 4096;

size_t RecordSize(uint8_t type) {
  return type == catalog::kFolderRecord ? catalog::kFolderRecordSize : catalog::kFileRecordSize;
}

uint32_t ItemId(const RecordBuffer& record) {
  return GetU32(record.data() + (record[catalog::kRecordType] == catalog::kFolderRecord
                                     ? catalog::kFolderId
                                     : catalog::kFileId));
}

// The item (parent, name) that a change is about: its key and record. kOk, kNotFound,
// kDamaged, or the refusal of a volume that cannot change.
FileResult FindItemToChange(MountedVolume& volume, const MacPathParts& parts, KeyBuffer& key,
                            RecordBuffer& record) {
  if (!volume.IsMounted()) return FileResult::kFailed;
  const FileResult ready = FileResultOf(volume.PrepareForChanges());
  if (ready != FileResult::kOk) return ready;
  if (parts.parentId < kRootFolderId) return FileResult::kNotFound;
  TreeCursor cursor;
  const SearchResult found = volume.SearchRecord(
      btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name), cursor, key, record);
  if (found == SearchResult::kDamaged) return FileResult::kDamaged;
  return found == SearchResult::kFound ? FileResult::kOk : FileResult::kNotFound;
}

// A file whose lock is honoured refuses to be deleted or renamed.
bool LockRefuses(const RecordBuffer& record, FileLocks locks) {
  return locks == FileLocks::kHonour && record[catalog::kRecordType] == catalog::kFileRecord &&
         (record[catalog::kFileFlags] & catalog::kFileLockedFlag) != 0;
}

}  // namespace

FileResult MountedVolume::CreateMacFolder(std::string_view path) {
  if (!IsMounted()) return FileResult::kFailed;
  return CreateMacFolder(SplitMacPath(path));
}

FileResult MountedVolume::CreateMacFolder(const MacPathParts& parts, uint32_t* folderId) {
  if (!IsMounted()) return FileResult::kFailed;
  const FileResult ready = FileResultOf(PrepareForChanges());
  if (ready != FileResult::kOk) return ready;
  if (parts.parentId < kRootFolderId) return FileResult::kNotFound;
  if (parts.name.empty()) return FileResult::kFailed;
  Transaction transaction(*this);
  const uint32_t id = NewCatalogId();
  if (id == 0) return FileResult::kFailed;
  const TreeResult folder = InsertRecord(
      btree::kCatalogTree, CatalogLeafKey(parts.parentId, parts.name), FolderRecord(id, MacDateNow()));
  if (folder != TreeResult::kDone) {
    return folder == TreeResult::kRefused ? FileResult::kFailed : FileResultOf(folder);
  }
  // The folder record goes again with the transaction when its thread cannot be added.
  const TreeResult thread =
      InsertRecord(btree::kCatalogTree, CatalogLeafKey(id, {}),
                   ThreadRecord(CatalogKind::kFolderThread, parts.parentId, parts.name));
  if (thread != TreeResult::kDone) {
    return thread == TreeResult::kRefused ? FileResult::kFailed : FileResultOf(thread);
  }
  if (AdjustValence(parts.parentId, 1) != Flag::kTrue) return FileResult::kFailed;
  const FileResult committed = FileResultOf(transaction.Commit());
  if (committed != FileResult::kOk) return committed;
  (void)FlushVolume();
  if (folderId != nullptr) *folderId = id;
  return committed;
}

// Gives back every block of both forks of a file record, its overflow records removed.
FileResult MountedVolume::FreeFileBlocks(const uint8_t* fileRecord) {
  const uint32_t fileId = GetU32(fileRecord + catalog::kFileId);
  for (const auto& [forkType, extentRecord] :
       {std::pair{extents::kDataFork, catalog::kDataExtents},
        std::pair{extents::kResourceFork, catalog::kRsrcExtents}}) {
    FileExtents fork(forkType, fileId);
    TreeResult result = fork.Load(fileRecord + extentRecord, extents_.get());
    if (result == TreeResult::kDone) result = fork.Truncate(0, bitmap_, extents_.get());
    if (result != TreeResult::kDone) return FileResultOf(result);
  }
  return FileResult::kOk;
}

// Rewrites the thread keyed by `id` (a folder's, or a file's where it has one) to name the
// item's new parent and name. No thread: nothing to do.
FileResult MountedVolume::RewriteThread(uint32_t id, uint32_t newParent, std::string_view newName) {
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const SearchResult found =
      SearchRecord(btree::kCatalogTree, SearchKey::Catalog(id, {}), cursor, key, record);
  if (found == SearchResult::kDamaged) return FileResult::kDamaged;
  if (found != SearchResult::kFound) return FileResult::kOk;
  const auto kind = static_cast<CatalogKind>(record[catalog::kRecordType]);
  if (kind != CatalogKind::kFolderThread && kind != CatalogKind::kFileThread) {
    return FileResult::kDamaged;
  }
  std::vector<uint8_t> thread = ThreadRecord(kind, newParent, newName);
  // Reserved bytes travel with the thread.
  std::copy(record.begin() + 1, record.begin() + catalog::kThreadParentId, thread.begin() + 1);
  TreeResult result = DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(id, {}));
  if (result == TreeResult::kDone) {
    result = InsertRecord(btree::kCatalogTree, CatalogLeafKey(id, {}), thread);
  }
  return result == TreeResult::kDone ? FileResult::kOk : FileResultOf(result);
}

FileResult MountedVolume::DeleteMacFile(std::string_view path, FileLocks locks) {
  if (!IsMounted()) return FileResult::kFailed;
  return DeleteMacFile(SplitMacPath(path), locks);
}

FileResult MountedVolume::DeleteMacFile(const MacPathParts& parts, FileLocks locks) {
  KeyBuffer key{};
  RecordBuffer record{};
  const FileResult found = FindItemToChange(*this, parts, key, record);
  if (found != FileResult::kOk) return found;
  if (record[catalog::kRecordType] != catalog::kFileRecord) return FileResult::kNotAFile;
  if (LockRefuses(record, locks)) return FileResult::kLocked;

  Transaction transaction(*this);
  FileResult result = FreeFileBlocks(record.data());
  if (result != FileResult::kOk) return result;
  if (DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name)) !=
      TreeResult::kDone) {
    return FileResult::kFailed;
  }
  // A file thread, where the file has one, goes with it.
  RecordBuffer thread{};
  TreeCursor cursor;
  const SearchResult threadFound = SearchRecord(
      btree::kCatalogTree, SearchKey::Catalog(ItemId(record), {}), cursor, key, thread);
  if (threadFound == SearchResult::kDamaged) return FileResult::kDamaged;
  if (threadFound == SearchResult::kFound &&
      thread[catalog::kRecordType] == catalog::kFileThreadRecord &&
      DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(ItemId(record), {})) !=
          TreeResult::kDone) {
    return FileResult::kFailed;
  }
  if (AdjustValence(parts.parentId, -1) != Flag::kTrue) return FileResult::kFailed;
  result = FileResultOf(transaction.Commit());
  if (result == FileResult::kOk) (void)FlushVolume();
  return result;
}

FileResult MountedVolume::DeleteMacFolder(std::string_view path) {
  if (!IsMounted()) return FileResult::kFailed;
  return DeleteMacFolder(SplitMacPath(path));
}

FileResult MountedVolume::DeleteMacFolder(const MacPathParts& parts) {
  KeyBuffer key{};
  RecordBuffer record{};
  const FileResult found = FindItemToChange(*this, parts, key, record);
  if (found != FileResult::kOk) return found;
  if (record[catalog::kRecordType] != catalog::kFolderRecord) return FileResult::kNotAFolder;
  if (GetU16(record.data() + catalog::kFolderValence) != 0) return FileResult::kFolderNotEmpty;

  Transaction transaction(*this);
  if (DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name)) !=
      TreeResult::kDone) {
    return FileResult::kFailed;
  }
  const TreeResult thread =
      DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(ItemId(record), {}));
  // A folder without a thread (a damaged catalog) still goes; anything else stops.
  if (thread != TreeResult::kDone && thread != TreeResult::kRefused) return FileResultOf(thread);
  if (AdjustValence(parts.parentId, -1) != Flag::kTrue) return FileResult::kFailed;
  const FileResult result = FileResultOf(transaction.Commit());
  if (result == FileResult::kOk) (void)FlushVolume();
  return result;
}

// True when `folderId` is `ancestorId` or lies inside it, found by climbing the threads.
bool MountedVolume::FolderIsInside(uint32_t folderId, uint32_t ancestorId) {
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  uint32_t at = folderId;
  for (int depth = 0; depth < kMaxFolderDepth; ++depth) {
    if (at == ancestorId) return true;
    if (at <= kRootFolderId) return false;
    if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(at, {}), cursor, key, record) !=
            SearchResult::kFound ||
        record[catalog::kRecordType] != catalog::kFolderThreadRecord) {
      return false;
    }
    at = GetU32(record.data() + catalog::kThreadParentId);
  }
  return true;  // no end in sight: refuse rather than risk a loop
}

// The record is inserted under its new key and removed under its old one in one
// transaction: when any step fails, the item stays where and as it was.
FileResult MountedVolume::RenameMacItem(std::string_view oldPath, std::string_view newPath,
                                       FileLocks locks) {
  if (!IsMounted()) return FileResult::kFailed;
  const MacPathParts from = SplitMacPath(oldPath);
  return RenameMacItem(from, SplitMacPath(newPath), locks);
}

FileResult MountedVolume::RenameMacItem(const MacPathParts& from, const MacPathParts& to,
                                       FileLocks locks) {
  KeyBuffer oldKey{};
  RecordBuffer record{};
  const FileResult found = FindItemToChange(*this, from, oldKey, record);
  if (found != FileResult::kOk) return found;
  const uint8_t type = record[catalog::kRecordType];
  if (type != catalog::kFolderRecord && type != catalog::kFileRecord) return FileResult::kNotFound;
  if (to.parentId < kRootFolderId) return FileResult::kNotFound;
  if (to.name.empty()) return FileResult::kFailed;
  // A locked file keeps its name; moving it to another folder under that name is allowed,
  // as the Finder allows it.
  if (to.name != from.name && LockRefuses(record, locks)) return FileResult::kLocked;
  const uint32_t id = ItemId(record);

  // The new name may be the item's own name in other letter cases: that is a rename.
  KeyBuffer key{};
  RecordBuffer other{};
  TreeCursor cursor;
  const SearchResult taken = SearchRecord(
      btree::kCatalogTree, SearchKey::Catalog(to.parentId, to.name), cursor, key, other);
  if (taken == SearchResult::kDamaged) return FileResult::kDamaged;
  if (taken == SearchResult::kFound &&
      !(other[catalog::kRecordType] == type && ItemId(other) == id)) {
    return FileResult::kExists;
  }
  const std::string oldName(reinterpret_cast<const char*>(oldKey.data() + catalog::kKeyName + 1),
                            oldKey[catalog::kKeyName]);
  if (to.parentId == from.parentId && to.name == oldName) return FileResult::kOk;
  if (type == catalog::kFolderRecord && to.parentId != from.parentId &&
      FolderIsInside(to.parentId, id)) {
    return FileResult::kMoveIntoItself;
  }

  Transaction transaction(*this);
  if (DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(from.parentId, from.name)) !=
      TreeResult::kDone) {
    return FileResult::kFailed;
  }
  std::vector<uint8_t> newKey = CatalogLeafKey(to.parentId, to.name);
  newKey[catalog::kKeyReserved] = oldKey[catalog::kKeyReserved];
  if (InsertRecord(btree::kCatalogTree, newKey, std::span(record.data(), RecordSize(type))) !=
      TreeResult::kDone) {
    return FileResult::kFailed;
  }
  if (to.parentId != from.parentId && (AdjustValence(from.parentId, -1) != Flag::kTrue ||
                                       AdjustValence(to.parentId, 1) != Flag::kTrue)) {
    return FileResult::kFailed;
  }
  const FileResult thread = RewriteThread(id, to.parentId, to.name);
  if (thread != FileResult::kOk) return thread;
  const FileResult result = FileResultOf(transaction.Commit());
  if (result == FileResult::kOk) (void)FlushVolume();
  return result;
}

// The root folder's record is keyed by the volume's name under the root's parent: the
// record moves to the new key, the root's thread names it, and the MDB takes the name, all
// in one transaction.
FileResult MountedVolume::RenameVolume(std::string_view name) {
  if (!IsMounted()) return FileResult::kFailed;
  if (readOnly_) return FileResult::kReadOnly;
  if (name.empty() || name.size() > mdb::kMaxNameLength || name.find(':') != std::string_view::npos) {
    return FileResult::kFailed;
  }
  const std::string oldName = VolumeName();
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const SearchResult found = SearchRecord(
      btree::kCatalogTree, SearchKey::Catalog(kRootParentId, oldName), cursor, key, record);
  if (found == SearchResult::kDamaged) return FileResult::kDamaged;
  if (found != SearchResult::kFound || record[catalog::kRecordType] != catalog::kFolderRecord ||
      ItemId(record) != kRootFolderId) {
    return FileResult::kNotFound;
  }
  if (name == oldName) return FileResult::kOk;

  Transaction transaction(*this);
  if (DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(kRootParentId, oldName)) !=
      TreeResult::kDone) {
    return FileResult::kFailed;
  }
  std::vector<uint8_t> newKey = CatalogLeafKey(kRootParentId, name);
  newKey[catalog::kKeyReserved] = key[catalog::kKeyReserved];
  const TreeResult inserted =
      InsertRecord(btree::kCatalogTree, newKey, std::span(record.data(), catalog::kFolderRecordSize));
  if (inserted != TreeResult::kDone) {
    return inserted == TreeResult::kRefused ? FileResult::kFailed : FileResultOf(inserted);
  }
  const FileResult thread = RewriteThread(kRootFolderId, kRootParentId, name);
  if (thread != FileResult::kOk) return thread;
  mdb_.Edit().SetVolumeName(name);
  const FileResult result = FileResultOf(transaction.Commit());
  if (result == FileResult::kOk) (void)FlushVolume();
  return result;
}

}  // namespace tessaport

// Listing folders: the current folder's thread and then its children in catalog order,
// through a cursor of the listing's own; and whole folders and single items decoded.
#include "disk/big_endian.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

// The thread's key has an empty name, so it comes first among the folder's keys; folderCursor_
// stays there for NextFolderEntry.
WalkResult MountedVolume::FirstFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut) {
  const SearchResult found =
      SearchRecord(btree::kCatalogTree, SearchKey::Catalog(currentFolder_, {}), folderCursor_,
                   keyOut, recordOut);
  // A folder without its thread is a damaged catalog.
  return found == SearchResult::kFound ? WalkResult::kRecord : WalkResult::kDamaged;
}

WalkResult MountedVolume::NextFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut) {
  const WalkResult next = NextRecord(btree::kCatalogTree, folderCursor_, keyOut, recordOut);
  if (next != WalkResult::kRecord) return next;
  // Leaves are ordered by parent ID, so the first key with another parent ends the folder.
  if (GetU32(keyOut.data() + catalog::kKeyParentId) != currentFolder_) return WalkResult::kEnd;
  return WalkResult::kRecord;
}

FileResult MountedVolume::ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) {
  entries.clear();
  // The visitor always returns true, so every child is collected.
  return VisitFolder(folderId, [&entries](const CatalogEntry& entry) {
    entries.push_back(entry);
    return true;
  });
}

// The folder's thread, then its children straight from the catalog's leaves.
FileResult MountedVolume::VisitFolder(uint32_t folderId, const FolderVisitor& visit) {
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const SearchResult found =
      SearchRecord(btree::kCatalogTree, SearchKey::Catalog(folderId, {}), cursor, key, record);
  // A file thread found under this ID also gives kNotAFolder below.
  if (found == SearchResult::kNotFound) return FileResult::kNotAFolder;
  if (found != SearchResult::kFound) return FileResult::kDamaged;
  if (record[catalog::kRecordType] != catalog::kFolderThreadRecord) return FileResult::kNotAFolder;
  BTree* catalogTree = Tree(btree::kCatalogTree);
  if (catalogTree == nullptr) return FileResult::kDamaged;
  FileResult result = FileResult::kOk;
  // Threads met in the walk are skipped, which covers the folder's own thread.
  const WalkResult walked = catalogTree->Walk(
      cursor, [&](std::span<const uint8_t> entryKey, std::span<const uint8_t> entryData) {
        const std::optional<CatalogEntry> entry = DecodeCatalogEntry(entryKey, entryData);
        if (!entry) {
          result = FileResult::kDamaged;
          return false;
        }
        // The first entry with another parent ends the walk.
        if (entry->parentId != folderId) return false;
        return entry->IsThread() || visit(*entry);
      });
  // A decode failure reaches the caller through result; any walk answer other than kRecord or kEnd
  // counts as damage.
  if (walked != WalkResult::kRecord && walked != WalkResult::kEnd) return FileResult::kDamaged;
  return result;
}

FileResult MountedVolume::GetCatalogEntry(uint32_t parentId, std::string_view name,
                                          CatalogEntry& entry) {
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const SearchResult found =
      SearchRecord(btree::kCatalogTree, SearchKey::Catalog(parentId, name), cursor, key, record);
  // An empty catalog is answered like a missing key.
  if (found == SearchResult::kNotFound || found == SearchResult::kEmptyTree) {
    return FileResult::kNotFound;
  }
  if (found != SearchResult::kFound) return FileResult::kDamaged;
  const std::optional<CatalogEntry> decoded = DecodeCatalogEntry(key, record);
  if (!decoded) return FileResult::kDamaged;
  entry = *decoded;
  return FileResult::kOk;
}

}  // namespace tessaport

// A folder's valence (the number of items directly inside it), found through its thread.
#include "disk/big_endian.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

// Finds the folder's thread (its ID with an empty name) for the parent ID and name, then the
// folder record under that key, and adds delta to its valence. Returns kFalse when either record
// is missing or of another type, otherwise whether the replace succeeded.
Flag MountedVolume::AdjustValence(uint32_t folderId, int16_t delta) {
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(folderId, {}), cursor, key, record) !=
          SearchResult::kFound ||
      record[catalog::kRecordType] != catalog::kFolderThreadRecord) {
    return Flag::kFalse;
  }
  const uint32_t parentId = GetU32(record.data() + catalog::kThreadParentId);
  // The thread's name is a length byte followed by that many bytes.
  const std::string name(reinterpret_cast<const char*>(record.data() + catalog::kThreadName + 1),
                         record[catalog::kThreadName]);
  if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(parentId, name), cursor, key, record) !=
          SearchResult::kFound ||
      record[catalog::kRecordType] != catalog::kFolderRecord) {
    return Flag::kFalse;
  }
  uint8_t* valence = record.data() + catalog::kFolderValence;
  PutU16(valence, static_cast<uint16_t>(GetU16(valence) + delta));
  return ToFlag(ReplaceRecord(btree::kCatalogTree, cursor, record) == TreeResult::kDone);
}

}  // namespace tessaport

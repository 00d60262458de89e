// A folder's valence (the number of items directly inside it), found through its thread.
#include "disk/big_endian.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

int16_t MountedVolume::AdjustValence(uint32_t folderId, int16_t delta) {
  KeyBuffer key{};
  RecordBuffer record{};
  if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(folderId, {}), key, record) !=
          kSearchFound ||
      record[catalog::kRecordType] != catalog::kFolderThreadRecord) {
    return kFalse;
  }
  const uint32_t parentId = GetU32(record.data() + catalog::kThreadParentId);
  const std::string name(reinterpret_cast<const char*>(record.data() + catalog::kThreadName + 1),
                         record[catalog::kThreadName]);
  if (SearchRecord(btree::kCatalogTree, SearchKey::Catalog(parentId, name), key, record) !=
          kSearchFound ||
      record[catalog::kRecordType] != catalog::kFolderRecord) {
    return kFalse;
  }
  uint8_t* valence = record.data() + catalog::kFolderValence;
  PutU16(valence, static_cast<uint16_t>(GetU16(valence) + delta));
  return ReplaceRecord(btree::kCatalogTree, record.data());
}

}  // namespace tessaport

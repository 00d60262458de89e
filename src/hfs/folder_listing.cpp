// Listing the current folder: its thread record first, then its children in catalog
// order, through the Catalog B-tree's cursor.
#include "hfs/btree_node.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

int16_t MountedVolume::FirstFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut) {
  return BoolResult(SearchRecord(btree::kCatalogTree, SearchKey::Catalog(currentFolder_, {}),
                                 keyOut, recordOut) == kSearchFound);
}

int16_t MountedVolume::NextFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut) {
  if (NextRecord(btree::kCatalogTree, keyOut, recordOut) != kTrue) return kFalse;
  return BoolResult(GetU32(keyOut.data() + catalog::kKeyParentId) == currentFolder_);
}

}  // namespace tessaport

/*
 * Reads, compares and writes the keys of Catalog and Extents overflow records, with `catalog`
 * choosing the layout in every function. KeyOfRecord lifts search fields out of record bytes, and
 * CompareRecordKey orders a record against such fields. IndexRecord writes a key through
 * SetIndexKey and then puts the child node number right after it. IndexChild reads that number
 * back at the offset RecordKeySize gives.
 */
#include "hfs/btree_keys.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/btree_layout.h"
#include "hfs/btree_node.h"
#include "hfs/catalog_layout.h"
#include "hfs/mac_name_order.h"

namespace tessaport {

namespace {

template <typename T>
int Order(T a, T b) {
  // A three-way result of exactly -1, 0 or 1.
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

size_t RecordKeySize(bool catalog, std::span<const uint8_t> record) {
  // Extents keys have one fixed size; a record too short to hold it gives 0.
  if (!catalog) return record.size() >= extents::kKeySize ? extents::kKeySize : 0;
  const CatalogKeyView key(record.data(), record.size());
  // The size comes from the key's own length byte padded to even, so a key length of 7 occupies 8
  // bytes.
  return key.Valid() ? key.Length() : 0;
}

SearchKey KeyOfRecord(bool catalog, std::span<const uint8_t> record) {
  if (catalog) {
    const CatalogKeyView key(record.data(), record.size());
    // The name points into the record's bytes, not into a copy.
    return SearchKey::Catalog(key.ParentId(), key.Name());
  }
  const ExtentsKeyView key(record.data());
  return SearchKey::Extents(key.ForkType(), key.FileId(), key.StartBlock());
}

int CompareRecordKey(bool catalog, std::span<const uint8_t> record, const SearchKey& key) {
  if (catalog) {
    const CatalogKeyView view(record.data(), record.size());
    // Names are compared only when the parent IDs are equal.
    if (view.ParentId() != key.parentId) return Order(view.ParentId(), key.parentId);
    return CompareMacNames(view.Name(), key.name);
  }
  const ExtentsKeyView view(record.data());
  // File ID decides first, then fork type, then start block, matching the order Extents keys are
  // sorted in.
  if (view.FileId() != key.fileId) return Order(view.FileId(), key.fileId);
  if (view.ForkType() != key.forkType) return Order(view.ForkType(), key.forkType);
  return Order(view.StartBlock(), key.startBlock);
}

std::vector<uint8_t> CatalogLeafKey(uint32_t parentId, std::string_view name) {
  // Names longer than kMaxNameLength are cut. A 2-byte name gives a key length byte of
  // kLeafKeyLengthBase + 2 and a vector of kKeyName + 3 bytes.
  const size_t length = std::min(name.size(), catalog::kMaxNameLength);
  std::vector<uint8_t> key(catalog::kKeyName + 1 + length);
  key[catalog::kKeyLen] = static_cast<uint8_t>(catalog::kLeafKeyLengthBase + length);
  PutU32(key.data() + catalog::kKeyParentId, parentId);
  key[catalog::kKeyName] = static_cast<uint8_t>(length);
  std::copy_n(name.data(), length, key.data() + catalog::kKeyName + 1);  // a thread key has no name
  return key;
}

std::vector<uint8_t> ExtentsKey(uint8_t forkType, uint32_t fileId, uint16_t startBlock) {
  std::vector<uint8_t> key(extents::kKeySize);
  key[extents::kKeyLen] = btree::kExtentsMaxKeyLength;
  key[extents::kForkType] = forkType;
  PutU32(key.data() + extents::kFileId, fileId);
  PutU16(key.data() + extents::kStartBlock, startBlock);
  return key;
}

uint32_t IndexChild(bool catalog, std::span<const uint8_t> record) {
  const size_t keySize = RecordKeySize(catalog, record);
  // An index record needs four bytes after its key for the child number, otherwise 0 is returned.
  if (keySize == 0 || keySize + 4 > record.size()) return 0;
  return GetU32(record.data() + keySize);
}

void SetIndexKey(bool catalog, uint8_t* indexRecord, std::span<const uint8_t> firstRecord) {
  const SearchKey key = KeyOfRecord(catalog, firstRecord);
  if (!catalog) {
    // The key is rebuilt from its fields, so its length byte becomes kExtentsMaxKeyLength whatever
    // the source record held.
    const std::vector<uint8_t> bytes = ExtentsKey(key.forkType, key.fileId, key.startBlock);
    std::memcpy(indexRecord, bytes.data(), bytes.size());
    return;
  }
  // A catalog index key always fills the whole key buffer. Zeroing it first leaves the unused name
  // bytes zero, and the length byte is fixed at kIndexKeyLength whatever the name's length.
  std::memset(indexRecord, 0, catalog::kKeyBufferSize);
  indexRecord[catalog::kKeyLen] = static_cast<uint8_t>(catalog::kIndexKeyLength);
  PutU32(indexRecord + catalog::kKeyParentId, key.parentId);
  indexRecord[catalog::kKeyName] = static_cast<uint8_t>(key.name.size());
  std::memcpy(indexRecord + catalog::kKeyName + 1, key.name.data(), key.name.size());
}

std::vector<uint8_t> IndexRecord(bool catalog, std::span<const uint8_t> firstRecord,
                                 uint32_t child) {
  const size_t keySize = catalog ? catalog::kKeyBufferSize : extents::kKeySize;
  std::vector<uint8_t> record(keySize + 4);
  SetIndexKey(catalog, record.data(), firstRecord);
  // The child number follows the fixed-size key, where IndexChild reads it.
  PutU32(record.data() + keySize, child);
  return record;
}

}  // namespace tessaport

// Keys of the two B-trees: the key fields of a search, their order, and the bytes of leaf
// and index keys.
//
// Catalog keys are ordered by parent ID, then by name in the Macintosh order; Extents
// overflow keys by file ID, then fork type, then first allocation block (the order of
// every volume Macintosh systems wrote).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// The key fields of a search: a catalog search uses parent ID and name, an Extents
// overflow search fork type, file ID and first allocation block.
struct SearchKey {
  uint32_t parentId = 0;
  std::string_view name;  // Mac Roman, no terminator
  uint8_t forkType = 0;
  uint32_t fileId = 0;
  uint16_t startBlock = 0;

  static SearchKey Catalog(uint32_t parentId, std::string_view name) {
    return {parentId, name, 0, 0, 0};
  }
  static SearchKey Extents(uint8_t forkType, uint32_t fileId, uint16_t startBlock) {
    return {0, {}, forkType, fileId, startBlock};
  }
};

// The bytes a record's key occupies, padded to even; 0 when the key does not fit the
// record or is not a key of its tree.
size_t RecordKeySize(bool catalog, std::span<const uint8_t> record);

// The search key fields of a record's key (valid while the record's bytes are).
SearchKey KeyOfRecord(bool catalog, std::span<const uint8_t> record);

// A record's key against a search key: negative, 0 or positive as the record's key sorts
// before, equal to or after it. The record's key must fit it (RecordKeySize != 0).
int CompareRecordKey(bool catalog, std::span<const uint8_t> record, const SearchKey& key);

// The leaf key of a catalog record: key length (name length + 6), reserved 0, parent ID,
// name; padded to even by the caller's record layout.
std::vector<uint8_t> CatalogLeafKey(uint32_t parentId, std::string_view name);
// An Extents overflow key: key length 7, fork type, file ID, first allocation block.
std::vector<uint8_t> ExtentsKey(uint8_t forkType, uint32_t fileId, uint16_t startBlock);

// The index record that points to `child`, keyed by the key of `firstRecord` (a leaf or an
// index record): catalog keys take their full 37-byte length with the name zero-padded.
std::vector<uint8_t> IndexRecord(bool catalog, std::span<const uint8_t> firstRecord,
                                 uint32_t child);
// The child node an index record points to, or 0 when the record cannot hold one.
uint32_t IndexChild(bool catalog, std::span<const uint8_t> record);
// Rewrites the key of an index record in place with the key of `firstRecord`.
void SetIndexKey(bool catalog, uint8_t* indexRecord, std::span<const uint8_t> firstRecord);

}  // namespace tessaport

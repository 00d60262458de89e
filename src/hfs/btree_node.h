// Views over the bytes of one B-tree node and of the keys in its records, and an editor
// that builds and changes nodes. A node is checked once (WellFormed) before its records
// are used; the record and key accessors then never reach outside the node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "disk/big_endian.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"

namespace tessaport {

class NodeView {
 public:
  explicit NodeView(const uint8_t* bytes) : bytes_(bytes) {}

  uint32_t FLink() const { return GetU32(bytes_ + btree::kFLink); }
  uint32_t BLink() const { return GetU32(bytes_ + btree::kBLink); }
  uint8_t Type() const { return bytes_[btree::kType]; }
  uint8_t Height() const { return bytes_[btree::kNHeight]; }
  uint16_t NumRecords() const { return GetU16(bytes_ + btree::kNRecs); }
  const uint8_t* Bytes() const { return bytes_; }

  // True when the record count fits the node and the offset table runs in order from the
  // first record's place to a free-space offset below the table itself.
  bool WellFormed() const {
    const size_t count = NumRecords();
    if (count == 0) return true;
    if (btree::kFirstRecord + 2 * (count + 1) > btree::kNodeSize) return false;
    const size_t tableStart = btree::kNodeSize - 2 * (count + 1);
    size_t previous = Entry(0);
    if (previous < btree::kFirstRecord) return false;
    for (size_t i = 1; i <= count; ++i) {
      const size_t offset = Entry(i);
      if (offset <= previous) return false;
      previous = offset;
    }
    return previous <= tableStart;
  }

  // Record i of a well-formed node (i < NumRecords()).
  const uint8_t* Record(size_t i) const { return bytes_ + Entry(i); }
  size_t RecordLength(size_t i) const { return Entry(i + 1) - Entry(i); }
  std::span<const uint8_t> RecordBytes(size_t i) const { return {Record(i), RecordLength(i)}; }
  // Where the free space of a well-formed node starts.
  size_t FreeOffset() const { return Entry(NumRecords()); }
  // The largest record that still fits, with its offset table entry.
  size_t Room() const {
    const size_t used = FreeOffset() + 2 * (size_t{NumRecords()} + 1) + 2;
    return used >= btree::kNodeSize ? 0 : btree::kNodeSize - used;
  }

 private:
  size_t Entry(size_t i) const { return GetU16(bytes_ + btree::RecordOffsetEntry(i)); }

  const uint8_t* bytes_;
};

// Builds and changes a well-formed node in place.
class NodeEditor : public NodeView {
 public:
  explicit NodeEditor(uint8_t* bytes) : NodeView(bytes), bytes_(bytes) {}

  // An empty node of a type and height, no links.
  void Init(uint8_t type, uint8_t height);
  void SetFLink(uint32_t node) { PutU32(bytes_ + btree::kFLink, node); }
  void SetBLink(uint32_t node) { PutU32(bytes_ + btree::kBLink, node); }
  // Places a record before record `index` (NumRecords() appends); the caller has checked
  // that it fits (Room).
  void InsertRecord(size_t index, std::span<const uint8_t> record);
  void AppendRecord(std::span<const uint8_t> record) { InsertRecord(NumRecords(), record); }
  // Takes record `index` out and zeroes the space it leaves.
  void RemoveRecord(size_t index);
  uint8_t* MutableRecord(size_t i) { return bytes_ + (Record(i) - Bytes()); }

 private:
  void SetEntry(size_t i, size_t offset) {
    PutU16(bytes_ + btree::RecordOffsetEntry(i), static_cast<uint16_t>(offset));
  }

  uint8_t* bytes_;
};

// The bytes a key occupies in a record: its length byte and the key, padded to even.
constexpr size_t PaddedKeyLength(uint8_t keyLength) { return (size_t{keyLength} + 2) & ~size_t{1}; }

// A catalog key inside a record, checked against the record's length.
class CatalogKeyView {
 public:
  CatalogKeyView(const uint8_t* record, size_t recordLength)
      : bytes_(record), recordLength_(recordLength) {}

  // The key holds its parent ID and a name of at most 31 characters within its length,
  // and fits its record.
  bool Valid() const {
    if (recordLength_ < catalog::kKeyName + 1) return false;
    const size_t keyLength = bytes_[catalog::kKeyLen];
    const size_t nameLength = bytes_[catalog::kKeyName];
    return PaddedKeyLength(bytes_[catalog::kKeyLen]) <= recordLength_ &&
           nameLength <= catalog::kMaxNameLength &&
           catalog::kKeyName + nameLength <= keyLength;
  }
  uint32_t ParentId() const { return GetU32(bytes_ + catalog::kKeyParentId); }
  std::string_view Name() const {
    return {reinterpret_cast<const char*>(bytes_ + catalog::kKeyName + 1), bytes_[catalog::kKeyName]};
  }
  size_t Length() const { return PaddedKeyLength(bytes_[catalog::kKeyLen]); }

 private:
  const uint8_t* bytes_;
  size_t recordLength_;
};

// An Extents overflow key inside a record.
class ExtentsKeyView {
 public:
  explicit ExtentsKeyView(const uint8_t* record) : bytes_(record) {}

  uint8_t ForkType() const { return bytes_[extents::kForkType]; }
  uint32_t FileId() const { return GetU32(bytes_ + extents::kFileId); }
  uint16_t StartBlock() const { return GetU16(bytes_ + extents::kStartBlock); }

 private:
  const uint8_t* bytes_;
};

}  // namespace tessaport

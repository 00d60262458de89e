/*
 * Changes a node's records in place while keeping its offset table consistent. Records stay packed
 * from the first-record offset, entry i holds record i's offset, and entry NumRecords() holds the
 * free-space offset. Both edits move the bytes after the changed record and shift the table
 * entries, so the caller must have checked the index and the fit.
 */
#include "hfs/btree_node.h"

#include <cstring>

namespace tessaport {

void NodeEditor::Init(uint8_t type, uint8_t height) {
  std::memset(bytes_, 0, btree::kNodeSize);
  bytes_[btree::kType] = type;
  bytes_[btree::kNHeight] = height;
  // In an empty node, entry 0 is the free-space entry and points at the first record's place.
  SetEntry(0, btree::kFirstRecord);
}

void NodeEditor::InsertRecord(size_t index, std::span<const uint8_t> record) {
  const size_t count = NumRecords();
  const size_t at = index < count ? static_cast<size_t>(Record(index) - Bytes()) : FreeOffset();
  const size_t freeOffset = FreeOffset();
  std::memmove(bytes_ + at + record.size(), bytes_ + at, freeOffset - at);
  std::memcpy(bytes_ + at, record.data(), record.size());
  // Entries index..count move up one place and grow by the record's size.
  for (size_t i = count + 1; i > index; --i) {
    // Entries are copied from the top down, so each is read before it is overwritten. Inserting 10
    // bytes at index 0 of a two-record node moves entries 2, 1 and 0 to 3, 2 and 1, each 10 bytes
    // larger.
    SetEntry(i, GetU16(bytes_ + btree::RecordOffsetEntry(i - 1)) + record.size());
  }
  SetEntry(index, at);
  PutU16(bytes_ + btree::kNRecs, static_cast<uint16_t>(count + 1));
}

void NodeEditor::RemoveRecord(size_t index) {
  const size_t count = NumRecords();
  const size_t at = static_cast<size_t>(Record(index) - Bytes());
  const size_t length = RecordLength(index);
  const size_t freeOffset = FreeOffset();
  std::memmove(bytes_ + at, bytes_ + at + length, freeOffset - at - length);
  for (size_t i = index; i < count; ++i) {
    // The last pass reads entry count, so the free-space entry also moves down and shrinks.
    SetEntry(i, GetU16(bytes_ + btree::RecordOffsetEntry(i + 1)) - length);
  }
  PutU16(bytes_ + btree::kNRecs, static_cast<uint16_t>(count - 1));
  // Zero from the new free offset up to the start of the shorter offset table.
  const size_t newFree = freeOffset - length;
  // This is the table's start once it holds the count-1 remaining records plus the free-space
  // entry.
  const size_t tableStart = btree::kNodeSize - 2 * count;
  std::memset(bytes_ + newFree, 0, tableStart - newFree);
}

}  // namespace tessaport

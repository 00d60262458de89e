/*
 * Converts between raw catalog leaf records and the CatalogEntry structure. DecodeCatalogEntry
 * checks the key, then checks the size each record type needs before it reads any field, and
 * returns nothing when a check fails. FolderRecord, ThreadRecord and FileRecord build zero-filled
 * records of a fixed size, setting only the type, the ID and dates or the parent and name.
 * Multi-byte fields go through the big-endian GetU/PutU helpers.
 */
#include "hfs/catalog_entry.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/btree_node.h"

namespace tessaport {

namespace {

// Copies the four bytes of a type or creator code as they stand, with no terminator; the caller
// must have four readable bytes there.
std::array<char, 4> FourChars(const uint8_t* bytes) {
  std::array<char, 4> chars{};
  std::memcpy(chars.data(), bytes, chars.size());
  return chars;
}

}  // namespace

std::optional<CatalogEntry> DecodeCatalogEntry(std::span<const uint8_t> key,
                                               std::span<const uint8_t> data) {
  const CatalogKeyView keyView(key.data(), key.size());
  // Empty data is refused before the record type byte is read.
  if (!keyView.Valid() || data.empty()) return std::nullopt;
  CatalogEntry entry;
  entry.parentId = keyView.ParentId();
  entry.name = std::string(keyView.Name());
  const uint8_t* d = data.data();
  switch (d[catalog::kRecordType]) {
    case catalog::kFolderRecord:
      if (data.size() < catalog::kFolderRecordSize) return std::nullopt;
      entry.kind = CatalogKind::kFolder;
      entry.folderFlags = GetU16(d + catalog::kFolderFlags);
      entry.valence = GetU16(d + catalog::kFolderValence);
      entry.id = GetU32(d + catalog::kFolderId);
      entry.created = GetU32(d + catalog::kFolderCrDate);
      entry.modified = GetU32(d + catalog::kFolderMdDate);
      entry.backedUp = GetU32(d + catalog::kFolderBkDate);
      return entry;
    case catalog::kFileRecord:
      if (data.size() < catalog::kFileRecordSize) return std::nullopt;
      entry.kind = CatalogKind::kFile;
      entry.fileFlags = d[catalog::kFileFlags];
      entry.type = FourChars(d + catalog::kFileType);
      entry.creator = FourChars(d + catalog::kFileCreator);
      entry.finderFlags = GetU16(d + catalog::kFileFinderFlags);
      entry.id = GetU32(d + catalog::kFileId);
      entry.dataLength = GetU32(d + catalog::kDataLogicalLength);
      entry.dataPhysicalLength = GetU32(d + catalog::kDataPhysicalLength);
      entry.resourceLength = GetU32(d + catalog::kRsrcLogicalLength);
      entry.resourcePhysicalLength = GetU32(d + catalog::kRsrcPhysicalLength);
      entry.created = GetU32(d + catalog::kFileCrDate);
      entry.modified = GetU32(d + catalog::kFileMdDate);
      entry.backedUp = GetU32(d + catalog::kFileBkDate);
      return entry;
    case catalog::kFolderThreadRecord:
    case catalog::kFileThreadRecord: {
      // A thread's name is a length byte followed by that many bytes: the length byte must lie
      // inside the data, then the whole name. A length of 10 needs at least kThreadName + 11
      // bytes.
      if (data.size() <= catalog::kThreadName) return std::nullopt;
      const size_t length = d[catalog::kThreadName];
      if (length > catalog::kMaxNameLength || data.size() < catalog::kThreadName + 1 + length) {
        return std::nullopt;
      }
      // The type byte itself becomes the kind, the same correspondence ThreadRecord uses when it
      // writes the kind as the type byte.
      entry.kind = static_cast<CatalogKind>(d[catalog::kRecordType]);
      // A thread is keyed by its item's ID in the parent field, so the entry's id comes from the
      // key and the thread's parent from the data.
      entry.id = keyView.ParentId();
      entry.threadParentId = GetU32(d + catalog::kThreadParentId);
      entry.threadName.assign(reinterpret_cast<const char*>(d + catalog::kThreadName + 1), length);
      return entry;
    }
    default:
      return std::nullopt;
  }
}

std::vector<uint8_t> FolderRecord(uint32_t folderId, uint32_t date) {
  // The bytes not set here, such as flags, valence and the backup date, stay zero.
  std::vector<uint8_t> record(catalog::kFolderRecordSize, 0);
  record[catalog::kRecordType] = catalog::kFolderRecord;
  PutU32(record.data() + catalog::kFolderId, folderId);
  PutU32(record.data() + catalog::kFolderCrDate, date);
  PutU32(record.data() + catalog::kFolderMdDate, date);
  return record;
}

std::vector<uint8_t> ThreadRecord(CatalogKind kind, uint32_t parentId, std::string_view name) {
  std::vector<uint8_t> record(catalog::kThreadRecordSize, 0);
  record[catalog::kRecordType] = static_cast<uint8_t>(kind);
  PutU32(record.data() + catalog::kThreadParentId, parentId);
  // A name longer than kMaxNameLength is cut to that length, not refused; the bytes after a
  // shorter name stay zero.
  const size_t length = std::min(name.size(), catalog::kMaxNameLength);
  record[catalog::kThreadName] = static_cast<uint8_t>(length);
  std::memcpy(record.data() + catalog::kThreadName + 1, name.data(), length);
  return record;
}

std::vector<uint8_t> FileRecord(uint32_t fileId, uint32_t date) {
  std::vector<uint8_t> record(catalog::kFileRecordSize, 0);
  record[catalog::kRecordType] = catalog::kFileRecord;
  PutU32(record.data() + catalog::kFileId, fileId);
  PutU32(record.data() + catalog::kFileCrDate, date);
  PutU32(record.data() + catalog::kFileMdDate, date);
  return record;
}

}  // namespace tessaport

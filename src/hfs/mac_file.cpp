// The fields of an open file's record image that callers read and set.
#include "hfs/mac_file.h"

#include <cstring>

#include "disk/big_endian.h"

namespace tessaport {

namespace {

// Maps a catalog record offset into the image, which begins at record byte kRecordImageOffset.
// Offsets must be at least that value.
uint8_t* Field(MacFile& file, size_t recordOffset) {
  return file.record.data() + recordOffset - kRecordImageOffset;
}
const uint8_t* Field(const MacFile& file, size_t recordOffset) {
  return file.record.data() + recordOffset - kRecordImageOffset;
}

// Four-byte codes are copied raw, with no terminator or character check.
std::array<char, 4> CodeAt(const MacFile& file, size_t recordOffset) {
  std::array<char, 4> code{};
  std::memcpy(code.data(), Field(file, recordOffset), code.size());
  return code;
}

}  // namespace

// A record counts as open only while its tag is kMacFileTag. A default-built MacFile has tag 0.
bool IsOpenMacFile(const MacFile& file) { return file.tag == kMacFileTag; }

// Both codes are always written, so a caller changing one must pass the other's current value.
void SetFileTypeCreator(MacFile& file, const std::array<char, 4>& type,
                        const std::array<char, 4>& creator) {
  std::memcpy(Field(file, catalog::kFileType), type.data(), type.size());
  std::memcpy(Field(file, catalog::kFileCreator), creator.data(), creator.size());
}

std::array<char, 4> FileType(const MacFile& file) { return CodeAt(file, catalog::kFileType); }
std::array<char, 4> FileCreator(const MacFile& file) {
  return CodeAt(file, catalog::kFileCreator);
}

void SetFinderFlags(MacFile& file, uint16_t flags) {
  PutU16(Field(file, catalog::kFileFinderFlags), flags);
}
uint16_t FinderFlags(const MacFile& file) { return GetU16(Field(file, catalog::kFileFinderFlags)); }
void SetFileFlags(MacFile& file, uint8_t flags) { *Field(file, catalog::kFileFlags) = flags; }
uint8_t FileFlags(const MacFile& file) { return *Field(file, catalog::kFileFlags); }
void SetCreatedDate(MacFile& file, uint32_t date) { PutU32(Field(file, catalog::kFileCrDate), date); }
void SetModifiedDate(MacFile& file, uint32_t date) { PutU32(Field(file, catalog::kFileMdDate), date); }
uint32_t FileId(const MacFile& file) { return GetU32(Field(file, catalog::kFileId)); }
uint32_t DataLength(const MacFile& file) { return GetU32(Field(file, catalog::kDataLogicalLength)); }
uint32_t ResourceLength(const MacFile& file) {
  return GetU32(Field(file, catalog::kRsrcLogicalLength));
}

// The image lacks the record's first two bytes, so a full record is rebuilt: the type byte is set
// to a file record, the image is copied behind it, and every other byte stays zero.
std::optional<CatalogEntry> EntryOfOpenFile(const MacFile& file) {
  std::array<uint8_t, catalog::kFileRecordSize> record{};
  record[catalog::kRecordType] = catalog::kFileRecord;
  std::memcpy(record.data() + kRecordImageOffset, file.record.data(), kRecordImageSize);
  return DecodeCatalogEntry(file.key, record);
}

}  // namespace tessaport

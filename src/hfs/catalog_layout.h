// Catalog B-tree keys and records, and Extents overflow B-tree keys. Byte offsets; all
// integers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport::catalog {

// Catalog key: key length, reserved, parent ID, name (length byte, at most 31 characters).
inline constexpr size_t kKeyLen = 0;
inline constexpr size_t kKeyReserved = 1;
inline constexpr size_t kKeyParentId = 2;
inline constexpr size_t kKeyName = 6;
inline constexpr size_t kMaxNameLength = 31;
// ckrKeyLen of a leaf key is this plus the name's length (reserved byte, parent ID, name
// length byte); the key is then padded to an even length.
inline constexpr size_t kLeafKeyLengthBase = 6;
inline constexpr size_t kKeyBufferSize = 38;       // the largest key with its length byte
inline constexpr size_t kIndexKeyLength = 37;      // key length of every index record
inline constexpr size_t kIndexRecordSize = 42;     // 38-byte key + child node number
inline constexpr size_t kRecordBufferSize = 102;   // the largest data record

// Record types (first byte of every data record).
inline constexpr uint8_t kFolderRecord = 1;
inline constexpr uint8_t kFileRecord = 2;
inline constexpr uint8_t kFolderThreadRecord = 3;
inline constexpr uint8_t kFileThreadRecord = 4;

inline constexpr size_t kFolderRecordSize = 70;
inline constexpr size_t kFileRecordSize = 102;
inline constexpr size_t kThreadRecordSize = 46;

inline constexpr size_t kRecordType = 0;

// Folder record.
inline constexpr size_t kFolderFlags = 2;      // u16
inline constexpr size_t kFolderValence = 4;    // u16
inline constexpr size_t kFolderId = 6;         // u32
inline constexpr size_t kFolderCrDate = 10;    // u32
inline constexpr size_t kFolderMdDate = 14;    // u32
inline constexpr size_t kFolderBkDate = 18;    // u32
inline constexpr size_t kFolderFinderInfo = 22;
inline constexpr size_t kFolderExtFinderInfo = 38;

// File record.
inline constexpr size_t kFileFlags = 2;        // u8
inline constexpr size_t kFileTypeByte = 3;     // u8
inline constexpr size_t kFileType = 4;         // 4 characters
inline constexpr size_t kFileCreator = 8;      // 4 characters
inline constexpr size_t kFileFinderFlags = 12; // u16
inline constexpr size_t kFileIconLocation = 14;
inline constexpr size_t kFileWindow = 18;
inline constexpr size_t kFileId = 20;          // u32
inline constexpr size_t kDataStartBlock = 24;  // u16
inline constexpr size_t kDataLogicalLength = 26;   // u32
inline constexpr size_t kDataPhysicalLength = 30;  // u32
inline constexpr size_t kRsrcStartBlock = 34;      // u16
inline constexpr size_t kRsrcLogicalLength = 36;   // u32
inline constexpr size_t kRsrcPhysicalLength = 40;  // u32
inline constexpr size_t kFileCrDate = 44;
inline constexpr size_t kFileMdDate = 48;
inline constexpr size_t kFileBkDate = 52;
inline constexpr size_t kFileExtFinderInfo = 56;
inline constexpr size_t kFileClumpSize = 72;   // u16
inline constexpr size_t kDataExtents = 74;     // extent record
inline constexpr size_t kRsrcExtents = 86;     // extent record

inline constexpr uint16_t kInvisibleFlag = 0x4000;
// File flags (kFileFlags): the file is locked.
inline constexpr uint8_t kFileLockedFlag = 0x01;

// Thread record.
inline constexpr size_t kThreadParentId = 10;  // u32
inline constexpr size_t kThreadName = 14;      // length byte + name

}  // namespace tessaport::catalog

namespace tessaport::extents {

// Extents overflow key: key length (7), fork type, file ID, first allocation block.
inline constexpr size_t kKeyLen = 0;
inline constexpr size_t kForkType = 1;
inline constexpr size_t kFileId = 2;    // u32
inline constexpr size_t kStartBlock = 6;  // u16
inline constexpr size_t kKeySize = 8;
inline constexpr size_t kLeafRecordSize = 20;
inline constexpr size_t kIndexRecordSize = 12;

inline constexpr uint8_t kDataFork = 0x00;
inline constexpr uint8_t kResourceFork = 0xFF;

}  // namespace tessaport::extents

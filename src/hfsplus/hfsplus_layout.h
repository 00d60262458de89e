// HFS+ (Mac OS Extended) as it lies on a disk: the volume header 1024 bytes into the
// volume, the fork records that place the special files, the B-tree node layout shared by
// the catalog and extents overflow files, and the catalog's records. Byte offsets; all
// integers big-endian. Also the HFS wrapper's fields in an HFS MDB that point at an
// embedded HFS+ volume.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport::hfsplus {

// The volume header: 1024 bytes from the volume's start (512-byte block 2).
inline constexpr uint32_t kHeaderBlock = 2;
inline constexpr uint16_t kSignaturePlus = 0x482B;  // "H+"
inline constexpr uint16_t kSignatureX = 0x4858;     // "HX": names compared by their code units
inline constexpr size_t kSignature = 0;        // u16
inline constexpr size_t kVersion = 2;          // u16: 4 (H+) or 5 (HX)
inline constexpr size_t kAttributes = 4;       // u32
inline constexpr size_t kJournalInfoBlock = 12;  // u32
inline constexpr size_t kCreateDate = 16;      // u32
inline constexpr size_t kModifyDate = 20;      // u32
inline constexpr size_t kFileCount = 32;       // u32
inline constexpr size_t kFolderCount = 36;     // u32
inline constexpr size_t kHeaderBlockSize = 40;       // u32 allocation block size
inline constexpr size_t kTotalBlocks = 44;     // u32
inline constexpr size_t kFreeBlocks = 48;      // u32
inline constexpr size_t kExtentsFork = 192;    // fork data of the extents overflow file
inline constexpr size_t kCatalogFork = 272;    // fork data of the catalog file

inline constexpr uint32_t kAttrJournaled = 1u << 13;

// Fork data (80 bytes): the fork's length and its first eight extents.
inline constexpr size_t kForkLogicalSize = 0;  // u64
inline constexpr size_t kForkTotalBlocks = 12; // u32
inline constexpr size_t kForkExtents = 16;     // 8 x (u32 start block, u32 block count)
inline constexpr size_t kForkDataSize = 80;
inline constexpr size_t kExtentsPerRecord = 8;
inline constexpr size_t kExtentSize = 8;

// Catalog node IDs with a fixed meaning.
inline constexpr uint32_t kRootParentId = 1;
inline constexpr uint32_t kExtentsFileId = 3;
inline constexpr uint32_t kCatalogFileId = 4;

// B-tree nodes: a 14-byte descriptor, records, and the records' offsets (u16) from the
// node's end backwards, the last one the offset of the free space.
inline constexpr size_t kNodeFLink = 0;       // u32 next node of the same level
inline constexpr size_t kNodeKind = 8;        // s8
inline constexpr size_t kNodeHeight = 9;      // u8
inline constexpr size_t kNodeNumRecords = 10; // u16
inline constexpr size_t kNodeDescriptorSize = 14;
inline constexpr int8_t kLeafNode = -1;
inline constexpr int8_t kIndexNode = 0;
inline constexpr int8_t kHeaderNode = 1;
inline constexpr uint16_t kMinNodeSize = 512;
inline constexpr uint16_t kMaxNodeSize = 32768;

// The header record: the first record of node 0.
inline constexpr size_t kTreeDepth = 0;       // u16
inline constexpr size_t kRootNode = 2;        // u32
inline constexpr size_t kNodeSize = 18;       // u16
inline constexpr size_t kMaxKeyLength = 20;   // u16
inline constexpr size_t kTotalNodes = 22;     // u32
inline constexpr size_t kKeyCompareType = 37; // u8
inline constexpr size_t kTreeAttributes = 38; // u32
inline constexpr uint8_t kBinaryCompare = 0xBC;
inline constexpr uint32_t kVariableIndexKeys = 0x00000004;

// Catalog keys: u16 key length, u32 parent ID, u16 name length, UTF-16 code units.
inline constexpr size_t kKeyParentId = 2;
inline constexpr size_t kKeyNameLength = 6;
inline constexpr size_t kKeyName = 8;
inline constexpr size_t kMaxNameLength = 255;

// Catalog records, by their u16 type.
inline constexpr uint16_t kFolderRecord = 1;
inline constexpr uint16_t kFileRecord = 2;
inline constexpr uint16_t kFolderThreadRecord = 3;
inline constexpr uint16_t kFileThreadRecord = 4;
inline constexpr size_t kFolderRecordSize = 88;
inline constexpr size_t kFileRecordSize = 248;
inline constexpr size_t kThreadMinSize = 10;
// Folder and file records.
inline constexpr size_t kRecFlags = 2;        // u16
inline constexpr size_t kRecValence = 4;      // u32, folders
inline constexpr size_t kRecId = 8;           // u32
inline constexpr size_t kRecCreateDate = 12;  // u32
inline constexpr size_t kRecModifyDate = 16;  // u32
inline constexpr size_t kRecBackupDate = 28;  // u32
inline constexpr size_t kRecSpecial = 44;     // u32, files: a hard link's indirect node number
inline constexpr size_t kRecFinderInfo = 48;  // files: type, creator, u16 Finder flags
inline constexpr size_t kRecFinderFlags = 56; // u16
inline constexpr size_t kRecFolderFinderFlags = 56;  // u16, folders
inline constexpr size_t kRecDataFork = 88;
inline constexpr size_t kRecResourceFork = 168;
inline constexpr uint16_t kFileLocked = 0x0001;
// Thread records.
inline constexpr size_t kThreadParentId = 4;  // u32
inline constexpr size_t kThreadName = 8;      // u16 length, UTF-16 code units

// Extents overflow keys (10 bytes after the key length): fork type, pad, file ID, the
// first file block the record places.
inline constexpr size_t kExtentKeyForkType = 2;   // u8: 0 data, 0xFF resource
inline constexpr size_t kExtentKeyFileId = 4;     // u32
inline constexpr size_t kExtentKeyStartBlock = 8; // u32
inline constexpr uint16_t kExtentKeyLength = 10;
inline constexpr uint8_t kDataForkType = 0x00;
inline constexpr uint8_t kResourceForkType = 0xFF;

// Hard links: a file record of this type and creator names, by its kRecSpecial field, the
// indirect node file "iNode<number>" in the private metadata folder of the root folder.
inline constexpr char kHardLinkType[] = "hlnk";
inline constexpr char kHardLinkCreator[] = "hfs+";
inline constexpr char kIndirectNodePrefix[] = "iNode";
inline constexpr char kPrivateFolderName[] = "HFS+ Private Data";  // after four NUL characters

// The HFS wrapper: an HFS MDB (block 2, "BD") whose embedded-volume fields place the HFS+
// volume in the wrapper's allocation blocks.
inline constexpr size_t kMdbAlBlkSiz = 20;      // u32
inline constexpr size_t kMdbAlBlSt = 28;        // u16, 512-byte block of allocation block 0
inline constexpr size_t kMdbEmbedSigWord = 124; // u16
inline constexpr size_t kMdbEmbedStart = 126;   // u16 first allocation block
inline constexpr size_t kMdbEmbedCount = 128;   // u16 allocation blocks
inline constexpr uint16_t kHfsSignature = 0x4244;  // "BD"

}  // namespace tessaport::hfsplus

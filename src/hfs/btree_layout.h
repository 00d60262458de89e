// B-tree node layout shared by the Catalog and Extents overflow B-trees: 512-byte nodes,
// a 14-byte descriptor, records packed from offset 14 and an offset table growing down
// from the end. Byte offsets; all integers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport::btree {

inline constexpr size_t kNodeSize = 512;

// Node descriptor.
inline constexpr size_t kFLink = 0;     // u32 next node at this level
inline constexpr size_t kBLink = 4;     // u32 previous node at this level
inline constexpr size_t kType = 8;      // u8
inline constexpr size_t kNHeight = 9;   // u8 level: 1 for leaves
inline constexpr size_t kNRecs = 10;    // u16
inline constexpr size_t kResv2 = 12;    // u16
inline constexpr size_t kFirstRecord = 14;

inline constexpr uint8_t kIndexNode = 0x00;
inline constexpr uint8_t kHeaderNode = 0x01;
inline constexpr uint8_t kMapNode = 0x02;
inline constexpr uint8_t kLeafNode = 0xFF;

// Offset of the table entry for record i (the entry after the last one holds the offset
// of the free space).
constexpr size_t RecordOffsetEntry(size_t i) { return kNodeSize - 2 - 2 * i; }

// Header node (node 0): header record, 128-byte reserved record, 256-byte map record.
inline constexpr size_t kDepth = 14;       // u16
inline constexpr size_t kRoot = 16;        // u32
inline constexpr size_t kNRecsTotal = 20;  // u32 leaf records
inline constexpr size_t kFNode = 24;       // u32 first leaf
inline constexpr size_t kLNode = 28;       // u32 last leaf
inline constexpr size_t kNodeSizeField = 32;  // u16
inline constexpr size_t kKeyLen = 34;      // u16 maximum key length
inline constexpr size_t kNNodes = 36;      // u32 nodes in the tree file
inline constexpr size_t kFree = 40;        // u32 free nodes
inline constexpr size_t kReservedRecord = 120;
inline constexpr size_t kMapRecord = 248;
inline constexpr size_t kMapRecordSize = 256;
inline constexpr size_t kHeaderFreeSpace = 504;
// Nodes that the header node's map record can track.
inline constexpr uint32_t kMaxMapNodes = kMapRecordSize * 8;  // 2048
// A map node (type 2) holds one map record from offset 14; Macintosh systems leave two
// bytes free after it, so its free space starts at 506.
inline constexpr size_t kMapNodeRecordSize = kNodeSize - kFirstRecord - 6;  // 492
inline constexpr uint32_t kMapNodeBits = kMapNodeRecordSize * 8;            // 3936

inline constexpr uint16_t kCatalogMaxKeyLength = 37;
inline constexpr uint16_t kExtentsMaxKeyLength = 7;

// Tree selector, the first argument of every B-tree operation.
inline constexpr int kCatalogTree = 0;
inline constexpr int kExtentsTree = 1;

}  // namespace tessaport::btree

// The Master Directory Block: block 2 of an HFS volume (and its copy, the alternate MDB,
// in the second-to-last block). Byte offsets of its fields; all integers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fs/catalog_entry.h"  // kRootFolderId

namespace tessaport::mdb {

inline constexpr uint32_t kBlock = 2;
inline constexpr uint16_t kSignature = 0x4244;  // "BD"
inline constexpr uint32_t kBootBlocks = 2;        // blocks 0 and 1, before the MDB
inline constexpr uint32_t kAlternateFromEnd = 2;  // the alternate MDB: second-to-last block

inline constexpr size_t kSigWord = 0;      // u16
inline constexpr size_t kCrDate = 2;       // u32 creation date
inline constexpr size_t kLsMod = 6;        // u32 last modification date
inline constexpr size_t kAtrb = 10;        // u16 volume attributes
inline constexpr size_t kNmFls = 12;       // u16 files in the root folder
inline constexpr size_t kVBMSt = 14;       // u16 first block of the allocation bitmap
inline constexpr size_t kAllocPtr = 16;    // u16 allocation search start
inline constexpr size_t kNmAlBlks = 18;    // u16 number of allocation blocks
inline constexpr size_t kAlBlkSiz = 20;    // u32 allocation block size in bytes
inline constexpr size_t kClpSiz = 24;      // u32 default clump size
inline constexpr size_t kAlBlSt = 28;      // u16 first block of allocation block 0
inline constexpr size_t kNxtCNID = 30;     // u32 next catalog node ID
inline constexpr size_t kFreeBks = 34;     // u16 free allocation blocks
inline constexpr size_t kVN = 36;          // length byte + at most 27 characters
inline constexpr size_t kVolBkUp = 64;     // u32 backup date
inline constexpr size_t kVSeqNum = 68;     // u16 backup sequence number
inline constexpr size_t kWrCnt = 70;       // u32 write count
inline constexpr size_t kXTClpSiz = 74;    // u32 extents tree clump size
inline constexpr size_t kCTClpSiz = 78;    // u32 catalog tree clump size
inline constexpr size_t kNmRtDirs = 82;    // u16 folders in the root folder
inline constexpr size_t kFilCnt = 84;      // u32 files on the volume
inline constexpr size_t kDirCnt = 88;      // u32 folders on the volume
inline constexpr size_t kFndrInfo = 92;    // 32 bytes Finder information
inline constexpr size_t kVCSize = 124;     // u16
inline constexpr size_t kVBMCSize = 126;   // u16
inline constexpr size_t kCtlCSize = 128;   // u16
inline constexpr size_t kXTFlSize = 130;   // u32 extents tree file size in bytes
inline constexpr size_t kXTExtRec = 134;   // 3 extent descriptors
inline constexpr size_t kCTFlSize = 146;   // u32 catalog tree file size in bytes
inline constexpr size_t kCTExtRec = 150;   // 3 extent descriptors

inline constexpr size_t kMaxNameLength = 27;

// drAtrb bits.
inline constexpr uint16_t kAttrHardwareLock = 0x0080;  // the medium is write-protected
inline constexpr uint16_t kAttrUnmounted = 0x0100;     // the volume was cleanly unmounted
inline constexpr uint16_t kAttrSparedBlocks = 0x0200;  // bad blocks spared (see kBadBlockFileId)
inline constexpr uint16_t kAttrInUse = 0x0800;  // left set by a system that did not unmount it
inline constexpr uint16_t kAttrSoftwareLock = 0x8000;  // locked by the user

}  // namespace tessaport::mdb

namespace tessaport {

// An extent descriptor: (first allocation block, block count), u16 each; count 0 is empty.
inline constexpr size_t kExtentDescriptorSize = 4;
inline constexpr size_t kExtentRecordSize = 12;  // three descriptors
inline constexpr size_t kExtentsPerRecord = 3;

// Catalog node IDs with a fixed meaning.
inline constexpr uint32_t kRootParentId = 1;
inline constexpr uint32_t kExtentsFileId = 3;
inline constexpr uint32_t kCatalogFileId = 4;
// The bad-block file: no catalog record, its data fork's extents all in Extents overflow
// records (from file block 0). The blocks it holds are in use like any file's.
inline constexpr uint32_t kBadBlockFileId = 5;
inline constexpr uint32_t kFirstUserCatalogId = 16;

}  // namespace tessaport

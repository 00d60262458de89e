// The Macintosh File System (MFS) of the first Macintosh systems, as it lies on a 400K
// disk: byte offsets of the Master Directory Block (block 2), the allocation block map
// that follows it, and the entries of the flat file directory. All integers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport::mfs {

inline constexpr uint32_t kMdbBlock = 2;
inline constexpr uint16_t kSignature = 0xD2D7;

// The Master Directory Block.
inline constexpr size_t kSigWord = 0;     // u16
inline constexpr size_t kCrDate = 2;      // u32 creation date
inline constexpr size_t kLsBkUp = 6;      // u32 last change
inline constexpr size_t kAtrb = 10;       // u16 attributes
inline constexpr size_t kNmFls = 12;      // u16 files in the directory
inline constexpr size_t kDirSt = 14;      // u16 first block of the file directory
inline constexpr size_t kBlLen = 16;      // u16 blocks of the file directory
inline constexpr size_t kNmAlBlks = 18;   // u16 allocation blocks
inline constexpr size_t kAlBlkSiz = 20;   // u32 allocation block size in bytes
inline constexpr size_t kClpSiz = 24;     // u32 clump size
inline constexpr size_t kAlBlSt = 28;     // u16 first 512-byte block of allocation block 2
inline constexpr size_t kNxtFNum = 30;    // u32 next file number
inline constexpr size_t kFreeBks = 34;    // u16 free allocation blocks
inline constexpr size_t kVN = 36;         // length byte, then up to 27 characters
inline constexpr size_t kMaxNameLength = 27;
// The allocation block map: 12 bits per allocation block from block 2 on, packed
// big-endian. 0 free, 1 the last block of its fork, otherwise the fork's next block.
inline constexpr size_t kMap = 64;
inline constexpr uint16_t kFirstAllocBlock = 2;
inline constexpr uint16_t kMapFree = 0;
inline constexpr uint16_t kMapLast = 1;

// A file directory entry; entries do not cross blocks, and a zero flags byte ends a block.
inline constexpr size_t kFlFlags = 0;    // u8: kEntryUsed, kFileLocked
inline constexpr size_t kFlTyp = 1;      // u8 version
inline constexpr size_t kFlUsrWds = 2;   // Finder information: type, creator, flags, ...
inline constexpr size_t kFdType = 2;     // 4 characters
inline constexpr size_t kFdCreator = 6;  // 4 characters
inline constexpr size_t kFdFlags = 10;   // u16 Finder flags
inline constexpr size_t kFlFlNum = 18;   // u32 file number
inline constexpr size_t kFlStBlk = 22;   // u16 first allocation block of the data fork
inline constexpr size_t kFlLgLen = 24;   // u32 data fork length
inline constexpr size_t kFlPyLen = 28;   // u32 data fork's allocated bytes
inline constexpr size_t kFlRStBlk = 32;  // u16 first allocation block of the resource fork
inline constexpr size_t kFlRLgLen = 34;  // u32
inline constexpr size_t kFlRPyLen = 38;  // u32
inline constexpr size_t kFlCrDat = 42;   // u32 creation date
inline constexpr size_t kFlMdDat = 46;   // u32 modification date
inline constexpr size_t kFlNam = 50;     // length byte, then the name
inline constexpr size_t kEntryFixedSize = 51;  // up to and with the name's length byte
inline constexpr uint8_t kEntryUsed = 0x80;
inline constexpr uint8_t kFileLocked = 0x01;

// The length of an entry whose name has `nameLength` characters: entries start on even
// offsets.
constexpr size_t EntrySize(size_t nameLength) { return (kEntryFixedSize + nameLength + 1) & ~size_t{1}; }

}  // namespace tessaport::mfs

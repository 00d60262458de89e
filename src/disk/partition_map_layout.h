// The Apple partition map and its older predecessor: the driver descriptor in device block
// 0, one partition map entry per block from device block 1, and the TS map in block 1.
// Byte offsets; all integers big-endian; block numbers in 512-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport::pmap {

// Driver descriptor (block 0).
inline constexpr uint16_t kDriverDescriptorSignature = 0x4552;  // "ER"
inline constexpr size_t kDdSig = 0;         // u16
inline constexpr size_t kDdBlkSize = 2;     // u16 device block size
inline constexpr size_t kDdBlkCount = 4;    // u32 device blocks
inline constexpr size_t kDdDevType = 8;     // u16
inline constexpr size_t kDdDevId = 10;      // u16
inline constexpr size_t kDdData = 12;       // u32
inline constexpr size_t kDdDrvrCount = 16;  // u16 drivers described after this field

// Partition map entry (one per block from block 1).
inline constexpr uint16_t kEntrySignature = 0x504D;  // "PM"
inline constexpr uint32_t kFirstEntryBlock = 1;
inline constexpr size_t kPmSig = 0;          // u16
inline constexpr size_t kPmSigPad = 2;       // u16
inline constexpr size_t kPmMapBlkCnt = 4;    // u32 entries in the map
inline constexpr size_t kPmPyPartStart = 8;  // u32 first block of the partition
inline constexpr size_t kPmPartBlkCnt = 12;  // u32 blocks in the partition
inline constexpr size_t kPmPartName = 16;    // 32 characters, NUL-terminated
inline constexpr size_t kPmParType = 48;     // 32 characters, NUL-terminated
inline constexpr size_t kPmLgDataStart = 80; // u32 first data block within the partition
inline constexpr size_t kPmDataCnt = 84;     // u32 data blocks
inline constexpr size_t kPmPartStatus = 88;  // u32 status flags
inline constexpr size_t kPmStringSize = 32;

// Status flags.
inline constexpr uint32_t kStatusValid = 0x01;
inline constexpr uint32_t kStatusAllocated = 0x02;
inline constexpr uint32_t kStatusInUse = 0x04;
inline constexpr uint32_t kStatusBootValid = 0x08;
inline constexpr uint32_t kStatusReadable = 0x10;
inline constexpr uint32_t kStatusWritable = 0x20;
inline constexpr uint32_t kStatusBootCodePositionIndependent = 0x40;
// Set on every HFS partition that Apple's disk setup tools make; not otherwise documented.
inline constexpr uint32_t kStatusHfsUndocumented = 0x80;

// Partition types and the names Apple's tools give the map and free space.
inline constexpr char kHfsType[] = "Apple_HFS";
inline constexpr char kMapType[] = "Apple_partition_map";
inline constexpr char kFreeType[] = "Apple_Free";
inline constexpr char kMapName[] = "Apple";
inline constexpr char kFreeName[] = "Extra";

// The older map (TS) in block 1: 12-byte entries from offset 2.
inline constexpr uint16_t kOldMapSignature = 0x5453;  // "TS"
inline constexpr size_t kOldMapFirstEntry = 2;
inline constexpr size_t kOldMapEntrySize = 12;
inline constexpr size_t kOldMapStart = 0;   // u32, within an entry
inline constexpr size_t kOldMapSize = 4;    // u32, within an entry; 0 ends the list
inline constexpr size_t kOldMapMaxEntries = (512 - kOldMapFirstEntry) / kOldMapEntrySize;  // 42

}  // namespace tessaport::pmap

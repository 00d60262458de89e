// An open Macintosh file: the caller-owned record that OpenMacFile fills and every fork
// operation takes, and the extent map of one fork.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/big_endian.h"
#include "disk/transfer_buffer.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

// One extent: a run of volume allocation blocks.
struct ExtentDescriptor {
  uint16_t start = 0;
  uint16_t count = 0;  // 0: empty
};

// Descriptor i of an extent record (three big-endian descriptors of start and count).
inline ExtentDescriptor ExtentAt(const uint8_t* record, size_t i) {
  const uint8_t* descriptor = record + i * kExtentDescriptorSize;
  return {GetU16(descriptor), GetU16(descriptor + 2)};
}

// One node of a fork's extent map, in host order: the extent record of the catalog file
// record (the first node) or of one Extents overflow record. It covers file allocation
// blocks [start, end); its extents follow each other from start.
struct ExtentNode {
  uint16_t start = 0;
  uint16_t end = 0;
  std::array<ExtentDescriptor, kExtentsPerRecord> extents{};
};

// Fills `node` from an extent record whose extents cover the fork from file block `start`
// (its end is left to the caller); answers the file block after the last extent, which
// may lie beyond 65535, the highest file block.
inline uint32_t ReadExtentNode(const uint8_t* record, uint16_t start, ExtentNode& node) {
  node.start = start;
  uint32_t end = start;
  for (size_t i = 0; i < kExtentsPerRecord; ++i) {
    node.extents[i] = ExtentAt(record, i);
    end += node.extents[i].count;
  }
  return end;
}

// A fork's extent map, nodes in order of their first file block.
using ExtentMap = std::vector<ExtentNode>;

// Open flags.
inline constexpr uint8_t kOpenRead = 0x01;
inline constexpr uint8_t kOpenWrite = 0x02;
inline constexpr uint8_t kOpenTruncate = 0x40;
inline constexpr uint8_t kOpenCreate = 0x80;

// States of a fork's one-block buffer.
inline constexpr int16_t kBufferEmpty = -1;
inline constexpr int16_t kBufferClean = 0;
inline constexpr int16_t kBufferDirty = 1;

// Per fork: the buffered allocation block, the byte position and the extent map.
struct ForkState {
  TransferBuffer buffer;
  int16_t bufferState = kBufferEmpty;
  uint16_t bufferBlock = 0;  // file allocation block held in the buffer
  uint32_t position = 0;
  ExtentMap map;
};

inline constexpr uint16_t kMacFileTag = 0x4D46;
// The record image holds catalog file record bytes 2 to 101.
inline constexpr size_t kRecordImageOffset = 2;
inline constexpr size_t kRecordImageSize = catalog::kFileRecordSize - kRecordImageOffset;

struct MacFile {
  uint16_t tag = 0;  // kMacFileTag while open
  uint32_t parentId = 0;
  std::string name;  // Mac Roman, at most 31 characters
  int16_t access = 0;  // kOpenRead and/or kOpenWrite
  std::array<uint8_t, catalog::kKeyBufferSize> key{};
  // Catalog file record bytes 2 to 101, big-endian as on disk: a field at record offset n
  // is at n - kRecordImageOffset here.
  std::array<uint8_t, kRecordImageSize> record{};
  ForkState data;
  ForkState resource;
};

// Maps file allocation block `fileBlock` through a fork's map: the volume allocation block
// and the number of blocks from it to the end of its extent, or (0, 0) when no extent
// holds it.
void MapForkBlock(const ExtentMap& map, uint16_t fileBlock, uint16_t& volumeBlock,
                  uint16_t& run);

}  // namespace tessaport

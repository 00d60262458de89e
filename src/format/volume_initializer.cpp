#include "format/volume_initializer.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "disk/transfer_buffer.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

namespace {

// Blocks written per call when zeroing (32 KB, within one transfer buffer).
constexpr uint16_t kZeroChunkBlocks = 64;
// The root folder record and its thread.
constexpr uint32_t kRootLeafRecords = 2;

void PutExtent(uint8_t* record, uint16_t start, uint16_t count) {
  PutU16(record, start);
  PutU16(record + 2, count);
}

void PutName(uint8_t* at, std::string_view name) {
  at[0] = static_cast<uint8_t>(name.size());
  std::memcpy(at + 1, name.data(), name.size());
}

void BuildMasterDirectoryBlock(const VolumeLayout& layout, std::string_view name, uint32_t date,
                               uint8_t* block) {
  std::memset(block, 0, kBlockSize);
  const uint32_t allocSize = layout.allocBlockSize;
  PutU16(block + mdb::kSigWord, mdb::kSignature);
  PutU32(block + mdb::kCrDate, date);
  PutU32(block + mdb::kLsMod, date);
  PutU16(block + mdb::kAtrb, mdb::kAttrUnmounted);
  PutU16(block + mdb::kVBMSt, layout.bitmapStart);
  PutU16(block + mdb::kNmAlBlks, layout.allocBlocks);
  PutU32(block + mdb::kAlBlkSiz, allocSize);
  PutU32(block + mdb::kClpSiz, layout.defaultClumpSize);
  PutU16(block + mdb::kAlBlSt, layout.firstAllocBlock);
  PutU32(block + mdb::kNxtCNID, kFirstUserCatalogId);
  PutU16(block + mdb::kFreeBks, layout.FreeAllocBlocks());
  PutName(block + mdb::kVN, name);
  PutU32(block + mdb::kXTClpSiz, layout.extentsClumpBlocks * allocSize);
  PutU32(block + mdb::kCTClpSiz, layout.catalogClumpBlocks * allocSize);
  PutU32(block + mdb::kXTFlSize, layout.extentsTreeBlocks * allocSize);
  PutExtent(block + mdb::kXTExtRec, 0, layout.extentsTreeBlocks);
  PutU32(block + mdb::kCTFlSize, layout.catalogTreeBlocks * allocSize);
  PutExtent(block + mdb::kCTExtRec, layout.CatalogTreeStart(), layout.catalogTreeBlocks);
  // Counts, backup date and sequence number, write count, Finder information and the cache
  // sizes all start at zero.
}

// Sets bits [0, count) of a most-significant-bit-first bitmap.
void MarkFirstBits(uint8_t* bitmap, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) bitmap[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

// Writes the offset table of a node whose records start at `starts` (the last entry being
// the free space).
void PutRecordOffsets(uint8_t* node, std::initializer_list<uint16_t> starts) {
  size_t i = 0;
  for (uint16_t start : starts) PutU16(node + btree::RecordOffsetEntry(i++), start);
}

// A header node; a tree with records has them all in one root leaf, node 1.
void BuildHeaderNode(uint32_t nodes, uint16_t maxKeyLength, uint32_t leafRecords,
                     uint8_t* node) {
  std::memset(node, 0, btree::kNodeSize);
  node[btree::kType] = btree::kHeaderNode;
  PutU16(node + btree::kNRecs, 3);
  const uint32_t usedNodes = leafRecords > 0 ? 2 : 1;
  if (leafRecords > 0) {
    constexpr uint32_t kRootLeaf = 1;
    PutU16(node + btree::kDepth, 1);
    PutU32(node + btree::kRoot, kRootLeaf);
    PutU32(node + btree::kNRecsTotal, leafRecords);
    PutU32(node + btree::kFNode, kRootLeaf);
    PutU32(node + btree::kLNode, kRootLeaf);
  }
  PutU16(node + btree::kNodeSizeField, static_cast<uint16_t>(btree::kNodeSize));
  PutU16(node + btree::kKeyLen, maxKeyLength);
  PutU32(node + btree::kNNodes, nodes);
  PutU32(node + btree::kFree, nodes - usedNodes);
  MarkFirstBits(node + btree::kMapRecord, usedNodes);
  PutRecordOffsets(node, {btree::kFirstRecord, btree::kReservedRecord, btree::kMapRecord,
                          btree::kHeaderFreeSpace});
}

// A leaf key (parent ID, name) at `at`; answers its size, padded to even. The key length
// counts the pad byte, as Apple's initialisers write the root folder's keys.
size_t PutCatalogKey(uint8_t* at, uint32_t parentId, std::string_view name) {
  const size_t keyLength = (catalog::kLeafKeyLengthBase + name.size()) | 1;
  at[catalog::kKeyLen] = static_cast<uint8_t>(keyLength);
  PutU32(at + catalog::kKeyParentId, parentId);
  PutName(at + catalog::kKeyName, name);
  return keyLength + 1;
}

// Node 1 of the catalog: the root folder record (parent 1, the volume's name) and its
// thread (parent 2, empty name), in key order.
void BuildRootLeaf(std::string_view name, uint32_t date, uint8_t* node) {
  std::memset(node, 0, btree::kNodeSize);
  node[btree::kType] = btree::kLeafNode;
  node[btree::kNHeight] = 1;
  PutU16(node + btree::kNRecs, kRootLeafRecords);

  const size_t folderAt = btree::kFirstRecord;
  uint8_t* folder = node + folderAt + PutCatalogKey(node + folderAt, kRootParentId, name);
  folder[catalog::kRecordType] = catalog::kFolderRecord;
  PutU32(folder + catalog::kFolderId, kRootFolderId);
  PutU32(folder + catalog::kFolderCrDate, date);
  PutU32(folder + catalog::kFolderMdDate, date);
  const size_t threadAt = static_cast<size_t>(folder - node) + catalog::kFolderRecordSize;

  uint8_t* thread = node + threadAt + PutCatalogKey(node + threadAt, kRootFolderId, "");
  thread[catalog::kRecordType] = catalog::kFolderThreadRecord;
  PutU32(thread + catalog::kThreadParentId, kRootParentId);
  PutName(thread + catalog::kThreadName, name);
  const size_t freeAt = static_cast<size_t>(thread - node) + catalog::kThreadRecordSize;

  PutRecordOffsets(node, {static_cast<uint16_t>(folderAt), static_cast<uint16_t>(threadAt),
                          static_cast<uint16_t>(freeAt)});
}

class VolumeWriter {
 public:
  VolumeWriter(VolumeDevice& device, TransferBuffer& buffer) : device_(device), buffer_(buffer) {}

  Status Write(uint32_t block, uint16_t count, uint8_t* data) {
    if (status_ == kStatusOk) status_ = device_.WriteBlocks(block, count, data);
    return status_;
  }
  // Zeros from `block` on, in chunks.
  Status Zero(uint32_t block, uint32_t count) {
    std::memset(buffer_.data(), 0, buffer_.size());
    while (count > 0 && status_ == kStatusOk) {
      const auto chunk = static_cast<uint16_t>(std::min<uint32_t>(count, kZeroChunkBlocks));
      Write(block, chunk, buffer_.data());
      block += chunk;
      count -= chunk;
    }
    return status_;
  }
  Status status() const { return status_; }

 private:
  VolumeDevice& device_;
  TransferBuffer& buffer_;
  Status status_ = kStatusOk;
};

}  // namespace

FormatStatus InitializeVolume(VolumeDevice& device, const VolumeLayout& layout,
                              std::string_view name, uint32_t date) {
  TransferBuffer chunk(size_t{kZeroChunkBlocks} * kBlockSize);
  TransferBuffer block(kBlockSize);
  TransferBuffer bitmap(size_t{layout.bitmapBlocks} * kBlockSize);
  if (!chunk || !block || !bitmap) return kFormatOutOfMemory;
  VolumeWriter writer(device, chunk);

  // Boot blocks, and the MDB block cleared until the volume is complete.
  writer.Zero(0, mdb::kBlock + 1);

  std::memset(bitmap.data(), 0, bitmap.size());
  MarkFirstBits(bitmap.data(), uint32_t{layout.extentsTreeBlocks} + layout.catalogTreeBlocks);
  writer.Write(layout.bitmapStart, layout.bitmapBlocks, bitmap.data());

  // The tree files: header nodes (and the catalog's root leaf), every other node zeroed.
  const uint32_t extentsStart = layout.VolumeBlock(0);
  const uint32_t extentsNodes = layout.Nodes(layout.extentsTreeBlocks);
  BuildHeaderNode(extentsNodes, btree::kExtentsMaxKeyLength, 0, block.data());
  writer.Write(extentsStart, 1, block.data());
  writer.Zero(extentsStart + 1, extentsNodes - 1);

  const uint32_t catalogStart = layout.VolumeBlock(layout.CatalogTreeStart());
  const uint32_t catalogNodes = layout.Nodes(layout.catalogTreeBlocks);
  BuildHeaderNode(catalogNodes, btree::kCatalogMaxKeyLength, kRootLeafRecords, block.data());
  writer.Write(catalogStart, 1, block.data());
  BuildRootLeaf(name, date, block.data());
  writer.Write(catalogStart + 1, 1, block.data());
  writer.Zero(catalogStart + 2, catalogNodes - 2);

  // The alternate MDB and the reserved last block, then the MDB itself.
  writer.Zero(layout.alternateMdbBlock, mdb::kAlternateFromEnd);
  BuildMasterDirectoryBlock(layout, name, date, block.data());
  writer.Write(layout.alternateMdbBlock, 1, block.data());
  writer.Write(mdb::kBlock, 1, block.data());
  return writer.status() == kStatusOk ? kFormatOk : kFormatWriteFailed;
}

}  // namespace tessaport

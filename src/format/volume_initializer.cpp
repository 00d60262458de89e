#include "format/volume_initializer.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "disk/transfer_buffer.h"
#include "hfs/btree_header.h"
#include "hfs/btree_keys.h"
#include "hfs/btree_node.h"
#include "hfs/catalog_entry.h"
#include "hfs/mdb.h"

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

void BuildMasterDirectoryBlock(const VolumeLayout& layout, std::string_view name, uint32_t date,
                               uint8_t* block) {
  std::memset(block, 0, kBlockSize);
  MdbEditor mdb(block);
  const uint32_t allocSize = layout.allocBlockSize;
  mdb.SetSignature();
  mdb.SetCreateDate(date);
  mdb.SetModifyDate(date);
  mdb.SetCleanlyUnmounted(true);
  mdb.SetBitmapStart(layout.bitmapStart);
  mdb.SetAllocBlocks(layout.allocBlocks);
  mdb.SetAllocBlockSize(allocSize);
  mdb.SetClumpSize(layout.defaultClumpSize);
  mdb.SetFirstAllocBlock(layout.firstAllocBlock);
  mdb.SetNextCatalogId(kFirstUserCatalogId);
  mdb.SetFreeBlocks(layout.FreeAllocBlocks());
  mdb.SetVolumeName(name);
  mdb.SetExtentsClumpSize(layout.extentsClumpBlocks * allocSize);
  mdb.SetCatalogClumpSize(layout.catalogClumpBlocks * allocSize);
  mdb.SetExtentsFileSize(layout.extentsTreeBlocks * allocSize);
  PutExtent(mdb.ExtentsFileExtents(), 0, layout.extentsTreeBlocks);
  mdb.SetCatalogFileSize(layout.catalogTreeBlocks * allocSize);
  PutExtent(mdb.CatalogFileExtents(), layout.CatalogTreeStart(), layout.catalogTreeBlocks);
  // Counts, backup date and sequence number, write count, Finder information and the cache
  // sizes all start at zero.
}

// Sets bits [0, count) of a most-significant-bit-first bitmap.
void MarkFirstBits(uint8_t* bitmap, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) bitmap[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

// The catalog's header node: its one leaf, node 1, is root, first and last leaf.
void BuildCatalogHeaderNode(uint32_t nodes, uint8_t* node) {
  constexpr uint32_t kRootLeaf = 1;
  BuildHeaderNode(node, nodes, btree::kCatalogMaxKeyLength);
  TreeHeaderEditor header(node);
  header.SetDepth(1);
  header.SetRoot(kRootLeaf);
  header.SetLeafRecords(kRootLeafRecords);
  header.SetFirstLeaf(kRootLeaf);
  header.SetLastLeaf(kRootLeaf);
  header.SetFreeNodes(header.FreeNodes() - 1);
  MarkHeaderMapNode(node, kRootLeaf);
}

// A leaf record of a key and its data. The key length counts the pad byte, as Apple's
// initialisers write the root folder's keys.
std::vector<uint8_t> LeafRecord(uint32_t parentId, std::string_view name,
                                const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record = CatalogLeafKey(parentId, name);
  record[catalog::kKeyLen] |= 1;
  record.resize(PaddedKeyLength(record[catalog::kKeyLen]), 0);
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

// Node 1 of the catalog: the root folder record (parent 1, the volume's name) and its
// thread (parent 2, empty name), in key order.
void BuildRootLeaf(std::string_view name, uint32_t date, uint8_t* node) {
  NodeEditor leaf(node);
  leaf.Init(btree::kLeafNode, 1);
  leaf.AppendRecord(LeafRecord(kRootParentId, name, FolderRecord(kRootFolderId, date)));
  leaf.AppendRecord(
      LeafRecord(kRootFolderId, "", ThreadRecord(CatalogKind::kFolderThread, kRootParentId, name)));
}

class VolumeWriter {
 public:
  VolumeWriter(VolumeDevice& device, TransferBuffer& buffer) : device_(device), buffer_(buffer) {}

  // After a failed write, later writes are skipped; status() tells the first failure.
  void Write(uint32_t block, uint16_t count, uint8_t* data) {
    if (status_ == kStatusOk) status_ = device_.WriteBlocks(block, count, data);
  }
  // Zeros from `block` on, in chunks.
  void Zero(uint32_t block, uint32_t count) {
    std::memset(buffer_.data(), 0, buffer_.size());
    while (count > 0 && status_ == kStatusOk) {
      const auto chunk = static_cast<uint16_t>(std::min<uint32_t>(count, kZeroChunkBlocks));
      Write(block, chunk, buffer_.data());
      block += chunk;
      count -= chunk;
    }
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
  BuildHeaderNode(block.data(), extentsNodes, btree::kExtentsMaxKeyLength);
  writer.Write(extentsStart, 1, block.data());
  writer.Zero(extentsStart + 1, extentsNodes - 1);

  const uint32_t catalogStart = layout.VolumeBlock(layout.CatalogTreeStart());
  const uint32_t catalogNodes = layout.Nodes(layout.catalogTreeBlocks);
  BuildCatalogHeaderNode(catalogNodes, block.data());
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

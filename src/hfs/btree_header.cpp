/*
 * Builds the header node of a new, empty B-tree and sets in-use bits in its map record. The header
 * record is filled in a zeroed buffer at offsets taken relative to the first record, then appended
 * with the reserved and map records in their layout order.
 */
#include "hfs/btree_header.h"

#include "hfs/btree_node.h"

namespace tessaport {

void BuildHeaderNode(uint8_t* node, uint32_t totalNodes, uint16_t maxKeyLength) {
  NodeEditor editor(node);
  editor.Init(btree::kHeaderNode, 0);
  uint8_t record[btree::kReservedRecord - btree::kFirstRecord] = {};
  PutU16(record + btree::kNodeSizeField - btree::kFirstRecord,
         static_cast<uint16_t>(btree::kNodeSize));
  PutU16(record + btree::kKeyLen - btree::kFirstRecord, maxKeyLength);
  PutU32(record + btree::kNNodes - btree::kFirstRecord, totalNodes);
  // Every node except the header itself (node 0) starts out free.
  PutU32(record + btree::kFree - btree::kFirstRecord, totalNodes - 1);
  editor.AppendRecord(record);
  const uint8_t reserved[btree::kMapRecord - btree::kReservedRecord] = {};
  editor.AppendRecord(reserved);
  const uint8_t map[btree::kMapRecordSize] = {};
  editor.AppendRecord(map);
  MarkHeaderMapNode(node, 0);
}

void MarkHeaderMapNode(uint8_t* headerNode, uint32_t node) {
  // Bits run from the most significant bit of each byte: node 10 sets 0x80 >> 2 = 0x20 in map byte
  // 1.
  headerNode[btree::kMapRecord + node / 8] |= static_cast<uint8_t>(0x80 >> (node % 8));
}

}  // namespace tessaport

#include "hfs/allocation_bitmap.h"

#include "hfs/volume_mdb.h"

namespace tessaport {

Status AllocationBitmap::Load(NodeCache& cache, uint32_t firstBlock, uint16_t allocBlocks) {
  blocks_.clear();
  allocBlocks_ = allocBlocks;
  const uint32_t count = (uint32_t{allocBlocks} + kBitsPerBlock - 1) / kBitsPerBlock;
  for (uint32_t i = 0; i < count; ++i) {
    NodeCache::Ref ref;
    const Status status = cache.Read(firstBlock + i, WriteOrder::kBitmap, ref);
    if (status != kStatusOk) {
      blocks_.clear();
      return status;
    }
    blocks_.push_back(std::move(ref));
  }
  return kStatusOk;
}

bool AllocationBitmap::IsUsed(uint32_t block) const {
  if (block >= allocBlocks_) return true;
  const uint8_t byte = blocks_[block / kBitsPerBlock].Bytes()[block % kBitsPerBlock / 8];
  return (byte & (0x80 >> (block % 8))) != 0;
}

uint32_t AllocationBitmap::CountFree() const {
  uint32_t free = 0;
  for (uint32_t block = 0; block < allocBlocks_; ++block) free += IsUsed(block) ? 0 : 1;
  return free;
}

void AllocationBitmap::SetBit(uint32_t block, bool used) {
  uint8_t& byte = blocks_[block / kBitsPerBlock].Edit()[block % kBitsPerBlock / 8];
  const auto mask = static_cast<uint8_t>(0x80 >> (block % 8));
  byte = static_cast<uint8_t>(used ? byte | mask : byte & ~mask);
}

// One pass from block 0: whole bytes of used blocks are skipped and whole bytes of free
// blocks counted eight at a time.
uint16_t AllocationBitmap::FindFreeRun(uint16_t wanted, uint16_t& start) const {
  uint32_t best = 0;
  uint32_t bestStart = 0;
  const uint32_t end = allocBlocks_;
  uint32_t p = 0;
  auto byteAt = [&](uint32_t block) {
    return blocks_[block / kBitsPerBlock].Bytes()[block % kBitsPerBlock / 8];
  };
  // Steps over a whole byte of `byte` when p starts one, else over one block.
  auto step = [&](uint32_t at, uint8_t byte) {
    return at % 8 == 0 && at + 8 <= end && byteAt(at) == byte ? 8u : 1u;
  };
  while (p < end && best < wanted) {
    while (p < end && IsUsed(p)) p += step(p, 0xFF);
    if (p >= end) break;
    const uint32_t runStart = p;
    while (p < end && !IsUsed(p)) p += step(p, 0x00);
    if (p - runStart > best) {
      best = p - runStart;
      bestStart = runStart;
    }
  }
  if (best > wanted) best = wanted;
  start = static_cast<uint16_t>(bestStart);
  return static_cast<uint16_t>(best);
}

Flag AllocationBitmap::Mark(uint16_t start, uint16_t count, bool used) {
  const uint32_t end = uint32_t{start} + count;
  if (end > allocBlocks_) return Flag::kFalse;
  for (uint32_t block = start; block < end; ++block) {
    if (IsUsed(block) == used) return Flag::kFalse;
  }
  for (uint32_t block = start; block < end; ++block) SetBit(block, used);
  MdbEditor mdb = mdb_.Edit();
  const uint32_t free = mdb.FreeBlocks();
  mdb.SetFreeBlocks(static_cast<uint16_t>(used ? free - count : free + count));
  return Flag::kTrue;
}

Flag AllocationBitmap::MarkBlocksUsed(uint16_t start, uint16_t count) {
  return Mark(start, count, true);
}

Flag AllocationBitmap::MarkBlocksFree(uint16_t start, uint16_t count) {
  return Mark(start, count, false);
}

}  // namespace tessaport

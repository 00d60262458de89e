/*
 * Keeps the volume's allocation bitmap in cached blocks that Load reads, which must come before
 * any other call. Mark sets or clears runs of bits, keeps the MDB's free count in step and moves a
 * rover where the next search begins. Blocks freed as held sit in a separate mask that TakenByte
 * adds in, so searches skip them until ReleaseHeld clears it.
 */
#include "hfs/allocation_bitmap.h"

#include <algorithm>

#include "hfs/volume_mdb.h"

namespace tessaport {

Status AllocationBitmap::Load(NodeCache& cache, uint32_t firstBlock, uint16_t allocBlocks) {
  blocks_.clear();
  allocBlocks_ = allocBlocks;
  // One held bit per allocation block, rounded up to whole bytes: 10 blocks give 2 bytes.
  held_.assign((uint32_t{allocBlocks} + 7) / 8, 0);
  anyHeld_ = false;
  rover_ = 0;
  const uint32_t count = (uint32_t{allocBlocks} + kBitsPerBlock - 1) / kBitsPerBlock;
  for (uint32_t i = 0; i < count; ++i) {
    NodeCache::Ref ref;
    const Status status = cache.Read(firstBlock + i, WriteOrder::kBitmap, ref);
    if (status != kStatusOk) {
      // A failed read leaves no blocks loaded, never a partial bitmap.
      blocks_.clear();
      return status;
    }
    blocks_.push_back(std::move(ref));
  }
  return kStatusOk;
}

bool AllocationBitmap::IsUsed(uint32_t block) const {
  // Blocks past the volume's end read as used, so CountFree never counts them.
  if (block >= allocBlocks_) return true;
  // Bits run from the high bit of each byte: block 0 is 0x80 of the first byte.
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

uint8_t AllocationBitmap::TakenByte(uint32_t index) const {
  // A block counts as taken when either its bitmap bit or its held bit is set.
  uint8_t byte = blocks_[index / kBlockBytes].Bytes()[index % kBlockBytes] | held_[index];
  const uint32_t first = index * 8;
  // Bits past the last allocation block are forced on: with 10 blocks, byte 1 covers blocks 8-15
  // and gains 0xFF >> 2 = 0x3F, leaving only blocks 8 and 9 free.
  if (first + 8 > allocBlocks_) byte |= static_cast<uint8_t>(0xFF >> (allocBlocks_ - first));
  return byte;
}

bool AllocationBitmap::IsTaken(uint32_t block) const {
  return (TakenByte(block / 8) & (0x80 >> (block % 8))) != 0;
}

// Whole bytes of taken blocks are skipped and whole bytes of free blocks counted eight at
// a time; a run is followed no further than `wanted`.
void AllocationBitmap::Scan(uint32_t from, uint32_t to, uint32_t wanted, uint32_t& best,
                            uint32_t& bestStart) const {
  // Steps over a whole byte of `byte` when p starts one, else over one block.
  auto step = [&](uint32_t at, uint8_t byte) {
    return at % 8 == 0 && at + 8 <= to && TakenByte(at / 8) == byte ? 8u : 1u;
  };
  uint32_t p = from;
  while (p < to && best < wanted) {
    while (p < to && IsTaken(p)) p += step(p, 0xFF);
    if (p >= to) break;
    const uint32_t runStart = p;
    while (p < to && !IsTaken(p) && p - runStart < wanted) p += step(p, 0x00);
    // Only a strictly longer run replaces best, so the earliest of equal runs is kept.
    if (p - runStart > best) {
      best = p - runStart;
      bestStart = runStart;
    }
  }
}

uint16_t AllocationBitmap::FreeRunAt(uint16_t start, uint16_t wanted) const {
  uint32_t count = 0;
  for (uint32_t block = start; count < wanted && block < allocBlocks_; ++block, ++count) {
    if (IsTaken(block)) break;
  }
  // Counts free blocks from start, stopping at the first taken one, at wanted, or at the volume's
  // end.
  return static_cast<uint16_t>(count);
}

uint16_t AllocationBitmap::FindFreeRun(uint16_t wanted, uint16_t& start) const {
  uint32_t best = 0;
  uint32_t bestStart = 0;
  // Searches from the rover to the end first; only when no run of wanted is found there is the
  // whole bitmap searched again from 0.
  if (rover_ < allocBlocks_) Scan(rover_, allocBlocks_, wanted, best, bestStart);
  if (best < wanted) {
    best = 0;
    bestStart = 0;
    Scan(0, allocBlocks_, wanted, best, bestStart);
  }
  // Scan's eight-block steps can overshoot wanted by up to seven, so best is cut back.
  if (best > wanted) best = wanted;
  start = static_cast<uint16_t>(bestStart);
  return static_cast<uint16_t>(best);
}

Flag AllocationBitmap::Mark(uint16_t start, uint16_t count, bool used, FreedBlocks freed) {
  const uint32_t end = uint32_t{start} + count;
  if (end > allocBlocks_) return Flag::kFalse;
  for (uint32_t block = start; block < end; ++block) {
    // Every block must be in the other state first; one mismatch refuses the whole run with
    // nothing changed.
    if (IsUsed(block) == used) return Flag::kFalse;
  }
  for (uint32_t block = start; block < end; ++block) SetBit(block, used);
  if (used) {
    rover_ = end;
  } else {
    // The tail of the latest allocation given back (a fork's blocks taken ahead and not
    // used) is where the next search starts, so that it is filled rather than skipped.
    if (end == rover_) rover_ = start;
    if (freed == FreedBlocks::kHeld) {
      for (uint32_t block = start; block < end; ++block) {
        held_[block / 8] = static_cast<uint8_t>(held_[block / 8] | (0x80 >> (block % 8)));
      }
      anyHeld_ = true;
    }
  }
  MdbEditor mdb = mdb_.Edit();
  const uint32_t free = mdb.FreeBlocks();
  // The MDB's free count moves by count, opposite to the bits being set.
  mdb.SetFreeBlocks(static_cast<uint16_t>(used ? free - count : free + count));
  return Flag::kTrue;
}

Flag AllocationBitmap::MarkBlocksUsed(uint16_t start, uint16_t count) {
  return Mark(start, count, true, FreedBlocks::kHeld);
}

Flag AllocationBitmap::MarkBlocksFree(uint16_t start, uint16_t count, FreedBlocks freed) {
  return Mark(start, count, false, freed);
}

void AllocationBitmap::ReleaseHeld() {
  if (!anyHeld_) return;
  std::fill(held_.begin(), held_.end(), 0);
  anyHeld_ = false;
}

}  // namespace tessaport

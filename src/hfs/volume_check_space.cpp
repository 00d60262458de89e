/*
 * Records which owner holds each allocation block and compares that with the Allocation bitmap and
 * drFreeBks. The SpaceCheck constructor reads the bitmap once. ClaimFile is then called per fork
 * or tree file: it appends the owner to owners_, claims its first extent record and then its
 * overflow records, and marks those records taken so that OverflowRecords::ReportUntaken can list
 * the ones left over. holder_ stores the owner index plus one, so zero means no holder.
 * CompareWithBitmap is meant to run last, after every claim.
 */
#include "hfs/volume_check_space.h"

#include <fmt/format.h>

#include "disk/big_endian.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_check_btree.h"

namespace tessaport::volume_check {

namespace {

// Allocation blocks covered by one bitmap block, one bit each.
constexpr uint32_t kBitsPerBlock = kBlockSize * 8;

// `count` must be at least one: first 10 and count 3 give "allocation blocks 10-12".
std::string Blocks(uint32_t first, uint32_t count) {
  return count == 1 ? fmt::format("allocation block {}", first)
                    : fmt::format("allocation blocks {}-{}", first, first + count - 1);
}

}  // namespace

// The extents file is named for any fork type; the bad-block and catalog IDs get their own names
// only for the data fork, and anything else falls through to the generic "file N's ... fork".
std::string DescribeOwner(const Owner& owner) {
  if (owner.fileId == kExtentsFileId) return "the extents file";
  if (owner.fileId == kBadBlockFileId && owner.forkType == extents::kDataFork) {
    return "the bad-block file";
  }
  if (owner.fileId == kCatalogFileId && owner.forkType == extents::kDataFork) {
    return "the catalog file";
  }
  return fmt::format("file {}'s {} fork", owner.fileId, ForkName(owner.forkType));
}

// try_emplace keeps the first record seen under a key, so a later duplicate key is dropped; each
// entry starts untaken.
void OverflowRecords::Add(const TreeKey& key, const uint8_t* extentRecord) {
  records_.try_emplace({key.id, key.forkType, key.startBlock},
                       Entry{ExtentRecordAt(extentRecord), false});
}

// records_ is a std::map, so leftovers are reported in order of file ID, fork type, then first
// block.
void OverflowRecords::ReportUntaken(CheckContext& context) const {
  for (const auto& [key, entry] : records_) {
    if (entry.taken) continue;
    const auto& [fileId, forkType, startBlock] = key;
    context.Report(VerifyProblem::kOverflowRecord,
                   fmt::format("extents tree: record {} belongs to no file's fork",
                               DescribeKey(false, TreeKey{fileId, {}, forkType, startBlock})));
  }
}

SpaceCheck::SpaceCheck(CheckContext& context)
    : context_(context), holder_(context.layout.allocBlocks, 0) {
  // Rounds up: 5000 allocation blocks at 4096 bits per bitmap block need 2 bitmap blocks.
  const uint32_t blocks = (context.layout.allocBlocks + kBitsPerBlock - 1) / kBitsPerBlock;
  bitmap_.resize(size_t{blocks} * kBlockSize);
  const uint16_t first = GetU16(context.mdb.data() + mdb::kVBMSt);
  if (!context.ReadBlocks(first, static_cast<uint16_t>(blocks), bitmap_.data())) {
    context.Report(VerifyProblem::kBitmapUnreadable,
                   fmt::format("cannot read the allocation bitmap (blocks {}-{})", first,
                               first + blocks - 1));
    // An empty bitmap means "unreadable": claims still fill holder_, but CompareWithBitmap then
    // skips every bitmap comparison.
    bitmap_.clear();
  }
}

bool SpaceCheck::BitmapSays(uint32_t block) const {
  // Bits run most significant first: block 10 is byte 1, mask 0x80 >> 2 = 0x20. Callers need a
  // non-empty bitmap and a block below allocBlocks.
  return (bitmap_[block / 8] & (0x80 >> (block % 8))) != 0;
}

std::vector<Extent> SpaceCheck::ClaimFile(const Owner& owner, const uint8_t* firstRecord,
                                          OverflowRecords& overflow) {
  const auto ownerIndex = static_cast<uint32_t>(owners_.size());
  owners_.push_back(owner);
  std::vector<Extent> extents;
  uint32_t blocks = 0;
  // Empty extents are skipped wherever they sit, and `blocks` sums the counts so that each
  // overflow record's first block can be checked against where the extents so far end.
  auto take = [&](const std::array<Extent, 3>& record) {
    for (const Extent& extent : record) {
      if (extent.count == 0) continue;
      Claim(ownerIndex, extent);
      extents.push_back(extent);
      blocks += extent.count;
    }
  };
  take(ExtentRecordAt(firstRecord));
  auto& records = overflow.records_;
  // Keys sort by file ID, fork type, first block, so starting at block 0 yields this fork's
  // overflow records in ascending order; the loop stops at the first key of another file or fork.
  for (auto it = records.lower_bound({owner.fileId, owner.forkType, 0});
       it != records.end() && std::get<0>(it->first) == owner.fileId &&
       std::get<1>(it->first) == owner.forkType;
       ++it) {
    // Marked taken before the check, so a misplaced record is reported here and not again as
    // untaken.
    it->second.taken = true;
    const uint16_t start = std::get<2>(it->first);
    // If the first record holds 4 + 2 + 0 blocks, `blocks` is 6: an overflow record keyed at 6
    // follows on, one keyed at 8 is reported, and its extents are still claimed.
    if (start != blocks) {
      context_.Report(VerifyProblem::kOverflowRecord,
                      fmt::format("{}: its overflow record for block {} follows extents that end "
                                  "at block {}",
                                  DescribeOwner(owner), start, blocks));
    }
    take(it->second.extents);
  }
  return extents;
}

void SpaceCheck::Claim(uint32_t ownerIndex, const Extent& extent) {
  const Owner& owner = owners_[ownerIndex];
  const uint32_t allocBlocks = context_.layout.allocBlocks;
  uint32_t end = extent.start + extent.count;
  // The extent is clipped so that holder_ is never indexed past allocBlocks; a start at or beyond
  // the end claims nothing.
  if (end > allocBlocks) {
    context_.Report(VerifyProblem::kExtentPastEnd,
                    fmt::format("{}: extent of {} runs past the last allocation block, {}",
                                DescribeOwner(owner), Blocks(extent.start, extent.count),
                                allocBlocks - 1));
    end = allocBlocks;
  }
  for (uint32_t block = extent.start; block < end;) {
    // A free block goes to this owner and counts toward usedBlocks_ once.
    if (holder_[block] == 0) {
      holder_[block] = ownerIndex + 1;
      ++usedBlocks_;
      ++block;
      continue;
    }
    // A held block stays with its first holder and is not counted again. The run of blocks held by
    // that same other owner becomes one finding; if that owner is this one, the fork's own extents
    // overlap.
    const uint32_t other = holder_[block];
    const uint32_t first = block;
    while (block < end && holder_[block] == other) ++block;
    const uint32_t count = block - first;
    context_.Report(VerifyProblem::kBlockUsedTwice,
                    other == ownerIndex + 1
                        ? fmt::format("{}: {} {} twice in its extents", DescribeOwner(owner),
                                      Blocks(first, count), count == 1 ? "appears" : "appear")
                        : fmt::format("{} of {} also {} to {}", Blocks(first, count),
                                      DescribeOwner(owner), count == 1 ? "belongs" : "belong",
                                      DescribeOwner(owners_[other - 1])));
  }
}

void SpaceCheck::CheckForkLengths(const Owner& owner, const std::vector<Extent>& extents,
                                  uint32_t logicalLength, uint32_t physicalLength) {
  uint64_t blocks = 0;
  for (const Extent& extent : extents) blocks += extent.count;
  // Summed in 64 bits so the product with the block size cannot overflow: 3 blocks of 1024 bytes
  // make 3072, which the physical length must equal exactly.
  const uint64_t bytes = blocks * context_.layout.allocBlockSize;
  if (physicalLength != bytes) {
    context_.Report(VerifyProblem::kForkLength,
                    fmt::format("{}: physical length {} bytes, its extents hold {}",
                                DescribeOwner(owner), physicalLength, bytes));
  }
  if (logicalLength > physicalLength) {
    context_.Report(VerifyProblem::kForkLength,
                    fmt::format("{}: logical length {} bytes exceeds its physical length {}",
                                DescribeOwner(owner), logicalLength, physicalLength));
  }
}

void SpaceCheck::CompareWithBitmap(bool reportOrphans) {
  // Without a bitmap, neither the runs, the orphans nor the free count are compared.
  if (bitmap_.empty()) return;
  const uint32_t allocBlocks = context_.layout.allocBlocks;
  // Runs of one owner's blocks that the bitmap says are free.
  for (uint32_t block = 0; block < allocBlocks;) {
    const uint32_t holder = holder_[block];
    if (holder == 0 || BitmapSays(block)) {
      ++block;
      continue;
    }
    const uint32_t first = block;
    while (block < allocBlocks && holder_[block] == holder && !BitmapSays(block)) ++block;
    const uint32_t count = block - first;
    const Owner& owner = owners_[holder - 1];
    context_.Report(VerifyProblem::kBlockFreeInBitmap,
                    fmt::format("{} of {} {} free in the bitmap", Blocks(first, count),
                                DescribeOwner(owner), count == 1 ? "is" : "are"),
                    {.first = first, .count = count, .id = owner.fileId, .forkType = owner.forkType});
  }
  // Only with every extent seen: otherwise a block held by an unseen extent would look orphaned.
  if (reportOrphans) {
    ForEachRun(allocBlocks, [&](uint32_t b) { return holder_[b] == 0 && BitmapSays(b); },
               [&](uint32_t first, uint32_t count) {
                 context_.Report(VerifyProblem::kOrphanBlock,
                                 fmt::format("{} {} marked in use but in no file (space lost, "
                                             "no data)",
                                             Blocks(first, count), count == 1 ? "is" : "are"),
                                 {.first = first, .count = count});
               });
  }
  uint32_t free = 0;
  // Counts clear bits below allocBlocks only, so padding bits in the last bitmap block do not
  // matter; holder_ plays no part here.
  for (uint32_t b = 0; b < allocBlocks; ++b) free += BitmapSays(b) ? 0 : 1;
  const uint16_t recorded = GetU16(context_.mdb.data() + mdb::kFreeBks);
  if (recorded != free) {
    context_.Report(VerifyProblem::kFreeBlockCount,
                    fmt::format("the MDB counts {} free allocation blocks, the bitmap {}",
                                recorded, free),
                    {.field = VerifyField::kFreeBlocks, .recorded = recorded, .found = free});
  }
}

}  // namespace tessaport::volume_check

// The allocation side of a volume check: who holds each allocation block (the tree files
// and every fork, through their extent records and Extents overflow records), against the
// Allocation bitmap and drFreeBks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "hfs/volume_check_context.h"

namespace tessaport::volume_check {

struct TreeKey;

// Whose extents these are: a fork of a file, or a tree file (file IDs 3 and 4, data fork).
struct Owner {
  uint32_t fileId = 0;
  uint8_t forkType = 0;
};
std::string DescribeOwner(const Owner& owner);

// The Extents overflow records of the volume, by key, and which of them a fork has taken.
class OverflowRecords {
 public:
  void Add(const TreeKey& key, const uint8_t* extentRecord);
  // Reports every record that no fork took.
  void ReportUntaken(CheckContext& context) const;

 private:
  friend class SpaceCheck;
  using Key = std::tuple<uint32_t, uint8_t, uint16_t>;  // file ID, fork type, first block
  struct Entry {
    std::array<Extent, 3> extents;
    bool taken = false;
  };
  std::map<Key, Entry> records_;
};

class SpaceCheck {
 public:
  explicit SpaceCheck(CheckContext& context);

  // Takes the owner's extents: the first extent record, then its overflow records in order
  // (each must start where the extents before it end). Reports extents past the last
  // allocation block and blocks already held; answers the extents in file order.
  std::vector<Extent> ClaimFile(const Owner& owner, const uint8_t* firstRecord,
                                OverflowRecords& overflow);
  // Physical length against the extents, logical length against physical.
  void CheckForkLengths(const Owner& owner, const std::vector<Extent>& extents,
                        uint32_t logicalLength, uint32_t physicalLength);
  // Compares the blocks held with the bitmap and drFreeBks. Blocks in use that nothing
  // holds are reported only when `reportOrphans` (every extent was seen).
  void CompareWithBitmap(bool reportOrphans);

  uint32_t UsedBlocks() const { return usedBlocks_; }

 private:
  void Claim(uint32_t ownerIndex, const Extent& extent);
  bool BitmapSays(uint32_t block) const;

  CheckContext& context_;
  std::vector<Owner> owners_;
  std::vector<uint32_t> holder_;  // per allocation block: owner index + 1, 0 for none
  std::vector<uint8_t> bitmap_;   // empty when it could not be read
  uint32_t usedBlocks_ = 0;
};

}  // namespace tessaport::volume_check

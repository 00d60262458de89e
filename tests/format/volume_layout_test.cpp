// The layout of new volumes: Apple's sizes where the corpus shows them, and the rules every
// layout must keep at the edges of each allocation block size.
#include <gtest/gtest.h>

#include "format/volume_layout.h"

namespace tessaport::testing {
namespace {

struct Expected {
  uint32_t blocks;
  uint32_t allocBlockSize;
  uint16_t bitmapBlocks;
  uint16_t firstAllocBlock;
  uint16_t allocBlocks;
  uint16_t catalogTreeBlocks;
  uint16_t freeAllocBlocks;
};

TEST(VolumeLayoutTest, MatchesTheVolumesAppleFormattersMade) {
  const Expected cases[] = {
      // The 5 MB hard disk partition formatted on a Macintosh (corpus macio image): 10144
      // blocks, 512-byte allocation blocks, bitmap in blocks 3-5, 79 blocks per tree.
      {10144, 512, 3, 6, 10136, 79, 9978},
      // The 800K disk initialised by an Apple IIgs system (corpus cp2-simple-gsos).
      {1600, 512, 1, 4, 1594, 12, 1570},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.blocks);
    const std::optional<VolumeLayout> layout = ComputeVolumeLayout(e.blocks);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->allocBlockSize, e.allocBlockSize);
    EXPECT_EQ(layout->bitmapStart, 3);
    EXPECT_EQ(layout->bitmapBlocks, e.bitmapBlocks);
    EXPECT_EQ(layout->firstAllocBlock, e.firstAllocBlock);
    EXPECT_EQ(layout->allocBlocks, e.allocBlocks);
    EXPECT_EQ(layout->catalogTreeBlocks, e.catalogTreeBlocks);
    EXPECT_EQ(layout->catalogClumpBlocks, e.catalogTreeBlocks);
    EXPECT_EQ(layout->extentsTreeBlocks, e.catalogTreeBlocks);
    EXPECT_EQ(layout->FreeAllocBlocks(), e.freeAllocBlocks);
    EXPECT_EQ(layout->defaultClumpSize, 4 * e.allocBlockSize);
    EXPECT_EQ(layout->alternateMdbBlock, e.blocks - 2);
  }
}

TEST(VolumeLayoutTest, RefusesVolumesOutsideTheSupportedRange) {
  EXPECT_FALSE(ComputeVolumeLayout(0));
  EXPECT_FALSE(ComputeVolumeLayout(kMinVolumeBlocks - 1));
  EXPECT_TRUE(ComputeVolumeLayout(kMinVolumeBlocks));
  EXPECT_TRUE(ComputeVolumeLayout(kMaxVolumeBlocks));
  EXPECT_FALSE(ComputeVolumeLayout(kMaxVolumeBlocks + 1));
  EXPECT_EQ(kMaxVolumeBlocks / 2048, 65535u);  // a 65535 MB partition fits
}

// Every rule a new volume must keep, for a layout of `n` blocks.
void ExpectSound(uint32_t n) {
  SCOPED_TRACE(n);
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(n);
  ASSERT_TRUE(layout);
  const VolumeLayout& l = *layout;
  const uint32_t k = n / 65536 + 1;  // the allocation block size Apple's tools expect
  EXPECT_EQ(l.blocksPerAllocBlock, k);
  EXPECT_EQ(l.allocBlockSize, 512 * k);

  // The bitmap follows the MDB, covers every allocation block, and is no larger than that.
  EXPECT_EQ(l.bitmapStart, 3);
  EXPECT_EQ(l.firstAllocBlock, 3 + l.bitmapBlocks);
  EXPECT_LE(l.allocBlocks, l.bitmapBlocks * 4096u);
  EXPECT_GT(l.allocBlocks, (l.bitmapBlocks - 1) * 4096u);
  // Allocation blocks fill the volume up to the alternate MDB, less than one of them short.
  const uint64_t allocEnd = l.firstAllocBlock + uint64_t{l.allocBlocks} * k;
  EXPECT_LE(allocEnd, n - 2u);
  EXPECT_GT(allocEnd + k, n - 2u);
  EXPECT_EQ(l.alternateMdbBlock, n - 2);

  // Tree files: about N/128 blocks, whole allocation blocks, at least two nodes, and never
  // more nodes than the header node's map tracks, even after growing by two clumps.
  const uint32_t mapBlocks = 2048 / k;
  for (uint16_t tree : {l.extentsTreeBlocks, l.catalogTreeBlocks}) {
    EXPECT_GE(l.Nodes(tree), 2u);
    EXPECT_LE(l.Nodes(tree), 2048u);
  }
  EXPECT_LE(l.Nodes(l.catalogTreeBlocks), std::max(n / 128, 2u));
  EXPECT_GE(l.Nodes(l.catalogTreeBlocks) + k, std::min(n / 128, 2048u));
  EXPECT_LE(l.extentsTreeBlocks, l.catalogTreeBlocks + 1);
  for (auto [tree, clump] : {std::pair{l.extentsTreeBlocks, l.extentsClumpBlocks},
                             std::pair{l.catalogTreeBlocks, l.catalogClumpBlocks}}) {
    EXPECT_GE(clump, 1);
    // At the map's limit a tree cannot grow; its clump is one allocation block.
    if (tree + 2u <= mapBlocks) {
      EXPECT_LE(tree + 2u * clump, mapBlocks);
    }
  }
  // The extents tree reaches the most nodes it can need within its three MDB extents.
  const uint32_t needed =
      std::min((ExtentsTreeNodeBound(l.allocBlocks) + k - 1) / k, mapBlocks);
  EXPECT_GE(l.extentsTreeBlocks + 2u * l.extentsClumpBlocks, needed);
  // Both trees and room to spare fit in the allocation blocks.
  EXPECT_LT(l.extentsTreeBlocks + l.catalogTreeBlocks, l.allocBlocks / 2);
}

TEST(VolumeLayoutTest, KeepsEveryRuleAtTheEdgesOfEachAllocationBlockSize) {
  ExpectSound(kMinVolumeBlocks);
  for (uint32_t k = 1; k <= 2048; ++k) {
    if (k > 1) ExpectSound(65536 * (k - 1));  // the smallest volume of this size
    ExpectSound(65536 * k - 1);               // the largest
    if (HasFailure()) return;
  }
}

TEST(VolumeLayoutTest, FloppyAndPartitionSizes) {
  for (uint32_t n : {1440u, 2880u, 5760u, 1984u, 2048u, 204800u, 409600u, 614400u}) {
    ExpectSound(n);
  }
}

TEST(VolumeLayoutTest, ExtentsTreeBoundGrowsWithTheVolumeAndCountsEveryLevel) {
  EXPECT_EQ(ExtentsTreeNodeBound(3), 2u);                  // header and one leaf
  EXPECT_EQ(ExtentsTreeNodeBound(27), 2u);                 // nine records fill one leaf
  EXPECT_EQ(ExtentsTreeNodeBound(30), 4u);                 // two leaves and an index node
  EXPECT_EQ(ExtentsTreeNodeBound(1594), 1 + 60 + 5 + 1u);  // 800K disk: 532 records
  EXPECT_LT(ExtentsTreeNodeBound(1594), ExtentsTreeNodeBound(2872));
}

}  // namespace
}  // namespace tessaport::testing

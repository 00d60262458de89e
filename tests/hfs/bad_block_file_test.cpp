// The bad-block file (ID 5), as Macintosh systems spare bad blocks: an Extents overflow
// record and no catalog record. The check takes its blocks as held, hfsutils reads the
// volume, and the engine's allocation never hands them out.
#include <gtest/gtest.h>

#include <algorithm>

#include "disk/big_endian.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/volume_findings.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_check.h"

namespace tessaport::testing {
namespace {

// Whether every byte of the spared blocks still holds the fill the fixture wrote there.
bool SparedBlocksUntouched(const std::string& path) {
  HfsImageEditor editor(path);
  const uint8_t* mdb = editor.Mdb();
  const uint32_t perBlock = GetU32(mdb + mdb::kAlBlkSiz) / 512;
  const uint32_t first = GetU16(mdb + mdb::kAlBlSt) + uint32_t{kSparedStart} * perBlock;
  for (uint32_t block = first; block < first + kSparedCount * perBlock; ++block) {
    const uint8_t* bytes = editor.Block(block);
    if (!std::all_of(bytes, bytes + 512, [](uint8_t b) { return b == kSparedFill; })) return false;
  }
  return true;
}

TEST(BadBlockFile, ItsBlocksAreHeldAndTheVolumeIsClean) {
  const VerifyResult result = VerifyImage(SparedVolumePath());
  EXPECT_TRUE(result.Clean()) << Describe(result);
  // Without the bad-block file the same blocks would be in use by nothing.
  TempDir dir;
  const std::string path = CopyOfVolume(dir, SparedVolumePath());
  {
    HfsImageEditor editor(path);
    const uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
    uint8_t* leaf = editor.TreeNode(btree::kExtentsTree, GetU32(header + btree::kFNode));
    PutU32(leaf + GetU16(leaf + btree::RecordOffsetEntry(0)) + extents::kFileId, 6);
    editor.Save();
  }
  const VerifyResult other = VerifyImage(path);
  EXPECT_TRUE(other.Has(VerifyProblem::kOverflowRecord)) << Describe(other);
  EXPECT_TRUE(other.Has(VerifyProblem::kOrphanBlock)) << Describe(other);
  EXPECT_EQ(result.counts.usedBlocks, other.counts.usedBlocks + kSparedCount);
}

TEST(BadBlockFile, HfsutilsReadsTheVolume) {
  std::optional<HfsutilsImage> image = HfsutilsImage::Open(SparedVolumePath());
  ASSERT_TRUE(image);
  const std::optional<std::vector<HlsEntry>> root = image->List("");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->size(), 2u);
  EXPECT_EQ(image->ReadData("first"), PatternBytes(3000, 21));
  EXPECT_EQ(image->ReadData("Docs:note"), PatternBytes(20000, 22));
}

// A file that takes every free block goes around the spared ones.
TEST(BadBlockFile, AllocationNeverHandsTheBlocksOut) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, SparedVolumePath());
  std::vector<uint8_t> written;
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    MountedVolume& volume = mounted.Volume();
    MacFile file;
    ASSERT_EQ(volume.OpenMacFile("all", kOpenCreate | kOpenWrite, file), FileResult::kOk);
    const std::vector<uint8_t> piece = PatternBytes(4096, 23);
    while (volume.WriteDataFork(file, piece.data(), 4096) == 4096) {
      written.insert(written.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(volume.CloseMacFile(file), FileResult::kOk);
    EXPECT_LT(volume.FreeBytes(), 4096u);
    EXPECT_GT(written.size(), uint64_t{kSparedStart} * 512) << "the file reaches past them";
  }
  const VerifyResult result = VerifyImage(path);
  EXPECT_TRUE(result.Clean()) << Describe(result);
  EXPECT_TRUE(SparedBlocksUntouched(path));
  std::optional<HfsutilsImage> image = HfsutilsImage::Open(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->ReadData("all"), written);
}

}  // namespace
}  // namespace tessaport::testing

// VerifyVolume: clean on every volume the formatter, hfsutils and Macintosh systems made;
// on volumes damaged in one place, the finding that names the damage.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "disk/big_endian.h"
#include "disk/image/image_attach.h"
#include "fixtures/corpus.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/unit_table_test.h"
#include "fixtures/volume_findings.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format/partition_map_writer.h"
#include "format/volume_layout.h"
#include "hfs/btree_node.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_check.h"

namespace tessaport::testing {
namespace {

using Problem = VerifyProblem;

// Joins the findings' texts one per line for failure messages.
std::string Listing(const VerifyResult& result) {
  std::string text;
  for (const VerifyFinding& finding : result.findings) text += finding.text + "\n";
  return text;
}

// Reads the depth field of the catalog's header node.
uint16_t CatalogDepth(const std::string& path) {
  HfsImageEditor editor(path);
  return GetU16(editor.TreeNode(btree::kCatalogTree, 0) + btree::kDepth);
}

class VolumeCheckTest : public UnitTableTest {
 protected:
  // Each test gets its own temporary directory next to the unit table from UnitTableTest.
  TempDir dir;
};

void ExpectFreshVolume(const std::string& image) {
  const VerifyResult result = VerifyImage(image);
  EXPECT_TRUE(result.Clean()) << Listing(result);
  EXPECT_EQ(result.volumeName, "Fresh");
  EXPECT_EQ(result.counts.folders, 1u);
  EXPECT_EQ(result.counts.files, 0u);
  // A volume formatted empty holds only the root folder and no files.
  EXPECT_EQ(result.counts.treeNodes, 3u);  // two header nodes and the catalog's root leaf
}

TEST_F(VolumeCheckTest, FormattedVolumesAreClean) {
  const std::string image = dir.File("fresh.img");
  // The same image path is recreated for each size, from the smallest volume to the largest.
  for (const uint32_t blocks : {kMinVolumeBlocks, 1600u, 65536u, 131072u,
                                10240000u /* 5000M: allocation blocks of 78.5 KiB */,
                                kMaxVolumeBlocks}) {
    SCOPED_TRACE(blocks);
    ASSERT_EQ(CreateBlankImage(image, uint64_t{blocks} * 512, true), kFormatOk);
    const ImageAttachResult attached = AttachImage(disks, image);
    ASSERT_TRUE(attached.unit);
    ASSERT_EQ(InitializeWholeDisk(disks, *attached.unit, "Fresh"), kFormatOk);
    // The images are detached before the check reads the file.
    DetachAllImages(disks);
    ExpectFreshVolume(image);
  }
  ASSERT_EQ(CreateBlankImage(image, kImageBytes2880K, true), kFormatOk);
  const ImageAttachResult attached = AttachImage(disks, image);
  ASSERT_TRUE(attached.unit);
  ASSERT_EQ(FormatFloppy(disks, *attached.unit, kKind2880K, "Fresh", kMedium1440K), kFormatOk);
  DetachAllImages(disks);
  ExpectFreshVolume(image);
}

TEST_F(VolumeCheckTest, PartitionsAreCleanUpToTheirAlternateMdb) {
  const std::string disk = dir.File("disk.hda");
  ASSERT_EQ(CreateBlankImage(disk, 30 * kImageBytesPerMegabyte, false), kFormatOk);
  const std::vector<PartitionRow> rows = {{"One", 10}, {"Two", 20}};
  std::vector<PlacedPartition> placed;
  // The same rows that partition the disk below give each partition's start and length for the
  // checks.
  ASSERT_EQ(PlacePartitions(30 * kBlocksPerMegabyte, rows, placed), kFormatOk);
  const ImageAttachResult attached = AttachImage(disks, disk);
  ASSERT_TRUE(attached.unit);
  ASSERT_EQ(PartitionHardDisk(disks, *attached.unit, kKindAspiDisk, rows), kFormatOk);
  DetachAllImages(disks);
  for (const PlacedPartition& partition : placed) {
    SCOPED_TRACE(partition.name);
    const VerifyResult result = VerifyImage(disk, partition.start, partition.blocks);
    EXPECT_TRUE(result.Clean()) << Listing(result);
    EXPECT_EQ(result.volumeName, partition.name);
    // A partition taken for one block larger has no alternate MDB in its second-to-last block.
    EXPECT_TRUE(VerifyImage(disk, partition.start, partition.blocks + 1).Has(Problem::kAlternateMdb));
  }
}

TEST_F(VolumeCheckTest, HfsutilsVolumesAreClean) {
  struct Sample {
    const char* what;
    // A reference is safe here because each path function returns a `const std::string&`.
    const std::string& path;
  };
  for (const Sample& sample : {Sample{"rich", RichVolumePath()},
                               Sample{"fragmented", FragmentedVolumePath()},
                               Sample{"map nodes", MapNodesVolumePath()},
                               Sample{"bad blocks spared", SparedVolumePath()}}) {
    SCOPED_TRACE(sample.what);
    const VerifyResult result = VerifyImage(sample.path);
    EXPECT_TRUE(result.Clean()) << Listing(result);
  }
  // What the samples hold that the check has to walk through.
  EXPECT_GE(CatalogDepth(RichVolumePath()), 3) << "a catalog of three levels";
  HfsImageEditor fragmented(FragmentedVolumePath());
  EXPECT_GT(GetU16(fragmented.TreeNode(btree::kExtentsTree, 0) + btree::kDepth), 1)
      << "an Extents overflow B-tree with an index level";
  // The catalog's last node must still map to a block, even though it lies past the MDB's extents.
  EXPECT_NE(fragmented.TreeNodeBlock(btree::kCatalogTree,
                                     fragmented.TreeNodeCount(btree::kCatalogTree) - 1),
            0xFFFFFFFFu);
  const uint8_t* extents = fragmented.Mdb() + mdb::kCTExtRec;
  uint32_t mdbBlocks = 0;
  // An extent record holds three entries of 4 bytes, each with its block count at offset 2. The
  // sum is what the MDB's own extents cover.
  for (int i = 0; i < 3; ++i) mdbBlocks += GetU16(extents + 4 * i + 2);
  // More catalog nodes than those blocks means part of the catalog is reached only through the
  // Extents overflow B-tree.
  EXPECT_GT(fragmented.TreeNodeCount(btree::kCatalogTree), mdbBlocks)
      << "a catalog file with extents in the Extents overflow B-tree";
  HfsImageEditor mapNodes(MapNodesVolumePath());
  // A nonzero forward link in the header node means the node map continues in a separate map node.
  EXPECT_NE(GetU32(mapNodes.TreeNode(btree::kCatalogTree, 0) + btree::kFLink), 0u)
      << "a catalog with a map node";
  EXPECT_EQ(VerifyImage(MapNodesVolumePath()).counts.files, static_cast<uint32_t>(kMapNodesFiles));
}

TEST_F(VolumeCheckTest, CorpusVolumesAreClean) {
  SKIP_WITHOUT_CORPUS();
  struct Sample {
    const char* file;
    uint32_t start;
    // Start is the 512-byte block where the volume begins inside the image.
    uint32_t blocks;  // 0: the whole image
  };
  for (const Sample& sample : {Sample{"cp2-simple-linux.po", 0, 0},
                               Sample{"cp2-simple-gsos.po", 0, 0},
                               Sample{"macio-FormattedEmptyHFS5MB.hda", 96, 0},
                               Sample{"cp2-apm-prodos-hfs.iso", 1604, 0}}) {
    SCOPED_TRACE(sample.file);
    const VerifyResult result = VerifyImage(CorpusFile(std::string("images/") + sample.file),
                                           sample.start, sample.blocks);
    EXPECT_TRUE(result.Clean()) << Listing(result);
    EXPECT_GE(result.counts.folders, 1u);
  }
}

// Damage done to a copy of a sample volume, and the finding it must bring.
struct DamageCase {
  const char* what;
  // Returns the path of the sample volume that gets damaged.
  const std::string& (*volume)();
  std::function<void(HfsImageEditor&)> damage;
  // The problem the check must report for this damage.
  Problem expected;
};

// Node 0 of a B-tree is its header node.
uint8_t* CatalogHeader(HfsImageEditor& e) { return e.TreeNode(btree::kCatalogTree, 0); }

uint8_t* CatalogRoot(HfsImageEditor& e) {
  return e.TreeNode(btree::kCatalogTree, GetU32(CatalogHeader(e) + btree::kRoot));
}

// The node that holds the Many folder's thread, and the one after it.
uint8_t* ManyLeaf(HfsImageEditor& e, int after = 0) {
  // The key with an empty name is the folder's thread record, so `node` starts at the leaf holding
  // Many's thread. `after` then follows forward links that many leaves on.
  uint8_t* node = e.FindCatalogRecord(e.FolderId(kRootFolderId, "Many"), "").node;
  for (int i = 0; i < after; ++i) node = e.TreeNode(btree::kCatalogTree, GetU32(node + btree::kFLink));
  return node;
}

uint8_t* FileData(HfsImageEditor& e, const char* name) {
  // The record of the named file in the root folder, past its key.
  return e.FindCatalogRecord(kRootFolderId, name).Data();
}

// The casts wrap, so a delta of -1 on 0 gives 0xFFFF for a 16-bit field and 0xFFFFFFFF for a
// 32-bit one.
void AddToU16(uint8_t* field, int delta) { PutU16(field, static_cast<uint16_t>(GetU16(field) + delta)); }
void AddToU32(uint8_t* field, int delta) { PutU32(field, static_cast<uint32_t>(GetU32(field) + delta)); }

// Bit `n` of a map (most significant bit first).
void SetBit(uint8_t* map, uint32_t n, bool on) {
  // For example, n = 10 is byte 1 with mask 0x80 >> 2 = 0x20.
  const auto mask = static_cast<uint8_t>(0x80 >> (n % 8));
  map[n / 8] = static_cast<uint8_t>(on ? map[n / 8] | mask : map[n / 8] & ~mask);
}

// The allocation bitmap starts at the MDB's bitmap start block.
uint8_t* Bitmap(HfsImageEditor& e) { return e.Block(GetU16(e.Mdb() + mdb::kVBMSt)); }

// The catalog's root index record i: its key and child pointer.
uint8_t* RootRecord(HfsImageEditor& e, size_t i) {
  uint8_t* root = CatalogRoot(e);
  // The node's offset table gives each record's position inside the node.
  return root + GetU16(root + btree::RecordOffsetEntry(i));
}

const DamageCase kDamage[] = {
    {"key out of order", RichVolumePath,
     [](HfsImageEditor& e) {
       const uint32_t many = e.FolderId(kRootFolderId, "Many");
       // kKeyName is the name's length byte, so +5 is the fifth character. Turning a '0' there
       // into '9' makes "file0300" sort after records that follow it.
       e.FindCatalogRecord(many, "file0300").Bytes()[catalog::kKeyName + 5] = '9';
     },
     Problem::kKeyOrder},
    {"forward link to itself", RichVolumePath,
     [](HfsImageEditor& e) {
       uint8_t* leaf = ManyLeaf(e, 1);
       // The first leaf's forward link points at the second leaf, so the second leaf now links to
       // itself.
       PutU32(leaf + btree::kFLink, GetU32(ManyLeaf(e) + btree::kFLink));
     },
     Problem::kSiblingLink},
    {"backward link to none", RichVolumePath,
     [](HfsImageEditor& e) { PutU32(ManyLeaf(e, 2) + btree::kBLink, 0); }, Problem::kSiblingLink},
    {"leaf record count one short", RichVolumePath,
     [](HfsImageEditor& e) { AddToU16(ManyLeaf(e, 1) + btree::kNRecs, -1); },
     Problem::kRecordCount},
    {"block in two files", RichVolumePath,
     [](HfsImageEditor& e) {
       PutU16(FileData(e, "hello") + catalog::kDataExtents,
              GetU16(FileData(e, "Read Me") + catalog::kDataExtents));
     },
     Problem::kBlockUsedTwice},
    {"extent past the volume's end", RichVolumePath,
     [](HfsImageEditor& e) {
       PutU16(FileData(e, "Read Me") + catalog::kDataExtents, GetU16(e.Mdb() + mdb::kNmAlBlks));
     },
     Problem::kExtentPastEnd},
    {"folder without its thread", RichVolumePath,
     [](HfsImageEditor& e) {
       e.RemoveRecord(e.FindCatalogRecord(e.FolderId(kRootFolderId, "Empty"), ""));
       // The header's total record count is lowered to match, so the only fault left is the
       // missing thread.
       AddToU32(CatalogHeader(e) + btree::kNRecsTotal, -1);
     },
     Problem::kMissingThread},
    {"thread naming another folder", RichVolumePath,
     [](HfsImageEditor& e) {
       // The first character of the thread's name (the byte after its length) is changed, so the
       // thread names a folder that does not exist.
       e.FindCatalogRecord(e.FolderId(kRootFolderId, "Docs"), "").Data()[catalog::kThreadName + 1] = 'X';
     },
     Problem::kBadThread},
    {"valence one too many", RichVolumePath,
     [](HfsImageEditor& e) {
       AddToU16(e.FindCatalogRecord(kRootFolderId, "Docs").Data() + catalog::kFolderValence, 1);
     },
     Problem::kValence},
    {"index key above its child's first key", RichVolumePath,
     [](HfsImageEditor& e) {
       // Record 1 of the root takes the key of its child's second record.
       uint8_t* index = RootRecord(e, 1);
       // An index record's child pointer sits after the fixed-size key buffer.
       const uint8_t* child = e.TreeNode(btree::kCatalogTree, GetU32(index + catalog::kKeyBufferSize));
       const uint8_t* second = child + GetU16(child + btree::RecordOffsetEntry(1));
       // The old key is cleared past the parent ID so no stale name bytes remain.
       std::fill_n(index + catalog::kKeyParentId, catalog::kKeyBufferSize - catalog::kKeyParentId, 0);
       // This copies the 4-byte parent ID, the length byte and the name. The index key then equals
       // the child's second key, which is above its first.
       std::copy_n(second + catalog::kKeyParentId, 5 + second[catalog::kKeyName],
                   index + catalog::kKeyParentId);
     },
     Problem::kIndexKey},
    {"index record pointing at the root", RichVolumePath,
     [](HfsImageEditor& e) {
       // The root is then reached once from the header and again from its own index record.
       PutU32(RootRecord(e, 1) + catalog::kKeyBufferSize, GetU32(CatalogHeader(e) + btree::kRoot));
     },
     Problem::kNodeReachedTwice},
    {"short catalog index key", RichVolumePath,
     [](HfsImageEditor& e) {
       // A 42-byte index record whose key length says 33: the child pointer stays where
       // readers of fixed-length index keys find it.
       uint8_t* index = RootRecord(e, 1);
       index[catalog::kKeyLen] = 33;
     },
     Problem::kBadRecord},
    {"leaf of an index node's kind", RichVolumePath,
     [](HfsImageEditor& e) { ManyLeaf(e, 1)[btree::kType] = btree::kIndexNode; },
     Problem::kNodeKind},
    {"leaf offset table out of order", RichVolumePath,
     [](HfsImageEditor& e) { PutU16(ManyLeaf(e, 1) + btree::RecordOffsetEntry(1), 600); },
     Problem::kNodeMalformed},
    {"root node free in the node map", RichVolumePath,
     [](HfsImageEditor& e) {
       SetBit(CatalogHeader(e) + btree::kMapRecord, GetU32(CatalogHeader(e) + btree::kRoot), false);
       // The free count rises with the cleared bit, so the counts agree and only the map entry for
       // the root is wrong.
       AddToU32(CatalogHeader(e) + btree::kFree, 1);
     },
     Problem::kNodeFreeInMap},
    {"free node count", RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(CatalogHeader(e) + btree::kFree, 1); },
     Problem::kFreeNodeCount},
    {"node size 1024", RichVolumePath,
     [](HfsImageEditor& e) { PutU16(CatalogHeader(e) + btree::kNodeSizeField, 1024); },
     Problem::kHeaderNode},
    {"free block count", RichVolumePath,
     [](HfsImageEditor& e) { AddToU16(e.Mdb() + mdb::kFreeBks, 1); }, Problem::kFreeBlockCount},
    {"file count", RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(e.Mdb() + mdb::kFilCnt, 1); }, Problem::kVolumeCounts},
    {"block free in the bitmap", RichVolumePath,
     [](HfsImageEditor& e) {
       SetBit(Bitmap(e), GetU16(FileData(e, "hello") + catalog::kDataExtents), false);
       // The free count is raised to match, so the fault shows only as a block in use by a file
       // but marked free.
       AddToU16(e.Mdb() + mdb::kFreeBks, 1);
     },
     Problem::kBlockFreeInBitmap},
    {"physical length one block long", RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(FileData(e, "hello") + catalog::kDataPhysicalLength, 512); },
     Problem::kForkLength},
    {"two files with one ID", RichVolumePath,
     [](HfsImageEditor& e) {
       PutU32(FileData(e, "Read Me") + catalog::kFileId, GetU32(FileData(e, "hello") + catalog::kFileId));
     },
     Problem::kDuplicateId},
    {"ID at the next catalog ID", RichVolumePath,
     [](HfsImageEditor& e) {
       // The next catalog ID must lie above every ID in use, and this sets it equal to one.
       PutU32(e.Mdb() + mdb::kNxtCNID, GetU32(FileData(e, "hello") + catalog::kFileId));
     },
     Problem::kNextCatalogId},
    {"unknown record type", RichVolumePath,
     [](HfsImageEditor& e) { FileData(e, "hello")[catalog::kRecordType] = 9; },
     Problem::kBadRecord},
    {"volume name other than the root's", RichVolumePath,
     [](HfsImageEditor& e) { e.Mdb()[mdb::kVN + 1] = 'r'; }, Problem::kVolumeName},
    {"no alternate MDB", RichVolumePath,
     [](HfsImageEditor& e) { std::fill_n(e.Block(2880 - 2), 512, 0); }, Problem::kAlternateMdb},
    {"attribute bits no volume carries", RichVolumePath,
     [](HfsImageEditor& e) { e.Mdb()[mdb::kAtrb + 1] |= 0x01; }, Problem::kVolumeAttributes},
    {"no MDB", RichVolumePath, [](HfsImageEditor& e) { PutU16(e.Mdb(), 0); },
     Problem::kMdbSignature},
    {"bitmap area too small", RichVolumePath,
     [](HfsImageEditor& e) { PutU16(e.Mdb() + mdb::kAlBlSt, GetU16(e.Mdb() + mdb::kVBMSt)); },
     Problem::kMdbLayout},
    {"allocation blocks past the volume's end", RichVolumePath,
     [](HfsImageEditor& e) { AddToU16(e.Mdb() + mdb::kNmAlBlks, 10); }, Problem::kVolumeEnd},
    {"catalog file size beyond its extents", RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(e.Mdb() + mdb::kCTFlSize, 512); }, Problem::kTreeFileSize},
    {"overflow record of no file", FragmentedVolumePath,
     [](HfsImageEditor& e) {
       // The last record of the last leaf keeps its place in the order with the highest ID.
       uint8_t* leaf = e.TreeNode(btree::kExtentsTree,
                                  GetU32(e.TreeNode(btree::kExtentsTree, 0) + btree::kLNode));
       // kLNode in the header node names the last leaf.
       const uint16_t last = GetU16(leaf + btree::kNRecs) - 1;
       PutU32(leaf + GetU16(leaf + btree::RecordOffsetEntry(last)) + extents::kFileId, 0xFFFFFFF0);
     },
     Problem::kOverflowRecord},
    {"bad block free in the bitmap", SparedVolumePath,
     [](HfsImageEditor& e) {
       // The first spared block is freed in the bitmap, and the free count is raised to keep the
       // count consistent.
       SetBit(Bitmap(e), kSparedStart, false);
       AddToU16(e.Mdb() + mdb::kFreeBks, 1);
     },
     Problem::kBlockFreeInBitmap},
    {"file extent over a bad block", SparedVolumePath,
     [](HfsImageEditor& e) {
       uint8_t* extent = FileData(e, "first") + catalog::kDataExtents;
       // The extent is moved so it ends where the spared run ends. Start 100, count 3 and an
       // extent of length 2 give start 101, covering blocks 101 and 102.
       PutU16(extent, static_cast<uint16_t>(kSparedStart + kSparedCount - GetU16(extent + 2)));
     },
     Problem::kBlockUsedTwice},
    {"map node linked to itself", MapNodesVolumePath,
     [](HfsImageEditor& e) {
       const uint32_t map = GetU32(CatalogHeader(e) + btree::kFLink);
       // The header's forward link is the first map node, which now links back to itself.
       PutU32(e.TreeNode(btree::kCatalogTree, map) + btree::kFLink, map);
     },
     Problem::kNodeMap},
    {"map node of a leaf's kind", MapNodesVolumePath,
     [](HfsImageEditor& e) {
       e.TreeNode(btree::kCatalogTree, GetU32(CatalogHeader(e) + btree::kFLink))[btree::kType] =
           btree::kLeafNode;
     },
     Problem::kNodeMap},
};

class DamagedVolumeCheck : public ::testing::TestWithParam<DamageCase> {};

// Every case gets its own copy of its sample volume.
TEST_P(DamagedVolumeCheck, FindsTheDamage) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, GetParam().volume());
  {
    HfsImageEditor editor(path);
    GetParam().damage(editor);
    // The damage is saved, and the editor closed, before the check reads the file.
    editor.Save();
  }
  const VerifyResult result = VerifyImage(path);
  EXPECT_TRUE(result.Has(GetParam().expected)) << Listing(result);
  // A damaging edit must never pass as merely mild.
  EXPECT_FALSE(result.CleanButMild()) << Listing(result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedVolumeCheck, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) {
                             // Test names may hold only letters and digits, so "key out of order"
                             // becomes "keyoutoforder".
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// What a write that stops part-way may leave: space that nothing uses. Nothing is lost, so
// these findings are mild, and nothing else is reported beside them.
TEST_F(VolumeCheckTest, LostSpaceIsMild) {
  const struct {
    const char* what;
    std::function<void(HfsImageEditor&)> damage;
    Problem expected;
  } kCases[] = {
      {"allocation block marked in use",
       [](HfsImageEditor& e) {
         // The last allocation block is marked in use and the free count lowered to match, so
         // nothing but the unused block differs.
         SetBit(Bitmap(e), GetU16(e.Mdb() + mdb::kNmAlBlks) - 1u, true);
         AddToU16(e.Mdb() + mdb::kFreeBks, -1);
       },
       Problem::kOrphanBlock},
      {"catalog node marked in use",
       [](HfsImageEditor& e) {
         SetBit(CatalogHeader(e) + btree::kMapRecord, e.TreeNodeCount(btree::kCatalogTree) - 1, true);
         // The catalog's last node is marked used in the node map, and the free count lowered to
         // match.
         AddToU32(CatalogHeader(e) + btree::kFree, -1);
       },
       Problem::kUnusedNodeInMap},
      {"not cleanly unmounted",
       [](HfsImageEditor& e) { e.Mdb()[mdb::kAtrb] &= ~(mdb::kAttrUnmounted >> 8); },
       Problem::kNotCleanlyUnmounted},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string path = CopyOfVolume(dir, RichVolumePath());
    {
      HfsImageEditor editor(path);
      c.damage(editor);
      editor.Save();
    }
    const VerifyResult result = VerifyImage(path);
    // Exactly one finding, so the mild problem brings nothing else with it.
    ASSERT_EQ(result.findings.size(), 1u) << Listing(result);
    EXPECT_EQ(result.findings[0].problem, c.expected);
    EXPECT_TRUE(result.CleanButMild());
  }
}

// A lost leaf hides the records in it: the check reports the leaf, and does not go on to
// call every folder and thread whose records it could not see missing.
TEST_F(VolumeCheckTest, ALostLeafIsNotTakenForMissingRecords) {
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    HfsImageEditor editor(path);
    // The fourth leaf from Many's thread is overwritten with 0xA5 bytes.
    std::fill_n(ManyLeaf(editor, 3), btree::kNodeSize, 0xA5);
    editor.Save();
  }
  const VerifyResult result = VerifyImage(path);
  EXPECT_TRUE(result.Has(Problem::kNodeMalformed)) << Listing(result);
  // None of the follow-on problems that the unseen records would otherwise cause may appear.
  for (const Problem absent : {Problem::kMissingThread, Problem::kValence, Problem::kVolumeCounts,
                               Problem::kRecordCount, Problem::kOrphanBlock}) {
    EXPECT_FALSE(result.Has(absent)) << Listing(result);
  }
}

// Custom icons live in files named "Icon" and a carriage return: a finding naming one is
// still one line.
TEST_F(VolumeCheckTest, ControlCharactersInNamesAreShownEscaped) {
  const std::string path = dir.File("icon.img");
  {
    std::optional<HfsutilsImage> image = HfsutilsImage::Format(path, 800, "Icons");
    // hfsutils makes a folder whose name ends in a carriage return.
    ASSERT_TRUE(image && image->MakeFolder("Icon\r"));
  }
  {
    HfsImageEditor editor(path);
    // The valence is raised so the check produces one finding that names this folder.
    AddToU16(editor.FindCatalogRecord(kRootFolderId, "Icon\r").Data() + catalog::kFolderValence, 1);
    editor.Save();
  }
  const VerifyResult result = VerifyImage(path);
  ASSERT_EQ(result.findings.size(), 1u) << Listing(result);
  // The carriage return appears as \x0D, keeping the finding on one line.
  EXPECT_EQ(result.findings[0].text, "folder 16 \"Icon\\x0D\": valence 1, it holds 0 items");
}

// Garbage where the volume's structures should be ends with findings, in bounded time.
TEST_F(VolumeCheckTest, GarbageEndsWithFindings) {
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    HfsImageEditor editor(path);
    // A linear congruential step seeded with 7 fills the catalog. Each byte is the top 8 bits of
    // the next state, so every run writes the same bytes.
    uint32_t state = 7;
    for (uint32_t node = 0; node < editor.TreeNodeCount(btree::kCatalogTree); ++node) {
      uint8_t* bytes = editor.TreeNode(btree::kCatalogTree, node);
      for (size_t i = 0; i < btree::kNodeSize; ++i) bytes[i] = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    }
    editor.Save();
  }
  const VerifyResult result = VerifyImage(path);
  // The garbled header node is itself reported, and the check still returns.
  EXPECT_TRUE(result.Has(Problem::kHeaderNode)) << Listing(result);
}

}  // namespace
}  // namespace tessaport::testing

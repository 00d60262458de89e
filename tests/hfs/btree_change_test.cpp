// Insertion and deletion in both B-trees: the first record of an empty tree, refused
// duplicates, splits at every level (with the new first key carried up), emptied nodes
// leaving their level, root collapse, and the MDB's counts. Each tree is audited from the
// image's bytes and compared with the records it should hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "disk/big_endian.h"
#include "fixtures/btree_audit.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/mounted_image.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_header.h"
#include "hfs/btree_node.h"

namespace tessaport::testing {
namespace {

constexpr uint32_t kSmallVolumeBlocks = 4096;  // 2 MB: not a floppy size
constexpr size_t kExtentsLeafCapacity = 22;    // 20-byte records in a 512-byte node

// The extents keys of file IDs, each its own record.
TreeResult InsertExtents(MountedVolume& volume, uint32_t fileId, TreeCursor* placed = nullptr) {
  return volume.InsertRecord(btree::kExtentsTree, ExtentsKey(extents::kDataFork, fileId, 0),
                             ExtentsData(static_cast<uint16_t>(fileId % 1000 + 1)), placed);
}
TreeResult DeleteExtents(MountedVolume& volume, uint32_t fileId) {
  return volume.DeleteRecord(btree::kExtentsTree,
                             SearchKey::Extents(extents::kDataFork, fileId, 0));
}

// The file IDs of the extents records the audit found, in leaf order.
std::vector<uint32_t> AuditedIds(const TreeAudit& audit) {
  std::vector<uint32_t> ids;
  for (const std::vector<uint8_t>& record : audit.leafRecords)
    ids.push_back(GetU32(record.data() + 2));
  return ids;
}

// The audit finds a sound tree holding exactly the model's keys, with no node lost, and the
// volume checker agrees about the trees (the made-up extents describe no file's blocks).
void ExpectExtentsTree(const std::string& path, const std::set<uint32_t>& model) {
  const TreeAudit audit = AuditTree(path, btree::kExtentsTree);
  EXPECT_TRUE(audit.problems.empty()) << Describe(audit);
  EXPECT_EQ(audit.leakedNodes, 0u);
  EXPECT_EQ(AuditedIds(audit), std::vector<uint32_t>(model.begin(), model.end()));
  MountedImage checked(path);
  const std::vector<VerifyFinding> findings = TreeFindings(VerifyVolume(checked.Device()));
  EXPECT_TRUE(findings.empty()) << findings.front().text;
}

class BTreeChange : public ::testing::Test {
 protected:
  void SetUp() override { FormattedImage(path_, kSmallVolumeBlocks, "Test"); }

  TempDir dir_;
  const std::string path_ = dir_.File("test.img");
};

TEST_F(BTreeChange, TheFirstRecordOfAnEmptyTreeMakesNode1ItsRootLeaf) {
  {
    MountedImage mounted(path_);
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    ASSERT_EQ(InsertExtents(mounted.Volume(), 20), TreeResult::kDone);
  }
  HfsImageEditor editor(path_);
  const uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
  const TreeHeaderView view(header);
  EXPECT_EQ(view.Depth(), 1);
  EXPECT_EQ(view.Root(), 1u);
  EXPECT_EQ(view.FirstLeaf(), 1u);
  EXPECT_EQ(view.LastLeaf(), 1u);
  EXPECT_EQ(view.LeafRecords(), 1u);
  EXPECT_EQ(header[btree::kMapRecord], 0xC0);
  ExpectExtentsTree(path_, {20});
}

// One mount throughout: the made-up extents records belong to no file, and the check
// before the first change of a new mount would refuse to write such a volume.
TEST_F(BTreeChange, APresentKeyIsRefusedAndChangesNothing) {
  {
    MountedImage mounted(path_);
    MountedVolume& volume = mounted.Volume();
    ASSERT_EQ(InsertExtents(volume, 20), TreeResult::kDone);
    ASSERT_EQ(volume.FlushVolume(), Flag::kTrue);
    const std::vector<uint8_t> before = ReadFileBytes(path_);
    EXPECT_EQ(InsertExtents(volume, 20), TreeResult::kRefused);
    // The root folder's key, in another case: the same name.
    EXPECT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootParentId, "TEST"),
                                  FolderRecord(99, 0)),
              TreeResult::kRefused);
    EXPECT_EQ(volume.DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(kRootFolderId, "none")),
              TreeResult::kRefused);
    EXPECT_EQ(volume.Mdb().FolderCount(), 0u);
    volume.UnmountVolume();
    EXPECT_EQ(ReadFileBytes(path_), before);
  }
}

// Records go in at the end, at the front and in the middle until leaves and index nodes
// split; after each step the tree is sound and holds what it should, and the cursor the
// insertion answers is on the new record, whichever half of a split took it.
TEST_F(BTreeChange, SplitsKeepTheTreeSoundAtEveryLevel) {
  std::set<uint32_t> model;
  MountedImage mounted(path_);
  MountedVolume& volume = mounted.Volume();
  auto insert = [&](uint32_t id) {
    TreeCursor placed;
    ASSERT_EQ(InsertExtents(volume, id, &placed), TreeResult::kDone) << id;
    KeyBuffer key{};
    RecordBuffer data{};
    ASSERT_EQ(volume.Tree(btree::kExtentsTree)->Current(placed, key, data), WalkResult::kRecord)
        << id;
    EXPECT_EQ(GetU32(key.data() + extents::kFileId), id);
    model.insert(id);
  };
  // A full root leaf, then one more at the end: a second leaf holds it alone.
  for (uint32_t id = 1000; id < 1000 + kExtentsLeafCapacity; ++id) insert(id);
  EXPECT_EQ(volume.Tree(btree::kExtentsTree)->Depth(), 1);
  insert(5000);
  BTree& tree = *volume.Tree(btree::kExtentsTree);
  EXPECT_EQ(tree.Depth(), 2);
  TreeAudit audit = AuditTree(path_, btree::kExtentsTree);
  EXPECT_EQ(audit.reachedNodes, 3u);
  ExpectExtentsTree(path_, model);
  // Below every key: into the full first leaf, whose new first key goes up to the root.
  insert(10);
  ExpectExtentsTree(path_, model);
  // Into the middle of the first leaf, which now has a successor.
  for (uint32_t id = 1001; id < 1020; id += 2) insert(id * 10 % 7919 + 100);
  ExpectExtentsTree(path_, model);
  // Enough at the front for the root to split.
  for (uint32_t id = 11; id < 600; ++id) insert(id);
  EXPECT_EQ(tree.Depth(), 3);
  ExpectExtentsTree(path_, model);
}

TEST_F(BTreeChange, ACatalogRootSplitGivesARootOfTwoFullLengthIndexRecords) {
  MountedImage mounted(path_);
  MountedVolume& volume = mounted.Volume();
  for (int i = 0; volume.Tree(btree::kCatalogTree)->Depth() < 2; ++i) {
    ASSERT_NE(AddFile(volume, kRootFolderId, "file " + std::to_string(i)), 0u);
  }
  HfsImageEditor editor(path_);
  const uint8_t* root = editor.TreeNode(
      btree::kCatalogTree, TreeHeaderView(editor.TreeNode(btree::kCatalogTree, 0)).Root());
  const NodeView view(root);
  EXPECT_EQ(view.Type(), btree::kIndexNode);
  EXPECT_EQ(view.Height(), 2);
  ASSERT_EQ(view.NumRecords(), 2);
  EXPECT_EQ(view.Record(0) - root, 14);
  EXPECT_EQ(view.Record(1) - root, 56);
  EXPECT_EQ(view.FreeOffset(), 98u);
  EXPECT_EQ(view.Record(0)[0], catalog::kIndexKeyLength);
  const TreeAudit audit = AuditTree(path_, btree::kCatalogTree);
  EXPECT_TRUE(audit.problems.empty()) << Describe(audit);
}

// A catalog leaf whose fourth record starts below byte 256 and is large: splitting at the
// first record that starts beyond byte 256 would keep 370 bytes in the old node, with no
// room for a 140-byte record that belongs there. The split must leave room where the
// record goes.
TEST_F(BTreeChange, ASplitLeavesRoomForTheRecordWhereItGoes) {
  MountedImage mounted(path_);
  MountedVolume& volume = mounted.Volume();
  const std::string longName(31, 'd');
  // After the root folder (14) and its thread (96): records at 150, 244 and 384.
  ASSERT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootFolderId, std::string(16, 'c')),
                                FolderRecord(30, 0)),
            TreeResult::kDone);
  ASSERT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootFolderId, longName),
                                FileRecord(31, 0)),
            TreeResult::kDone);
  ASSERT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(100, ""),
                                ThreadRecord(CatalogKind::kFolderThread, kRootFolderId, "")),
            TreeResult::kDone);
  {
    HfsImageEditor editor(path_);
    const uint8_t* leaf = editor.TreeNode(
        btree::kCatalogTree, TreeHeaderView(editor.TreeNode(btree::kCatalogTree, 0)).Root());
    const NodeView view(leaf);
    ASSERT_EQ(view.Type(), btree::kLeafNode);
    std::vector<size_t> offsets;
    for (size_t i = 0; i <= view.NumRecords(); ++i) {
      offsets.push_back(i < view.NumRecords() ? static_cast<size_t>(view.Record(i) - leaf)
                                              : view.FreeOffset());
    }
    ASSERT_EQ(offsets, (std::vector<size_t>{14, 96, 150, 244, 384, 438}));
  }
  // 140 bytes between the folder and the long-named file: index 3, in the old half.
  const std::string between(31, 'c');
  ASSERT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootFolderId, between),
                                FileRecord(32, 0)),
            TreeResult::kDone);
  EXPECT_EQ(volume.Tree(btree::kCatalogTree)->Depth(), 2);
  const TreeAudit audit = AuditTree(path_, btree::kCatalogTree);
  EXPECT_TRUE(audit.problems.empty()) << Describe(audit);
  EXPECT_EQ(audit.leafRecords.size(), 6u);
  for (const std::string& name : {std::string(16, 'c'), between, longName}) {
    RecordBuffer record{};
    EXPECT_EQ(FindCatalogRecord(volume, kRootFolderId, name, record), SearchResult::kFound) << name;
  }
}

struct DeleteCase {
  const char* what;
  std::vector<uint32_t> inserted;  // in this order
  std::vector<uint32_t> deleted;
  uint16_t depthBefore;
  uint16_t depthAfter;
};

std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
  std::vector<uint32_t> ids;
  for (uint32_t id = from; id < to; ++id) ids.push_back(id);
  return ids;
}

std::vector<uint32_t> Reversed(std::vector<uint32_t> ids) {
  std::reverse(ids.begin(), ids.end());
  return ids;
}

std::vector<uint32_t> Concat(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three leaves, in order of their keys: 100-121, 200-221 and 300.
const std::vector<uint32_t> kThreeLeaves = Concat(Concat(Range(100, 122), Range(200, 222)), {300});

class BTreeDeletion : public BTreeChange, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(BTreeDeletion, LeavesASoundTree) {
  const DeleteCase& c = GetParam();
  std::set<uint32_t> model;
  TreeAudit before;
  {
    // One mount: see APresentKeyIsRefusedAndChangesNothing.
    MountedImage mounted(path_);
    MountedVolume& volume = mounted.Volume();
    for (uint32_t id : c.inserted) {
      ASSERT_EQ(InsertExtents(volume, id), TreeResult::kDone);
      model.insert(id);
    }
    ASSERT_EQ(volume.FlushVolume(), Flag::kTrue);
    before = AuditTree(path_, btree::kExtentsTree);
    EXPECT_EQ(before.depth, c.depthBefore);
    for (uint32_t id : c.deleted) {
      ASSERT_EQ(DeleteExtents(volume, id), TreeResult::kDone) << id;
      model.erase(id);
    }
    EXPECT_EQ(volume.Tree(btree::kExtentsTree)->Depth(), c.depthAfter);
  }
  ExpectExtentsTree(path_, model);
  // Every node that left the tree is free in the map and zero on the disk.
  const TreeAudit after = AuditTree(path_, btree::kExtentsTree);
  EXPECT_EQ(after.freeNodes - before.freeNodes, before.reachedNodes - after.reachedNodes);
  HfsImageEditor editor(path_);
  const uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
  for (uint32_t node = 1; node < after.totalNodes; ++node) {
    if ((header[btree::kMapRecord + node / 8] & (0x80 >> (node % 8))) != 0) continue;
    const uint8_t* bytes = editor.TreeNode(btree::kExtentsTree, node);
    EXPECT_TRUE(std::all_of(bytes, bytes + 512, [](uint8_t b) { return b == 0; })) << node;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BTreeDeletion,
    ::testing::Values(DeleteCase{"OnlyRecordEmptiesTheTree", {7}, {7}, 1, 0},
                      DeleteCase{"OneOfTwoInTheRootLeaf", {7, 8}, {8}, 1, 1},
                      DeleteCase{"FirstRecordOfTheFirstLeaf", kThreeLeaves, {100}, 2, 2},
                      DeleteCase{"FirstRecordOfTheSecondLeaf", kThreeLeaves, {200}, 2, 2},
                      DeleteCase{"MiddleLeafEmptied", kThreeLeaves, Range(200, 222), 2, 2},
                      DeleteCase{"FirstLeafEmptied", kThreeLeaves, Range(100, 122), 2, 2},
                      DeleteCase{"LastLeafEmptied", kThreeLeaves, {300}, 2, 2},
                      DeleteCase{"RootCollapses", Concat(Range(100, 122), {300}), {300}, 2, 1},
                      DeleteCase{"EveryRecord", kThreeLeaves, kThreeLeaves, 2, 0},
                      // Inserted from the top down, the leaves split in halves: three levels.
                      DeleteCase{"ThreeLevelsDownToOne", Reversed(Range(1, 600)), Range(1, 595), 3,
                                 1}),
    [](const ::testing::TestParamInfo<DeleteCase>& param) { return param.param.what; });

// Folder and file records count in the MDB, directly in the root or anywhere; threads
// count nowhere. Deleting takes the counts back.
TEST_F(BTreeChange, CatalogRecordsKeepTheMdbCounts) {
  MountedImage mounted(path_);
  MountedVolume& volume = mounted.Volume();
  auto counts = [&] {
    const MdbView mdb = volume.Mdb();
    return std::vector<uint32_t>{mdb.FolderCount(), mdb.RootFolders(), mdb.FileCount(),
                                 mdb.RootFiles()};
  };
  const struct {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    std::vector<uint32_t> counts;  // folders, in root, files, in root
  } cases[] = {
      {CatalogLeafKey(kRootFolderId, "folder"), FolderRecord(20, 0), {1, 1, 0, 0}},
      {CatalogLeafKey(20, ""), ThreadRecord(CatalogKind::kFolderThread, 2, "folder"), {1, 1, 0, 0}},
      {CatalogLeafKey(20, "inner"), FolderRecord(21, 0), {2, 1, 0, 0}},
      {CatalogLeafKey(16, "file"), FileRecord(22, 0), {2, 1, 1, 0}},
      {CatalogLeafKey(kRootFolderId, "file"), FileRecord(23, 0), {2, 1, 2, 1}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(volume.InsertRecord(btree::kCatalogTree, c.key, c.data), TreeResult::kDone);
    EXPECT_EQ(counts(), c.counts);
  }
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    const std::vector<uint32_t> expected =
        it + 1 == std::rend(cases) ? std::vector<uint32_t>{0, 0, 0, 0} : (it + 1)->counts;
    const CatalogKeyView key(it->key.data(), it->key.size());
    ASSERT_EQ(
        volume.DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(key.ParentId(), key.Name())),
        TreeResult::kDone);
    EXPECT_EQ(counts(), expected);
  }
}

}  // namespace
}  // namespace tessaport::testing

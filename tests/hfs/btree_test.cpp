// B-tree search: mapping tree nodes, the Extents overflow copy-out rules, walking the
// leaves, a tree file reaching into the Extents overflow B-tree, and rewriting a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "disk/big_endian.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/btree_header.h"
#include "hfs/btree_node.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

using Record = std::vector<uint8_t>;

// Every record of a tree's leaves, in leaf order.
std::vector<Record> LeafRecords(HfsImageEditor& editor, int tree) {
  std::vector<Record> records;
  // Starts from the header node's first-leaf field and follows each leaf's forward link until it
  // reads zero; each record is copied whole, key and data together, straight from the image bytes.
  uint32_t node = GetU32(editor.TreeNode(tree, 0) + btree::kFNode);
  while (node != 0) {
    const NodeView view(editor.TreeNode(tree, node));
    for (size_t i = 0; i < view.NumRecords(); ++i) {
      records.emplace_back(view.Record(i), view.Record(i) + view.RecordLength(i));
    }
    node = view.FLink();
  }
  return records;
}

// Lays out an extents key as the callers expect it: the key length byte 7 first, then the fork
// type, the file ID at offset 2 and the start block at offset 6; leaf callers pad it out to a full
// record themselves.
Record ExtentsKey(uint8_t forkType, uint32_t fileId, uint16_t start) {
  Record key(extents::kKeySize);
  key[0] = 7;
  key[1] = forkType;
  PutU32(key.data() + 2, fileId);
  PutU16(key.data() + 6, start);
  return key;
}

// With 512-byte sectors, allocation block b starts at sector 20 + 4·b, so the catalog header lies
// at 10·4+20 = 60 and the extents header at 1·4+20 = 24. The catalog file is 5 blocks of 2048
// bytes, which is 20 nodes of 512 bytes.
TEST(MapTreeBlock, FollowsTheMdbExtentsThenTheOverflowTree) {
  // 2048-byte allocation blocks from block 20, catalog extents (10, 3) and (40, 2), an empty
  // Extents overflow B-tree.
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  {
    HfsImageEditor editor(path);
    uint8_t* m = editor.Mdb();
    PutU32(m + mdb::kAlBlkSiz, 2048);
    PutU16(m + mdb::kAlBlSt, 20);
    PutU16(m + mdb::kNmAlBlks, 395);
    std::fill_n(m + mdb::kCTExtRec, kExtentRecordSize, 0);
    PutU16(m + mdb::kCTExtRec, 10);
    PutU16(m + mdb::kCTExtRec + 2, 3);
    PutU16(m + mdb::kCTExtRec + 4, 40);
    PutU16(m + mdb::kCTExtRec + 6, 2);
    std::fill_n(m + mdb::kXTExtRec, kExtentRecordSize, 0);
    PutU16(m + mdb::kXTExtRec, 1);
    PutU16(m + mdb::kXTExtRec + 2, 1);
    PutU32(m + mdb::kXTFlSize, 2048);
    PutU32(m + mdb::kCTFlSize, 5 * 2048);
    // Four nodes fill the extents file's single 2048-byte block; the catalog's twenty nodes span
    // both of its extents.
    BuildHeaderNode(editor.Block(1 * 4 + 20), 4, btree::kExtentsMaxKeyLength);  // empty tree
    BuildHeaderNode(editor.Block(10 * 4 + 20), 20, btree::kCatalogMaxKeyLength);
    TreeHeaderEditor catalog(editor.Block(10 * 4 + 20));
    catalog.SetRoot(1);
    catalog.SetDepth(1);
    editor.Save();
  }
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  const struct {
    uint32_t node;
    uint32_t block;
  } cases[] = {{0, 60}, {13, 181}, {12, 180}, {19, 187}, {20, kNoBlock}, {9999, kNoBlock}};
  for (const auto& c : cases) EXPECT_EQ(volume.MapTreeBlock(btree::kCatalogTree, c.node), c.block) << c.node;
  // A tree number that names neither tree maps to no block.
  EXPECT_EQ(volume.MapTreeBlock(7, 0), kNoBlock);
  KeyBuffer key{};
  RecordBuffer data{};
  TreeCursor cursor;
  // An empty tree gives its own result, not a miss.
  EXPECT_EQ(
      volume.SearchRecord(btree::kExtentsTree, SearchKey::Extents(0, 4, 0), cursor, key, data),
      SearchResult::kEmptyTree);
}

TEST(SearchRecord, ExtentsMissesCopyOutTheNextRecord) {
  HfsImageEditor editor(FragmentedVolumePath());
  // The expected successor is read from the raw image before mounting, so the engine's answer is
  // checked against bytes it did not produce.
  const uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
  const NodeView firstLeaf(editor.TreeNode(btree::kExtentsTree, GetU32(header + btree::kFNode)));
  // The test needs a first leaf that has a successor, because the miss must cross a leaf boundary.
  ASSERT_NE(firstLeaf.FLink(), 0u);
  const ExtentsKeyView last(firstLeaf.Record(firstLeaf.NumRecords() - 1u));
  const NodeView successorLeaf(editor.TreeNode(btree::kExtentsTree, firstLeaf.FLink()));
  // A second record is needed so the walk after the copied-out record can be checked.
  ASSERT_GE(successorLeaf.NumRecords(), 2u);
  const uint8_t* successor = successorLeaf.Record(0);

  MountedImage mounted(FragmentedVolumePath());
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  KeyBuffer key{};
  RecordBuffer data{};
  TreeCursor cursor;
  // Past the last record of a leaf that has a successor: the successor's first record.
  EXPECT_EQ(volume.SearchRecord(btree::kExtentsTree,
                                SearchKey::Extents(last.ForkType(), last.FileId(),
                                                   static_cast<uint16_t>(last.StartBlock() + 1)),
                                cursor, key, data),
            SearchResult::kNotFound);
  // The key is compared over the fixed key size; the data is the rest of the leaf record.
  EXPECT_TRUE(std::equal(successor, successor + extents::kKeySize, key.begin()));
  EXPECT_TRUE(std::equal(successor + extents::kKeySize, successor + extents::kLeafRecordSize,
                         data.begin()));
  // The walk goes on after the record handed out: it never comes twice, and the cursor does
  // not stand on it.
  EXPECT_EQ(volume.ReplaceRecord(btree::kExtentsTree, cursor, data), TreeResult::kRefused);
  ASSERT_EQ(volume.NextRecord(btree::kExtentsTree, cursor, key, data), WalkResult::kRecord);
  const uint8_t* second = successorLeaf.Record(1);
  EXPECT_TRUE(std::equal(second, second + extents::kKeySize, key.begin()));

  // An exact key.
  EXPECT_EQ(
      volume.SearchRecord(btree::kExtentsTree,
                          SearchKey::Extents(last.ForkType(), last.FileId(), last.StartBlock()),
                          cursor, key, data),
      SearchResult::kFound);
  // Greater than every key: the sentinel {7, 0xFF, 0xFFFFFFFF, 0}.
  EXPECT_EQ(volume.SearchRecord(btree::kExtentsTree, SearchKey::Extents(0, 0xFFFFFF00, 0), cursor,
                                key, data),
            SearchResult::kNotFound);
  // HFS orders extents keys by file ID first, so file ID 0xFFFFFF00 sorts above every real record
  // but below this final record. The miss therefore copies it out.
  const KeyBuffer sentinel = {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(key, sentinel);
}

TEST(NextRecord, WalksEveryLeafRecordAndStopsAtTheEnd) {
  HfsImageEditor editor(RichVolumePath());
  // The header's leaf-record total is the count the walk must reach.
  const uint32_t leafRecords = GetU32(editor.TreeNode(btree::kCatalogTree, 0) + btree::kNRecsTotal);
  MountedImage mounted(RichVolumePath());
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  KeyBuffer key{};
  RecordBuffer data{};
  TreeCursor cursor;
  // Parent 0 with an empty name sorts below every catalog key, so the search misses and leaves the
  // cursor before the first record.
  ASSERT_EQ(volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(0, ""), cursor, key, data),
            SearchResult::kNotFound);
  uint32_t walked = 0;
  while (volume.NextRecord(btree::kCatalogTree, cursor, key, data) == WalkResult::kRecord) ++walked;
  // The miss leaves the cursor just before the first record (the first key above the one
  // searched): the walk hands out every record once.
  EXPECT_EQ(walked, leafRecords);
  // The end is sticky: a further call after the end gives the end again, not a restart.
  EXPECT_EQ(volume.NextRecord(btree::kCatalogTree, cursor, key, data), WalkResult::kEnd);
  EXPECT_EQ(volume.NextRecord(btree::kCatalogTree, cursor, key, data), WalkResult::kEnd);
}

// The Extents overflow B-tree rebuilt so that the catalog file's overflow records start a
// leaf whose predecessor holds a smaller key: the search for them lands past the end of the
// predecessor, and mapping catalog nodes must take the copied-out record exactly once.
TEST(MapTreeBlock, TakesOverflowRecordsFromTheNextLeafOnce) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  {
    HfsImageEditor editor(path);
    // The records come back in key order, so the catalog file's overflow records form a run.
    std::vector<Record> records = LeafRecords(editor, btree::kExtentsTree);
    const auto catalogEnd = std::find_if(records.begin(), records.end(), [](const Record& r) {
      return ExtentsKeyView(r.data()).FileId() != kCatalogFileId;
    });
    // Records are ordered by file ID, and the run found before catalogEnd must start at the
    // beginning and hold at least two of the catalog's records.
    ASSERT_GE(catalogEnd - records.begin(), 2) << "the catalog file needs two overflow records";
    // The Extents file's own ID sorts below the catalog's, so this zero-padded record is smaller
    // than every catalog overflow record. It gets a leaf to itself.
    Record lower = ExtentsKey(extents::kResourceFork, kExtentsFileId, 0);
    lower.resize(extents::kLeafRecordSize, 0);
    // Leaf one holds only the smaller record and leaf two the catalog's run; the rest follow in
    // groups of ten.
    std::vector<std::vector<Record>> leaves = {{lower}, {records.begin(), catalogEnd}};
    // The step is capped by what remains, so the iterator never passes the end; for example, 23
    // remaining records give leaves of 10, 10 and 3.
    for (auto it = catalogEnd; it != records.end(); it += std::min<ptrdiff_t>(10, records.end() - it)) {
      leaves.emplace_back(it, it + std::min<ptrdiff_t>(10, records.end() - it));
    }
    const auto leafCount = static_cast<uint32_t>(leaves.size());
    // Node 0 is the header, leaves take nodes 1 to leafCount and the root takes the next one, so
    // all must fit below the tree's node count.
    ASSERT_LT(leafCount + 1, editor.TreeNodeCount(btree::kExtentsTree));
    std::vector<Record> index;
    for (uint32_t i = 0; i < leafCount; ++i) {
      const uint32_t node = i + 1;
      // Leaves are chained in order: the last has no forward link and the first no back link. Each
      // leaf is written at height 1.
      editor.WriteNode(editor.TreeNode(btree::kExtentsTree, node), i + 1 < leafCount ? node + 1 : 0,
                       i == 0 ? 0 : node - 1, btree::kLeafNode, 1, leaves[i]);
      // An index entry is the leaf's first key followed by the leaf's node number.
      Record entry(leaves[i][0].begin(), leaves[i][0].begin() + extents::kKeySize);
      entry.resize(extents::kIndexRecordSize);
      PutU32(entry.data() + extents::kKeySize, node);
      index.push_back(entry);
    }
    const uint32_t root = leafCount + 1;
    editor.WriteNode(editor.TreeNode(btree::kExtentsTree, root), 0, 0, btree::kIndexNode, 2, index);
    uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
    // The header must point at the new root, depth and first and last leaves, and count the added
    // record as well, or the tree would not match its nodes.
    PutU16(header + btree::kDepth, 2);
    PutU32(header + btree::kRoot, root);
    PutU32(header + btree::kFNode, 1);
    PutU32(header + btree::kLNode, leafCount);
    PutU32(header + btree::kNRecsTotal, static_cast<uint32_t>(records.size() + 1));
    editor.Save();
  }
  std::vector<std::string> expected;
  {
    // The listing is taken from the untouched image, so the rebuilt tree must give the same names.
    MountedImage original(FragmentedVolumePath());
    for (const CatalogEntry& entry : ListFolder(original.Volume(), ""))
      expected.push_back(entry.name);
  }
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  KeyBuffer key{};
  RecordBuffer data{};
  TreeCursor cursor;
  // The catalog's first overflow record does not start at block 0, so this search misses. It lands
  // past the end of the one-record leaf, and the copied-out record comes from the next leaf.
  EXPECT_EQ(volume.SearchRecord(btree::kExtentsTree, SearchKey::Extents(0, kCatalogFileId, 0),
                                cursor, key, data),
            SearchResult::kNotFound);
  EXPECT_EQ(ExtentsKeyView(key.data()).FileId(), kCatalogFileId);

  std::vector<std::string> listed;
  // Listing and reading need catalog nodes beyond the MDB extents; a record taken twice or skipped
  // would break the listing or the fork contents.
  for (const CatalogEntry& entry : ListFolder(volume, "")) listed.push_back(entry.name);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(ReadWholeFork(volume, "big", false), PatternBytes(50000, 6));
  EXPECT_EQ(ReadWholeFork(volume, "big2", false), PatternBytes(20000, 7));
}

// hfsutils gives a 400 MB volume trees of several thousand nodes, with map nodes after the
// header; reading never consults the node map, so such a volume reads like any other.
TEST(SearchRecord, TreesOfMoreThan2048NodesAreRead) {
  TempDir dir;
  const std::string path = dir.File("large.img");
  {
    std::optional<HfsutilsImage> image = HfsutilsImage::Format(path, 400 * 1024, "Large");
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->MakeFolder("Folder"));
    ASSERT_TRUE(image->PutData("Folder:file", PatternBytes(100000, 4)));
  }
  std::ifstream in(path, std::ios::binary);
  // The MDB is the 512 bytes at offset 1024.
  std::vector<uint8_t> mdb(512);
  in.seekg(1024);
  in.read(reinterpret_cast<char*>(mdb.data()), 512);
  // The catalog header sector is the first extent's start times the sectors per allocation block,
  // plus the first allocation block's sector. In the earlier layout that was 10·4 + 20 = 60.
  const uint64_t headerBlock = uint64_t{GetU16(mdb.data() + mdb::kCTExtRec)} *
                                   (GetU32(mdb.data() + mdb::kAlBlkSiz) / 512) +
                               GetU16(mdb.data() + mdb::kAlBlSt);
  std::vector<uint8_t> header(512);
  in.seekg(static_cast<std::streamoff>(headerBlock * 512));
  in.read(reinterpret_cast<char*>(header.data()), 512);
  // A node count above 2048 confirms the tree is large enough for the case under test.
  ASSERT_GT(GetU32(header.data() + btree::kNNodes), 2048u);

  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  ASSERT_EQ(ListFolder(mounted.Volume(), "Folder").size(), 1u);
  EXPECT_EQ(ReadWholeFork(mounted.Volume(), "Folder:file", false), PatternBytes(100000, 4));
}

TEST(ReplaceRecord, RewritesAFileRecordInPlace) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    MountedVolume& volume = mounted.Volume();
    KeyBuffer key{};
    RecordBuffer data{};
    TreeCursor cursor;
    ASSERT_EQ(volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(kRootFolderId, "big2"),
                                  cursor, key, data),
              SearchResult::kFound);
    // The eight bytes write the type and creator side by side; copy_n stops before the literal's
    // terminating zero.
    std::copy_n("TEXTttxt", 8, data.begin() + catalog::kFileType);
    EXPECT_EQ(volume.ReplaceRecord(btree::kCatalogTree, cursor, data), TreeResult::kDone);
    RecordBuffer thread{};
    thread[0] = catalog::kFolderThreadRecord;
    // The cursor stands on a file record, and a buffer whose type byte names a folder thread is
    // refused in its place.
    EXPECT_EQ(volume.ReplaceRecord(btree::kCatalogTree, cursor, thread), TreeResult::kRefused);
  }
  // hfsutils reads the image only after the mounted volume has gone out of scope, as an
  // independent check of the bytes written.
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
  ASSERT_TRUE(oracle);
  const std::optional<std::vector<HlsEntry>> root = oracle->List("");
  ASSERT_TRUE(root);
  const auto big2 = std::find_if(root->begin(), root->end(), [](const HlsEntry& e) { return e.name == "big2"; });
  ASSERT_NE(big2, root->end());
  EXPECT_EQ(big2->type, "TEXT");
  EXPECT_EQ(big2->creator, "ttxt");
  // The length and contents are unchanged, so the rewrite touched only the type and creator.
  EXPECT_EQ(big2->dataLength, 20000u);
  EXPECT_EQ(oracle->ReadData("big2"), PatternBytes(20000, 7));
}

}  // namespace
}  // namespace tessaport::testing

// Damaged volumes: every corrupt node, key or extent ends the operation with a failure
// result, never a crash, a read outside a buffer or an endless walk.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>

#include "disk/big_endian.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/btree_node.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

using Found = HfsImageEditor::LeafRecord;

// Reads the root node number from the catalog header node (node 0) and returns a pointer to that
// root node in the editor's buffer. Changes made through the pointer reach the image at Save.
uint8_t* CatalogRoot(HfsImageEditor& editor) {
  return editor.TreeNode(btree::kCatalogTree,
                         GetU32(editor.TreeNode(btree::kCatalogTree, 0) + btree::kRoot));
}

// The found record is thrown away; only the search result is checked.
SearchResult Lookup(MountedVolume& volume, uint32_t parentId, const std::string& name) {
  RecordBuffer record{};
  return FindCatalogRecord(volume, parentId, name, record);
}

// Each case has a damage step that edits the copied image before it is saved, and an expect step
// that runs against the mounted volume. The what text also gives the case its test name.
struct DamageCase {
  const char* what;
  std::function<void(HfsImageEditor&)> damage;
  std::function<void(MountedVolume&)> expect;
};

class DamagedCatalog : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedCatalog, EndsWithAFailure) {
  TempDir dir;
  // The sample volume is copied first, so every case damages a fresh image.
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    // The editor lives only in this block: it saves and is gone before the same file is mounted.
    HfsImageEditor editor(path);
    GetParam().damage(editor);
    editor.Save();
  }
  MountedImage mounted(path);
  // Mount must still succeed; the damage is only met by the searches and walks that the expect
  // step makes.
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  GetParam().expect(mounted.Volume());
}

// For damage in the root, every route into the catalog fails: a lookup, path resolution (which
// answers 0), and listing the root (which comes back empty).
void SearchesFail(MountedVolume& volume) {
  EXPECT_EQ(Lookup(volume, kRootFolderId, "hello"), SearchResult::kDamaged);
  EXPECT_EQ(volume.FolderIdOfPath("Docs"), 0u);
  EXPECT_TRUE(ListFolder(volume, "").empty());
}

// For damage in the leaf holding hello, both a lookup and an open must report the damage.
void HelloFails(MountedVolume& volume) {
  EXPECT_EQ(Lookup(volume, kRootFolderId, "hello"), SearchResult::kDamaged);
  MacFile file;
  EXPECT_EQ(volume.OpenMacFile("hello", kOpenRead, file), FileResult::kDamaged);
}

// A loop in the leaf chain ends the listing with a failure, without handing a record out
// twice.
void ListingFails(MountedVolume& volume) {
  std::vector<CatalogEntry> entries;
  // Entries read before the loop is found may stay in the vector. The set rejects any name handed
  // out twice, and the size bound catches a walk that went round more than once.
  EXPECT_EQ(volume.ReadFolder(volume.FolderIdOfPath("Many"), entries), FileResult::kDamaged);
  std::set<std::string> names;
  for (const CatalogEntry& entry : entries) EXPECT_TRUE(names.insert(entry.name).second);
  EXPECT_LE(entries.size(), static_cast<size_t>(kManyFilesCount));
}

// Links the second leaf of the Many folder to itself.
void LinkManyLeafToItself(HfsImageEditor& e) {
  const uint32_t many = e.FolderId(kRootFolderId, "Many");
  const Found thread = e.FindCatalogRecord(many, "");
  // The forward link of the thread's node names the next leaf, and that leaf becomes the
  // self-linked one.
  const uint32_t self = GetU32(NodeView(thread.node).Bytes() + btree::kFLink);
  uint8_t* next = e.TreeNode(btree::kCatalogTree, self);
  PutU32(next + btree::kFLink, self);
}

const DamageCase kCases[] = {
    {"root offsets out of order",
     [](HfsImageEditor& e) {
       uint8_t* root = CatalogRoot(e);
       // Entry 1 is saved before it is overwritten, so entries 1 and 2 trade values.
       const uint16_t second = GetU16(root + btree::RecordOffsetEntry(1));
       PutU16(root + btree::RecordOffsetEntry(1), GetU16(root + btree::RecordOffsetEntry(2)));
       PutU16(root + btree::RecordOffsetEntry(2), second);
     },
     SearchesFail},
    {"root offset below the descriptor",
     [](HfsImageEditor& e) { PutU16(CatalogRoot(e) + btree::RecordOffsetEntry(0), 4); },
     SearchesFail},
    {"root record count that cannot fit",
     [](HfsImageEditor& e) { PutU16(CatalogRoot(e) + btree::kNRecs, 300); }, SearchesFail},
    {"root child beyond the tree file",
     [](HfsImageEditor& e) {
       uint8_t* root = CatalogRoot(e);
       // The child node number sits 38 bytes into the first index record, after its key; 60000
       // lies past the tree file's last node.
       PutU32(root + GetU16(root + btree::RecordOffsetEntry(0)) + 38, 60000);
     },
     SearchesFail},
    {"root of a map node's type",
     [](HfsImageEditor& e) { CatalogRoot(e)[btree::kType] = btree::kMapNode; }, SearchesFail},
    {"leaf free space inside the offset table",
     [](HfsImageEditor& e) {
       const Found f = e.FindCatalogRecord(kRootFolderId, "hello");
       // The entry at index count is the free-space offset after the last record.
       const uint16_t count = GetU16(f.node + btree::kNRecs);
       // 510 lies inside the offset table at the end of the node. For example, with 5 records the
       // table covers bytes 500 to 511.
       PutU16(f.node + btree::RecordOffsetEntry(count), 510);
     },
     HelloFails},
    {"leaf key with a 200-character name",
     [](HfsImageEditor& e) { e.FindCatalogRecord(kRootFolderId, "hello").Bytes()[6] = 200; },
     HelloFails},
    {"leaf key longer than its record",
     [](HfsImageEditor& e) { e.FindCatalogRecord(kRootFolderId, "hello").Bytes()[0] = 250; },
     HelloFails},
    {"folder thread with a 50-character name",
     [](HfsImageEditor& e) {
       const uint32_t docs = e.FolderId(kRootFolderId, "Docs");
       // This is the name length byte inside the thread's data.
       e.FindCatalogRecord(docs, "").Data()[catalog::kThreadName] = 50;
     },
     [](MountedVolume& volume) {
       volume.SetCurrentFolder("Docs");
       KeyBuffer key{};
       RecordBuffer record{};
       // Both the walk of the current folder and the resolution of "Docs::" must fail rather than
       // read the overlong thread name.
       EXPECT_EQ(volume.FirstFolderEntry(key, record), WalkResult::kDamaged);
       EXPECT_EQ(volume.FolderIdOfPath("Docs::"), 0u);
     }},
    {"bad key in a leaf beyond the place of an insertion",
     [](HfsImageEditor& e) {
       const Found thread = e.FindCatalogRecord(e.FolderId(kRootFolderId, "Many"), "");
       const size_t last = GetU16(thread.node + btree::kNRecs) - 1u;
       // At least one record must lie between the thread and the damaged last record, so that the
       // insertion point and the bad key are different places.
       ASSERT_GE(last, thread.index + 2) << "a record between the thread and the damaged one";
       (Found{thread.node, last}).Bytes()[catalog::kKeyName] = 200;
     },
     [](MountedVolume& volume) {
       // The search for the new key stops before the bad key; the node is refused anyway,
       // as a split would take index keys from any of its records.
       const uint32_t many = volume.FolderIdOfPath("Many");
       ASSERT_NE(many, 0u);
       // The name "\x01" sorts just after the thread's empty name, so the new key belongs early in
       // the damaged node.
       EXPECT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(many, "\x01"),
                                     FileRecord(9999, 0)),
                 TreeResult::kDamaged);
       std::vector<CatalogEntry> entries;
       EXPECT_EQ(volume.ReadFolder(many, entries), FileResult::kDamaged);
     }},
    {"leaf linked to itself", LinkManyLeafToItself, ListingFails},
    {"leaf linked to itself in a catalog file claiming 16 MB",
     [](HfsImageEditor& e) {
       LinkManyLeafToItself(e);
       // 16 MB makes 32768 nodes of 512 bytes, so the loop must still be caught when the file
       // claims far more nodes than the walk visits.
       PutU32(e.Mdb() + mdb::kCTFlSize, 16 << 20);
     },
     ListingFails},
    {"leaf chain looping back",
     [](HfsImageEditor& e) {
       const uint32_t many = e.FolderId(kRootFolderId, "Many");
       const Found thread = e.FindCatalogRecord(many, "");
       uint32_t first = GetU32(thread.node + btree::kFLink);
       uint32_t node = first;
       for (int i = 0; i < 5; ++i)
         node = GetU32(e.TreeNode(btree::kCatalogTree, node) + btree::kFLink);
       // Pointing that leaf back at the first one makes a cycle of six leaves.
       PutU32(e.TreeNode(btree::kCatalogTree, node) + btree::kFLink, first);
     },
     ListingFails},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCatalog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) {
                             // Only letters and digits are kept. For example, "root offsets out of
                             // order" becomes "rootoffsetsoutoforder".
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// A chain of index nodes above the root leaf of a small catalog: ten levels are searched,
// a volume claiming eleven is refused at mount.
TEST(DamagedCatalogDepth, TreesDeeperThanTenLevelsAreNotWalked) {
  for (const uint16_t levels : {uint16_t{10}, uint16_t{11}}) {
    SCOPED_TRACE(levels);
    TempDir dir;
    const std::string path = dir.File("deep.img");
    {
      std::optional<HfsutilsImage> image = HfsutilsImage::Format(path, 800, "Deep");
      ASSERT_TRUE(image && image->PutData("file", PatternBytes(10, 1)));
    }
    {
      HfsImageEditor editor(path);
      uint8_t* header = editor.TreeNode(btree::kCatalogTree, 0);
      uint32_t child = GetU32(header + btree::kRoot);
      // A depth of 1 means the root is itself the only leaf.
      ASSERT_EQ(GetU16(header + btree::kDepth), 1);
      // Nodes 2 up to levels must exist in the tree file to be overwritten.
      ASSERT_GE(editor.TreeNodeCount(btree::kCatalogTree), levels + 1u);
      // The leaf is level 1, so the index levels are numbered from 2. For 10 levels, nodes 2 to 10
      // are written, and node 10 becomes the root.
      for (uint16_t level = 2; level <= levels; ++level) {
        const uint32_t node = level;  // nodes 2 up are free in a catalog this small
        std::vector<uint8_t> index(catalog::kIndexRecordSize, 0);
        index[0] = catalog::kIndexKeyLength;
        // A key with kRootParentId sorts at or before every real key, so each search descends
        // through this lone record.
        PutU32(index.data() + catalog::kKeyParentId, kRootParentId);
        PutU32(index.data() + catalog::kKeyBufferSize, child);
        editor.WriteNode(editor.TreeNode(btree::kCatalogTree, node), 0, 0, btree::kIndexNode,
                         static_cast<uint8_t>(level), {index});
        child = node;
      }
      // The header's root and depth must match the new chain, or the walk would start at the old
      // leaf.
      PutU32(header + btree::kRoot, child);
      PutU16(header + btree::kDepth, levels);
      editor.Save();
    }
    MountedImage mounted(path);
    // Eleven levels is past the limit, so the volume is refused before any search.
    if (levels > 10) {
      EXPECT_EQ(mounted.MountResult(), MountResult::kDamaged);
      continue;
    }
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    EXPECT_EQ(Lookup(mounted.Volume(), kRootFolderId, "file"), SearchResult::kFound);
  }
}

TEST(DamagedFork, AnUnmappedBlockEndsTheReadWithoutOverrun) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    HfsImageEditor editor(path);
    uint8_t* data = editor.FindCatalogRecord(kRootFolderId, "Both Forks").Data();
    // 5000 bytes of data fork: keep one block of its first extent, drop the rest.
    PutU16(data + catalog::kDataExtents + 2, 1);
    // Zeroing the next 8 bytes empties the second and third extents.
    std::fill_n(data + catalog::kDataExtents + 4, 8, 0);
    editor.Save();
  }
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  MacFile file;
  ASSERT_EQ(volume.OpenMacFile("Both Forks", kOpenRead, file), FileResult::kOk);
  std::vector<uint8_t> buffer(5000);
  constexpr FileResult kFailed = FileResult::kFailed;
  // The whole read fails at the first unmapped block and returns no partial count.
  EXPECT_EQ(volume.ReadDataFork(file, buffer.data(), 5000), kFailed);
  EXPECT_EQ(volume.SeekDataFork(file, 0, 1), 0);  // the position did not move
  // A read that stays within the mapped block succeeds.
  EXPECT_EQ(volume.ReadDataFork(file, buffer.data(), 512), 512);  // the mapped block
  // The position is now at the unmapped block, so any further read fails.
  EXPECT_EQ(volume.ReadDataFork(file, buffer.data(), 100), kFailed);
  // The resource fork's extents were not touched and it reads in full.
  EXPECT_EQ(volume.ReadResourceFork(file, buffer.data(), 1025), 1025);
  EXPECT_EQ(volume.CloseMacFile(file), FileResult::kOk);
}

}  // namespace
}  // namespace tessaport::testing

// Creating folders, deleting files and folders, renaming and moving: the result codes, the
// valences and threads, file threads kept in step, moves into a folder's own subtree
// refused, and every block of a deleted file given back.
#include <gtest/gtest.h>

#include <functional>

#include "disk/big_endian.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"

namespace tessaport::testing {
namespace {

class CatalogChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(volume().CreateMacFolder("A"), FileResult::kOk);
    ASSERT_EQ(volume().CreateMacFolder("A:B"), FileResult::kOk);
    ASSERT_EQ(volume().CreateMacFolder("A:B:C"), FileResult::kOk);
    ASSERT_EQ(volume().CreateMacFolder("D"), FileResult::kOk);
    ASSERT_EQ(WriteMacFile(volume(), "A:file", PatternBytes(3000, 1), PatternBytes(700, 2)),
              FileResult::kOk);
  }
  MountedVolume& volume() { return scratch_.Volume(); }
  void ExpectClean() { scratch_.ExpectClean(); }
  CatalogEntry Entry(const std::string& macPath) {
    const MacPathParts parts = volume().SplitMacPath(macPath);
    CatalogEntry entry;
    EXPECT_EQ(volume().GetCatalogEntry(parts.parentId, parts.name, entry), FileResult::kOk)
        << macPath;
    return entry;
  }
  // The thread of a folder or file: (its parent, its name).
  std::pair<uint32_t, std::string> Thread(uint32_t id) {
    CatalogEntry entry;
    if (volume().GetCatalogEntry(id, "", entry) != FileResult::kOk) return {0, ""};
    return {entry.threadParentId, entry.threadName};
  }

  ScratchVolume scratch_{8192, "Changes"};
};

TEST_F(CatalogChanges, NewFolderHasItsThreadAndCountsInItsParent) {
  const uint32_t folders = volume().Info().folders;
  ASSERT_EQ(volume().CreateMacFolder("New"), FileResult::kOk);
  const CatalogEntry folder = Entry("New");
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_EQ(folder.valence, 0);
  EXPECT_EQ(Thread(folder.id), (std::pair<uint32_t, std::string>{kRootFolderId, "New"}));
  EXPECT_TRUE(ListFolder(volume(), "New").empty());
  EXPECT_EQ(volume().Info().folders, folders + 1);
  EXPECT_EQ(ListFolder(volume(), "").size(), 3u);  // A, D, New
  ExpectClean();
}

// Failures change nothing: the image is the same bytes afterwards.
TEST_F(CatalogChanges, RefusedChangesLeaveTheVolumeAlone) {
  scratch_.Unmount();
  const std::vector<uint8_t> before = ReadFileBytes(scratch_.Path());
  scratch_.Mount();
  const struct {
    const char* what;
    std::function<FileResult(MountedVolume&)> change;
    FileResult result;
  } cases[] = {
      {"folder over a folder", [](auto& v) { return v.CreateMacFolder("A"); }, FileResult::kFailed},
      {"folder over a file", [](auto& v) { return v.CreateMacFolder("A:file"); },
       FileResult::kFailed},
      {"folder in no folder", [](auto& v) { return v.CreateMacFolder("X:Y"); },
       FileResult::kNotFound},
      {"delete a full folder", [](auto& v) { return v.DeleteMacFolder("A"); },
       FileResult::kFolderNotEmpty},
      {"delete a folder as a file", [](auto& v) { return v.DeleteMacFile("D"); },
       FileResult::kNotAFile},
      {"delete a file as a folder", [](auto& v) { return v.DeleteMacFolder("A:file"); },
       FileResult::kNotAFolder},
      {"delete a missing file", [](auto& v) { return v.DeleteMacFile("A:none"); },
       FileResult::kNotFound},
      {"delete a missing folder", [](auto& v) { return v.DeleteMacFolder("none"); },
       FileResult::kNotFound},
      {"rename onto a name in use", [](auto& v) { return v.RenameMacItem("A", "D"); },
       FileResult::kExists},
      {"rename onto a name in use, other case", [](auto& v) { return v.RenameMacItem("A", "d"); },
       FileResult::kExists},
      {"rename to its own name", [](auto& v) { return v.RenameMacItem("A:B", "A:B"); },
       FileResult::kOk},
      {"rename a missing item", [](auto& v) { return v.RenameMacItem("none", "other"); },
       FileResult::kNotFound},
      {"move into no folder", [](auto& v) { return v.RenameMacItem("D", "X:D"); },
       FileResult::kNotFound},
      {"move a folder into itself", [](auto& v) { return v.RenameMacItem("A", "A:A"); },
       FileResult::kMoveIntoItself},
      {"move a folder into its grandchild", [](auto& v) { return v.RenameMacItem("A", "A:B:C:A"); },
       FileResult::kMoveIntoItself},
      {"volume name with a colon", [](auto& v) { return v.RenameVolume("a:b"); }, FileResult::kFailed},
      {"empty volume name", [](auto& v) { return v.RenameVolume(""); }, FileResult::kFailed},
      {"volume name of 28 characters",
       [](auto& v) { return v.RenameVolume(std::string(28, 'x')); }, FileResult::kFailed},
      {"volume to its own name", [](auto& v) { return v.RenameVolume("Changes"); }, FileResult::kOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.change(volume()), c.result) << c.what;
  }
  scratch_.Unmount();
  EXPECT_EQ(ReadFileBytes(scratch_.Path()), before);
}

TEST_F(CatalogChanges, DeleteFolderOnceEmpty) {
  const uint32_t id = Entry("A:B:C").id;
  EXPECT_EQ(volume().DeleteMacFolder("A:B"), FileResult::kFolderNotEmpty);
  ASSERT_EQ(volume().DeleteMacFolder("A:B:C"), FileResult::kOk);
  EXPECT_EQ(Thread(id).first, 0u);  // its thread went too
  EXPECT_EQ(Entry("A:B").valence, 0);
  ASSERT_EQ(volume().DeleteMacFolder("A:B"), FileResult::kOk);
  EXPECT_EQ(Entry("A").valence, 1);  // the file
  ExpectClean();
}

// Renames within a folder and moves between folders: the record keeps its ID, dates and
// forks; valences and the thread follow.
TEST_F(CatalogChanges, RenameAndMove) {
  const CatalogEntry file = Entry("A:file");
  const CatalogEntry b = Entry("A:B");
  ASSERT_EQ(volume().RenameMacItem("A:file", "A:renamed"), FileResult::kOk);
  const CatalogEntry renamed = Entry("A:renamed");
  EXPECT_EQ(renamed.id, file.id);
  EXPECT_EQ(renamed.created, file.created);
  EXPECT_EQ(renamed.dataLength, 3000u);
  EXPECT_EQ(ReadWholeFork(volume(), "A:renamed", true), PatternBytes(700, 2));

  ASSERT_EQ(volume().RenameMacItem("A:B", "D:B moved"), FileResult::kOk);
  EXPECT_EQ(Entry("A").valence, 1);
  EXPECT_EQ(Entry("D").valence, 1);
  EXPECT_EQ(Entry("D:B moved").id, b.id);
  EXPECT_EQ(Thread(b.id), (std::pair{Entry("D").id, std::string("B moved")}));
  EXPECT_EQ(ListFolder(volume(), "D:B moved").size(), 1u);  // C came along

  // Only the case changes: allowed.
  ASSERT_EQ(volume().RenameMacItem("D:B moved", "D:b MOVED"), FileResult::kOk);
  EXPECT_EQ(Entry("D:b moved").name, "b MOVED");
  EXPECT_EQ(Thread(b.id).second, "b MOVED");

  // A file moves into the root; the MDB's root counts follow.
  const uint32_t rootFiles = volume().Mdb().RootFiles();
  ASSERT_EQ(volume().RenameMacItem("A:renamed", "top"), FileResult::kOk);
  EXPECT_EQ(volume().Mdb().RootFiles(), rootFiles + 1);
  ExpectClean();
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(scratch_.Path());
  ASSERT_TRUE(oracle);
  const auto listed = oracle->List("D:b MOVED");
  ASSERT_TRUE(listed && listed->size() == 1);
  EXPECT_EQ(listed->front().name, "C");
  EXPECT_EQ(oracle->ReadData("top"), PatternBytes(3000, 1));
}

// The volume's name lives in the MDB and in the root folder's key and thread: all three
// change together, and hfsutils reads the new name and the same contents.
TEST_F(CatalogChanges, RenameVolume) {
  const std::string longest(27, 'n');
  for (const std::string& name : {std::string("Renamed Disk"), longest, std::string("renamed disk")}) {
    ASSERT_EQ(volume().RenameVolume(name), FileResult::kOk) << name;
    EXPECT_EQ(volume().VolumeName(), name);
    CatalogEntry root;
    ASSERT_EQ(volume().GetCatalogEntry(kRootParentId, name, root), FileResult::kOk);
    EXPECT_EQ(root.id, kRootFolderId);
    EXPECT_EQ(Thread(kRootFolderId), (std::pair{kRootParentId, name}));
    ExpectClean();
  }
  scratch_.Unmount();
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(scratch_.Path());
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->VolumeName(), "renamed disk");
  const auto listed = oracle->List("");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 2u);  // A and D
}

// A file whose flags promise a thread record: rename and move rewrite it, delete removes it.
TEST_F(CatalogChanges, FileThreadsFollowTheirFile) {
  const CatalogEntry file = Entry("A:file");
  // Give the file a thread, as some Macintosh software did.
  {
    MountedVolume::Transaction transaction(volume());
    ASSERT_EQ(volume().InsertRecord(btree::kCatalogTree, CatalogLeafKey(file.id, ""),
                                    ThreadRecord(CatalogKind::kFileThread, Entry("A").id, "file")),
              TreeResult::kDone);
    KeyBuffer key{};
    RecordBuffer record{};
    TreeCursor cursor;
    ASSERT_EQ(volume().SearchRecord(btree::kCatalogTree,
                                    SearchKey::Catalog(Entry("A").id, "file"), cursor, key, record),
              SearchResult::kFound);
    record[catalog::kFileFlags] |= 0x02;
    ASSERT_EQ(volume().ReplaceRecord(btree::kCatalogTree, cursor,
                                     std::span(record.data(), catalog::kFileRecordSize)),
              TreeResult::kDone);
    ASSERT_EQ(transaction.Commit(), TreeResult::kDone);
  }
  ExpectClean();
  ASSERT_EQ(volume().RenameMacItem("A:file", "D:moved file"), FileResult::kOk);
  EXPECT_EQ(Thread(file.id), (std::pair{Entry("D").id, std::string("moved file")}));
  ExpectClean();
  ASSERT_EQ(volume().DeleteMacFile("D:moved file"), FileResult::kOk);
  EXPECT_EQ(Thread(file.id).first, 0u);
  ExpectClean();
}

// Blocks a transaction frees stay out of its reach until the freeing is committed: a file
// written after a delete in the same transaction does not land on the deleted file's
// blocks, so taking the transaction back leaves the deleted file whole.
TEST_F(CatalogChanges, FreedBlocksWaitForTheCommit) {
  const std::vector<uint8_t> data = PatternBytes(3000, 1);
  // The only free blocks are a gap after the file's.
  ASSERT_EQ(WriteMacFile(volume(), "D:gap", PatternBytes(2048, 5)), FileResult::kOk);
  ASSERT_EQ(WriteMacFile(volume(), "D:filler", PatternBytes(volume().FreeBytes(), 6)),
            FileResult::kOk);
  ASSERT_EQ(volume().DeleteMacFile("D:gap"), FileResult::kOk);
  ASSERT_EQ(volume().FreeBytes(), 2048u);
  {
    MountedVolume::Transaction transaction(volume());
    ASSERT_EQ(volume().DeleteMacFile("A:file"), FileResult::kOk);
    ASSERT_EQ(WriteMacFile(volume(), "D:new", PatternBytes(2048, 9)), FileResult::kOk);
  }
  EXPECT_EQ(ReadWholeFork(volume(), "A:file", false), data);
  EXPECT_EQ(ReadWholeFork(volume(), "A:file", true), PatternBytes(700, 2));
  ExpectClean();

  // Once committed, the blocks are free for the next file.
  const uint64_t freeBefore = volume().FreeBytes();
  ASSERT_EQ(volume().DeleteMacFile("A:file"), FileResult::kOk);
  ASSERT_EQ(WriteMacFile(volume(), "D:new", PatternBytes(3000, 3), PatternBytes(700, 4)),
            FileResult::kOk);
  EXPECT_EQ(volume().FreeBytes(), freeBefore);
  ExpectClean();
}

// Blocks a fork took ahead and gave back at its close held nothing: the next file of the
// same transaction may have them (a volume filled in one transaction is not full early).
TEST_F(CatalogChanges, BlocksTakenAheadAndUnusedAreFreeAtOnce) {
  const uint32_t blockSize = volume().AllocBlockSize();
  MountedVolume::Transaction transaction(volume());
  MacFile file;
  ASSERT_EQ(volume().OpenMacFile("D:pieces", kOpenCreate | kOpenWrite, file), FileResult::kOk);
  const std::vector<uint8_t> piece = PatternBytes(blockSize, 7);
  for (int i = 0; i < 2; ++i) {  // the second growth takes blocks ahead
    ASSERT_EQ(volume().WriteDataFork(file, piece.data(), blockSize), blockSize);
  }
  ASSERT_EQ(volume().CloseMacFile(file), FileResult::kOk);
  const uint64_t free = volume().FreeBytes();
  ASSERT_GT(free, 0u);
  EXPECT_EQ(WriteMacFile(volume(), "D:rest", PatternBytes(free, 8)), FileResult::kOk);
  EXPECT_EQ(volume().FreeBytes(), 0u);
  ASSERT_EQ(transaction.Commit(), TreeResult::kDone);
  ExpectClean();
}

// Deleting a file returns every block of both forks, those of its overflow records too,
// and removes the records.
TEST(CatalogChangesFragmented, DeleteReturnsEveryBlock) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, FragmentedVolumePath());
  {
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    const uint64_t freeBefore = volume.FreeBytes();
    const uint32_t overflowBefore = volume.Tree(btree::kExtentsTree)->LeafRecords();
    uint64_t physical = 0;
    std::vector<uint32_t> ids;
    for (const char* name : kFragmentedFiles) {
      CatalogEntry entry;
      ASSERT_EQ(volume.GetCatalogEntry(kRootFolderId, name, entry), FileResult::kOk);
      physical += entry.dataPhysicalLength + entry.resourcePhysicalLength;
      ids.push_back(entry.id);
      ASSERT_EQ(volume.DeleteMacFile(name), FileResult::kOk) << name;
    }
    EXPECT_EQ(volume.FreeBytes(), freeBefore + physical);
    EXPECT_LT(volume.Tree(btree::kExtentsTree)->LeafRecords(), overflowBefore);
    for (const uint32_t id : ids) {
      for (const uint8_t fork : {extents::kDataFork, extents::kResourceFork}) {
        TreeCursor cursor;
        KeyBuffer key{};
        RecordBuffer record{};
        EXPECT_NE(volume.SearchRecord(btree::kExtentsTree, SearchKey::Extents(fork, id, 0), cursor,
                                      key, record),
                  SearchResult::kFound);
        // The record after the place where the file's would be belongs to another fork.
        EXPECT_FALSE(GetU32(key.data() + extents::kFileId) == id &&
                     key[extents::kForkType] == fork);
      }
    }
  }
  const VerifyResult result = CheckImage(path);
  EXPECT_TRUE(result.Clean()) << Describe(result);
}

}  // namespace
}  // namespace tessaport::testing

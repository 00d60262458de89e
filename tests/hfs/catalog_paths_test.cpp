// Macintosh paths, the current folder, folder listing and valences.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"

namespace tessaport::testing {
namespace {

// Each test mounts the rich sample volume afresh, and SetUp stops the test if that mount failed,
// so no case runs against an unmounted volume.
class CatalogPaths : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mounted_.MountResult(), MountResult::kOk); }

  // The ID hfsutils reports for an item.
  static uint32_t IdOf(const std::string& folder, const std::string& name) {
    // IDs come from hfsutils reading the image on its own, so the expected values do not depend on
    // the engine being tested; a listing that fails becomes an empty list and ends in the failure
    // below.
    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
    for (const HlsEntry& entry : oracle->List(folder).value_or(std::vector<HlsEntry>{})) {
      if (entry.name == name) return entry.id;
    }
    // Records a non-fatal failure and returns 0, the same value FolderIdOfPath gives for "no
    // folder", so the test goes on and reports the mismatch too.
    ADD_FAILURE() << "no " << name << " in '" << folder << "'";
    return 0;
  }

  MountedImage mounted_{RichVolumePath()};
  // Bound after mounted_ is built, because members are initialised in declaration order; moving
  // this above mounted_ would bind to an unconstructed object.
  MountedVolume& volume_ = mounted_.Volume();
};

TEST_F(CatalogPaths, FolderIdOfPath) {
  const uint32_t docs = IdOf("", "Docs");
  const uint32_t deep = IdOf("Docs", "Deep");
  const uint32_t deeper = IdOf("Docs:Deep", "Deeper");
  struct Case {
    const char* current;  // made current first
    const char* path;
    uint32_t id;
  };
  // The rules traced: a leading colon starts at the current folder and each further colon climbs
  // one level through the thread; no leading colon starts at the root; names match without regard
  // to case; a trailing colon names the folder itself; a file, or a name not found, gives 0.
  const Case cases[] = {
      {"", "", kRootFolderId},
      {"", "Docs", docs},
      {"", "docs:DEEP", deep},
      {"", "Docs:Deep:", deep},
      {"", ":Docs", docs},
      {"", "::", kRootParentId},          // the root's thread leads to its parent, 1
      {"Docs:Deep", "::", docs},
      {"Docs:Deep", ":::", kRootFolderId},
      {"Docs:Deep", ":Deeper", deeper},
      {"Docs:Deep", "Docs", docs},         // no leading colon: from the root
      {"Docs:Deep", ":", deep},
      {"Docs", "Deep::Deep:Deeper", 0},    // "Deep" is not in the root
      {"", "Docs:Deep::Deep:Deeper", deeper},
      {"", "Nowhere", 0},
      {"", "hello", 0},                    // a file
      {"", "hello:x", 0},
  };
  for (const Case& c : cases) {
    // Set before every lookup because relative paths depend on it, and an earlier case's current
    // folder must not leak into the next.
    volume_.SetCurrentFolder(c.current);
    EXPECT_EQ(volume_.FolderIdOfPath(c.path), c.id) << "from '" << c.current << "': " << c.path;
  }
}

TEST_F(CatalogPaths, SetCurrentFolderFallsBackToTheRoot) {
  const uint32_t deep = IdOf("Docs", "Deep");
  volume_.SetCurrentFolder("Docs:Deep");
  EXPECT_EQ(volume_.GetCurrentFolder(), deep);
  // With Deep current, an unknown path resets to the root rather than keeping Deep.
  volume_.SetCurrentFolder("Nowhere");
  EXPECT_EQ(volume_.GetCurrentFolder(), kRootFolderId);
  volume_.SetCurrentFolder("::");  // the root's parent (1) is no folder to stand in
  EXPECT_EQ(volume_.GetCurrentFolder(), kRootFolderId);
}

TEST_F(CatalogPaths, SplitMacPath) {
  const uint32_t docs = IdOf("", "Docs");
  const uint32_t deep = IdOf("Docs", "Deep");
  volume_.SetCurrentFolder("Docs");
  const std::string forty(40, 'x');
  struct Case {
    std::string path;
    std::string name;
    uint32_t parent;
  };
  // The last component is the name and the rest is resolved to the parent: a 40-character name is
  // cut to 31, a trailing colon gives an empty name, and an unresolved parent gives 0 while the
  // name is still split off.
  const Case cases[] = {
      {"note", "note", kRootFolderId},  // no colon: an item of the root, not of Docs
      {":note", "note", docs},
      {"Docs:note", "note", docs},
      {"Docs:Deep:", "", deep},
      {"::x", "x", kRootFolderId},
      {"", "", kRootFolderId},
      {"Docs:" + forty, std::string(31, 'x'), docs},
      {"Nowhere:x", "x", 0},
  };
  for (const Case& c : cases) {
    const MacPathParts parts = volume_.SplitMacPath(c.path);
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.parentId, c.parent) << c.path;
  }
  MacFile file;
  // Opening follows the same rule: with Docs current, "note" is looked up in the root and not
  // found, while ":note" reaches Docs:note.
  EXPECT_EQ(volume_.OpenMacFile("note", kOpenRead, file), FileResult::kNotFound);
  EXPECT_EQ(volume_.OpenMacFile(":note", kOpenRead, file), FileResult::kOk);
  EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kOk);
}

TEST_F(CatalogPaths, ListingStartsWithTheThreadAndEndsAtTheFolder) {
  KeyBuffer key{};
  RecordBuffer record{};
  volume_.SetCurrentFolder("Empty");
  ASSERT_EQ(volume_.FirstFolderEntry(key, record), WalkResult::kRecord);
  EXPECT_EQ(record[0], catalog::kFolderThreadRecord);
  EXPECT_EQ(GetU32(record.data() + catalog::kThreadParentId), kRootFolderId);
  // The thread's name is read as a length byte at offset 14 followed by that many characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 15), record[14]), "Empty");
  // An empty folder holds only its thread, so the very next step ends the walk.
  EXPECT_EQ(volume_.NextFolderEntry(key, record), WalkResult::kEnd);

  volume_.SetCurrentFolder("Docs");
  ASSERT_EQ(volume_.FirstFolderEntry(key, record), WalkResult::kRecord);
  int children = 0;
  while (volume_.NextFolderEntry(key, record) == WalkResult::kRecord) ++children;
  EXPECT_EQ(children, 2);  // Deep and note
  volume_.SetCurrentFolderId(999999);  // no such folder: no thread
  // A folder with no thread cannot be walked, and this is reported as damage rather than as an
  // empty end.
  EXPECT_EQ(volume_.FirstFolderEntry(key, record), WalkResult::kDamaged);
}

// Opening a file searches both trees; the folder walk keeps its own cursor, so opening each
// file met does not end the walk.
TEST_F(CatalogPaths, AWalkGoesOnWhileEachFileMetIsOpened) {
  // ListFolder gives the order the walk must produce, entry by entry.
  const std::vector<CatalogEntry> expected = ListFolder(volume_, "Many");
  ASSERT_EQ(expected.size(), static_cast<size_t>(kManyFilesCount));
  volume_.SetCurrentFolder("Many");
  KeyBuffer key{};
  RecordBuffer record{};
  ASSERT_EQ(volume_.FirstFolderEntry(key, record), WalkResult::kRecord);
  size_t opened = 0;
  WalkResult next = WalkResult::kRecord;
  while ((next = volume_.NextFolderEntry(key, record)) == WalkResult::kRecord) {
    const std::optional<CatalogEntry> entry = DecodeCatalogEntry(key, record);
    ASSERT_TRUE(entry);
    ASSERT_LT(opened, expected.size());
    EXPECT_EQ(entry->name, expected[opened].name);
    MacFile file;
    ASSERT_EQ(volume_.OpenMacFile("Many:" + entry->name, kOpenRead, file), FileResult::kOk);
    uint8_t byte = 0;
    // Reading a byte makes the open reach the fork's blocks, not just the catalog record.
    EXPECT_TRUE(volume_.ReadDataFork(file, &byte, 1).Ok());
    EXPECT_EQ(volume_.CloseMacFile(file), FileResult::kOk);
    ++opened;
  }
  // The walk must stop with kEnd rather than an error, and only after every file was met.
  EXPECT_EQ(next, WalkResult::kEnd);
  EXPECT_EQ(opened, expected.size());
}

// Visiting walks the same children as reading the folder, across many leaves, and stops
// where the visitor says.
TEST_F(CatalogPaths, VisitingAFolderHandsOutItsChildrenInOrderAndStopsWhenAsked) {
  const uint32_t many = volume_.FolderIdOfPath("Many");
  ASSERT_NE(many, 0u);
  std::vector<CatalogEntry> read;
  ASSERT_EQ(volume_.ReadFolder(many, read), FileResult::kOk);
  ASSERT_EQ(read.size(), static_cast<size_t>(kManyFilesCount));
  std::vector<std::string> visited;
  EXPECT_EQ(volume_.VisitFolder(many,
                                [&](const CatalogEntry& entry) {
                                  visited.push_back(entry.name);
                                  // Returns true for the first 249 entries; after the 250th push
                                  // the size is 250, 250 < 250 is false, and the visit stops there
                                  // while still returning kOk.
                                  return visited.size() < 250;
                                }),
            FileResult::kOk);
  ASSERT_EQ(visited.size(), 250u);
  for (size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], read[i].name) << i;
  // Every child of Many is a file, so visiting the first one's ID is refused as not a folder.
  EXPECT_EQ(volume_.VisitFolder(read.front().id, [](const CatalogEntry&) { return true; }),
            FileResult::kNotAFolder);
}

TEST(AdjustValence, ChangesTheFolderRecordFoundThroughTheThread) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  uint16_t rootValence = 0;
  {
    MountedImage mounted(path);
    ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
    MountedVolume& volume = mounted.Volume();
    const uint32_t docs = volume.FolderIdOfPath("Docs");
    // Docs starts with two children, Deep and note, so this leaves its valence at 1.
    EXPECT_EQ(volume.AdjustValence(docs, -1), Flag::kTrue);
    // The root's record is keyed (1, volume name).
    RecordBuffer record{};
    ASSERT_EQ(FindCatalogRecord(volume, kRootParentId, "Rich Volume", record),
              SearchResult::kFound);
    // Read after the change to Docs but before the one to the root, so the check after remounting
    // expects exactly one more.
    rootValence = GetU16(record.data() + catalog::kFolderValence);
    EXPECT_EQ(volume.AdjustValence(kRootFolderId, 1), Flag::kTrue);
    // An ID with no thread leads to no folder record, so nothing is changed and kFalse comes back.
    EXPECT_EQ(volume.AdjustValence(999999, 1), Flag::kFalse);
  }
  // The first mount was closed at the end of the block, so this mount sees only what reached the
  // image.
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  RecordBuffer record{};
  ASSERT_EQ(FindCatalogRecord(mounted.Volume(), kRootParentId, "Rich Volume", record),
            SearchResult::kFound);
  EXPECT_EQ(GetU16(record.data() + catalog::kFolderValence), rootValence + 1);
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
  ASSERT_TRUE(oracle);
  for (const HlsEntry& entry : oracle->List("").value_or(std::vector<HlsEntry>{})) {
    if (entry.name == "Docs") {
      // hfsutils sees Docs at 2 − 1 = 1, which confirms the change was written to the folder
      // record found through its thread.
      EXPECT_EQ(entry.valence, 1u);
    }
  }
}

}  // namespace
}  // namespace tessaport::testing

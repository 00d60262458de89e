// The walk over the Macintosh list's selection, over catalogs held in memory: both orders,
// the folder it keeps current, Finder flags, the name order, damaged catalogs, loops, and
// trees deeper and larger than any fixed stack would hold.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixtures/walk_lines.h"
#include "transfer/mac_selection_walk.h"
#include "ui/list_selection.h"

namespace tessaport::testing {
namespace {

// This is the root folder's ID. FakeCatalog starts with an empty listing for it, and NameOf prints
// it as "(root)".
constexpr uint32_t kRoot = 2;

// A catalog in memory: each folder's children in the order given.
class FakeCatalog : public MacFolderSource {
 public:
  // New IDs count up from 16. children_[id] gives the new folder an empty listing, so ListFolder
  // returns kOk for it even with no entries. names_ lets walk lines name it.
  uint32_t AddFolder(uint32_t parent, const std::string& name) {
    const uint32_t id = nextId_++;
    children_[parent].push_back({MacEntryKind::kFolder, name, id, 0});
    children_[id];
    names_[id] = name;
    return id;
  }
  // Files get an ID but no listing and no name entry, so ListFolder on a file's ID returns
  // kNotFound.
  uint32_t AddFile(uint32_t parent, const std::string& name, uint16_t finderFlags = 0) {
    const uint32_t id = nextId_++;
    children_[parent].push_back({MacEntryKind::kFile, name, id, finderFlags});
    return id;
  }
  // A folder record that names an existing folder ID again (a damaged catalog's loop).
  void AddFolderRecord(uint32_t parent, const std::string& name, uint32_t id) {
    // Only the record is added. If id has no listing, listing it reports kNotFound. If id is an
    // ancestor of parent, the walk meets a loop.
    children_[parent].push_back({MacEntryKind::kFolder, name, id, 0});
  }
  // The folder's listing breaks after `entries` records.
  void Damage(uint32_t folder, size_t entries) { damagedAfter_[folder] = entries; }

  // Entries come back in insertion order, not name order, so any sorting the tests see comes from
  // the walk. A folder marked by Damage returns its first `entries` records along with kDamaged.
  FileResult ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) override {
    const auto found = children_.find(folderId);
    if (found == children_.end()) return FileResult::kNotFound;
    entries = found->second;
    const auto damaged = damagedAfter_.find(folderId);
    if (damaged == damagedAfter_.end()) return FileResult::kOk;
    // The min keeps resize from padding a short listing with empty entries when the cut lies past
    // its end.
    entries.resize(std::min(entries.size(), damaged->second));
    return FileResult::kDamaged;
  }

  std::string NameOf(uint32_t folder) const {
    // at() throws for an ID never added by AddFolder, so every current folder a walk reports must
    // be a real folder.
    return folder == kRoot ? "(root)" : names_.at(folder);
  }

 private:
  uint32_t nextId_ = 16;
  std::map<uint32_t, std::vector<MacFolderEntry>> children_{{kRoot, {}}};
  std::map<uint32_t, std::string> names_;
  std::map<uint32_t, size_t> damagedAfter_;
};

// The Macintosh list showing `folder`: a path row for the volume, the folder's children as
// content rows, the rows named in `selected` selected.
ListModel MacList(FakeCatalog& catalog, uint32_t folder, const std::set<std::string>& selected) {
  // Row 0 is always the volume's path row, so content rows start at 1.
  ListModel list;
  list.AddPathRow("Volume", kRoot);
  std::vector<MacFolderEntry> entries;
  // The listed folder must be undamaged, or the list the test builds would be incomplete.
  EXPECT_EQ(catalog.ListFolder(folder, entries), FileResult::kOk);
  for (const MacFolderEntry& entry : entries) {
    list.AddRow(entry.kind == MacEntryKind::kFolder ? RowKind::kFolder : RowKind::kFile,
                entry.name, entry.id);
    // Rows are selected by name, so every row that shares a selected name is selected.
    if (selected.count(entry.name)) list.Select(list.RowCount() - 1);
  }
  return list;
}

// Runs the walk to its end: one line per item, "kind name in current-folder" (and
// ": error" for an unreadable folder). The current folder must come back to the start.
std::vector<std::string> Walk(MacSelectionWalk& walk, const FakeCatalog& catalog) {
  const uint32_t start = walk.CurrentFolderId();
  std::vector<std::string> lines;
  while (const std::optional<WalkItem> item = walk.Next()) {
    // The line is built from the current folder right after Next, which records the folder the
    // walk has made current for that item.
    lines.push_back(WalkLine(*item, item->name + " in " + catalog.NameOf(walk.CurrentFolderId())));
  }
  EXPECT_EQ(walk.CurrentFolderId(), start);
  return lines;
}

using Lines = std::vector<std::string>;

// Selected files come before selected folders, and the folders keep their list order: F before
// Empty, even though Empty sorts first. In copy order a folder's line precedes its contents, and
// its end line follows them. In delete order the end line comes first and the folder line last,
// both in the parent, so a folder is reached only after everything inside it.
TEST(MacSelectionWalk, CopyAndDeleteOrdersKeepTheItemsFolderCurrent) {
  FakeCatalog catalog;
  const uint32_t f = catalog.AddFolder(kRoot, "F");
  catalog.AddFile(f, "b");
  catalog.AddFile(f, "a");
  const uint32_t g = catalog.AddFolder(f, "G");
  catalog.AddFile(g, "c");
  catalog.AddFolder(kRoot, "Empty");
  catalog.AddFile(kRoot, "Letter");
  const ListModel list = MacList(catalog, kRoot, {"F", "Empty", "Letter"});
  const struct {
    WalkOrder order;
    Lines expected;
  } cases[] = {
      {WalkOrder::kCopy,
       {"file Letter in (root)", "folder F in (root)", "file a in F", "file b in F",
        "folder G in F", "file c in G", "end G in F", "end F in (root)",
        "folder Empty in (root)", "end Empty in (root)"}},
      {WalkOrder::kDelete,
       {"file Letter in (root)", "file a in F", "file b in F", "file c in G", "end G in F",
        "folder G in F", "end F in (root)", "folder F in (root)", "end Empty in (root)",
        "folder Empty in (root)"}},
  };
  for (const auto& c : cases) {
    MacSelectionWalk walk(catalog, MacSelectionOf(list), kRoot, c.order);
    EXPECT_EQ(Walk(walk, catalog), c.expected);
  }
}

TEST(MacSelectionWalk, PathRowsAndVolumeRowsAreNotWalked) {
  FakeCatalog catalog;
  catalog.AddFile(kRoot, "a");
  ListModel list = MacList(catalog, kRoot, {});
  // Row 0 is the path row, and the added row is another volume. Both are selected, yet neither
  // yields an item, so Next returns nullopt at once.
  list.Select(0);  // the volume's path row
  list.AddRow(RowKind::kVolume, "Other Volume", 1);
  list.Select(list.RowCount() - 1);
  MacSelectionWalk walk(catalog, MacSelectionOf(list), kRoot, WalkOrder::kCopy);
  EXPECT_EQ(walk.Next(), std::nullopt);
}

// Inside a walked folder, a file with both 0x4000 and 0x8000 set is left out, while a file with
// either bit alone is kept. A selected file with both bits is still walked.
TEST(MacSelectionWalk, FilesWithBothHighFinderFlagsStayOutOfWalkedFolders) {
  FakeCatalog catalog;
  const uint32_t f = catalog.AddFolder(kRoot, "F");
  catalog.AddFile(f, "both", 0xC000);
  catalog.AddFile(f, "invisible", 0x4000);
  catalog.AddFile(f, "high", 0x8000);
  catalog.AddFile(kRoot, "selected both", 0xC000);
  const ListModel list = MacList(catalog, kRoot, {"F", "selected both"});
  MacSelectionWalk walk(catalog, MacSelectionOf(list), kRoot, WalkOrder::kCopy);
  EXPECT_EQ(Walk(walk, catalog),
            (Lines{"file selected both in (root)", "folder F in (root)", "file high in F",
                   "file invisible in F", "end F in (root)"}));
}

TEST(MacSelectionWalk, FolderContentsComeInCatalogNameOrder) {
  // A catalog whose records are out of order still walks in name order: case-insensitive,
  // and an accented letter after its plain form.
  FakeCatalog catalog;
  const uint32_t f = catalog.AddFolder(kRoot, "F");
  // Records are added out of order. The expected lines show files before folders, each group in
  // case-insensitive order, and the name beginning with byte 0x8A placed between ab and b.
  for (const char* name : {"b", "\x8A" "b", "A", "ab", "C"}) catalog.AddFile(f, name);
  for (const char* name : {"zeta", "Alpha"}) catalog.AddFolder(f, name);
  const ListModel list = MacList(catalog, kRoot, {"F"});
  MacSelectionWalk walk(catalog, MacSelectionOf(list), kRoot, WalkOrder::kCopy);
  EXPECT_EQ(Walk(walk, catalog),
            (Lines{"folder F in (root)", "file A in F", "file ab in F", "file \x8A" "b in F",
                   "file b in F", "file C in F", "folder Alpha in F", "end Alpha in F",
                   "folder zeta in F", "end zeta in F", "end F in (root)"}));
}

TEST(MacSelectionWalk, ADamagedFolderIsReportedAndWhatWasReadIsKept) {
  FakeCatalog catalog;
  const uint32_t f = catalog.AddFolder(kRoot, "F");
  const uint32_t g = catalog.AddFolder(f, "G");
  catalog.AddFile(g, "kept");
  catalog.AddFile(g, "lost");
  // G's listing breaks after one record, so "lost" is never walked. I's record points at ID 999,
  // which has no listing.
  catalog.Damage(g, 1);
  catalog.AddFolder(f, "H");
  catalog.AddFolderRecord(f, "I", 999);  // no folder 999 in the catalog
  const ListModel list = MacList(catalog, kRoot, {"F"});
  MacSelectionWalk copy(catalog, MacSelectionOf(list), kRoot, WalkOrder::kCopy);
  // In copy order the error line comes right after the folder's line, followed by whatever was
  // read. Each unreadable folder still gets its end line, and the walk goes on to the next
  // sibling.
  EXPECT_EQ(Walk(copy, catalog),
            (Lines{"folder F in (root)", "folder G in F",
                   "unreadable G in F: the catalog is damaged", "file kept in G", "end G in F",
                   "folder H in F", "end H in F", "folder I in F",
                   "unreadable I in F: the folder is not in the catalog", "end I in F",
                   "end F in (root)"}));
  MacSelectionWalk remove(catalog, MacSelectionOf(list), kRoot, WalkOrder::kDelete);
  // In delete order the error line sits between the folder's end line and its folder line.
  EXPECT_EQ(Walk(remove, catalog),
            (Lines{"file kept in G", "end G in F", "unreadable G in F: the catalog is damaged",
                   "folder G in F", "end H in F", "folder H in F", "end I in F",
                   "unreadable I in F: the folder is not in the catalog", "folder I in F",
                   "end F in (root)", "folder F in (root)"}));
}

TEST(MacSelectionWalk, AFolderInsideItselfIsReportedNotWalkedForever) {
  FakeCatalog catalog;
  const uint32_t f = catalog.AddFolder(kRoot, "F");
  const uint32_t g = catalog.AddFolder(f, "G");
  catalog.AddFile(g, "c");
  // G holds a record that points back to its own parent F.
  catalog.AddFolderRecord(g, "back to F", f);
  const ListModel list = MacList(catalog, kRoot, {"F"});
  MacSelectionWalk copy(catalog, MacSelectionOf(list), kRoot, WalkOrder::kCopy);
  // The record back to F is reported and not entered, so both orders stay finite. The loop record
  // still gets its folder and end lines in each order.
  EXPECT_EQ(Walk(copy, catalog),
            (Lines{"folder F in (root)", "folder G in F", "file c in G", "folder back to F in G",
                   "unreadable back to F in G: the folder lies inside itself",
                   "end back to F in G", "end G in F", "end F in (root)"}));
  MacSelectionWalk remove(catalog, MacSelectionOf(list), kRoot, WalkOrder::kDelete);
  EXPECT_EQ(Walk(remove, catalog),
            (Lines{"file c in G", "end back to F in G",
                   "unreadable back to F in G: the folder lies inside itself",
                   "folder back to F in G", "end G in F", "folder G in F", "end F in (root)",
                   "folder F in (root)"}));
}

TEST(MacSelectionWalk, DeepAndLargeTreesWalkWhole) {
  FakeCatalog catalog;
  // The tree is a chain of 40 nested folders, each holding 250 files and the next level, which
  // makes 10000 files and 40 folders in all.
  constexpr int kDepth = 40;
  constexpr int kFilesPerFolder = 250;
  uint32_t folder = kRoot;
  for (int level = 0; level < kDepth; ++level) {
    folder = catalog.AddFolder(folder, "level " + std::to_string(level));
    for (int i = 0; i < kFilesPerFolder; ++i) catalog.AddFile(folder, "f" + std::to_string(i));
  }
  const ListModel list = MacList(catalog, kRoot, {"level 0"});
  for (const WalkOrder order : {WalkOrder::kCopy, WalkOrder::kDelete}) {
    MacSelectionWalk walk(catalog, MacSelectionOf(list), kRoot, order);
    size_t files = 0;
    size_t folders = 0;
    size_t deepest = 0;
    while (const std::optional<WalkItem> item = walk.Next()) {
      files += item->kind == WalkItemKind::kFile;
      folders += item->kind == WalkItemKind::kFolder;
      // After the build loop, folder is the innermost level. Counting files seen while that folder
      // is current shows the walk reaches the bottom of the chain in both orders before climbing
      // back to the root.
      if (item->kind == WalkItemKind::kFile && walk.CurrentFolderId() == folder) ++deepest;
    }
    EXPECT_EQ(files, size_t{kDepth * kFilesPerFolder});
    EXPECT_EQ(folders, size_t{kDepth});
    EXPECT_EQ(deepest, size_t{kFilesPerFolder});  // the innermost folder's files, there
    EXPECT_EQ(walk.CurrentFolderId(), kRoot);
  }
}

}  // namespace
}  // namespace tessaport::testing

// The walk over the PC list's selection, on real folders: both orders, hidden names, the
// name order, path rows, links that are never followed, folders that cannot be read, and
// trees deeper and larger than any fixed stack would hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixtures/pc_tree.h"
#include "fixtures/temp_dir.h"
#include "fixtures/walk_lines.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_walk.h"
#include "ui/list_selection.h"

namespace tessaport::testing {
namespace {

namespace fs = std::filesystem;

// The PC list showing the folder `pathRows` (row 0 a root's path, then folder names), with
// one content row per item of `content` ("name/" a folder), the rows named in `selected`
// selected.
ListModel PcList(const std::vector<std::string>& pathRows, const std::vector<std::string>& content,
                 const std::vector<std::string>& selected) {
  // Adds path rows first, then content rows, with the trailing slash stripped from folder names.
  ListModel list;
  for (const std::string& name : pathRows) list.AddPathRow(name);
  for (const std::string& item : content) {
    const bool folder = item.back() == '/';
    list.AddRow(folder ? RowKind::kFolder : RowKind::kFile,
                folder ? item.substr(0, item.size() - 1) : item);
  }
  // Every row whose name is in `selected` is selected, so a name used both as a path row and as a
  // content row selects both rows.
  for (size_t i = 0; i < list.RowCount(); ++i) {
    for (const std::string& name : selected) {
      if (list.Rows()[i].name == name) list.Select(i);
    }
  }
  return list;
}

// Runs the walk to its end: one line per item, "kind path" with the item's path below
// `root` (and ": error" for an unreadable folder). The walk path must come back to where
// it started.
std::vector<std::string> Walk(PcWalk& walk, const std::string& root) {
  // Records the folder the walk starts from, so the walk can be checked to end there again.
  const std::string start = walk.FolderPath();
  std::vector<std::string> lines;
  while (const std::optional<WalkItem> item = walk.Next()) {
    // Paths are printed relative to `root`. The root itself therefore prints as ".".
    lines.push_back(
        WalkLine(*item, fs::path(walk.ItemPath(*item)).lexically_relative(root).string()));
  }
  EXPECT_EQ(walk.FolderPath(), start);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(PcWalk, CopyAndDeleteOrders) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"pc/F/b", "pc/F/a", "pc/F/G/c", "pc/y", "pc/X", "pc/E/"});
  // Rows 0 and 1 are path rows, so content starts at row 2. Files come first in name order
  // ignoring case, so X precedes y, then folders follow.
  const ListModel list = PcList({root, "pc"}, {"E/", "F/", "X", "y"}, {"F", "y", "X", "E"});
  const struct {
    WalkOrder order;
    Lines expected;
  } cases[] = {
      {WalkOrder::kCopy,
       {"file pc/X", "file pc/y", "folder pc/E", "end pc/E", "folder pc/F", "file pc/F/a",
        "file pc/F/b", "folder pc/F/G", "file pc/F/G/c", "end pc/F/G", "end pc/F"}},
      {WalkOrder::kDelete,
       {"file pc/X", "file pc/y", "end pc/E", "folder pc/E", "file pc/F/a", "file pc/F/b",
        "file pc/F/G/c", "end pc/F/G", "folder pc/F/G", "end pc/F", "folder pc/F"}},
  };
  // Copy gives a folder before its contents and its end marker after them. Delete gives the end
  // marker and then the folder after the contents, so contents can be removed before their folder.
  for (const auto& c : cases) {
    PcWalk walk(PcSelectionOf(list), c.order);
    EXPECT_EQ(walk.ChosenRow(), 2u);
    EXPECT_EQ(Walk(walk, root), c.expected);
  }
}

TEST(PcWalk, HiddenNamesAreLeftOutAndNamesSortWithoutRegardToCase) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"F/b", "F/C", "F/A", "F/.hidden", "F/.cache/inside", "F/beta/", "F/Alpha/",
                    "F/\u00e9t\u00e9", "F/ete", "F/Ezra", ".selected/"});
  // Names beginning with a dot inside F are skipped. ".selected" is still walked because the user
  // selected it directly.
  const ListModel list = PcList({root}, {"F/", ".selected/"}, {"F", ".selected"});
  PcWalk walk(PcSelectionOf(list), WalkOrder::kCopy);
  // Inside F, files come before folders, and case is ignored: A, b, C. "été" comes after "Ezra",
  // since é ranks as its own letter after e.
  EXPECT_EQ(Walk(walk, root),
            (Lines{"folder .selected", "end .selected",  // chosen by the user: walked
                   "folder F", "file F/A", "file F/b", "file F/C", "file F/ete", "file F/Ezra",
                   "file F/\u00e9t\u00e9", "folder F/Alpha", "end F/Alpha",
                   "folder F/beta", "end F/beta", "end F"}));
}

TEST(PcWalk, ASelectedPathRowWalksOnlyThatFolder) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"top/mid/low/file", "top/mid/other", "top/side"});
  const std::vector<std::string> pathRows = {root, "top", "mid", "low"};
  {
    // "mid" (row 2) with a content row: only mid, walked from its parent.
    const ListModel list = PcList(pathRows, {"file"}, {"mid", "file"});
    // Selecting path row "mid" walks only mid. The walk starts in its parent "top", and the
    // selected content row "file" is not walked.
    PcWalk walk(PcSelectionOf(list), WalkOrder::kDelete);
    EXPECT_EQ(walk.ChosenRow(), 2u);
    EXPECT_EQ(walk.FolderPath(), root + "/top");
    EXPECT_EQ(Walk(walk, root), (Lines{"file top/mid/other", "file top/mid/low/file",
                                       "end top/mid/low", "folder top/mid/low", "end top/mid",
                                       "folder top/mid"}));
  }
  {
    // The root row: a folder with an empty name, the root itself.
    ListModel list = PcList(pathRows, {"file"}, {"file"});
    // Row 0, the root's path row, is selected in addition to "file".
    list.Select(0);
    PcWalk walk(PcSelectionOf(list), WalkOrder::kCopy);
    EXPECT_EQ(walk.ChosenRow(), 0u);
    // The first item is taken here, so the lines Walk collects begin at "folder top". The root's
    // own end marker prints as ".".
    const std::optional<WalkItem> first = walk.Next();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, WalkItemKind::kFolder);
    EXPECT_EQ(first->name, "");
    EXPECT_EQ(walk.ItemPath(*first), root);
    EXPECT_EQ(Walk(walk, root),
              (Lines{"folder top", "file top/side", "folder top/mid", "file top/mid/other",
                     "folder top/mid/low", "file top/mid/low/file", "end top/mid/low",
                     "end top/mid", "end top", "end ."}));
  }
}

TEST(PcWalk, LinksToFoldersAreNeverEntered) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"F/file", "elsewhere/secret"});
  fs::create_directory_symlink(root + "/F", root + "/F/loop");  // a loop back to F
  fs::create_directory_symlink(root + "/elsewhere", root + "/F/away");
  fs::create_symlink(root + "/F/file", root + "/F/file-link");
  fs::create_directory_symlink(root + "/elsewhere", root + "/chosen");
  // The link "chosen" is reported as a link and never entered.
  const ListModel list = PcList({root}, {"chosen/", "F/"}, {"chosen", "F"});
  PcWalk walk(PcSelectionOf(list), WalkOrder::kCopy);
  // Inside F, links to folders ("away", "loop") are reported as links without being entered. The
  // link to a file is reported as a file.
  EXPECT_EQ(Walk(walk, root), (Lines{"link chosen", "folder F", "link F/away", "file F/file",
                                     "file F/file-link", "link F/loop", "end F"}));
}

TEST(PcWalk, ADeleteWalkRemovesATreeButNothingALinkPointsTo) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"pc/F/a", "pc/F/G/c", "pc/F/G/.hidden-is-kept-out/", "pc/F/E/",
                    "elsewhere/precious"});
  fs::remove(root + "/pc/F/G/.hidden-is-kept-out");
  fs::create_directory_symlink(root + "/elsewhere", root + "/pc/F/G/link");
  const ListModel list = PcList({root, "pc"}, {"F/"}, {"F"});
  PcWalk walk(PcSelectionOf(list), WalkOrder::kDelete);
  // Deletes as the walk goes: folders through RemovePcFolder, files and links through
  // DeletePcFile, skipping end markers. The delete order puts each folder after its contents, so
  // every RemovePcFolder finds it empty.
  while (const std::optional<WalkItem> item = walk.Next()) {
    const std::string path = walk.ItemPath(*item);
    if (item->kind == WalkItemKind::kFolder) {
      EXPECT_EQ(RemovePcFolder(path), PcStatus::kOk) << path;
    } else if (item->kind != WalkItemKind::kEndOfFolder) {
      EXPECT_EQ(DeletePcFile(path), PcStatus::kOk) << path;
    }
  }
  EXPECT_FALSE(fs::exists(root + "/pc/F"));
  // The link under G was deleted itself, so the folder it pointed to keeps its file.
  EXPECT_TRUE(fs::exists(root + "/elsewhere/precious"));
}

TEST(PcWalk, AFolderThatCannotBeReadIsReportedInBothOrders) {
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"F/a", "F/locked/inside"});
  ASSERT_EQ(chmod((root + "/F/locked").c_str(), 0), 0);
  RunWithFilePermissions(root, [&root] {
    const ListModel list = PcList({root}, {"F/"}, {"F"});
    PcWalk copy(PcSelectionOf(list), WalkOrder::kCopy);
    // The copy order reports the unreadable folder, then the failure, then its end marker. The
    // delete order reports the end marker and the failure before the folder item.
    EXPECT_EQ(Walk(copy, root),
              (Lines{"folder F", "file F/a", "folder F/locked",
                     "unreadable F/locked: permission denied", "end F/locked", "end F"}));
    PcWalk remove(PcSelectionOf(list), WalkOrder::kDelete);
    EXPECT_EQ(Walk(remove, root),
              (Lines{"file F/a", "end F/locked", "unreadable F/locked: permission denied",
                     "folder F/locked", "end F", "folder F"}));
  });
  // Restores access so the tree under "locked" can be reached again.
  chmod((root + "/F/locked").c_str(), 0700);
}

TEST(PcWalk, AFolderThatChangesUnderTheWalkIsReported) {
  // A folder listed in its parent is gone, or is a link, by the time the walk reaches it.
  TempDir dir;
  const std::string root = dir.Path().string();
  MakePcTree(root, {"F/gone/x", "F/swapped/y", "elsewhere/z"});
  const ListModel list = PcList({root}, {"F/"}, {"F"});
  PcWalk walk(PcSelectionOf(list), WalkOrder::kCopy);
  std::optional<WalkItem> first = walk.Next();
  ASSERT_TRUE(first.has_value());
  // "gone" still appears in the lines below, so F's contents were already listed by the time this
  // first item came back. Both folders are changed only after that listing.
  EXPECT_EQ(first->name, "F");
  fs::remove_all(root + "/F/gone");
  fs::remove_all(root + "/F/swapped");
  fs::create_directory_symlink(root + "/elsewhere", root + "/F/swapped");
  // A folder that vanished and one replaced by a link each get an unreadable line with its reason,
  // between the folder and its end marker.
  EXPECT_EQ(Walk(walk, root),
            (Lines{"folder F/gone", "unreadable F/gone: no such file or folder", "end F/gone",
                   "folder F/swapped", "unreadable F/swapped: a symbolic link, not followed",
                   "end F/swapped", "end F"}));
}

TEST(PcWalk, DeepAndLargeTreesWalkWhole) {
  TempDir dir;
  const std::string root = dir.Path().string();
  constexpr int kDepth = 40;
  constexpr int kFilesPerFolder = 250;
  std::string folder = root + "/top";
  // Builds a chain of 40 nested folders, each holding 250 empty files: 10000 files in all.
  for (int level = 0; level < kDepth; ++level) {
    folder += "/level" + std::to_string(level);
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      WriteFileBytes(folder + "/f" + std::to_string(i), {});
    }
  }
  const ListModel list = PcList({root}, {"top/"}, {"top"});
  for (const WalkOrder order : {WalkOrder::kCopy, WalkOrder::kDelete}) {
    PcWalk walk(PcSelectionOf(list), order);
    size_t files = 0;
    size_t folders = 0;
    size_t ends = 0;
    size_t missing = 0;
    // Counts each kind of item. `missing` counts paths that do not exist; nothing is deleted here,
    // so every built path should exist.
    while (const std::optional<WalkItem> item = walk.Next()) {
      files += item->kind == WalkItemKind::kFile;
      folders += item->kind == WalkItemKind::kFolder;
      ends += item->kind == WalkItemKind::kEndOfFolder;
      missing += !fs::exists(walk.ItemPath(*item));
    }
    EXPECT_EQ(files, size_t{kDepth * kFilesPerFolder});
    // 41 folders: "top" plus the 40 levels below it, each with one folder item and one end marker.
    EXPECT_EQ(folders, size_t{kDepth + 1});
    EXPECT_EQ(ends, size_t{kDepth + 1});
    EXPECT_EQ(missing, 0u);
    // After the walk, the folder path is back at root, the folder that holds the selected "top".
    EXPECT_EQ(walk.FolderPath(), root);
  }
}

}  // namespace
}  // namespace tessaport::testing

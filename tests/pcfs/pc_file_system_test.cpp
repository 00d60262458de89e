// The PC file layer over a real folder: listings with their kinds and links, folder and
// file operations with their refusals, sizes, times and free space.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "fixtures/pc_tree.h"
#include "fixtures/temp_dir.h"
#include "pcfs/pc_file_system.h"

namespace tessaport::testing {
namespace {

namespace fs = std::filesystem;

// Keys the listing by name so checks need not depend on the order entries come back in. A repeated
// name would keep only its last entry.
std::map<std::string, PcItemInfo> ByName(const PcFolderListing& listing) {
  std::map<std::string, PcItemInfo> items;
  for (const PcDirEntry& entry : listing.entries) items[entry.name] = entry.info;
  return items;
}

TEST(PcFileSystem, ListingGivesEveryItemWithItsKindAndLinks) {
  TempDir dir;
  // A trailing slash makes a folder. The links and the named pipe added below bring the item count
  // to seven.
  MakePcTree(dir.File("top"), {"folder/", "file.txt", ".hidden"});
  fs::create_directory_symlink(dir.File("top/folder"), dir.File("top/to-folder"));
  fs::create_symlink(dir.File("top/file.txt"), dir.File("top/to-file"));
  // The target "nowhere" is never created, so this link dangles and is expected to list as kOther
  // while still flagged as a link.
  fs::create_symlink(dir.File("top/nowhere"), dir.File("top/dangling"));
  // A named pipe is neither file nor folder, so it is expected as kOther and not a link.
  ASSERT_EQ(mkfifo(dir.File("top/pipe").c_str(), 0600), 0);

  const PcFolderListing listing = ListPcFolder(dir.File("top"));
  ASSERT_EQ(listing.status, PcStatus::kOk);
  EXPECT_EQ(listing.folder.kind, PcItemKind::kFolder);
  const auto items = ByName(listing);
  ASSERT_EQ(items.size(), 7u);  // no "." and ".."; hidden names are listed (callers filter)
  const struct {
    const char* name;
    PcItemKind kind;
    bool link;
  } expected[] = {
      {"folder", PcItemKind::kFolder, false},  {"file.txt", PcItemKind::kFile, false},
      {".hidden", PcItemKind::kFile, false},   {"to-folder", PcItemKind::kFolder, true},
      {"to-file", PcItemKind::kFile, true},    {"dangling", PcItemKind::kOther, true},
      {"pipe", PcItemKind::kOther, false},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(items.count(e.name)) << e.name;
    EXPECT_EQ(items.at(e.name).kind, e.kind) << e.name;
    EXPECT_EQ(items.at(e.name).link, e.link) << e.name;
  }
  // This relies on MakePcTree writing each file's own name as its content.
  EXPECT_EQ(items.at("file.txt").size, std::string("file.txt").size());
  // A link reports its target's size and inode while its link flag stays set.
  EXPECT_EQ(items.at("to-file").size, items.at("file.txt").size);
  EXPECT_EQ(items.at("to-folder").inode, items.at("folder").inode);
}

// A missing path, a file, and a folder link read without following are each refused with their own
// status and no entries. Following the same link lists the folder.
TEST(PcFileSystem, ListingRefusesWhatIsNoFolder) {
  TempDir dir;
  MakePcTree(dir.Path(), {"folder/", "file"});
  fs::create_directory_symlink(dir.File("folder"), dir.File("link"));
  const struct {
    const char* name;
    PcLinks links;
    PcStatus status;
  } cases[] = {
      {"missing", PcLinks::kFollow, PcStatus::kNotFound},
      {"file", PcLinks::kFollow, PcStatus::kNotAFolder},
      {"link", PcLinks::kNoFollow, PcStatus::kLink},
      {"link", PcLinks::kFollow, PcStatus::kOk},
  };
  for (const auto& c : cases) {
    const PcFolderListing listing = ListPcFolder(dir.File(c.name), c.links);
    EXPECT_EQ(listing.status, c.status) << c.name << ": " << PcStatusText(listing.status);
    if (c.status != PcStatus::kOk) {
      EXPECT_TRUE(listing.entries.empty());
    }
  }
}

TEST(PcFileSystem, UnreadableFolderIsReportedAsSuch) {
  TempDir dir;
  MakePcTree(dir.Path(), {"locked/inside"});
  // Mode 0 removes every permission on the folder, so reading its contents is denied.
  ASSERT_EQ(chmod(dir.File("locked").c_str(), 0), 0);
  RunWithFilePermissions(dir.Path(), [&dir] {
    const PcFolderListing listing = ListPcFolder(dir.File("locked"));
    EXPECT_EQ(listing.status, PcStatus::kAccessDenied);
    EXPECT_STREQ(PcStatusText(listing.status), "permission denied");
  });
  // Restores access to the folder afterwards, so the tree below it can be reached again.
  chmod(dir.File("locked").c_str(), 0700);
}

// Each operation answers its refusal with a distinct status: an existing folder, a missing parent,
// a folder that still holds an item, and the wrong kind of item each get their own.
TEST(PcFileSystem, FolderAndFileOperationsAnswerWhatTheSystemRefused) {
  TempDir dir;
  MakePcTree(dir.Path(), {"full/item", "file", "target/kept"});
  fs::create_directory_symlink(dir.File("target"), dir.File("link"));

  EXPECT_EQ(CreatePcFolder(dir.File("new")), PcStatus::kOk);
  EXPECT_TRUE(fs::is_directory(dir.File("new")));
  EXPECT_EQ(CreatePcFolder(dir.File("new")), PcStatus::kExists);
  EXPECT_EQ(CreatePcFolder(dir.File("missing/new")), PcStatus::kNotFound);

  EXPECT_EQ(RemovePcFolder(dir.File("full")), PcStatus::kNotEmpty);
  EXPECT_EQ(RemovePcFolder(dir.File("file")), PcStatus::kNotAFolder);
  EXPECT_EQ(RemovePcFolder(dir.File("new")), PcStatus::kOk);
  EXPECT_FALSE(fs::exists(dir.File("new")));

  EXPECT_EQ(DeletePcFile(dir.File("full")), PcStatus::kNotAFile);
  EXPECT_EQ(DeletePcFile(dir.File("missing")), PcStatus::kNotFound);
  // A link is deleted itself; what it points to stays.
  EXPECT_EQ(DeletePcFile(dir.File("link")), PcStatus::kOk);
  // symlink_status checks the link entry itself; plain exists would follow a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("link"))));
  EXPECT_TRUE(fs::exists(dir.File("target/kept")));
  EXPECT_EQ(DeletePcFile(dir.File("file")), PcStatus::kOk);
  EXPECT_FALSE(fs::exists(dir.File("file")));
}

TEST(PcFileSystem, MoveKeepsOrReplacesAnExistingFileAsAsked) {
  TempDir dir;
  WriteFileBytes(dir.File("new"), {1, 2, 3});
  WriteFileBytes(dir.File("old"), {9});

  // With kNo, an existing destination is left alone, and the source stays where it was, as the
  // next two checks confirm.
  EXPECT_EQ(MovePcFile(dir.File("new"), dir.File("old"), PcReplace::kNo), PcStatus::kExists);
  EXPECT_EQ(ReadFileBytes(dir.File("old")), std::vector<uint8_t>{9});
  EXPECT_EQ(ReadFileBytes(dir.File("new")), (std::vector<uint8_t>{1, 2, 3}));

  EXPECT_EQ(MovePcFile(dir.File("new"), dir.File("free"), PcReplace::kNo), PcStatus::kOk);
  EXPECT_EQ(MovePcFile(dir.File("free"), dir.File("old"), PcReplace::kYes), PcStatus::kOk);
  EXPECT_EQ(ReadFileBytes(dir.File("old")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(dir.File("free")));
  // "free" was moved away by the previous move, so moving it again finds nothing.
  EXPECT_EQ(MovePcFile(dir.File("free"), dir.File("old"), PcReplace::kYes), PcStatus::kNotFound);
}

TEST(PcFileSystem, ItemInfoGivesSizeTimeAndLinks) {
  TempDir dir;
  WriteFileBytes(dir.File("file"), std::vector<uint8_t>(70000, 7));
  const timespec times[2] = {{826156800, 0}, {826156800, 0}};  // 1996-03-07 00:00:00 UTC
  // Flag 0 makes utimensat follow links. Both access and modification times are set to the same
  // second.
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File("file").c_str(), times, 0), 0);
  fs::create_symlink(dir.File("file"), dir.File("link"));

  PcItemInfo info;
  ASSERT_EQ(GetPcItemInfo(dir.File("file"), info), PcStatus::kOk);
  EXPECT_EQ(info.kind, PcItemKind::kFile);
  EXPECT_EQ(info.size, 70000u);
  EXPECT_EQ(info.modified, 826156800);
  EXPECT_FALSE(info.link);
  ASSERT_EQ(GetPcItemInfo(dir.File("link"), info), PcStatus::kOk);
  // For a link, the size given is its target's: 70000, not the link's own length.
  EXPECT_TRUE(info.link);
  EXPECT_EQ(info.size, 70000u);
  EXPECT_EQ(GetPcItemInfo(dir.File("missing"), info), PcStatus::kNotFound);
}

TEST(PcFileSystem, FreeBytesAreKnownForAnExistingFolderOnly) {
  TempDir dir;
  const std::optional<uint64_t> free = PcFreeBytes(dir.Path());
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);  // other programs may change it between two looks
  // Free space is checked only against a range, since other programs can change it between the two
  // readings.
  EXPECT_LE(*free, fs::space(dir.Path()).capacity);
  EXPECT_EQ(PcFreeBytes(dir.File("missing")), std::nullopt);
}

}  // namespace
}  // namespace tessaport::testing

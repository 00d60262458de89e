// HFS+ volumes, read-only: recognised by the scan (bare and inside an HFS wrapper), mounted,
// listed and read through the volume interface (both forks, extents overflow, hard links,
// names in the catalog's order and in UTF-8), damage refused rather than followed, and
// every change refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "fixtures/hfsplus_image_builder.h"
#include "fixtures/image_bytes_mount.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "hfsplus/unicode_names.h"
#include "mount/file_systems.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

// Tests the read-only HFS+ support. Images are built in memory by HfsPlusImageBuilder and mounted
// through the fixture's Mount, then listed with ReadFolder, looked up with GetCatalogEntry, and
// read through the fork readers that OpenFile returns. ReadFork drains one fork into a buffer.
// SampleVolume gives several tests the same contents, so their expected names, lengths and byte
// patterns must match what it adds. The damage test patches bytes of a built image and expects
// kDamaged either at mount or at the first read, while the name tests call the comparison and
// conversion functions directly, with nothing mounted.
std::vector<uint8_t> ReadFork(ForkReader& fork) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> piece(700);  // not a block multiple
  while (true) {
    // Reading 700 bytes at a time makes reads end mid-block, so the reader must carry its position
    // across block edges: a 5000-byte fork comes back as seven full pieces and then one of 100.
    const Result<uint32_t> got = fork.Read(piece.data(), static_cast<uint32_t>(piece.size()));
    // Any failed read yields an empty vector, which then fails every comparison against a
    // non-empty pattern.
    if (!got.Ok()) return {};
    // A zero-length read marks the end of the fork and returns everything gathered so far.
    if (got.Value() == 0) return bytes;
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + got.Value());
  }
}

// A volume with a folder, both forks, a decomposed accented name, a name Mac Roman cannot
// hold, a name longer than 31 characters and a file with two hard links.
HfsPlusImageBuilder SampleVolume() {
  // The volume name and every name handed to the builder are UTF-16, as HFS+ stores them.
  HfsPlusImageBuilder volume(u"Mac HD");
  const uint32_t root = HfsPlusImageBuilder::kRootId;
  volume.AddFile(root, u"Read Me", {.data = PatternBytes(5000, 1)});
  // The accent is a separate combining mark here; the listing below expects this name back in
  // composed form, and `locked` is what makes the entry carry kLockedFileFlag.
  volume.AddFile(root, u"Cafe\u0301", {.type = "APPL", .creator = "CAFE", .data = PatternBytes(9000, 2),
                                       .resource = PatternBytes(4100, 3), .finderFlags = 0x2000,
                                       .locked = true});
  const uint32_t docs = volume.AddFolder(root, u"Docs");
  // ListsAndReadsEveryFile expects this file, second in Docs, to report Invisible() with these
  // Finder flags.
  volume.AddFile(docs, u"Inner", {.data = PatternBytes(700, 4), .finderFlags = 0x4000});
  volume.AddFile(docs, u"\u65E5\u672C", {.data = PatternBytes(10, 5)});
  volume.AddFile(docs, u"A name that is longer than thirty-one characters", {.data = PatternBytes(20, 6)});
  // One file reached under two names in two folders; opening either must give the same 3000 bytes
  // and the same type.
  volume.AddHardLinked({.type = "SIT!", .creator = "SITx", .data = PatternBytes(3000, 7)},
                       {{root, u"Link One"}, {docs, u"Link Two"}});
  return volume;
}

using HfsPlusVolumeTest = ImageBytesMountTest;

// Each pass builds a fresh volume, because Wrapped changes the builder it is called on.
TEST_F(HfsPlusVolumeTest, TheScanListsBareAndWrappedVolumesAsHfsPlus) {
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "wrapped" : "bare");
    HfsPlusImageBuilder volume = SampleVolume();
    if (wrapped) volume.Wrapped("Wrapper");
    // A successful Mount leaves the scan's list of volumes in device_.
    ASSERT_EQ(Mount(volume.Build().image).result, MountResult::kOk);
    ASSERT_EQ(device_.VolumeCount(), 1);
    // The name comes from the catalog, not from the wrapper's MDB.
    EXPECT_EQ(device_.Volumes()[0].name, "Mac HD <VOLUME>");
    EXPECT_EQ(device_.Volumes()[0].fileSystem, FileSystemKind::kHfsPlus);
    // The file-system registry's entry for the kind carries the name shown to users.
    EXPECT_STREQ(FindFileSystem(FileSystemKind::kHfsPlus)->name, "HFS+");
  }
}

TEST_F(HfsPlusVolumeTest, ListsAndReadsEveryFile) {
  struct Variant {
    const char* what;
    uint32_t blockSize;
    uint32_t nodeSize;
    bool fragmented;
    bool wrapped;
  };
  // The same contents must list and read alike under every mix of block size, node size,
  // fragmentation and wrapping.
  const Variant variants[] = {
      {"4K blocks, 4K nodes", 4096, 4096, false, false},
      {"512-byte blocks, forks in extents overflow records", 512, 4096, true, false},
      {"512-byte nodes: an index level", 1024, 512, true, false},
      {"inside an HFS wrapper", 4096, 4096, true, true},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    HfsPlusImageBuilder builder = SampleVolume();
    // The setters return the builder, so they chain.
    builder.BlockSize(v.blockSize).CatalogNodeSize(v.nodeSize);
    if (v.fragmented) builder.Fragmented();
    if (v.wrapped) builder.Wrapped("Wrapper");
    VolumeMount mount = Mount(builder.Build().image);
    ASSERT_EQ(mount.result, MountResult::kOk);
    MacVolume& volume = *mount.volume;
    EXPECT_EQ(volume.VolumeName(), "Mac HD");
    EXPECT_TRUE(volume.ReadOnly());
    // Even inside a wrapper, the block size reported is the HFS+ volume's own, not the wrapper's.
    EXPECT_EQ(volume.Info().allocBlockSize, v.blockSize);

    std::vector<CatalogEntry> entries;
    ASSERT_EQ(volume.ReadFolder(kRootFolderId, entries), FileResult::kOk);
    // The catalog's order; the private metadata folder is not shown.
    std::vector<std::string> names;
    for (const CatalogEntry& e : entries) names.push_back(e.name);
    // The order is case-insensitive, so "Caf..." comes before "Docs", and the decomposed name on
    // disk is shown composed.
    EXPECT_EQ(names, (std::vector<std::string>{"Caf\xC3\xA9", "Docs", "Link One", "Read Me"}));
    // This is the file that SampleVolume adds with type, creator, both forks and the lock, because
    // of the order checked above.
    const CatalogEntry& cafe = entries[0];
    EXPECT_TRUE(cafe.IsFile());
    EXPECT_EQ(std::string(cafe.type.data(), 4), "APPL");
    EXPECT_EQ(std::string(cafe.creator.data(), 4), "CAFE");
    EXPECT_EQ(cafe.finderFlags, 0x2000);
    EXPECT_EQ(cafe.fileFlags, kLockedFileFlag);
    EXPECT_EQ(cafe.dataLength, 9000u);
    EXPECT_EQ(cafe.resourceLength, 4100u);
    EXPECT_EQ(cafe.modified, 0xB0000100u);
    EXPECT_TRUE(entries[1].IsFolder());
    // Docs holds four items: Inner, the CJK name, the long name and Link Two.
    EXPECT_EQ(entries[1].valence, 4);
    // A hard link shows the file it links to.
    EXPECT_EQ(std::string(entries[2].type.data(), 4), "SIT!");
    EXPECT_EQ(entries[2].dataLength, 3000u);

    const uint32_t docs = entries[1].id;
    ASSERT_EQ(volume.ReadFolder(docs, entries), FileResult::kOk);
    names.clear();
    for (const CatalogEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A name that is longer than thirty-one characters",
                                               "Inner", "Link Two", "\xE6\x97\xA5\xE6\x9C\xAC"}));
    // In Docs, entries[1] is "Inner", the file given finderFlags 0x4000.
    EXPECT_TRUE(entries[1].Invisible());

    CatalogEntry found;
    // An upper-case, composed spelling finds the entry, and found.name comes back in its stored
    // case.
    EXPECT_EQ(volume.GetCatalogEntry(kRootFolderId, "CAF\xC3\x89", found), FileResult::kOk);
    EXPECT_EQ(found.name, "Caf\xC3\xA9");
    EXPECT_EQ(volume.GetCatalogEntry(docs, "\xE6\x97\xA5\xE6\x9C\xAC", found), FileResult::kOk);
    EXPECT_EQ(found.dataLength, 10u);
    // Names are whole, not cut to a Macintosh name's 31 characters.
    EXPECT_EQ(volume.GetCatalogEntry(docs, "A name that is longer than thirty-one characters", found),
              FileResult::kOk);
    EXPECT_EQ(found.dataLength, 20u);
    // The first 31 characters of the long name are a different name, not a shortened match.
    EXPECT_EQ(volume.GetCatalogEntry(docs, "A name that is longer than thir", found),
              FileResult::kNotFound);
    EXPECT_EQ(volume.GetCatalogEntry(kRootFolderId, "Nothing", found), FileResult::kNotFound);
    // An empty name finds the folder's thread record, which names its parent and the folder
    // itself.
    ASSERT_EQ(volume.GetCatalogEntry(docs, "", found), FileResult::kOk);
    EXPECT_EQ(found.kind, CatalogKind::kFolderThread);
    EXPECT_EQ(found.threadParentId, kRootFolderId);
    EXPECT_EQ(found.threadName, "Docs");
    // An ID that names nothing and the ID of a file both give kNotAFolder.
    EXPECT_EQ(volume.ReadFolder(found.id + 12345, entries), FileResult::kNotAFolder);
    EXPECT_EQ(volume.ReadFolder(cafe.id, entries), FileResult::kNotAFolder);

    // A lower-case, composed spelling opens the same file that the listing shows as "Caf...".
    Result<std::unique_ptr<MacFileReader>> file = volume.OpenFile(kRootFolderId, "caf\xC3\xA9");
    ASSERT_TRUE(file.Ok());
    EXPECT_EQ(ReadFork((*file)->Fork(MacFork::kData)), PatternBytes(9000, 2));
    EXPECT_EQ(ReadFork((*file)->Fork(MacFork::kResource)), PatternBytes(4100, 3));
    ForkReader& data = (*file)->Fork(MacFork::kData);
    // The 3000 bytes from offset 4000 run across several allocation blocks in the 512-byte
    // variants.
    ASSERT_EQ(data.Seek(4000), FileResult::kOk);
    std::vector<uint8_t> piece(3000);
    ASSERT_EQ(data.Read(piece.data(), 3000).Value(), 3000u);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), PatternBytes(9000, 2).begin() + 4000));
    // Seeking past the 9000-byte end of the data fork fails.
    EXPECT_EQ(data.Seek(9001), FileResult::kFailed);

    for (const auto& [parent, name] : {std::pair{kRootFolderId, "Link One"}, std::pair{docs, "Link Two"}}) {
      Result<std::unique_ptr<MacFileReader>> link = volume.OpenFile(parent, name);
      ASSERT_TRUE(link.Ok());
      EXPECT_EQ(ReadFork((*link)->Fork(MacFork::kData)), PatternBytes(3000, 7));
    }
    // A folder's name cannot be opened as a file, and an unknown name gives kNotFound rather than
    // kNotAFile.
    EXPECT_EQ(volume.OpenFile(kRootFolderId, "Docs").Failure(), FileResult::kNotAFile);
    EXPECT_EQ(volume.OpenFile(kRootFolderId, "Nothing").Failure(), FileResult::kNotFound);
  }
}

TEST_F(HfsPlusVolumeTest, CaseSensitiveVolumesKeepNamesThatDifferInCase) {
  HfsPlusImageBuilder builder(u"Case");
  // With case sensitivity on, "B" and "b" are two separate entries, and order follows UTF-16 code
  // units.
  builder.CaseSensitive();
  builder.AddFile(HfsPlusImageBuilder::kRootId, u"a", {.data = PatternBytes(10, 1)});
  builder.AddFile(HfsPlusImageBuilder::kRootId, u"B", {.data = PatternBytes(20, 2)});
  builder.AddFile(HfsPlusImageBuilder::kRootId, u"b", {.data = PatternBytes(30, 3)});
  VolumeMount mount = Mount(builder.Build().image);
  ASSERT_EQ(mount.result, MountResult::kOk);
  std::vector<CatalogEntry> entries;
  ASSERT_EQ(mount.volume->ReadFolder(kRootFolderId, entries), FileResult::kOk);
  ASSERT_EQ(entries.size(), 3u);
  // 'B' (0x42) sorts before 'a' (0x61), which sorts before 'b'.
  EXPECT_EQ(entries[0].name, "B");  // code unit order
  EXPECT_EQ(entries[1].name, "a");
  // The exact lower-case name opens the 30-byte file, not the one named "B".
  Result<std::unique_ptr<MacFileReader>> b = mount.volume->OpenFile(kRootFolderId, "b");
  ASSERT_TRUE(b.Ok());
  EXPECT_EQ(ReadFork((*b)->Fork(MacFork::kData)), PatternBytes(30, 3));
}

TEST_F(HfsPlusVolumeTest, NamesOutsideMacRomanAreToldApartAndFoundByTheirUtf8) {
  HfsPlusImageBuilder builder(u"\u0422\u043E\u043C");  // "Том"
  const uint32_t root = HfsPlusImageBuilder::kRootId;
  // Pairs that Mac Roman would show alike ("Report ?", "????"): an emoji each (surrogate
  // pairs), CJK, and Cyrillic words of one length.
  builder.AddFile(root, u"Report \U0001F600", {.data = PatternBytes(10, 1)});
  builder.AddFile(root, u"Report \U0001F601", {.data = PatternBytes(20, 2)});
  builder.AddFile(root, u"\u65E5\u672C", {.data = PatternBytes(30, 3)});
  builder.AddFile(root, u"\u4E2D\u6587", {.data = PatternBytes(40, 4)});
  const uint32_t folder = builder.AddFolder(root, u"\u041F\u0430\u043F\u043A\u0430");  // "Папка"
  builder.AddFile(folder, u"\u0444\u0430\u0439\u043B", {.data = PatternBytes(50, 5)});  // "файл"
  builder.AddFile(folder, u"a:b", {.data = PatternBytes(60, 6)});
  VolumeMount mount = Mount(builder.Build().image);
  ASSERT_EQ(mount.result, MountResult::kOk);
  MacVolume& volume = *mount.volume;
  // HFS+ volumes report their names in UTF-8, while the volume list keeps Mac Roman.
  EXPECT_EQ(volume.NameEncoding(), MacNameEncoding::kUtf8);
  EXPECT_EQ(volume.VolumeName(), "\xD0\xA2\xD0\xBE\xD0\xBC");
  // The Volume list keeps Mac Roman names.
  EXPECT_EQ(device_.Volumes()[0].name, "??? <VOLUME>");

  std::vector<CatalogEntry> entries;
  ASSERT_EQ(volume.ReadFolder(kRootFolderId, entries), FileResult::kOk);
  std::set<std::string> names;
  for (const CatalogEntry& e : entries) names.insert(e.name);
  const std::set<std::string> expected = {
      "Report \xF0\x9F\x98\x80", "Report \xF0\x9F\x98\x81", "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xE4\xB8\xAD\xE6\x96\x87", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"};
  EXPECT_EQ(names, expected);

  struct Lookup {
    // A parent of 0 means the Cyrillic folder, whose ID is fetched below.
    uint32_t parent;  // 0: the folder
    std::string name;
    std::vector<uint8_t> data;  // empty: not found
  };
  const Lookup lookups[] = {
      {kRootFolderId, "Report \xF0\x9F\x98\x80", PatternBytes(10, 1)},
      {kRootFolderId, "report \xF0\x9F\x98\x81", PatternBytes(20, 2)},
      {kRootFolderId, "\xE6\x97\xA5\xE6\x9C\xAC", PatternBytes(30, 3)},
      {kRootFolderId, "\xE4\xB8\xAD\xE6\x96\x87", PatternBytes(40, 4)},
      {kRootFolderId, "Report ?", {}},
      {kRootFolderId, "Report \xF0\x9F\x98", {}},  // cut short: not UTF-8
      {0, "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B", PatternBytes(50, 5)},  // "ФАЙЛ": Cyrillic case folds
      {0, "a?b", PatternBytes(60, 6)},  // shown with a substitute, found as shown
  };
  CatalogEntry folderEntry;
  // This looks the folder up by name to get the ID that lookups with parent 0 open in.
  ASSERT_EQ(volume.GetCatalogEntry(kRootFolderId, "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0", folderEntry),
            FileResult::kOk);
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.name);
    Result<std::unique_ptr<MacFileReader>> file =
        volume.OpenFile(l.parent == 0 ? folderEntry.id : l.parent, l.name);
    // Empty data means the name must not resolve: neither Mac Roman's substitute spelling nor a
    // cut-short UTF-8 sequence finds a file.
    if (l.data.empty()) {
      EXPECT_EQ(file.Failure(), FileResult::kNotFound);
      continue;
    }
    ASSERT_TRUE(file.Ok());
    EXPECT_EQ(ReadFork((*file)->Fork(MacFork::kData)), l.data);
  }
}

TEST_F(HfsPlusVolumeTest, EveryChangeIsRefused) {
  VolumeMount mount = Mount(SampleVolume().Build().image);
  ASSERT_EQ(mount.result, MountResult::kOk);
  // Uses "Read Me" from SampleVolume as the existing file the refused changes name.
  ExpectEveryChangeRefused(*mount.volume, "Read Me");
}

TEST_F(HfsPlusVolumeTest, DamageIsReportedNotFollowed) {
  HfsPlusImageBuilder builder = SampleVolume();
  // The 512-byte nodes make the node offsets below valid and give the catalog several nodes to
  // damage.
  builder.BlockSize(512).CatalogNodeSize(512).Fragmented();
  const HfsPlusImageBuilder::Built good = builder.Build();
  // The volume header starts 1024 bytes into the volume; the catalog's header record follows its
  // 14-byte node descriptor.
  const size_t header = good.volumeOffset + 1024;
  const size_t catalogHeader = good.catalogOffset + 14;
  const uint32_t nodes = good.catalogNodes;
  // More than three nodes means the loops from node 1 have index and leaf nodes to change.
  ASSERT_GT(nodes, 3u);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool mounts;  // the damage shows only when the item is read
  };
  const auto node = [&](uint32_t n) { return good.catalogOffset + size_t{n} * 512; };
  const Case cases[] = {
      {"a node size that is not a power of two",
       [&](std::vector<uint8_t>& i) { PutU16(i.data() + catalogHeader + 18, 1000); }, false},
      {"a node size above 32K",
       [&](std::vector<uint8_t>& i) { PutU16(i.data() + catalogHeader + 18, 0); }, false},
      {"a tree deeper than any",
       [&](std::vector<uint8_t>& i) { PutU16(i.data() + catalogHeader, 200); }, false},
      {"a root node past the tree",
       [&](std::vector<uint8_t>& i) { PutU32(i.data() + catalogHeader + 2, nodes + 5); }, false},
      {"an allocation block size that is not a power of two",
       [&](std::vector<uint8_t>& i) { PutU32(i.data() + header + 40, 1536); }, false},
      {"a catalog extent past the volume's end",
       [&](std::vector<uint8_t>& i) { PutU32(i.data() + header + 272 + 20, 0xFFFFFFF0); }, false},
      {"every record offset out of its node",
       [&](std::vector<uint8_t>& i) {
         // The last two bytes of a 512-byte node hold record 0's offset; 0xFFF0 lies far outside
         // the node.
         for (uint32_t n = 1; n < nodes; ++n) PutU16(i.data() + node(n) + 510, 0xFFF0);
       }, false},
      {"leaves that loop",
       [&](std::vector<uint8_t>& i) {
         // Every leaf's next link leads back to itself.
         for (uint32_t n = 1; n < nodes; ++n) {
           // Byte 8 of the node descriptor is the kind, and -1 marks a leaf; the first four bytes
           // are the forward link, pointed here at the node itself.
           if (static_cast<int8_t>(i[node(n) + 8]) == -1) PutU32(i.data() + node(n), n);
         }
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = good.image;
    c.damage(image);
    VolumeMount mount = Mount(image);
    if (!c.mounts) {
      EXPECT_EQ(mount.result, MountResult::kDamaged);
      continue;
    }
    ASSERT_EQ(mount.result, MountResult::kOk);
    std::vector<CatalogEntry> entries;
    FileResult listed = FileResult::kOk;
    // Folder IDs from the root up to 39 are listed until one reports kDamaged; a loop must be
    // caught rather than followed forever.
    for (uint32_t id = kRootFolderId; id < 40 && listed != FileResult::kDamaged; ++id) {
      listed = mount.volume->ReadFolder(id, entries);
    }
    EXPECT_EQ(listed, FileResult::kDamaged);
  }

  // A huge extent in a file's record: the file cannot be read, the others can.
  std::vector<uint8_t> image = good.image;
  bool changed = false;
  // This searches the leaves for the file record of "Read Me" in the root.
  for (uint32_t n = 1; n < nodes && !changed; ++n) {
    uint8_t* b = image.data() + node(n);
    if (static_cast<int8_t>(b[8]) != -1) continue;
    for (uint16_t r = 0; r < GetU16(b + 10); ++r) {
      // Record offsets are stored backwards from the node's end: record r's offset sits at 510 −
      // 2r.
      uint8_t* record = b + GetU16(b + 510 - 2 * r);
      // The key starts with its 16-bit length, so the record's data starts 2 + keyLength bytes in.
      uint8_t* data = record + 2 + GetU16(record);
      // Record type 2 is a file record; the key holds parent ID 2 (the root), a name length of 7
      // and a first code unit of 'R'.
      if (GetU16(data) == 2 && GetU32(record + 2) == 2 && GetU16(record + 6) == 7 &&
          GetU16(record + 8) == 'R') {  // "Read Me"
        // The data fork sits at offset 88 of a file record; 16 bytes further are its extents, and
        // +4 is the first extent's block count.
        PutU32(data + 88 + 16 + 4, 0x7FFFFFFF);
        changed = true;
      }
    }
  }
  ASSERT_TRUE(changed);
  VolumeMount mount = Mount(image);
  ASSERT_EQ(mount.result, MountResult::kOk);
  Result<std::unique_ptr<MacFileReader>> file = mount.volume->OpenFile(kRootFolderId, "Read Me");
  // Opening still works; the bad extent shows only when the fork is read.
  ASSERT_TRUE(file.Ok());
  std::vector<uint8_t> piece(100);
  EXPECT_EQ((*file)->Fork(MacFork::kData).Read(piece.data(), 100).Failure(), FileResult::kDamaged);
  // A file whose extents are intact still reads back whole.
  Result<std::unique_ptr<MacFileReader>> other = mount.volume->OpenFile(kRootFolderId, "Link One");
  ASSERT_TRUE(other.Ok());
  EXPECT_EQ(ReadFork((*other)->Fork(MacFork::kData)), PatternBytes(3000, 7));
}

TEST(HfsPlusNames, CaseInsensitiveOrderFoldsLettersAndIgnoresJoiners) {
  using hfsplus::CompareNames;
  EXPECT_EQ(CompareNames(u"read me", u"READ ME", false), 0);
  EXPECT_LT(CompareNames(u"a", u"B", false), 0);
  // With case sensitivity on, code-unit order puts 'B' before 'a'.
  EXPECT_GT(CompareNames(u"a", u"B", true), 0);
  EXPECT_EQ(CompareNames(u"\u00C9t\u00E9", u"\u00E9T\u00C9", false), 0);
  EXPECT_EQ(CompareNames(u"\u0391\u0392", u"\u03B1\u03B2", false), 0);  // Greek
  EXPECT_EQ(CompareNames(u"\u0416", u"\u0436", false), 0);              // Cyrillic
  // A zero-width joiner is ignored when names are compared.
  EXPECT_EQ(CompareNames(u"ab", u"a\u200Db", false), 0);
  EXPECT_LT(CompareNames(u"", u"a", false), 0);
  // In case-insensitive order, a NUL code unit sorts after every other character.
  EXPECT_GT(CompareNames(std::u16string(1, u'\0') + u"x", u"z", false), 0);  // NUL sorts last
}

TEST(HfsPlusNames, ShownInUtf8AndInMacRomanWhereOneIsNeeded) {
  const hfsplus::NameConverter names;
  struct Case {
    std::u16string disk;
    std::string utf8;      // as shown
    std::string macRoman;  // as a Macintosh header would carry it
    bool exact;
  };
  const Case cases[] = {
      {u"Read Me", "Read Me", "Read Me", true},
      // Letters Mac Roman has composed read as they always did.
      {u"Cafe\u0301", "Caf\xC3\xA9", "Caf\x8E", true},
      {u"\u2126", "\xCE\xA9", "\xBD", true},  // the ohm sign as Mac Roman's omega
      {u"\u041F\u0440\u0438", "\xD0\x9F\xD1\x80\xD0\xB8", "???", true},
      {u"o\u030B", "o\xCC\x8B", "o?", true},  // a mark Mac Roman has no letter for
      {u"smile \U0001F600", "smile \xF0\x9F\x98\x80", "smile ?", true},
      // ':' separates path components; a lone surrogate is no character.
      {u"a:b", "a?b", "a?b", false},
      {std::u16string(u"x") + char16_t{0xD800} + u"y", "x?y", "x?y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // `exact` starts as the opposite of the expected value, so the check proves ToUtf8 sets it
    // either way.
    bool exact = !c.exact;
    EXPECT_EQ(names.ToUtf8(c.disk, &exact), c.utf8);
    EXPECT_EQ(exact, c.exact);
    EXPECT_EQ(names.ToMacRoman(c.disk), c.macRoman);
    // What the user types back finds the name as the disk spells it.
    if (c.exact && c.disk != u"\u2126") {
      EXPECT_EQ(names.FromUtf8(c.utf8), c.disk);
    }
  }
  // FromUtf8 splits composed letters into the decomposed form that names take on disk.
  EXPECT_EQ(names.FromUtf8("\xC3\x89t\xC3\xA9"), u"E\u0301te\u0301");
  // A truncated UTF-8 sequence is rejected rather than converted.
  EXPECT_FALSE(names.FromUtf8("bad \xC3"));
  EXPECT_FALSE(names.FromUtf8("\xED\xA0\x80"));  // a surrogate written as UTF-8
}

}  // namespace
}  // namespace tessaport::testing

// tessaport-cli check --repair on damaged copies of sample volumes: what an interrupted
// write leaves is set right (one line per repair), the check after it is clean, and
// hfsutils reads every file as before; other damage is listed and refused with the image
// unchanged byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>

#include "disk/big_endian.h"
#include "fixtures/cli_runner.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_check.h"

namespace tessaport::testing {
namespace {

// Adds a signed delta to a big-endian 16-bit field with wraparound, so 0 plus -1 stores 65535.
void AddToU16(uint8_t* field, int delta) {
  PutU16(field, static_cast<uint16_t>(GetU16(field) + delta));
}
// Does the same for a 32-bit field. Callers pass negative deltas to lower a count.
void AddToU32(uint8_t* field, int delta) {
  PutU32(field, static_cast<uint32_t>(GetU32(field) + delta));
}

// Each 512-byte bitmap block from drVBMSt on holds 4096 bits. Allocation block 5000 therefore sits
// in the bitmap's second block, at byte 904 / 8 = 113, with mask 0x80. drFreeBks moves the
// opposite way so the free count keeps matching the bitmap. It moves whatever the bit held before,
// so callers must flip a bit to a new value.
void SetBitmapBit(HfsImageEditor& e, uint32_t block, bool used) {
  uint8_t& byte = e.Block(GetU16(e.Mdb() + mdb::kVBMSt) + block / 4096)[block % 4096 / 8];
  const auto mask = static_cast<uint8_t>(0x80 >> (block % 8));
  byte = static_cast<uint8_t>(used ? byte | mask : byte & ~mask);
  AddToU16(e.Mdb() + mdb::kFreeBks, used ? -1 : 1);
}

// Node 0 of a B-tree is its header node, which holds the leaf record count, the free node count
// and the node map.
uint8_t* CatalogHeader(HfsImageEditor& e) { return e.TreeNode(btree::kCatalogTree, 0); }

// Returns the catalog data of the named item in the root folder, whose fields the cases edit in
// place.
uint8_t* FileData(HfsImageEditor& e, const char* name) {
  return e.FindCatalogRecord(kRootFolderId, name).Data();
}

// The node that holds the Many folder's thread, and the one `after` it.
uint8_t* ManyLeaf(HfsImageEditor& e, int after) {
  // A folder thread's key is the folder's own ID with an empty name. fLink then steps `after`
  // leaves forward along the sibling chain.
  uint8_t* node = e.FindCatalogRecord(e.FolderId(kRootFolderId, "Many"), "").node;
  for (int i = 0; i < after; ++i)
    node = e.TreeNode(btree::kCatalogTree, GetU32(node + btree::kFLink));
  return node;
}

// The thread is not the first record of its leaf: the index keys stay as they were.
void RemoveFolderThread(HfsImageEditor& e, const char* folder) {
  const HfsImageEditor::LeafRecord thread =
      e.FindCatalogRecord(e.FolderId(kRootFolderId, folder), "");
  ASSERT_NE(thread.index, 0u) << folder;
  e.RemoveRecord(thread);
  // Lowering nRecsTotal along with the removal keeps the header count true, so the missing thread
  // is the only fault.
  AddToU32(CatalogHeader(e) + btree::kNRecsTotal, -1);
}

// Clears only the cleanly-unmounted attribute bit and leaves the other attribute bits as they
// were.
void ClearCleanlyUnmounted(HfsImageEditor& e) {
  PutU16(e.Mdb() + mdb::kAtrb,
         static_cast<uint16_t>(GetU16(e.Mdb() + mdb::kAtrb) & ~mdb::kAttrUnmounted));
}

// Every item hfsutils lists in the volume's folders: path, kind and fork lengths.
std::map<std::string, std::string> HfsutilsTree(const std::string& path,
                                                const std::vector<std::string>& folders) {
  // Keys are "folder:name". Values are "folder" or the data and resource fork lengths, such as
  // "6/0" for a 6-byte data fork with no resource fork. Failures are recorded with ADD_FAILURE and
  // give a partial map, so the comparison still runs and shows what is missing.
  std::map<std::string, std::string> items;
  std::optional<HfsutilsImage> image = HfsutilsImage::Open(path);
  if (!image) {
    ADD_FAILURE() << "hfsutils cannot mount " << path;
    return items;
  }
  for (const std::string& folder : folders) {
    const std::optional<std::vector<HlsEntry>> entries = image->List(folder);
    if (!entries) {
      ADD_FAILURE() << "hls of '" << folder << "' failed";
      continue;
    }
    for (const HlsEntry& entry : *entries) {
      items[folder + ":" + entry.name] = entry.folder ? "folder"
                                                      : std::to_string(entry.dataLength) + "/" +
                                                            std::to_string(entry.resourceLength);
    }
  }
  return items;
}

// volume returns the sample image's path and is also compared by address to tell the samples
// apart. damage edits an opened copy, and repairable chooses which half of the test applies.
struct RepairCase {
  const char* what;
  const std::string& (*volume)();
  std::function<void(HfsImageEditor&)> damage;
  // Repairable: a line the repair prints. Refused: a line of the listed damage.
  std::vector<const char*> lines;
  bool repairable;
};

// The cases before "broken sibling link" are repairable. The rest must be refused.
const RepairCase kCases[] = {
    {"wrong MDB counts",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Each MDB count changes by a different amount in either direction, and each one gets its
       // own repair line.
       AddToU32(e.Mdb() + mdb::kFilCnt, 3);
       AddToU32(e.Mdb() + mdb::kDirCnt, -1);
       AddToU16(e.Mdb() + mdb::kNmFls, -2);
       AddToU16(e.Mdb() + mdb::kNmRtDirs, 1);
     },
     {"repaired: set the MDB's count of files on the volume (drFilCnt) from",
      "repaired: set the MDB's count of folders below the root (drDirCnt) from",
      "repaired: set the MDB's count of files in the root folder (drNmFls) from",
      "repaired: set the MDB's count of folders in the root folder (drNmRtDirs) from"},
     true},
    {"next catalog ID too low",
     RichVolumePath,
     [](HfsImageEditor& e) { PutU32(e.Mdb() + mdb::kNxtCNID, 20); },
     {"repaired: set the next catalog ID (drNxtCNID) from 20 to"},
     true},
    {"free block count",
     RichVolumePath,
     [](HfsImageEditor& e) { AddToU16(e.Mdb() + mdb::kFreeBks, 5); },
     {"repaired: set the MDB's count of free allocation blocks (drFreeBks) from"},
     true},
    {"wrong valence",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Docs holds 2 items, so the raised valence reads 3 and the repair sets it back from 3 to
       // 2.
       AddToU16(e.FindCatalogRecord(kRootFolderId, "Docs").Data() + catalog::kFolderValence, 1);
     },
     {"\"Docs\" from 3 to 2"},
     true},
    {"wrong header leaf count",
     RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(CatalogHeader(e) + btree::kNRecsTotal, 7); },
     {"repaired: set the catalog tree's leaf record count from"},
     true},
    {"wrong header free node count",
     RichVolumePath,
     [](HfsImageEditor& e) { AddToU32(CatalogHeader(e) + btree::kFree, -2); },
     {"repaired: set the catalog tree's free node count from"},
     true},
    {"node marked in use that nothing uses",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Marks the last catalog node in the header's node map, most significant bit first. It also
       // lowers the free node count to match, so only the map bit disagrees with the tree.
       const uint32_t last = e.TreeNodeCount(btree::kCatalogTree) - 1;
       uint8_t* map = CatalogHeader(e) + btree::kMapRecord;
       map[last / 8] = static_cast<uint8_t>(map[last / 8] | (0x80 >> (last % 8)));
       AddToU32(CatalogHeader(e) + btree::kFree, -1);
     },
     {"repaired: marked catalog tree node"},
     true},
    {"bitmap bit cleared for a used block",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // The first 16-bit field of the data extent record is the extent's start block, so hello's
       // first data block is marked free.
       SetBitmapBit(e, GetU16(FileData(e, "hello") + catalog::kDataExtents), false);
     },
     {"in use in the bitmap (file"},
     true},
    {"bitmap bit set for a free block",
     RichVolumePath,
     [](HfsImageEditor& e) { SetBitmapBit(e, GetU16(e.Mdb() + mdb::kNmAlBlks) - 1u, true); },
     {"free in the bitmap (no file held it)"},
     true},
    {"bad block cleared in the bitmap",
     SparedVolumePath,
     [](HfsImageEditor& e) { SetBitmapBit(e, kSparedStart + 1, false); },
     {"marked allocation block 1001 in use in the bitmap (the bad-block file holds it)"},
     true},
    {"missing folder thread",
     RichVolumePath,
     [](HfsImageEditor& e) { RemoveFolderThread(e, "Docs"); },
     {"repaired: rebuilt the thread record of folder"},
     true},
    {"cleanly-unmounted bit clear",
     RichVolumePath,
     ClearCleanlyUnmounted,
     {"repaired: marked the volume cleanly unmounted"},
     true},
    {"what a torn commit leaves",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Several repairable faults come together in one image. The expected lines show Many's
       // valence read as 595 after being lowered by 5 and repaired back to 600, with drFilCnt
       // lowered by the same 5. One run must report all six repairs.
       ClearCleanlyUnmounted(e);
       RemoveFolderThread(e, "Docs");
       AddToU16(e.FindCatalogRecord(kRootFolderId, "Many").Data() + catalog::kFolderValence, -5);
       AddToU32(e.Mdb() + mdb::kFilCnt, -5);
       SetBitmapBit(e, GetU16(FileData(e, "Read Me") + catalog::kDataExtents), false);
       SetBitmapBit(e, GetU16(e.Mdb() + mdb::kNmAlBlks) - 3u, true);
     },
     {"rebuilt the thread record of folder", "\"Many\" from 595 to 600", "drFilCnt",
      "in use in the bitmap", "free in the bitmap", "cleanly unmounted"},
     true},

    {"broken sibling link",
     RichVolumePath,
     [](HfsImageEditor& e) { PutU32(ManyLeaf(e, 2) + btree::kBLink, 0); },
     {"links back to none"},
     false},
    {"bad key",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Changing one character of file0300's key name breaks the sort order, which the "does not
       // follow" line reports, and the case is refused.
       const uint32_t many = e.FolderId(kRootFolderId, "Many");
       e.FindCatalogRecord(many, "file0300").Bytes()[catalog::kKeyName + 5] = '9';
     },
     {"does not follow"},
     false},
    {"cross-linked files",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // hello's first data extent now starts where Read Me's does, so two files claim the same
       // blocks.
       PutU16(FileData(e, "hello") + catalog::kDataExtents,
              GetU16(FileData(e, "Read Me") + catalog::kDataExtents));
     },
     {"also belongs to"},
     false},
    {"thread of no record",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // Removing Empty's folder record but not its thread leaves a thread that points at nothing.
       // The leaf count is lowered so the header stays consistent.
       e.RemoveRecord(e.FindCatalogRecord(kRootFolderId, "Empty"));
       AddToU32(CatalogHeader(e) + btree::kNRecsTotal, -1);
     },
     {"belongs to no folder or file"},
     false},
    {"extent past the volume's end among repairable damage",
     RichVolumePath,
     [](HfsImageEditor& e) {
       // drNmAlBlks is one past the highest valid block, since blocks count from 0, so the extent
       // starts outside the volume. The repairable faults beside it show that one unrepairable
       // finding refuses the whole repair.
       PutU16(FileData(e, "Read Me") + catalog::kDataExtents, GetU16(e.Mdb() + mdb::kNmAlBlks));
       AddToU32(e.Mdb() + mdb::kFilCnt, 1);
       ClearCleanlyUnmounted(e);
     },
     {"runs past the last allocation block"},
     false},
};

class CheckRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(CheckRepair, RepairsOrRefuses) {
  const RepairCase& c = GetParam();
  TempDir dir;
  const std::string path = CopyOfVolume(dir, c.volume());
  {
    HfsImageEditor editor(path);
    c.damage(editor);
    editor.Save();
  }
  const std::vector<uint8_t> damaged = ReadFileBytes(path);
  // Requiring VerifyImage to find damage first means an edit that changed nothing fails here
  // instead of passing as a repair.
  ASSERT_FALSE(VerifyImage(path).Clean());

  const CliRun run = RunCliWith({"check", "--repair", path});
  // Expected lines are matched as substrings anywhere in stdout, in any order.
  for (const char* line : c.lines) EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  // A refusal must exit 1, print no "repaired:" line, say on stderr that nothing was changed, and
  // leave every byte as damaged.
  if (!c.repairable) {
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out.find("repaired:"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadFileBytes(path) == damaged) << "a refused repair changed the image";
    return;
  }
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // volume is a function pointer, so comparing it with RichVolumePath tells which sample the case
  // uses.
  const bool rich = c.volume == RichVolumePath;
  // The CLI's own re-check must call the volume consistent, and VerifyImage below then checks the
  // result independently.
  EXPECT_NE(run.out.find("checked again after the repair:\n" +
                         std::string(rich ? "Rich Volume" : "Spared") + ": consistent: "),
            std::string::npos)
      << run.out;
  const VerifyResult after = VerifyImage(path);
  EXPECT_TRUE(after.Clean()) << Describe(after);

  // hfsutils finds every item of the undamaged volume, and their bytes.
  const std::vector<std::string> folders =
      rich ? RichVolumeFolders() : std::vector<std::string>{"", "Docs"};
  // The reference listing comes from the undamaged sample, so the repair must restore exactly the
  // original names, kinds and fork lengths.
  const std::map<std::string, std::string> items = HfsutilsTree(c.volume(), folders);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(HfsutilsTree(path, folders), items);
  std::optional<HfsutilsImage> image = HfsutilsImage::Open(path);
  ASSERT_TRUE(image);
  if (rich) {
    // The pattern contents spot-check that file data survives the repair, not only the catalog.
    EXPECT_EQ(image->ReadData("hello"), PatternBytes(6, 99));
    EXPECT_EQ(image->ReadData("Docs:note"), PatternBytes(3000, 11));
  } else {
    EXPECT_EQ(image->ReadData("Docs:note"), PatternBytes(20000, 22));
  }
}

// Test names keep only the alphanumerics of `what`, so "wrong MDB counts" becomes
// "wrongMDBcounts". Such characters are always valid in gtest names.
INSTANTIATE_TEST_SUITE_P(Cases, CheckRepair, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RepairCase>& param) {
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// A sound volume gets its summary line first and then the "nothing to repair" line, and its bytes
// stay unchanged.
TEST(CheckRepairClean, ASoundVolumeIsLeftAsItIs) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  const std::vector<uint8_t> before = ReadFileBytes(path);
  const CliRun run = RunCliWith({"check", "--repair", path});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out.rfind("Rich Volume: consistent: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nnothing to repair: nothing was changed\n"), std::string::npos)
      << run.out;
  EXPECT_TRUE(ReadFileBytes(path) == before) << "the repair of a sound volume changed it";
}

}  // namespace
}  // namespace tessaport::testing

// The engine's view of volumes that hfsutils or Macintosh systems wrote equals hfsutils'
// own: every folder's listing (catalog order, names, IDs, types, creators, fork lengths,
// invisible flags, valences) and every fork's bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "disk/big_endian.h"
#include "fixtures/corpus.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/mac_name_order.h"

namespace tessaport::testing {
namespace {

// hls prints a type or creator as a C string right-aligned in four places.
std::string AsHlsPrints(const std::array<char, 4>& code) {
  std::string text(code.data(), code.size());
  text = text.substr(0, text.find('\0'));
  return std::string(4 - text.size(), ' ') + text;
}

bool IsAscii(const std::string& name) {
  for (char c : name) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// hls lists names holding bytes of 0x80 and up in an order of its own; every other entry
// it lists in catalog order. The engine's order must be that order for those entries, and
// strictly ascending in the catalog name order throughout.
void ExpectCatalogOrder(const std::vector<CatalogEntry>& listed,
                        const std::vector<HlsEntry>& expected) {
  std::vector<std::string> listedAscii;
  std::vector<std::string> expectedAscii;
  for (const CatalogEntry& entry : listed) {
    if (IsAscii(entry.name)) listedAscii.push_back(entry.name);
  }
  for (const HlsEntry& entry : expected) {
    if (IsAscii(entry.name)) expectedAscii.push_back(entry.name);
  }
  EXPECT_EQ(listedAscii, expectedAscii);
  for (size_t i = 1; i < listed.size(); ++i) {
    EXPECT_LT(CompareMacNames(listed[i - 1].name, listed[i].name), 0)
        << listed[i - 1].name << " / " << listed[i].name;
  }
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + ":" + name;
}

void ExpectFileMatches(MountedVolume& volume, HfsutilsImage& oracle, const std::string& path,
                       const HlsEntry& expected) {
  const std::optional<std::vector<uint8_t>> data = ReadWholeFork(volume, path, false);
  ASSERT_TRUE(data) << path;
  EXPECT_EQ(data->size(), expected.dataLength) << path;
  EXPECT_EQ(*data, oracle.ReadData(path).value_or(std::vector<uint8_t>{1})) << path;
  const std::optional<std::vector<uint8_t>> resource = ReadWholeFork(volume, path, true);
  ASSERT_TRUE(resource) << path;
  EXPECT_EQ(resource->size(), expected.resourceLength) << path;
  if (expected.resourceLength > 0) {
    EXPECT_EQ(*resource, oracle.ReadResource(path).value_or(std::vector<uint8_t>{1})) << path;
  }
}

// Walks every folder from the root, comparing each listing and every file with hfsutils.
void ExpectSameAsHfsutils(const std::string& path, uint32_t partitionStart = 0,
                          int hfsPartition = 0) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path, hfsPartition);
  ASSERT_TRUE(oracle) << "hmount " << path;
  MountedImage mounted(path, partitionStart);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();

  std::vector<std::string> folders = {""};
  for (size_t f = 0; f < folders.size(); ++f) {
    const std::string folder = folders[f];
    SCOPED_TRACE("folder '" + folder + "'");
    const std::optional<std::vector<HlsEntry>> expected = oracle->List(folder);
    ASSERT_TRUE(expected);
    const std::vector<CatalogEntry> listed = ListFolder(volume, folder);
    ASSERT_EQ(listed.size(), expected->size());
    ExpectCatalogOrder(listed, *expected);
    std::map<uint32_t, HlsEntry> byId;
    for (const HlsEntry& entry : *expected) byId[entry.id] = entry;
    for (const CatalogEntry& entry : listed) {
      ASSERT_TRUE(byId.contains(entry.id)) << entry.name;
      const HlsEntry& want = byId[entry.id];
      ASSERT_EQ(entry.name, want.name);
      const std::string child = Join(folder, entry.name);
      if (want.folder) {
        ASSERT_TRUE(entry.IsFolder()) << want.name;
        EXPECT_EQ(entry.valence, want.valence);
        folders.push_back(child);
        continue;
      }
      ASSERT_TRUE(entry.IsFile()) << want.name;
      EXPECT_EQ(AsHlsPrints(entry.type), want.type) << want.name;
      EXPECT_EQ(AsHlsPrints(entry.creator), want.creator) << want.name;
      EXPECT_EQ(entry.Invisible(), want.invisible) << want.name;
      ExpectFileMatches(volume, *oracle, child, want);
    }
  }
}

TEST(HfsutilsOracle, RichVolume) { ExpectSameAsHfsutils(RichVolumePath()); }

TEST(HfsutilsOracle, FragmentedVolumeWithOverflowExtents) {
  // The fixture only shows what it should when its files and its catalog file reach the
  // Extents overflow B-tree, and that tree has index levels.
  HfsImageEditor editor(FragmentedVolumePath());
  const uint8_t* header = editor.TreeNode(btree::kExtentsTree, 0);
  ASSERT_NE(header, nullptr);
  EXPECT_GE(GetU16(header + btree::kDepth), 2);
  EXPECT_GE(GetU32(header + btree::kNRecsTotal), 30u);
  ExpectSameAsHfsutils(FragmentedVolumePath());
}

TEST(HfsutilsOracle, CatalogWithIndexLevels) {
  HfsImageEditor editor(RichVolumePath());
  EXPECT_GE(GetU16(editor.TreeNode(btree::kCatalogTree, 0) + btree::kDepth), 3);
}

struct CorpusImage {
  const char* file;
  uint32_t partitionStart;
};

class CorpusOracle : public ::testing::TestWithParam<CorpusImage> {};

TEST_P(CorpusOracle, SameAsHfsutils) {
  SKIP_WITHOUT_CORPUS();
  ExpectSameAsHfsutils(CorpusFile(std::string("images/") + GetParam().file),
                       GetParam().partitionStart);
}

INSTANTIATE_TEST_SUITE_P(Images, CorpusOracle,
                         ::testing::Values(CorpusImage{"cp2-simple-linux.po", 0},
                                           CorpusImage{"cp2-simple-gsos.po", 0},
                                           CorpusImage{"cp2-apm-prodos-hfs.iso", 1604},
                                           CorpusImage{"macio-FormattedEmptyHFS5MB.hda", 96}),
                         [](const ::testing::TestParamInfo<CorpusImage>& param) {
                           std::string name;
                           for (const char* c = param.param.file; *c != '\0' && *c != '.'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace tessaport::testing

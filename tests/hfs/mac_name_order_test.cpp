// The catalog name order: case-insensitive and diacritic-sensitive, as on every volume that
// Macintosh systems and hfsutils wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "disk/big_endian.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/mac_name_order.h"

namespace tessaport::testing {
namespace {

struct NameCase {
  const char* a;
  const char* b;
  int32_t order;
};

TEST(MacNameOrder, ComparesRankByRank) {
  const NameCase cases[] = {
      {"Read Me", "read me", 0},
      {"apple", "Apple", 0},
      {"APPLE", "apple", 0},
      {"apple", "Banana", -1},
      {"Zebra", "apple", 1},
      {"Doc", "Doc1", -1},
      {"Doc1", "Doc", 1},
      {"E-cT", "euB", -1},
      {"", "a", -1},
      {"", "", 0},
      {"\x88", "\x80", -1},          // à before Ä
      {"\x80", "\x8A", 0},           // Ä equals ä
      {"resume", "r\x8Esum\x8E", -1},  // e before é: different names
      {"a b", "a\xCA" "b", 0},        // space and non-breaking space share a rank
      {"sz", "\xA7", -1},            // ß after the s's ...
      {"\xA7", "t", -1},             // ... and before t
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CompareMacNames(c.a, c.b), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(CompareMacNames(c.b, c.a), -c.order) << c.b << " / " << c.a;
  }
}

TEST(MacNameOrder, RanksPairLettersWithTheirSmallForms) {
  std::set<uint8_t> ranks;
  for (int byte = 0; byte < 256; ++byte) ranks.insert(MacNameRank(static_cast<uint8_t>(byte)));
  EXPECT_EQ(ranks.size(), 216u);
  for (char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_EQ(MacNameRank(static_cast<uint8_t>(c)), MacNameRank(static_cast<uint8_t>(c + 32)));
  }
}

TEST(MacNameOrder, PlainByteOrder) {
  EXPECT_EQ(CompareNames("Apple_HFS", "Apple_HFS"), 0);
  EXPECT_EQ(CompareNames("A", "a"), -1);
  EXPECT_EQ(CompareNames("Apple_HF", "Apple_HFS"), -1);
  EXPECT_EQ(CompareNames("\x80", "a"), 1);
}

// The folder hfsutils wrote holds its accented names in this order, and a search finds
// every name in any case.
TEST(MacNameOrder, FollowsTheOrderOfAnHfsutilsFolder) {
  MountedImage mounted(RichVolumePath());
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  std::vector<std::string> names;
  for (const CatalogEntry& entry : ListFolder(volume, "")) names.push_back(entry.name);
  auto position = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(position("Apple pie"), position("\x88"));   // à among the a's
  EXPECT_LT(position("\x88"), position("\x80"));        // à before Ä
  EXPECT_LT(position("\x80"), position("Banana"));
  EXPECT_LT(position("resume"), position("r\x8Esum\x8E"));
  EXPECT_LT(position("Doc"), position("Doc1"));
  EXPECT_LT(position("E-cT"), position("euB"));

  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const struct {
    const char* search;
    const char* stored;
  } lookups[] = {{"READ ME", "Read Me"}, {"read me", "Read Me"}, {"APPLE", "apple"},
                 {"\x8A", "\x80"},        {"RESUME", "resume"},  {"R\x8Esum\x8E", "r\x8Esum\x8E"}};
  for (const auto& lookup : lookups) {
    ASSERT_EQ(
        volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(kRootFolderId, lookup.search),
                            cursor, key, record),
        SearchResult::kFound)
        << lookup.search;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.data() + 7), key[6]), lookup.stored);
  }
  EXPECT_EQ(FindCatalogRecord(volume, kRootFolderId, "resum", record), SearchResult::kNotFound);
}

// Every one of 600 names is found through the index levels of the catalog.
TEST(MacNameOrder, SearchFindsEveryNameThroughIndexLevels) {
  MountedImage mounted(RichVolumePath());
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  const std::vector<CatalogEntry> many = ListFolder(volume, "Many");
  ASSERT_EQ(many.size(), static_cast<size_t>(kManyFilesCount));
  const uint32_t folder = volume.FolderIdOfPath("Many");
  RecordBuffer record{};
  for (const CatalogEntry& entry : many) {
    std::string upper = entry.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(FindCatalogRecord(volume, folder, upper, record), SearchResult::kFound) << upper;
    EXPECT_EQ(GetU32(record.data() + catalog::kFileId), entry.id);
  }
}

}  // namespace
}  // namespace tessaport::testing

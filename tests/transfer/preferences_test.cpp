// The preference values: the defaults and when they apply, values out of range, the newer
// "PC text line ends", and a round trip through a store.
#include <gtest/gtest.h>

#include "transfer/memory_settings_store.h"
#include "transfer/preferences.h"

namespace tessaport::testing {
namespace {

// The values a first start uses: confirm formats and deletes, name PC files by asking,
// overwrite duplicates, Auto-Detect, Data Fork.
const Preferences kDefaults{true, true, false, true, Translation::kAutoDetect, 0};
// What a load gives when ConfirmFormats is stored as 0 and nothing else is stored: each missing
// name then reads as 0 rather than falling back to kDefaults.
const Preferences kAllZero{false, false, false, false, Translation::kMacBinary, 0};

// The stored ConfirmFormats decides the rule: without it every other stored value is ignored and
// kDefaults comes back, with it any missing name counts as 0. Out of range, each nonzero flag
// reads as true (7, 2, 0xFFFFFFFF), Translation 6 falls to kMacBinary, TranslationType 5 to 0, and
// PcTextLineEnds 2 to the field's default.
TEST(Preferences, LoadFollowsTheDefaultRules) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string_view, uint32_t>> stored;
    Preferences expected;
  } cases[] = {
      {"nothing stored", {}, kDefaults},
      {"all but ConfirmFormats",
       {{kConfirmDeletesName, 0}, {kAutoFileNamingName, 1}, {kOverwriteDupFilesName, 0},
        {kTranslationName, 1}, {kTranslationTypeName, 3}},
       kDefaults},
      {"ConfirmFormats alone, off", {{kConfirmFormatsName, 0}}, kAllZero},
      {"ConfirmFormats alone, on",
       {{kConfirmFormatsName, 1}},
       {true, false, false, false, Translation::kMacBinary, 0}},
      {"all six",
       {{kConfirmFormatsName, 0}, {kConfirmDeletesName, 1}, {kAutoFileNamingName, 1},
        {kOverwriteDupFilesName, 0}, {kTranslationName, 3}, {kTranslationTypeName, 4}},
       {false, true, true, false, Translation::kManual, 4}},
      {"PC text line ends LF",
       {{kConfirmFormatsName, 1}, {kPcTextLineEndsName, 1}},
       {true, false, false, false, Translation::kMacBinary, 0, PcLineEnds::kLf}},
      {"out of range",
       {{kConfirmFormatsName, 7}, {kConfirmDeletesName, 2}, {kAutoFileNamingName, 0xFFFFFFFF},
        {kOverwriteDupFilesName, 1}, {kTranslationName, 6}, {kTranslationTypeName, 5},
        {kPcTextLineEndsName, 2}},
       {true, true, true, true, Translation::kMacBinary, 0}},
  };
  for (const auto& c : cases) {
    // A fresh store per case, so the values of one case never reach the next.
    MemorySettingsStore store;
    for (const auto& [name, value] : c.stored) store.Set(name, value);
    EXPECT_EQ(LoadPreferences(store), c.expected) << c.what;
  }
}

TEST(Preferences, SaveStoresEveryValueAndLoadsThemBack) {
  const Preferences changed{false, true, true, false, Translation::kBinHex, 2, PcLineEnds::kLf};
  MemorySettingsStore store;
  ASSERT_EQ(SavePreferences(changed, store), TransferStatus::kOk);
  // The whole map is compared, so no name beyond these seven is written; kBinHex is stored as
  // Translation 1 and kLf as 1.
  EXPECT_EQ(store.Values(), (std::map<std::string, uint32_t, std::less<>>{
                                {"AutoFileNaming", 1},
                                {"ConfirmDeletes", 1},
                                {"ConfirmFormats", 0},
                                {"OverwriteDupFiles", 0},
                                {"PcTextLineEnds", 1},
                                {"Translation", 1},
                                {"TranslationType", 2},
                            }));
  EXPECT_EQ(LoadPreferences(store), changed);

  // A store that refuses writes makes the save report kTargetWriteError, and the values of the
  // first save still load afterwards.
  store.SetWritable(false);
  EXPECT_EQ(SavePreferences(kDefaults, store), TransferStatus::kTargetWriteError);
  EXPECT_EQ(LoadPreferences(store), changed);
}

}  // namespace
}  // namespace tessaport::testing

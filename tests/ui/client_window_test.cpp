// The client window's lists: start-up, filling, navigation on both sides, selection and
// the flags it gives, status lines, and the settings kept between runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/disk_image_builder.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(ClientWindowTest, OpensAVolumeAndWalksItsFolders) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});
  EXPECT_EQ(f.client.MacDepth(), 0u);
  EXPECT_EQ(f.client.MacStatusLine(), "");

  f.client.DoubleClickMac(0);
  // Folders first, then files, each in catalog order; the invisible folder is listed, the
  // invisible file is not.
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test", "Alpha", "beta", "Ghost", "Apple", "zeta"}));
  EXPECT_EQ(f.client.MacList().FirstContentRow(), 1u);
  EXPECT_EQ(f.client.MacDepth(), 1u);

  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Alpha"));
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Inner"));
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test", "Alpha", "Inner", "deep file"}));
  EXPECT_EQ(f.client.MacDepth(), 3u);

  f.client.DoubleClickMac(3);  // a file row does nothing
  EXPECT_EQ(f.client.MacDepth(), 3u);

  // A path row above the last goes to that folder; the last path row to its parent.
  const struct {
    size_t row;
    Texts texts;
  } steps[] = {
      {1, {"UI Test", "Alpha", "Inner"}},
      {1, {"UI Test", "Alpha", "beta", "Ghost", "Apple", "zeta"}},
      {0, {"UI Test <VOLUME>"}},  // the root's own row: back to the Volume list
  };
  for (const auto& step : steps) {
    f.client.DoubleClickMac(step.row);
    EXPECT_EQ(f.Texts(ListSide::kMac), step.texts);
  }
  EXPECT_EQ(f.client.MacDepth(), 0u);
  EXPECT_EQ(f.client.State().Bits(), 176u);
  // Opening the volume again starts at its root.
  f.client.DoubleClickMac(0);
  EXPECT_EQ(f.client.MacDepth(), 1u);
  EXPECT_TRUE(f.shell.Messages().empty());
}

TEST(ClientWindowTest, MacFoldersOfAnyDepth) {
  ClientFixture f;
  const std::string image = f.dir.File("deep.img");
  constexpr int kLevels = 22;  // more than the 20 path rows of old
  {
    std::optional<HfsutilsImage> built = HfsutilsImage::Format(image, 800, "Deep");
    ASSERT_TRUE(built);
    std::string path;
    for (int i = 0; i < kLevels; ++i) {
      path += (i > 0 ? ":" : "") + std::string("level ") + std::to_string(i);
      ASSERT_TRUE(built->MakeFolder(path)) << path;
    }
    ASSERT_TRUE(built->PutData(path + ":bottom", PatternBytes(5, 1)));
  }
  ASSERT_TRUE(f.Start({image}));
  f.client.DoubleClickMac(0);
  for (int i = 0; i < kLevels; ++i) f.client.DoubleClickMac(f.client.MacList().FirstContentRow());
  EXPECT_EQ(f.client.MacDepth(), kLevels + 1u);
  EXPECT_EQ(f.Texts(ListSide::kMac).back(), "bottom");
  EXPECT_EQ(f.Texts(ListSide::kMac)[kLevels], "level 21");
  f.client.DoubleClickMac(5);  // the path row of "level 4"
  EXPECT_EQ(f.client.MacDepth(), 6u);
  EXPECT_EQ(f.Texts(ListSide::kMac).back(), "level 5");
  EXPECT_TRUE(f.shell.Messages().empty());
}

TEST(ClientWindowTest, StatusLineGivesTheVolumesFreeSpaceGrouped) {
  ClientFixture f;
  const std::string image = CopyOfVolume(f.dir, UiVolumePath());
  std::optional<uint64_t> freeBytes;
  {
    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image);
    ASSERT_TRUE(oracle);
    freeBytes = oracle->FreeBytes();
  }
  ASSERT_TRUE(freeBytes);
  f.client.SetNumberGrouping({".", 3});
  ASSERT_TRUE(f.Start({image}));
  f.client.DoubleClickMac(0);
  EXPECT_EQ(f.client.MacStatusLine(), GroupDigits(*freeBytes, {".", 3}) + " bytes free");
  EXPECT_NE(f.client.MacStatusLine().find('.'), std::string::npos);
  EXPECT_TRUE(f.client.PcStatusLine().ends_with(" bytes free"));
}

TEST(ClientWindowTest, UnreadableVolumesExplainThemselves) {
  ClientFixture f;
  // An MDB signature and a name, but nothing that describes a volume.
  const std::string bogus = f.dir.File("bogus.hda");
  DiskImageBuilder(64).Volume(0, "Bogus").Save(bogus);
  // A disk image cut short after its volume's first blocks: the volume cannot be read.
  const std::string cut = f.dir.File("cut.hda");
  fs::copy_file(UiVolumePath(), cut);
  fs::resize_file(cut, 4 * 512);
  ASSERT_TRUE(f.Start({cut, bogus}));
  ASSERT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test <VOLUME>", "Bogus <VOLUME>"}));

  f.client.DoubleClickMac(0);
  f.client.DoubleClickMac(1);
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Status/exclamation/ok: Tessaport cannot read the selected volume. "
                   "Please check and be sure that there is a disk in the disk drive.",
                   "message Status/exclamation/ok: Tessaport cannot read the selected volume. "
                   "Please check and be sure that the selected disk is a valid Macintosh disk!"}));
  EXPECT_EQ(f.client.MacDepth(), 0u);
  EXPECT_EQ(f.client.MacList().RowCount(), 2u);
}

TEST(ClientWindowTest, ImagesOpenedFromAFileManagerOpenTheirFirstVolume) {
  ClientFixture f;
  // Remembered from the last run: the UI volume; opened now: an image with no volume, then
  // the rich volume, named by a link (the image is known by its file).
  const std::string blank = f.dir.File("blank.img");
  DiskImageBuilder(64).Save(blank);
  const std::string link = f.dir.File("link.dsk");
  fs::create_symlink(RichVolumePath(), link);
  ASSERT_TRUE(f.Start({UiVolumePath(), blank, RichVolumePath()}));
  ASSERT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test <VOLUME>", "Rich Volume <VOLUME>"}));

  EXPECT_TRUE(f.client.OpenFirstVolumeOf({f.dir.File("gone.img"), blank, link}));
  EXPECT_EQ(f.client.MacDepth(), 1u);
  EXPECT_EQ(f.client.RowText(ListSide::kMac, 0), "Rich Volume");
  // With a volume open the list stays where it is.
  EXPECT_FALSE(f.client.OpenFirstVolumeOf({UiVolumePath()}));
  EXPECT_EQ(f.client.RowText(ListSide::kMac, 0), "Rich Volume");
  EXPECT_TRUE(f.shell.Messages().empty());

  // Images without a volume leave the Volume list shown.
  ClientFixture g;
  ASSERT_TRUE(g.Start({blank}));
  EXPECT_FALSE(g.client.OpenFirstVolumeOf({blank}));
  EXPECT_EQ(g.client.MacDepth(), 0u);
}

TEST(ClientWindowTest, PcListShowsFoldersThenFilesWithoutHiddenNames) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"b/", "A/", "c.txt", "B.txt", ".dot/", ".dotfile"});
  ASSERT_TRUE(f.Start({}));
  EXPECT_EQ(f.Texts(ListSide::kPc), (Texts{f.pcRoot, "A", "b", "B.txt", "c.txt"}));
  EXPECT_EQ(f.client.PcDepth(), 1u);
  EXPECT_EQ(f.client.PcFolder(), f.pcRoot);
  EXPECT_EQ(f.client.State().Bits(), 176u);
}

TEST(ClientWindowTest, PcFoldersOfAnyDepth) {
  ClientFixture f;
  std::string deep;
  constexpr int kLevels = 25;  // more than the 20 path rows of old
  for (int i = 0; i < kLevels; ++i) deep += "d" + std::to_string(i) + "/";
  MakePcTree(f.pcRoot, {deep + "visible", deep + ".hidden"});
  ASSERT_TRUE(f.Start({}));
  for (int i = 0; i < kLevels; ++i) f.client.DoubleClickPc(f.client.PcList().FirstContentRow());
  EXPECT_EQ(f.client.PcDepth(), kLevels + 1u);
  EXPECT_EQ(f.client.PcFolder(), f.pcRoot + "/" + deep.substr(0, deep.size() - 1));
  EXPECT_EQ(f.Texts(ListSide::kPc).back(), "visible");
  EXPECT_EQ(f.client.PcList().RowCount(), kLevels + 2u);

  f.client.DoubleClickPc(kLevels + 1);  // the file row: nothing
  EXPECT_EQ(f.client.PcDepth(), kLevels + 1u);
  f.client.DoubleClickPc(3);  // path row d2
  EXPECT_EQ(f.client.PcDepth(), 4u);
  f.client.DoubleClickPc(3);  // now the last path row: its parent
  EXPECT_EQ(f.client.PcDepth(), 3u);
  f.client.DoubleClickPc(0);
  f.client.DoubleClickPc(0);  // the root's own row: the roots
  EXPECT_EQ(f.client.PcDepth(), 0u);
  EXPECT_EQ(f.Texts(ListSide::kPc), Texts{f.pcRoot});
  f.client.DoubleClickPc(0);
  EXPECT_EQ(f.client.PcDepth(), 1u);
  EXPECT_TRUE(f.shell.Messages().empty());
}

TEST(ClientWindowTest, AFolderThatCannotBeReadShowsTheRoots) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"gone/file"});
  ASSERT_TRUE(f.Start({}));
  fs::remove_all(f.pcRoot + "/gone");
  f.client.DoubleClickPc(f.RowOf(ListSide::kPc, "gone"));
  EXPECT_EQ(f.shell.Messages(),
            Texts{"message Error/stop/ok: An error occurred reading the selected DOS folder. "
                  "Please verify that the drive is not occupied by a Macintosh formatted disk."});
  EXPECT_EQ(f.client.PcDepth(), 0u);
  EXPECT_EQ(f.Texts(ListSide::kPc), Texts{f.pcRoot});
}

TEST(ClientWindowTest, SelectionIsExclusive) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"one", "two"});
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickMac(0);
  const size_t apple = f.RowOf(ListSide::kMac, "Apple");
  const size_t zeta = f.RowOf(ListSide::kMac, "zeta");
  const size_t one = f.RowOf(ListSide::kPc, "one");

  const struct {
    ListSide side;
    std::vector<size_t> rows;
    bool clearsOther;
    size_t macSelected, pcSelected;
    uint32_t bits;
  } steps[] = {
      {ListSide::kMac, {apple}, false, 1, 0, 94},
      {ListSide::kPc, {one}, true, 0, 1, 29},  // 4, 8 and 16, and 1 with a volume open
      {ListSide::kMac, {apple, zeta}, true, 2, 0, 22},
      {ListSide::kMac, {}, false, 0, 0, 16},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(f.client.SetSelection(step.side, step.rows), step.clearsOther);
    EXPECT_EQ(f.client.MacList().SelectedCount(), step.macSelected);
    EXPECT_EQ(f.client.PcList().SelectedCount(), step.pcSelected);
    EXPECT_EQ(f.client.State().Bits(), step.bits);
  }
  // Double-clicking on one side clears the other's selection.
  f.client.SetSelection(ListSide::kPc, {one});
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "beta"));
  EXPECT_EQ(f.client.PcList().SelectedCount(), 0u);
}

TEST(ClientWindowTest, PreferencesLoadAtStartAndAreStoredWhenChanged) {
  ClientFixture f;
  f.settings.Set("ConfirmFormats", 1);  // the other five missing: they read as 0
  ASSERT_TRUE(f.Start({}));
  EXPECT_FALSE(f.client.Prefs().confirmDeletes);
  EXPECT_EQ(f.client.Prefs().translation, Translation::kMacBinary);

  f.dialogs.preferencesClicks = [](PreferencesForm& form) {
    form.confirmDeletes = true;
    form.ChooseTranslation(Translation::kManual);
    form.fileType = 2;
  };
  EXPECT_TRUE(f.client.EditPreferences(f.dialogs));
  // Stored at once: a program killed later keeps them.
  const std::map<std::string, uint32_t, std::less<>> expected = {
      {"AutoFileNaming", 0}, {"ConfirmDeletes", 1}, {"ConfirmFormats", 1}, {"OverwriteDupFiles", 0},
      {"PcTextLineEnds", 0}, {"Translation", 3}, {"TranslationType", 2}};
  EXPECT_EQ(f.settings.Values(), expected);

  // Cancel changes nothing and stores nothing.
  f.settings.Set("ConfirmDeletes", 5);
  f.dialogs.preferencesClicks = [](PreferencesForm& form) { form.confirmFormats = false; };
  f.dialogs.preferencesOk = false;
  EXPECT_TRUE(f.client.EditPreferences(f.dialogs));
  EXPECT_EQ(f.settings.Values().at("ConfirmDeletes"), 5u);
  EXPECT_TRUE(f.client.Prefs().confirmFormats);

  f.client.Shutdown();
  EXPECT_EQ(f.settings.Values(), expected);
}

TEST(ClientWindowTest, WithoutStoredSettingsTheDefaultSetApplies) {
  ClientFixture f;
  f.settings.Set("ConfirmDeletes", 0);  // no ConfirmFormats: the other values do not count
  f.settings.Set("Translation", 0);
  ASSERT_TRUE(f.Start({}));
  EXPECT_EQ(f.client.Prefs(), Preferences{});
}

}  // namespace
}  // namespace tessaport::testing

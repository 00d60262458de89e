// File Properties (the Macintosh and PC information dialogs) and the Resource Inspector
// through the scripted Shell and dialogs: what the dialogs show, and what their OK changes,
// read back by hfsutils and the volume checker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>

#include "fixtures/file_writer.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/pc_tree.h"
#include "fixtures/resource_fork_builder.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/volume_findings.h"
#include "ui/date_time_text.h"
#include "ui/main_commands.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// ShortDateText gives two-digit month, day and year; ClockTimeText gives an unpadded 12-hour hour
// with padded minutes and seconds. Hour 0 becomes 12 am and hour 12 becomes 12 pm, so 13:05:08
// reads "1:05:08 pm" and 00:30:00 reads "12:30:00 am".
TEST(DateTimeTextTest, TwelveHourClockAndShortDate) {
  const struct {
    ClockTime time;
    const char* date;
    const char* clock;
  } cases[] = {
      {{1996, 3, 7, 13, 5, 8}, "03/07/96", "1:05:08 pm"},
      {{1996, 3, 7, 0, 30, 0}, "03/07/96", "12:30:00 am"},
      {{2004, 1, 1, 12, 0, 0}, "01/01/04", "12:00:00 pm"},
      {{1999, 12, 31, 23, 59, 58}, "12/31/99", "11:59:58 pm"},
      {{2000, 10, 5, 11, 0, 2}, "10/05/00", "11:00:02 am"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortDateText(c.time), c.date);
    EXPECT_EQ(ClockTimeText(c.time), c.clock);
  }
  // A Macintosh date counts local seconds from 1904.
  const uint32_t macDate = 2909000000u;  // in March 1996
  const ClockTime fromMac = MacDateClockTime(macDate);
  EXPECT_EQ(fromMac.year, 1996);
  // Zero falls in the epoch's own first year, the lower edge of the range.
  EXPECT_EQ(MacDateClockTime(0).year, 1904);
}

// FourCharCodeOf converts typed UTF-8 to Mac Roman, pads short codes with blanks and keeps only
// the first four characters, so "AB" is stored as "AB  " and "ABCDE" as "ABCD"; a character with
// no Mac Roman form gives no code at all. FourCharText keeps trailing blanks but stops at the
// first NUL byte.
TEST(FourCharCodeTest, PaddedWithBlanks) {
  const struct {
    const char* typed;
    std::array<char, 4> stored;
  } cases[] = {
      {"AB", {'A', 'B', ' ', ' '}},
      {"", {' ', ' ', ' ', ' '}},
      {"TEXT", {'T', 'E', 'X', 'T'}},
      {"ABCDE", {'A', 'B', 'C', 'D'}},
      {"\u03c0", {'\xB9', ' ', ' ', ' '}},  // pi in Mac Roman
  };
  for (const auto& c : cases) EXPECT_EQ(FourCharCodeOf(c.typed), c.stored) << c.typed;
  EXPECT_FALSE(FourCharCodeOf("\u4e00"));  // no Mac Roman character
  EXPECT_EQ(FourCharText({'S', 'T', 'R', ' '}), "STR ");
  EXPECT_EQ(FourCharText({'A', '\0', 'x', 'x'}), "A");
}

// ---- The PC dialog ----

void SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute,
                       int second) {
  // Builds a local calendar time and stores it as both the access and the modification time of the
  // file.
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so the dialog reads back
  // the same wall-clock time.
  local.tm_isdst = -1;
  const struct timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class PcInfoTest : public ::testing::Test {
 protected:
  // Builds a PC tree of one folder (the trailing slash), two files with set write times and one
  // file without an extension, then starts the client with no images.
  void SetUp() override {
    MakePcTree(f.pcRoot, {"docs/", "readme.txt", "other.doc", "noext"});
    SetLocalWriteTime(f.pcRoot + "/readme.txt", 1996, 3, 7, 13, 5, 8);
    SetLocalWriteTime(f.pcRoot + "/other.doc", 2001, 11, 20, 0, 30, 0);
    ASSERT_TRUE(f.Start({}));
  }
  // Opens File Properties on the PC row showing `name`.
  void Properties(const std::string& name) {
    f.client.SetSelection(ListSide::kPc, {f.RowOf(ListSide::kPc, name)});
    EXPECT_TRUE(RunCommand(CommandId::kProperties, f.client, f.shell, f.dialogs));
  }
  // Dialog steps are used one per showing of the dialog: returning true presses OK with the typed
  // name, and returning false cancels.
  static std::function<bool(PcInfoForm&)> Type(std::string name) {
    return [name](PcInfoForm& form) {
      form.name = name;
      return true;
    };
  }
  static bool Cancel(PcInfoForm&) { return false; }

  ClientFixture f;
};

// Each Properties call records the form as shown, in order, before any step changes it.
TEST_F(PcInfoTest, ShowsSizeDateTimeAndDescription) {
  Properties("readme.txt");
  Properties("other.doc");
  Properties("docs");
  Properties("noext");
  ASSERT_EQ(f.dialogs.pcInfoShown.size(), 4u);
  const PcInfoForm& text = f.dialogs.pcInfoShown[0];
  EXPECT_EQ(text.name, "readme.txt");
  EXPECT_EQ(text.size, std::to_string(fs::file_size(f.pcRoot + "/readme.txt")));
  EXPECT_EQ(text.date, "03/07/96");
  EXPECT_EQ(text.time, "1:05:08 pm");
  EXPECT_EQ(text.description, "ASCII Text");
  EXPECT_EQ(text.NameLimit(), 255u);
  EXPECT_EQ(f.dialogs.pcInfoShown[1].time, "12:30:00 am");
  EXPECT_EQ(f.dialogs.pcInfoShown[1].date, "11/20/01");
  const PcInfoForm& folder = f.dialogs.pcInfoShown[2];
  EXPECT_EQ(folder.description, "Folder");
  // A folder has no size, so the field is empty rather than zero.
  EXPECT_EQ(folder.size, "");
  EXPECT_FALSE(folder.IsFile());
  // A file without an extension gets the fallback description.
  EXPECT_EQ(f.dialogs.pcInfoShown[3].description, "Unknown PC File Type");

  // The root's path row has no properties: no dialog.
  f.client.SetSelection(ListSide::kPc, {0});
  EXPECT_TRUE(RunCommand(CommandId::kProperties, f.client, f.shell, f.dialogs));
  EXPECT_EQ(f.dialogs.pcInfoShown.size(), 4u);
  EXPECT_TRUE(f.shell.Messages().empty());
}

TEST_F(PcInfoTest, RenameRules) {
  const std::string question =
      "message Tessaport/exclamation/yes-no: You are about to change the type (extension) of the "
      "selected file. Is this what you want to do?";
  // Only the case differs: nothing changes, nothing is asked.
  f.dialogs.pcInfoSteps = {Type("README.TXT")};
  // A name that differs only in case counts as unchanged: no rename happens and no question about
  // the extension is asked.
  Properties("readme.txt");
  EXPECT_TRUE(fs::exists(f.pcRoot + "/readme.txt"));
  EXPECT_FALSE(fs::exists(f.pcRoot + "/README.TXT"));
  EXPECT_TRUE(f.shell.Messages().empty());

  // A new extension asks first; No leaves the dialog open, and Cancel then changes nothing.
  f.shell.AnswerNextQuestion(MessageAnswer::kNo);
  f.dialogs.pcInfoSteps = {Type("readme.doc"), Cancel};
  Properties("readme.txt");
  // The empty step list shows the dialog was shown twice, once for each step.
  EXPECT_TRUE(f.dialogs.pcInfoSteps.empty());
  EXPECT_TRUE(fs::exists(f.pcRoot + "/readme.txt"));
  EXPECT_EQ(f.shell.Messages(), Texts{question});

  // Yes renames; blanks around the name go.
  f.shell.AnswerNextQuestion(MessageAnswer::kYes);
  f.dialogs.pcInfoSteps = {Type("  readme.doc ")};
  Properties("readme.txt");
  EXPECT_TRUE(fs::exists(f.pcRoot + "/readme.doc"));
  EXPECT_FALSE(fs::exists(f.pcRoot + "/readme.txt"));
  // The PC list is refreshed after the rename, with readme.doc in place of readme.txt.
  EXPECT_EQ(f.Texts(ListSide::kPc), (Texts{f.pcRoot, "docs", "noext", "other.doc", "readme.doc"}));

  // Same extension, name in use: refused, both files kept.
  const std::vector<uint8_t> other = ReadFileBytes(f.pcRoot + "/other.doc");
  f.dialogs.pcInfoSteps = {Type("other.doc")};
  Properties("readme.doc");
  EXPECT_TRUE(fs::exists(f.pcRoot + "/readme.doc"));
  EXPECT_EQ(ReadFileBytes(f.pcRoot + "/other.doc"), other);
  // The refusal puts the PcStatusText for kExists inside parentheses, followed by a full stop.
  EXPECT_EQ(f.shell.Messages().back(),
            "message Status/exclamation/ok: Error renaming PC file! (" +
                std::string(PcStatusText(PcStatus::kExists)) + ".)");

  // Folders are not renamed.
  f.dialogs.pcInfoSteps = {Type("papers")};
  Properties("docs");
  EXPECT_TRUE(fs::is_directory(f.pcRoot + "/docs"));
  EXPECT_EQ(f.shell.Messages().back(), "message Status/exclamation/ok: You cannot rename a PC folder!");
}

// ---- The Macintosh dialog ----

class MacInfoTest : public ::testing::Test {
 protected:
  // Copies the shared UI volume so that changes stay with this test, and sets zeta's type and
  // creator through hfsutils; the inner braces end that handle before the client opens the same
  // image. The double-click then enters the volume, one level deep.
  void SetUp() override {
    image = f.dir.File("mac.img");
    fs::copy_file(UiVolumePath(), image);
    {
      std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
      ASSERT_TRUE(hfs);
      ASSERT_TRUE(hfs->SetTypeCreator("zeta", "TEXT", "ttxt"));
    }
    ASSERT_TRUE(f.Start({image}));
    f.client.DoubleClickMac(0);
    ASSERT_EQ(f.client.MacDepth(), 1u);
  }
  void Properties(size_t row) {
    f.client.SetSelection(ListSide::kMac, {row});
    EXPECT_TRUE(RunCommand(CommandId::kProperties, f.client, f.shell, f.dialogs));
  }
  void Properties(const std::string& name) { Properties(f.RowOf(ListSide::kMac, name)); }
  // Reopens the image on each call so it reads what the client last wrote; it gives no entry when
  // the image or folder cannot be read or when no entry has that name. The tests pass an empty
  // folder string to list the volume's root.
  std::optional<HlsEntry> Listed(const std::string& folder, const std::string& name) {
    std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
    if (!hfs) return std::nullopt;
    const auto listed = hfs->List(folder);
    if (!listed) return std::nullopt;
    for (const HlsEntry& entry : *listed) {
      if (entry.name == name) return entry;
    }
    return std::nullopt;
  }
  // Runs the volume checker and prints its findings when the image is not clean.
  void ExpectClean() {
    const VerifyResult result = CheckImage(image);
    EXPECT_TRUE(result.Clean()) << Describe(result);
  }

  ClientFixture f;
  std::string image;
};

TEST_F(MacInfoTest, FileFieldsAndChangesReadBackByHfsutils) {
  // One OK applies the rename, the new type and creator and the locked flag together; the
  // two-letter creator is stored padded with blanks, as "AB  ".
  f.dialogs.macInfoSteps = {[](MacInfoForm& form) {
    form.creator = "AB";
    form.type = "ttro";
    form.name = "zeta note";
    form.locked = true;
    form.invisible = false;
    return true;
  }};
  Properties("zeta");
  ASSERT_EQ(f.dialogs.macInfoShown.size(), 1u);
  const MacInfoForm& shown = f.dialogs.macInfoShown[0];
  EXPECT_EQ(shown.name, "zeta");
  EXPECT_EQ(shown.type, "TEXT");
  EXPECT_EQ(shown.creator, "ttxt");
  // Fork sizes are shown as decimal byte counts.
  EXPECT_EQ(shown.dataFork, "20");
  EXPECT_EQ(shown.resourceFork, "0");
  EXPECT_EQ(shown.description, "ASCII Text");
  EXPECT_FALSE(shown.locked);
  EXPECT_EQ(shown.date.size(), 8u);  // the file's own date, "mm/dd/yy"
  // The time text ends in am or pm, so it holds an 'm'.
  EXPECT_NE(shown.time.find('m'), std::string::npos);
  EXPECT_TRUE(shown.IsFile());
  EXPECT_TRUE(f.shell.Messages().empty());

  const std::optional<HlsEntry> entry = Listed("", "zeta note");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->creator, "AB  ");
  EXPECT_EQ(entry->type, "ttro");
  EXPECT_TRUE(entry->locked);
  // The old name is gone, so the entry was renamed in place rather than copied.
  EXPECT_FALSE(Listed("", "zeta"));
  ExpectClean();
  const Texts rows = f.Texts(ListSide::kMac);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "zeta note"), rows.end());

  // OK without changes keeps everything; unlocking and hiding are stored.
  f.dialogs.macInfoSteps = {[](MacInfoForm&) { return true; }};
  Properties("zeta note");
  // The form shows the stored lock and the padded creator, so an unchanged OK writes them back as
  // they were.
  EXPECT_TRUE(f.dialogs.macInfoShown.back().locked);
  EXPECT_EQ(f.dialogs.macInfoShown.back().creator, "AB  ");
  EXPECT_EQ(Listed("", "zeta note")->type, "ttro");
  f.dialogs.macInfoSteps = {[](MacInfoForm& form) {
    form.locked = false;
    form.invisible = true;
    return true;
  }};
  Properties("zeta note");
  const std::optional<HlsEntry> hidden = Listed("", "zeta note");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->locked);
  EXPECT_TRUE(hidden->invisible);
  // The invisible file is no longer among the listed rows; row 0 is the volume's path row, named
  // UI Test.
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test", "Alpha", "beta", "Ghost", "Apple"}));
  ExpectClean();
}

TEST_F(MacInfoTest, FoldersPathRowsAndTheVolume) {
  // Makes a step that types the given name and presses OK.
  const auto rename = [](std::string name) {
    return [name](MacInfoForm& form) {
      form.name = name;
      return true;
    };
  };
  f.dialogs.macInfoSteps = {rename("Beta Two")};
  Properties("beta");
  // A folder shows the folder description and an empty type, and its rename is still written to
  // the volume.
  EXPECT_EQ(f.dialogs.macInfoShown.back().description, "Macintosh Folder");
  EXPECT_EQ(f.dialogs.macInfoShown.back().type, "");
  EXPECT_FALSE(f.dialogs.macInfoShown.back().IsFile());
  ASSERT_TRUE(Listed("", "Beta Two"));

  // The folder shown, from its path row.
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Alpha"));
  f.dialogs.macInfoSteps = {rename("Alpha Renamed")};
  // Inside Alpha, row 1 is Alpha's own path row; the form shows the old name, and the path row
  // shows the new one after the rename.
  Properties(1);
  EXPECT_EQ(f.dialogs.macInfoShown.back().name, "Alpha");
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test", "Alpha Renamed", "Inner"}));
  ASSERT_TRUE(Listed("", "Alpha Renamed"));

  // The volume's row renames the volume.
  f.dialogs.macInfoSteps = {rename("Renamed Volume")};
  Properties(0);
  // Row 0 now carries the new volume name, while the folder's new name stays.
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"Renamed Volume", "Alpha Renamed", "Inner"}));
  EXPECT_TRUE(f.shell.Messages().empty());
  ExpectClean();
  {
    // hfsutils reads the new name from the image itself, not only from the client's rows.
    std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
    ASSERT_TRUE(hfs);
    EXPECT_EQ(hfs->VolumeName(), "Renamed Volume");
  }
  // Leaving the volume shows the new name in the Volume list.
  f.client.DoubleClickMac(1);
  f.client.DoubleClickMac(0);
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"Renamed Volume <VOLUME>"}));
}

TEST_F(MacInfoTest, RefusedNamesAndFailures) {
  const auto type = [](std::string name) {
    return [name](MacInfoForm& form) {
      form.name = name;
      return true;
    };
  };
  // A colon keeps the dialog open; the name in use fails with the engine's reason.
  f.dialogs.macInfoSteps = {type("a:b"), type("Apple")};
  // The first message comes from the dialog's own name check, the second from the rename the
  // engine refused; zeta keeps its name and the volume stays clean.
  Properties("zeta");
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Status/exclamation/ok: A Macintosh name has 1 to 31 characters of the "
                   "Macintosh character set and no colon.",
                   "message Status/exclamation/ok: Error renaming Macintosh file or folder! (the "
                   "name is already in use.)"}));
  EXPECT_TRUE(Listed("", "zeta"));
  ExpectClean();
}

// ---- The Resource Inspector ----

class InspectorTest : public ::testing::Test {
 protected:
  // Adds two files with hfsutils before the client starts: Resources, with a fork of four
  // resources each given as type, ID, optional name, attributes and data, and No Resources, with a
  // data fork only. The client then enters the volume.
  void SetUp() override {
    image = f.dir.File("rsrc.img");
    fs::copy_file(UiVolumePath(), image);
    {
      std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
      ASSERT_TRUE(hfs);
      MacBinaryFile app;
      app.name = "Resources";
      app.type = "APPL";
      app.creator = "Test";
      app.data = PatternBytes(5, 1);
      // The first STR# data is a big-endian count of 2 followed by two length-prefixed strings;
      // the second holds a count of 0.
      app.resource = BuildResourceFork({
          {"STR#", 128, "Strings", 0, {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'}},
          {"ICN#", -4000, std::nullopt, 0x20, std::vector<uint8_t>(256, 0xF0)},
          {"STR#", 129, std::nullopt, 0, {0, 0}},
          {"CODE", 0, "Jump", 0, PatternBytes(300, 7)},
      });
      ASSERT_TRUE(hfs->PutMacBinary("", app));
      MacBinaryFile empty;
      empty.name = "No Resources";
      empty.type = "TEXT";
      empty.creator = "ttxt";
      empty.data = PatternBytes(5, 1);
      ASSERT_TRUE(hfs->PutMacBinary("", empty));
    }
    ASSERT_TRUE(f.Start({image}));
    f.client.DoubleClickMac(0);
  }
  void Inspect(const std::string& name) {
    f.client.SetSelection(ListSide::kMac, {f.RowOf(ListSide::kMac, name)});
    EXPECT_TRUE(RunCommand(CommandId::kInspector, f.client, f.shell, f.dialogs));
  }

  ClientFixture f;
  std::string image;
};

TEST_F(InspectorTest, RowsInMapOrderWithPreviews) {
  std::vector<ResourcePreview> previews;
  // Runs while the inspector is open and collects a preview for every listed row.
  f.dialogs.inspectorClicks = [&previews](ResourceBrowser& inspector) {
    for (size_t row = 0; row < inspector.Rows().size(); ++row) previews.push_back(inspector.Preview(row));
  };
  Inspect("Resources");
  ASSERT_EQ(f.dialogs.inspectorRows.size(), 1u);
  // Rows group the resources by type, numbering each within its type rather than by ID (ID 128
  // shows as STR#-0), and an unnamed resource starts with a blank.
  EXPECT_EQ(f.dialogs.inspectorRows[0],
            (Texts{"Strings (STR#-0)", " Unnamed (STR#-1)", " Unnamed (ICN#-0)", "Jump (CODE-0)"}));
  ASSERT_EQ(previews.size(), 4u);
  EXPECT_EQ(previews[0].kind, PreviewKind::kText);
  // The STR# preview joins its strings with newlines; the details give the ID, the data size in
  // bytes and the attributes in hex.
  EXPECT_EQ(previews[0].text, "one\ntwo");
  EXPECT_EQ(previews[0].details, "ID 128, 10 bytes, attributes 0x00");
  // A string list with no strings previews as empty text.
  EXPECT_EQ(previews[1].text, "");
  EXPECT_EQ(previews[2].kind, PreviewKind::kIcon);
  ASSERT_EQ(previews[2].pixels.size(), 32u * 32u);
  // The icon preview has one pixel per bit, most significant bit first, so each 0xF0 byte gives
  // four set pixels and then four clear ones.
  EXPECT_EQ(std::vector<uint8_t>(previews[2].pixels.begin(), previews[2].pixels.begin() + 8),
            (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(previews[2].details, "ID -4000, 256 bytes, attributes 0x20");
  EXPECT_EQ(previews[3].kind, PreviewKind::kHex);
  // Other types fall back to a hex dump whose lines start with an eight-digit offset and two
  // blanks.
  EXPECT_EQ(previews[3].text.substr(0, 10), "00000000  ");
  EXPECT_TRUE(f.shell.Messages().empty());
}

TEST_F(InspectorTest, GetResourceSavesTheDataBesideThePcList) {
  const std::string target = f.pcRoot + "/Resources CODE 0.rsrc";
  // The shell answers the two save dialogs in order: the first with the target path, and the
  // second with no path, which cancels.
  f.shell.AnswerNextSaveDialog(target);
  f.shell.AnswerNextSaveDialog(std::nullopt);
  f.dialogs.inspectorClicks = [this](ResourceBrowser& inspector) {
    EXPECT_TRUE(inspector.SaveResource(3, f.client.PcFolder(), f.shell));
    EXPECT_FALSE(inspector.SaveResource(0, f.client.PcFolder(), f.shell));  // cancelled
  };
  Inspect("Resources");
  ASSERT_EQ(f.shell.SaveRequests().size(), 2u);
  // The suggested name joins the file name, the resource type and the ID, so CODE 0 and STR# 128
  // give these names, and the dialog starts in the PC list's folder.
  EXPECT_EQ(f.shell.SaveRequests()[0].initialName, "Resources CODE 0.rsrc");
  EXPECT_EQ(f.shell.SaveRequests()[0].initialFolder, f.pcRoot);
  EXPECT_EQ(f.shell.SaveRequests()[1].initialName, "Resources STR# 128.rsrc");
  EXPECT_EQ(ReadFileBytes(target), PatternBytes(300, 7));
  // The PC list is refreshed and shows the saved file next to the image.
  EXPECT_EQ(f.Texts(ListSide::kPc), (Texts{f.pcRoot, "Resources CODE 0.rsrc", "rsrc.img"}));
}

TEST_F(InspectorTest, Refusals) {
  // Three refusals follow: a file with no resource fork, a folder, and the path row of the folder
  // entered. None of them opens the inspector, and each leaves a message.
  Inspect("No Resources");
  Inspect("beta");
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Alpha"));
  f.client.SetSelection(ListSide::kMac, {1});
  EXPECT_TRUE(RunCommand(CommandId::kInspector, f.client, f.shell, f.dialogs));
  EXPECT_TRUE(f.dialogs.inspectorRows.empty());
  const std::string notFile = "message Status/exclamation/ok: Only Macintosh files can have resources!";
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Status/exclamation/ok: The selected Macintosh file has no resources!",
                   notFile, notFile}));
}

}  // namespace
}  // namespace tessaport::testing

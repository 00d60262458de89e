// The commands of the client and main windows through a scripted Shell: New Folder,
// Delete, Mount, the copies and drops, attaching images, and the main window's commands
// with their precondition messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/main_commands.h"
#include "ui/session_copy_engine.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// The same refusal comes whether nothing is selected or the list shows the PC roots.
const std::string kNewFolderRefused =
    "message Tessaport/stop/ok: Before you can create a new folder you must first select an "
    "item in either the Macintosh or PC file list";

TEST(NewFolderTest, PcFolders) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"existing/"});
  ASSERT_TRUE(f.Start({}));
  // Its refusal is the first message expected below.
  EXPECT_FALSE(f.client.NewFolder(f.dialogs));  // nothing selected, no volume open

  // Five queued answers: "Fresh" is created, "existing" fails as already present, "a/b" and ".."
  // break the name rule, and nullopt ends the dialog with no message; each call still returns
  // true.
  f.dialogs.folderNames = {"Fresh", "existing", "a/b", "..", std::nullopt};
  for (int i = 0; i < 5; ++i) {
    // The selection is set again before each call so that every call has a selected PC item.
    f.client.SetSelection(ListSide::kPc, {f.RowOf(ListSide::kPc, "existing")});
    EXPECT_TRUE(f.client.NewFolder(f.dialogs));
  }
  ASSERT_EQ(f.dialogs.folderRequests.size(), 5u);
  EXPECT_EQ(f.dialogs.folderRequests[0].title, "New PC Folder");
  EXPECT_EQ(f.dialogs.folderRequests[0].label, "Name:");
  EXPECT_EQ(f.dialogs.folderRequests[0].initialName, "New Folder");
  EXPECT_EQ(f.dialogs.folderRequests[0].maxLength, 250u);
  EXPECT_TRUE(fs::is_directory(f.pcRoot + "/Fresh"));
  // "a/b" was refused by name, so no folder "a" was made on the way.
  EXPECT_FALSE(fs::exists(f.pcRoot + "/a"));
  // The first row is the path row for the folder shown.
  EXPECT_EQ(f.Texts(ListSide::kPc), (Texts{f.pcRoot, "existing", "Fresh"}));
  const std::string badName =
      "message Status/exclamation/ok: A PC folder name cannot be empty, \".\" or \"..\", and "
      "cannot hold a \"/\".";
  EXPECT_EQ(f.shell.Messages(),
            (Texts{kNewFolderRefused,
                   "message Status/exclamation/ok: Error creating PC folder! The system says: " +
                       std::string(PcStatusText(PcStatus::kExists)) + ".",
                   badName, badName}));
}

// Mac folders are made only through the session's writer, which needs a volume open.
TEST(NewFolderTest, MacFoldersGoToTheWriter) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  // Row 0 is the volume, and double-clicking it opens it.
  f.client.DoubleClickMac(0);
  // Without a write side the command says so and asks nothing.
  EXPECT_TRUE(f.client.NewFolder(f.dialogs));
  EXPECT_TRUE(f.dialogs.folderRequests.empty());

  RecordingWriter writer;
  writer.refuse = {"Taken"};
  f.session.SetWriter(&writer);
  // "Reports" and "Café" reach the writer, "a:b" is refused by the name rule, "Taken" is refused
  // by the writer, and nullopt makes no call.
  f.dialogs.folderNames = {"Reports", "Caf\u00e9", "a:b", "Taken", std::nullopt};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(f.client.NewFolder(f.dialogs));
  EXPECT_EQ(f.dialogs.folderRequests[0].title, "New Macintosh Folder");
  EXPECT_EQ(f.dialogs.folderRequests[0].maxLength, 31u);
  // The writer gets the name in the Macintosh character set, so "é" arrives as one byte; 2 is the
  // folder id passed with each call.
  EXPECT_EQ(writer.calls, (Texts{"create 2 Reports", "create 2 Caf\x8E", "create 2 Taken"}));
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Tessaport/information/ok: Creating Macintosh folders is not available "
                   "yet in this version of Tessaport.",
                   "message Status/exclamation/ok: A Macintosh folder name has 1 to 31 characters "
                   "of the Macintosh character set and no colon.",
                   "message Status/exclamation/ok: Error creating Macintosh folder! A folder with "
                   "that name may already exist."}));
}

// Double-clicking the path row of the top PC folder leaves it for the list of roots, where
// NewFolder is refused.
TEST(NewFolderTest, AtThePcRootsThereIsNoNewFolder) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickMac(0);
  f.client.DoubleClickPc(0);  // leave the PC folder for the roots
  EXPECT_FALSE(f.client.NewFolder(f.dialogs));
  EXPECT_EQ(f.shell.Messages(), Texts{kNewFolderRefused});
}

struct DeleteFixture : ClientFixture {
  // F holds a, b and the subfolder G with c, so F counts four items in all; x and keep sit beside
  // it.
  DeleteFixture() { MakePcTree(pcRoot, {"F/a", "F/b", "F/G/c", "x", "keep"}); }
  void SelectPc(const std::vector<std::string>& names) {
    std::vector<size_t> rows;
    for (const std::string& name : names) rows.push_back(RowOf(ListSide::kPc, name));
    client.SetSelection(ListSide::kPc, rows);
  }
  bool Exists(const std::string& path) const { return fs::exists(pcRoot + "/" + path); }
};

// inside is appended after the question mark, as in " It holds 4 items." or " It is empty.".
std::string Asked(const std::string& kind, const std::string& path, const std::string& inside = "") {
  return "message Confirmation/question/yes-no-cancel: Are you sure you want to delete the " +
         kind + " " + path + "?" + inside;
}

// x is asked about before F although F was selected first, and a folder is asked about before the
// items inside it; the answers are x, F, a, b (No), G, c.
TEST(DeleteTest, PcItemsWithTheirPathsAFolderBeforeItsContents) {
  DeleteFixture f;
  ASSERT_TRUE(f.Start({}));
  f.SelectPc({"F", "x"});
  for (MessageAnswer answer : {MessageAnswer::kYes, MessageAnswer::kYes, MessageAnswer::kYes,
                               MessageAnswer::kNo, MessageAnswer::kYes, MessageAnswer::kYes}) {
    f.shell.AnswerNextQuestion(answer);
  }
  EXPECT_TRUE(f.client.Delete());
  // b was kept, so its folder cannot go; the failure names it.
  const std::string F = f.pcRoot + "/F";
  EXPECT_EQ(f.shell.Messages(),
            (Texts{Asked("file", f.pcRoot + "/x"), Asked("folder", F, " It holds 4 items."),
                   Asked("file", F + "/a"), Asked("file", F + "/b"),
                   Asked("folder", F + "/G", " It holds 1 item."), Asked("file", F + "/G/c"),
                   "message Status/exclamation/ok: Unable to delete folder!\n" + F}));
  EXPECT_FALSE(f.Exists("x"));
  EXPECT_FALSE(f.Exists("F/a"));
  EXPECT_TRUE(f.Exists("F/b"));
  EXPECT_FALSE(f.Exists("F/G"));
  EXPECT_EQ(f.Texts(ListSide::kPc), (Texts{f.pcRoot, "F", "keep"}));
  // The whole command state after the delete is pinned as one value.
  EXPECT_EQ(f.client.State().Bits(), 176u);
}

// No on a folder keeps it and everything inside without asking about its contents; Cancel ends the
// rest of the delete.
TEST(DeleteTest, NoKeepsAFolderWithEverythingInItAndCancelEndsTheDelete) {
  DeleteFixture f;
  MakePcTree(f.pcRoot, {"E/"});
  ASSERT_TRUE(f.Start({}));
  f.SelectPc({"E", "F", "x"});
  f.shell.AnswerNextQuestion(MessageAnswer::kYes);  // x
  f.shell.AnswerNextQuestion(MessageAnswer::kYes);  // E, empty
  f.shell.AnswerNextQuestion(MessageAnswer::kNo);   // F and all inside
  EXPECT_TRUE(f.client.Delete());
  EXPECT_EQ(f.shell.Messages(),
            (Texts{Asked("file", f.pcRoot + "/x"), Asked("folder", f.pcRoot + "/E", " It is empty."),
                   Asked("folder", f.pcRoot + "/F", " It holds 4 items.")}));
  EXPECT_FALSE(f.Exists("x"));
  EXPECT_FALSE(f.Exists("E"));
  EXPECT_TRUE(f.Exists("F/G/c"));

  f.SelectPc({"F", "keep"});
  f.shell.AnswerNextQuestion(MessageAnswer::kYes);     // keep
  f.shell.AnswerNextQuestion(MessageAnswer::kCancel);  // F
  EXPECT_TRUE(f.client.Delete());
  EXPECT_FALSE(f.Exists("keep"));
  EXPECT_TRUE(f.Exists("F/a"));
  // After the Cancel the PC list still shows the same folder.
  EXPECT_EQ(f.client.PcFolder(), f.pcRoot);
}

// With ConfirmDeletes 0 no question is asked and folders go with their contents.
TEST(DeleteTest, WithoutConfirmationTheWholeSelectionGoes) {
  DeleteFixture f;
  f.settings.Set("ConfirmFormats", 1);
  f.settings.Set("ConfirmDeletes", 0);
  ASSERT_TRUE(f.Start({}));
  f.SelectPc({"F", "x"});
  EXPECT_TRUE(f.client.Delete());
  EXPECT_TRUE(f.shell.Messages().empty());
  EXPECT_FALSE(f.Exists("F"));
  EXPECT_FALSE(f.Exists("x"));
  EXPECT_TRUE(f.Exists("keep"));
}

// Path rows stand for the folder shown and those above it: Delete is off for them on both
// sides, and used all the same it deletes nothing and leaves the list where it was.
TEST(DeleteTest, PathRowsAreNeverDeleted) {
  // After entering F and then G, rows 0 to 2 are the path rows and row 3 is c; the selection {1,
  // 3} mixes a path row with an item and is refused all the same.
  DeleteFixture f;
  f.settings.Set("ConfirmFormats", 1);
  f.settings.Set("ConfirmDeletes", 0);
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickPc(f.RowOf(ListSide::kPc, "F"));
  f.client.DoubleClickPc(f.RowOf(ListSide::kPc, "G"));
  ASSERT_EQ(f.client.PcDepth(), 3u);
  const std::string refused =
      "message Tessaport/stop/ok: The folders of the path above the list cannot be deleted from "
      "here. Open the folder that holds the one to delete and select it there.";
  for (const std::vector<size_t>& rows : {std::vector<size_t>{0}, {1}, {2}, {1, 3}}) {
    f.client.SetSelection(ListSide::kPc, rows);
    EXPECT_FALSE(f.client.State().Has(CommandFlag::kDelete));
    EXPECT_FALSE(f.client.Delete());
  }
  // One refusal for each of the four tries.
  EXPECT_EQ(f.shell.Messages(), Texts(4, refused));
  EXPECT_TRUE(f.Exists("F/G/c"));
  EXPECT_EQ(f.client.PcDepth(), 3u);

  // On the Mac side row 1 is a path row once Alpha is open; Delete is off and the writer gets no
  // call.
  RecordingWriter writer;
  f.session.SetWriter(&writer);
  f.client.DoubleClickMac(0);
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Alpha"));
  f.client.SetSelection(ListSide::kMac, {1});
  EXPECT_FALSE(f.client.State().Has(CommandFlag::kDelete));
  EXPECT_FALSE(f.client.Delete());
  EXPECT_TRUE(writer.calls.empty());
}

TEST(DeleteTest, NothingSelected) {
  DeleteFixture f;
  ASSERT_TRUE(f.Start({}));
  EXPECT_FALSE(f.client.Delete());
  EXPECT_EQ(f.shell.Messages(),
            Texts{"message Tessaport/stop/ok: Before you can delete files you must first select "
                  "some files to delete from either the Macintosh files window or the PC files "
                  "window."});
}

// Mac deletes reach the writer as "kind, parent id, name", with each folder's contents before the
// folder itself.
TEST(DeleteTest, MacItemsGoToTheWriterInDeleteOrder) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickMac(0);
  const size_t alpha = f.RowOf(ListSide::kMac, "Alpha");
  // The ids of Alpha and its one child Inner are taken from the session, so the expected calls can
  // name them.
  const uint32_t alphaId = f.client.MacList().Rows()[alpha].id;
  std::vector<MacFolderEntry> inAlpha;
  ASSERT_EQ(f.session.ListFolder(alphaId, inAlpha), FileResult::kOk);
  ASSERT_EQ(inAlpha.size(), 1u);
  const uint32_t innerId = inAlpha[0].id;

  f.client.SetSelection(ListSide::kMac, {alpha, f.RowOf(ListSide::kMac, "zeta")});
  // Without a writer the command only says it is not available and returns true.
  EXPECT_TRUE(f.client.Delete());  // no write side yet
  EXPECT_EQ(f.shell.Messages(),
            Texts{"message Tessaport/information/ok: Deleting Macintosh files and folders is not "
                  "available yet in this version of Tessaport."});

  RecordingWriter writer;
  writer.refuse = {"Inner"};
  f.session.SetWriter(&writer);
  // Four Yes answers cover zeta, Alpha, Inner and deep file; the writer refuses Inner, yet Alpha
  // is still passed to it afterwards.
  for (int i = 0; i < 4; ++i) f.shell.AnswerNextQuestion(MessageAnswer::kYes);
  EXPECT_TRUE(f.client.Delete());
  EXPECT_EQ(writer.calls, (Texts{"file 2 zeta", "file " + std::to_string(innerId) + " deep file",
                                 "folder " + std::to_string(alphaId) + " Inner", "folder 2 Alpha"}));
  const Texts messages = f.shell.Messages();
  // The first message is the earlier "not available" one and is skipped; Alpha counts two items,
  // Inner and the file inside it.
  EXPECT_EQ(Texts(messages.begin() + 1, messages.end()),
            (Texts{Asked("file", "UI Test:zeta"), Asked("folder", "UI Test:Alpha", " It holds 2 items."),
                   Asked("folder", "UI Test:Alpha:Inner", " It holds 1 item."),
                   Asked("file", "UI Test:Alpha:Inner:deep file"),
                   "message Status/exclamation/ok: Unable to delete folder!\nUI Test:Alpha:Inner"}));
}

// With no volume open, Mount scans and reports that none was found; while a volume is open it is
// refused, and after leaving the volume it scans again.
TEST(MountTest, ScansOnlyWithoutAnOpenVolume) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({}));
  EXPECT_TRUE(f.client.Mount());
  f.client.AttachImages({UiVolumePath()});
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});
  f.client.DoubleClickMac(0);
  EXPECT_FALSE(f.client.Mount());
  // Row 0 is now the path row for the open volume, so this double-click leaves it.
  f.client.DoubleClickMac(0);
  EXPECT_TRUE(f.client.Mount());
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Status/exclamation/ok: No Mac HFS volumes found!",
                   "message Tessaport/stop/ok: Mounting Macintosh volumes can only take place "
                   "when you do not have a Macintosh volume open."}));
}

// The missing image gives the single start-up message; images attached while a volume is open show
// only after the volume is left.
TEST(AttachTest, ImagesAttachedWithAVolumeOpenAppearWhenItIsLeft) {
  ClientFixture f;
  const std::string second = CopyOfVolume(f.dir, UiVolumePath());
  ASSERT_TRUE(f.Start({UiVolumePath(), f.dir.File("missing.img")}));
  ASSERT_EQ(f.shell.Messages().size(), 1u);
  EXPECT_TRUE(f.shell.Messages()[0].starts_with(
      "message Status/exclamation/ok: Cannot attach the disk image: "));
  f.client.DoubleClickMac(0);
  // This attach adds exactly one image and one message, and the list stays inside the open volume.
  f.client.AttachImages({second, UiVolumePath()});  // the second is attached already
  EXPECT_EQ(f.client.MacDepth(), 1u);
  f.client.DoubleClickMac(0);
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test <VOLUME>", "UI Test <VOLUME>"}));
  EXPECT_EQ(f.session.ImagePaths().size(), 2u);
  EXPECT_EQ(f.shell.Messages().size(), 2u);
}

// The recording engine is attached before Start, so the client copies through it.
struct CopyFixture : ClientFixture {
  CopyFixture() {
    MakePcTree(pcRoot, {"drop/one", "drop/two", "other/three", "file.txt"});
    client.SetCopyEngine(&engine);
  }
  RecordingCopyEngine engine;
};

// Each copy is refused without a volume open; CopyToPc is also refused while the selection is on
// the PC side.
TEST(CopyTest, PreconditionsThenTheEngine) {
  CopyFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  EXPECT_FALSE(f.client.CopyToMacintosh());  // no volume open
  EXPECT_FALSE(f.client.CopyToPc());
  f.client.DoubleClickMac(0);
  f.client.SetSelection(ListSide::kPc, {f.RowOf(ListSide::kPc, "file.txt")});
  EXPECT_FALSE(f.client.CopyToPc());  // the PC side is selected
  EXPECT_TRUE(f.client.CopyToMacintosh());
  f.client.SetSelection(ListSide::kMac, {f.RowOf(ListSide::kMac, "Apple")});
  EXPECT_TRUE(f.client.CopyToPc());
  // Each record holds the items, the PC folder and the Mac folder id.
  EXPECT_EQ(f.engine.copies, (Texts{"to mac: file.txt | folder " + f.pcRoot + " | mac 2",
                                    "to pc: Apple | folder " + f.pcRoot + " | mac 2"}));
  const std::string toMac =
      "message Tessaport/stop/ok: Before you can copy files to a Macintosh volume you must first "
      "open a Macintosh volume by double-clicking on a volume in the Macintosh files windows and "
      "then select some files to copy from the PC files window.";
  const std::string toPc =
      "message Tessaport/stop/ok: Before you can copy files to a PC folder you must first select "
      "some files to copy from the Macintosh files window.";
  EXPECT_EQ(f.shell.Messages(), (Texts{toMac, toPc, toPc}));
}

// Without an engine CopyToMacintosh only says it is not available and returns true.
TEST(CopyTest, WithoutTheEngineTheCopiesAreNotAvailableYet) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"file.txt"});
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickMac(0);
  f.client.SetSelection(ListSide::kPc, {f.RowOf(ListSide::kPc, "file.txt")});
  EXPECT_TRUE(f.client.CopyToMacintosh());
  EXPECT_EQ(f.shell.Messages(),
            Texts{"message Tessaport/information/ok: Copying files to the Macintosh volume is not "
                  "available yet in this version of Tessaport."});
}

// Dropped items are grouped by their PC folder, sorted by name within a group, and the groups
// follow the order of first appearance; the PC list ends in the last group's folder.
TEST(CopyTest, DroppedPcItemsAreCopiedFolderByFolder) {
  CopyFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  f.client.DoubleClickMac(0);
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "beta"));
  const uint32_t betaId = f.session.CurrentFolder();
  f.client.DropOnMac({f.pcRoot + "/drop/two", f.pcRoot + "/other/three", f.pcRoot + "/drop/one"});
  EXPECT_EQ(f.engine.copies,
            (Texts{"to mac: one, two | folder " + f.pcRoot + "/drop | mac " + std::to_string(betaId),
                   "to mac: three | folder " + f.pcRoot + "/other | mac " + std::to_string(betaId)}));
  EXPECT_EQ(f.client.PcFolder(), f.pcRoot + "/other");
  EXPECT_TRUE(f.shell.Messages().empty());
}

// The program's own engine: each failure of a copy of several names its item, and the
// progress runs over the whole copy with "File N of M".
TEST(CopyTest, FailuresNameTheirItemAndTheBarCoversTheWholeCopy) {
  // The session's own engine is used, so refusals and progress come from the real copy.
  ClientFixture f;
  const std::string pc = f.pcRoot + "/pc";
  MakePcTree(pc, {"one.bin", "two.bin"});
  WriteFileBytes(pc + "/big.bin", std::vector<uint8_t>(40000, 'x'));
  SessionCopyEngine engine;
  f.client.SetCopyEngine(&engine);
  f.settings.Set("ConfirmFormats", 1);
  f.settings.Set("AutoFileNaming", 1);
  f.settings.Set("Translation", 0);  // MacBinary II: plain files are refused
  ASSERT_TRUE(f.Start({CopyOfVolume(f.dir, UiVolumePath())}, pc));
  f.client.DoubleClickMac(0);
  // Row 0 is the path row; rows 1 to 3 are big.bin, one.bin and two.bin.
  f.client.SetSelection(ListSide::kPc, {1, 2, 3});
  EXPECT_TRUE(f.client.CopyToMacintosh());
  const std::string refused = "message Status/exclamation/ok: The selected file is not in MacBinary II format!\n";
  EXPECT_EQ(f.shell.Messages(),
            (Texts{refused + pc + "/big.bin", refused + pc + "/one.bin", refused + pc + "/two.bin"}));

  // Copied out as data forks, the bar runs once over all pieces: 30 + 20 bytes, one piece each.
  f.client.Prefs().translation = Translation::kManual;
  // Apple and zeta are copied out together, so the progress covers both.
  f.client.SetSelection(ListSide::kMac, {f.RowOf(ListSide::kMac, "Apple"), f.RowOf(ListSide::kMac, "zeta")});
  EXPECT_TRUE(f.client.CopyToPc());
  std::vector<std::string> progress;
  // Only the progress lines of the transcript are kept; the last seven belong to this second copy.
  for (const std::string& line : f.shell.Transcript()) {
    if (line.starts_with("progress range") || line.starts_with("progress position") ||
        line.starts_with("progress item")) {
      progress.push_back(line);
    }
  }
  const std::vector<std::string> tail(progress.end() - 7, progress.end());
  // The range is 2, one piece per file, and the position runs from 0 to 2 across both files
  // instead of restarting for each.
  EXPECT_EQ(tail, (Texts{"progress range 2",
                         "progress item: Translating Macintosh file 'Apple' to the PC with Data Fork translation...\nFile 1 of 2",
                         "progress position 0", "progress position 1",
                         "progress item: Translating Macintosh file 'zeta' to the PC with Data Fork translation...\nFile 2 of 2",
                         "progress position 1", "progress position 2"}));
}

// Each command's precondition message comes before any dialog, and a refused command returns
// false.
TEST(MainCommandsTest, PreconditionMessagesAndDialogs) {
  ClientFixture f;
  ASSERT_TRUE(f.Start({UiVolumePath()}));
  const auto run = [&f](CommandId id) { return RunCommand(id, f.client, f.shell, f.dialogs); };

  // Format is allowed only while no volume is open.
  EXPECT_TRUE(run(CommandId::kFormat));  // no volume open: allowed
  EXPECT_FALSE(run(CommandId::kProperties));
  f.client.DoubleClickMac(0);
  EXPECT_FALSE(run(CommandId::kFormat));
  f.client.SetSelection(ListSide::kMac,
                        {f.RowOf(ListSide::kMac, "Apple"), f.RowOf(ListSide::kMac, "zeta")});
  // Inspector needs exactly one Mac file selected; with Apple alone it runs, reports that the file
  // has no resources, and returns true.
  EXPECT_FALSE(run(CommandId::kInspector));
  f.client.SetSelection(ListSide::kMac, {f.RowOf(ListSide::kMac, "Apple")});
  EXPECT_TRUE(run(CommandId::kInspector));
  EXPECT_TRUE(run(CommandId::kProperties));
  EXPECT_TRUE(run(CommandId::kAbout));
  EXPECT_TRUE(run(CommandId::kHelp));
  EXPECT_TRUE(run(CommandId::kPreferences));
  // Exit is recorded as "close" in the dialog calls.
  EXPECT_TRUE(run(CommandId::kExit));
  EXPECT_EQ(f.dialogs.calls, (Texts{"format", "about", "help", "preferences", "close"}));
  // Properties shows the Mac file information once for the selected file.
  EXPECT_EQ(f.dialogs.macInfoShown.size(), 1u);
  EXPECT_EQ(
      f.shell.Messages(),
      (Texts{"message Tessaport/stop/ok: Before you can view file attributes you must first select "
             "a single file by clicking in the Macintosh files windows or in the PC files window.",
             "message Tessaport/stop/ok: You cannot have a Macintosh volume open when formatting a "
             "new Macintosh volume.",
             "message Tessaport/stop/ok: You must file select a Macintosh file that contains the "
             "resources you wish to inspect.",
             "message Status/exclamation/ok: The selected Macintosh file has no resources!"}));
}

}  // namespace
}  // namespace tessaport::testing

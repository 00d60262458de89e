// Copy to PC from a volume made by hfsutils: PC names under every translation, numbered
// duplicates, the save dialog, folders, what is written, failures and Cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fixtures/hfsutils_image.h"
#include "fixtures/installed_tools.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/mounted_image.h"
#include "fixtures/pc_tree.h"
#include "fixtures/scripted_shell.h"
#include "fixtures/temp_dir.h"
#include "transfer/copy_to_pc.h"
#include "transfer/file_type_tables.h"
#include "transfer/picture_test_support.h"
#include "transfer/transfer_test_support.h"
#include "transfer/volume_folder_source.h"
#include "ui/list_selection.h"
#include "ui/session_copy_engine.h"
#include "ui/shell_copy_report.h"

namespace tessaport::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the text the scripted shell records for a status message, so expected messages can be
// compared as whole strings.
std::string Status(std::string_view text) { return "message Status/exclamation/ok: " + std::string(text); }

// Builds the same MacPaint bytes on every call, so the expected PCX can be made by converting this
// exact picture with ToPcx.
std::vector<uint8_t> MacPaintPicture() { return MakeMacPaint(PatternBitmap(576, 720, 2)); }

// The volume every test copies from, made once.
const std::string& SourceVolume() {
  // Being static, the folder lives for the whole test run, and the lambda below runs only on the
  // first call. The image is therefore formatted and filled once and shared, unchanged, by every
  // test that mounts it.
  static TempDir dir;
  static const std::string path = [] {
    const std::string image = dir.File("source.hfs");
    std::optional<HfsutilsImage> hfs = HfsutilsImage::Format(image, 1440, "Source");
    EXPECT_TRUE(hfs);
    // The name has leading and trailing spaces, which the PC name drops ("Letter.BIN" under
    // MacBinary, "Letter" under Manual).
    EXPECT_TRUE(hfs->PutData("  Letter  ", Bytes("letter")));
    // The name already ends in ".BIN", so MacBinary adds no second suffix and the PC name stays
    // "LETTER.BIN".
    EXPECT_TRUE(hfs->PutData("LETTER.BIN", Bytes("letter bin")));
    // Carriage-return line ends, which the text translations turn into CR LF ("one\r\ntwo\r\n").
    EXPECT_TRUE(hfs->PutData("Notes", Bytes("one\rtwo\r")));
    EXPECT_TRUE(hfs->SetTypeCreator("Notes", "TEXT", "ttxt"));
    EXPECT_TRUE(hfs->PutData("Paint", MacPaintPicture()));
    EXPECT_TRUE(hfs->SetTypeCreator("Paint", "PNTG", "MPNT"));
    EXPECT_TRUE(hfs->PutData("A", Bytes("a")));
    // This type and creator make Auto-Detect give "A" the ".DOC" suffix while copying its data as
    // it is.
    EXPECT_TRUE(hfs->SetTypeCreator("A", "BINA", "MSWD"));
    // A "/" in a Mac name cannot stand in a PC name; the tests expect it as ":" ("Slash:Name").
    EXPECT_TRUE(hfs->PutData("Slash/Name", Bytes("s")));
    // Both forks and a type and creator set, so MacBinary, BinHex and the resource-fork copy each
    // have something to carry.
    EXPECT_TRUE(hfs->PutMacBinary("", {"Both", "APPL", "WORK", 0, MixedBytes(40000, 1),
                                       MixedBytes(3000, 2)}));
    // 200000 data bytes are 200000 / 16384 + 1 = 13 progress pieces, which the Cancel test relies
    // on to stop part way through this file.
    EXPECT_TRUE(hfs->PutMacBinary("", {"Large", "DATA", "QURR", 0, MixedBytes(200000, 3), {}}));
    // Mac paths use ":" as separator. F2 holds both a file and a nested folder, so a folder copy
    // must recurse.
    EXPECT_TRUE(hfs->MakeFolder("F1"));
    EXPECT_TRUE(hfs->PutData("F1:x", Bytes("x")));
    EXPECT_TRUE(hfs->MakeFolder("F2"));
    EXPECT_TRUE(hfs->PutData("F2:y", Bytes("y")));
    EXPECT_TRUE(hfs->MakeFolder("F2:Inner"));
    EXPECT_TRUE(hfs->PutData("F2:Inner:z", Bytes("z")));
    return image;
  }();
  return path;
}

// Lists one folder's listing as the walk sees it, failing for one folder as a damaged
// catalog does.
class DamagingSource : public MacFolderSource {
 public:
  explicit DamagingSource(MountedVolume& volume) : volume_(volume) {}
  uint32_t damaged = 0;
  // Lists through the real volume first, so every folder other than the one in `damaged` gets the
  // genuine entries and status. The chosen folder instead comes back empty with kDamaged, as the
  // walk would see a damaged catalog.
  FileResult ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) override {
    const FileResult status = ListMacFolder(volume_, folderId, entries);
    if (folderId != damaged) return status;
    entries.clear();
    return FileResult::kDamaged;
  }

 private:
  MountedVolume& volume_;
};

class CopyToPc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source image is made with the hfsutils tools, so the test is skipped where they are not
    // installed.
    SKIP_WITHOUT_TOOL("hformat");
    image_ = std::make_unique<MountedImage>(SourceVolume());
    ASSERT_EQ(image_->MountResult(), MountResult::kOk);
    source_ = std::make_unique<DamagingSource>(image_->Volume());
    // Automatic naming keeps copies from asking for a save dialog, unless a test turns it off.
    preferences_.autoFileNaming = true;
    pc_ = dir_.Path().string();
  }

  // Copies the named items of the root (Mac Roman names; a name ending in ":" is a folder).
  CopyOutcome Copy(const std::vector<std::string>& names, ScriptedShell& shell) {
    // Rebuilds the list the user would pick from: a path row, then one row per root entry with its
    // catalog id. Only rows whose shown name is in `names` are selected.
    ListModel list;
    list.AddPathRow("Source", 2);
    for (const CatalogEntry& entry : ListFolder(image_->Volume(), "")) {
      list.AddRow(entry.IsFolder() ? RowKind::kFolder : RowKind::kFile, entry.name, entry.id);
      // Folders are shown with a trailing ":", so a caller selects "F1:" for the folder and plain
      // names for files.
      const std::string shown = entry.name + (entry.IsFolder() ? ":" : "");
      if (std::find(names.begin(), names.end(), shown) != names.end()) {
        // The row just added is the last one, so its index is RowCount() - 1.
        list.Select(list.RowCount() - 1);
      }
    }
    const CopyToPcRequest request{MacSelectionOf(list), 2, {}, pc_,
                                  CopyTranslationOf(preferences_), CopyOptionsOf(preferences_)};
    ShellCopyReport report(shell);
    // Each copy keeps its own record of what it wrote; the numbering runs on.
    PcCopyMemory memory{{}, counter_};
    const CopyOutcome outcome = CopyMacItemsToPc(request, image_->Volume(), *source_, report, memory);
    counter_ = memory.duplicateCounter;
    return outcome;
  }
  CopyOutcome Copy(const std::vector<std::string>& names) { return Copy(names, shell_); }
  void Use(Translation translation, TranslationType type = TranslationType::kDataFork) {
    preferences_.translation = translation;
    // The preference holds the type as a plain number, so the enum is cast on the way in.
    preferences_.translationType = static_cast<uint32_t>(type);
  }
  // Every item of the PC folder, folders ending in "/", hidden ones too.
  std::vector<std::string> PcItems() const {
    std::vector<std::string> items;
    // The iterator includes dot names and does not descend through directory links. A link to a
    // folder is listed, but what it points at is not.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
      items.push_back(std::filesystem::relative(entry.path(), dir_.Path()).string() +
                      (entry.is_directory() ? "/" : ""));
    }
    // Sorted, so ElementsAre can state the expected items in lexical order.
    std::sort(items.begin(), items.end());
    return items;
  }

  TempDir dir_;
  std::string pc_;
  std::unique_ptr<MountedImage> image_;
  std::unique_ptr<DamagingSource> source_;
  ScriptedShell shell_;
  Preferences preferences_;
  // Starts at zero in every test, since each test gets a new fixture.
  uint32_t counter_ = 0;
};

TEST_F(CopyToPc, NamesAndContentsUnderEachTranslation) {
  struct Case {
    Translation translation;
    TranslationType type;
    std::string macName;
    std::string pcName;
    std::vector<uint8_t> content;  // empty: not compared here
  };
  const Case cases[] = {
      {Translation::kMacBinary, {}, "  Letter  ", "Letter.BIN", {}},
      {Translation::kManual, TranslationType::kDataFork, "  Letter  ", "Letter", Bytes("letter")},
      {Translation::kMacBinary, {}, "LETTER.BIN", "LETTER.BIN", {}},
      {Translation::kBinHex, {}, "A", "A.HQX", {}},
      {Translation::kAutoDetect, {}, "Notes", "Notes.TXT", Bytes("one\r\ntwo\r\n")},
      {Translation::kAutoDetect, {}, "Paint", "Paint.PCX", ToPcx(MacPaintPicture())},
      {Translation::kAutoDetect, {}, "A", "A.DOC", Bytes("a")},
      {Translation::kManual, TranslationType::kDataFork, "Slash/Name", "Slash:Name", Bytes("s")},
      {Translation::kManual, TranslationType::kAsciiText, "Notes", "Notes", Bytes("one\r\ntwo\r\n")},
      {Translation::kManual, TranslationType::kResourceFork, "Both", "Both", MixedBytes(3000, 2)},
  };
  // Each case empties the target first, so the one expected item shows exactly the name that case
  // produced.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcName);
    std::filesystem::remove_all(pc_);
    std::filesystem::create_directory(pc_);
    Use(c.translation, c.type);
    EXPECT_EQ(Copy({c.macName}).filesCopied, 1u);
    EXPECT_THAT(PcItems(), ElementsAre(c.pcName));
    // An empty `content` skips the byte check, used where the output is an encoded container whose
    // bytes are checked elsewhere.
    if (!c.content.empty()) {
      EXPECT_EQ(ReadFileBytes(dir_.File(c.pcName)), c.content);
    }
  }
  // None of the cases, including the renamed and translated ones, may raise a message.
  EXPECT_THAT(shell_.Messages(), IsEmpty());
  // Auto-Detect reports the last detected type.
  Use(Translation::kAutoDetect, TranslationType::kResourceFork);
  // The type preference is set to resource fork, yet Auto-Detect reports the type found from the
  // file itself.
  EXPECT_EQ(Copy({"Paint"}).detectedType, TranslationType::kMacPaintPcx);
}

TEST_F(CopyToPc, MacBinaryAndBinHexCarryBothForksTypeAndCreator) {
  Use(Translation::kMacBinary);
  // Both copies go to the same folder; the ".BIN" and ".HQX" suffixes keep them apart.
  Copy({"Both"});
  Use(Translation::kBinHex);
  Copy({"Both"});
  const std::optional<MacBinaryFile> bin = DecodeMacBinary(ReadFileBytes(dir_.File("Both.BIN")));
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->name, "Both");
  EXPECT_EQ(bin->type, "APPL");
  EXPECT_EQ(bin->creator, "WORK");
  EXPECT_EQ(bin->data, MixedBytes(40000, 1));
  EXPECT_EQ(bin->resource, MixedBytes(3000, 2));
  const DecodedFile hqx = DecodeBinHexBytes(ReadFileBytes(dir_.File("Both.HQX")));
  EXPECT_EQ(hqx.status, TransferStatus::kOk);
  EXPECT_EQ(hqx.header.MacName(), "Both");
  EXPECT_EQ(hqx.data, MixedBytes(40000, 1));
  EXPECT_EQ(hqx.resource, MixedBytes(3000, 2));
  // Item lines and progress: (40000 + 3000) / 16384 + 1 pieces.
  EXPECT_THAT(shell_.Transcript(),
              ::testing::IsSupersetOf(
                  {"progress open: Copying Macintosh Files...",
                   "progress item: Translating Macintosh file 'Both' to the PC in MacBinary II format...",
                   "progress item: Translating Macintosh file 'Both' to the PC in BinHex format...",
                   "progress range 3", "progress position 3"}));
}

TEST_F(CopyToPc, NumberedNamesSkipEveryNameInUse) {
  // Overwrite is off, so an existing name must get a numbered alternative.
  Use(Translation::kMacBinary);
  preferences_.overwriteDupFiles = false;
  // A file the copy did not write sits on the second numbered name. The runs must step past it and
  // leave its bytes alone, giving "A.BIN", "A (0).BIN", then "A (2).BIN".
  WriteFileBytes(dir_.File("A (1).BIN"), Bytes("keep me"));
  for (int run = 0; run < 3; ++run) Copy({"A"});
  EXPECT_THAT(PcItems(), ElementsAre("A (0).BIN", "A (1).BIN", "A (2).BIN", "A.BIN"));
  EXPECT_EQ(ReadFileBytes(dir_.File("A (1).BIN")), Bytes("keep me"));
  EXPECT_TRUE(DecodeMacBinary(ReadFileBytes(dir_.File("A (2).BIN"))));

  // With overwrite on, the file of that name is replaced without a question.
  preferences_.overwriteDupFiles = true;
  WriteFileBytes(dir_.File("A.BIN"), Bytes("old"));
  Copy({"A"});
  // The old "A.BIN" held raw text; it now decodes as MacBinary with the Mac data fork, so it was
  // replaced.
  EXPECT_EQ(DecodeMacBinary(ReadFileBytes(dir_.File("A.BIN")))->data, Bytes("a"));
  EXPECT_THAT(shell_.Messages(), IsEmpty());
}

TEST_F(CopyToPc, WithoutAutomaticNamingTheSaveDialogChoosesTheTarget) {
  Use(Translation::kMacBinary);
  preferences_.autoFileNaming = false;
  // The first dialog, for "  Letter  ", returns a path. The second, for "A", returns nothing, as
  // when the user dismisses the dialog. That item is neither copied nor counted as a failure.
  shell_.AnswerNextSaveDialog(dir_.File("chosen.bin"));
  shell_.AnswerNextSaveDialog(std::nullopt);
  const CopyOutcome outcome = Copy({"  Letter  ", "A"});
  EXPECT_EQ(outcome.filesCopied, 1u);
  EXPECT_EQ(outcome.failures, 0u);
  EXPECT_THAT(PcItems(), ElementsAre("chosen.bin"));
  ASSERT_EQ(shell_.SaveRequests().size(), 2u);
  const SaveFileRequest& request = shell_.SaveRequests()[0];
  EXPECT_EQ(request.title, "Select a Filename");
  EXPECT_EQ(request.initialFolder, pc_);
  // The proposed name is the trimmed name with the translation's suffix, as automatic naming would
  // make it.
  EXPECT_EQ(request.initialName, "Letter.BIN");
  EXPECT_TRUE(request.confirmOverwrite);
  ASSERT_EQ(request.filters.size(), 5u);
  EXPECT_EQ(request.filters[1].label, "MacBinary II (*.BIN)");
  EXPECT_EQ(request.filters[4].pattern, "*.tif");
  // The arrow while the dialog is up, the wait cursor again after.
  const std::vector<std::string>& t = shell_.Transcript();
  // Finds the dialog's line in the transcript to check the cursor lines on each side of it.
  const auto save = std::find(t.begin(), t.end(), "save Select a Filename in " + pc_ + " as Letter.BIN");
  // Both neighbours must exist before they are dereferenced below.
  ASSERT_TRUE(save > t.begin() && save + 1 < t.end());
  EXPECT_EQ(*(save - 1), "cursor arrow");
  EXPECT_EQ(*(save + 1), "cursor wait");
}

TEST_F(CopyToPc, FoldersSideBySideArriveWholeInTheFolderShown) {
  Use(Translation::kManual);
  const CopyOutcome outcome = Copy({"F1:", "F2:"});
  // Three files in all: x in F1, then y and Inner:z in F2.
  EXPECT_EQ(outcome.filesCopied, 3u);
  EXPECT_THAT(PcItems(), ElementsAre("F1/", "F1/x", "F2/", "F2/Inner/", "F2/Inner/z", "F2/y"));
  EXPECT_THAT(shell_.Transcript(), ::testing::Contains("progress item: Creating PC folder F2..."));
}

TEST_F(CopyToPc, ADamagedFolderIsReportedAndTheRestCopied) {
  Use(Translation::kManual);
  // The first entry listed in F2 has F2 as its parent, so its parentId is F2's folder id. Only
  // F2's listing fails.
  source_->damaged = ListFolder(image_->Volume(), "F2")[0].parentId;
  const CopyOutcome outcome = Copy({"F1:", "F2:"});
  EXPECT_EQ(outcome.failures, 1u);
  EXPECT_THAT(shell_.Messages(),
              ElementsAre(Status("Error reading Macintosh folder 'F2': the catalog is damaged!")));
  // F2 is still created on the PC before its listing fails, but it stays empty; F1 is copied in
  // full.
  EXPECT_THAT(PcItems(), ElementsAre("F1/", "F1/x", "F2/"));
}

TEST_F(CopyToPc, AReadOnlyPcFolderFailsEachFileAndKeepsWhatIsThere) {
  Use(Translation::kManual);
  MakePcTree(pc_, {"ro/Notes"});
  WriteFileBytes(dir_.File("ro/Notes"), Bytes("mine"));
  // Read and search only: names in "ro" can be looked up but none can be created, so every file
  // fails.
  std::filesystem::permissions(dir_.File("ro"), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
  RunWithFilePermissions(dir_.Path(), [&] {
    ScriptedShell shell;
    // Copies into "ro", where "Notes" already exists and "A" does not; both fail with the same
    // message.
    pc_ = dir_.File("ro");
    const CopyOutcome outcome = Copy({"Notes", "A"}, shell);
    EXPECT_EQ(outcome.failures, 2u);
    EXPECT_THAT(shell.Messages(), ElementsAre(Status("Unable to open PC file!"),
                                              Status("Unable to open PC file!")));
  });
  std::filesystem::permissions(dir_.File("ro"), std::filesystem::perms::owner_all);
  // Only the earlier file remains in "ro", so neither failure left a partly written file behind.
  EXPECT_THAT(PcItems(), ElementsAre("ro/", "ro/Notes"));
  EXPECT_EQ(ReadFileBytes(dir_.File("ro/Notes")), Bytes("mine"));
}

// A PC file that cannot be opened for writing is not replaced: it keeps its bytes and its
// mode, and the item fails naming the Macintosh item.
TEST_F(CopyToPc, AReadOnlyPcFileIsNotReplaced) {
  Use(Translation::kManual);
  WriteFileBytes(dir_.File("Notes"), Bytes("mine"));
  namespace fs = std::filesystem;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // Only the file is read-only; the folder stays writable, so the copy could write a new file
  // beside it.
  fs::permissions(dir_.File("Notes"), readOnly);
  RunWithFilePermissions(dir_.Path(), [&] {
    ScriptedShell shell;
    const CopyOutcome outcome = Copy({"Notes", "A"}, shell);
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(outcome.filesCopied, 1u);
    EXPECT_THAT(shell.Messages(), ElementsAre(Status("Unable to open PC file!")));
    EXPECT_THAT(shell.MessageItems(), ElementsAre("Notes"));
  });
  EXPECT_EQ(ReadFileBytes(dir_.File("Notes")), Bytes("mine"));
  // The mode is checked as well as the bytes, so the file was neither rewritten nor recreated.
  EXPECT_EQ(fs::status(dir_.File("Notes")).permissions(), readOnly);
  EXPECT_EQ(ReadFileBytes(dir_.File("A")), Bytes("a"));
}

// The names of everything below `folder` (links not followed), sorted.
std::vector<std::string> NamesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only the last path part is kept, so names deeper down appear without their folders.
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Nothing in the target is followed: a link where a folder goes is an error naming it and
// nothing is written through it; a link where a file goes is replaced by the file.
TEST_F(CopyToPc, LinksInTheTargetAreNeverWrittenThrough) {
  Use(Translation::kManual);
  TempDir outside;
  MakePcTree(outside.Path().string(), {"kept"});
  // F2 on the PC is a link to a folder outside the target, where the copy of F2 would go.
  std::filesystem::create_directory_symlink(outside.Path(), dir_.Path() / "F2");
  // "A" on the PC is a link to a file outside. Copying "A" replaces the link itself with a regular
  // file and leaves the outside file alone.
  std::filesystem::create_symlink(outside.File("kept"), dir_.Path() / "A");
  const CopyOutcome outcome = Copy({"A", "F1:", "F2:"});
  // The two copied files are "A" and F1's x. The one failure is F2, reported under its Mac name.
  EXPECT_EQ(outcome.filesCopied, 2u);
  EXPECT_EQ(outcome.failures, 1u);
  EXPECT_THAT(shell_.Messages(),
              ElementsAre(Status("Error creating PC folder: a link of that name is there, and "
                                 "copies are not written through links!")));
  EXPECT_THAT(shell_.MessageItems(), ElementsAre("F2"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path() / "F2"));
  EXPECT_EQ(ReadFileBytes(dir_.File("F1/x")), Bytes("x"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.Path() / "A"));
  EXPECT_EQ(ReadFileBytes(dir_.File("A")), Bytes("a"));
  EXPECT_THAT(NamesBelow(outside.Path()), ElementsAre("kept"));
  EXPECT_EQ(ReadFileBytes(outside.File("kept")), Bytes("kept"));
}

// Names in the way of the hidden name a file is first written under (left by another
// program, or a link to somewhere else) are stepped round, never written through.
TEST_F(CopyToPc, WhatHasTheHiddenWritingNameIsLeftAlone) {
  Use(Translation::kManual);
  TempDir outside;
  MakePcTree(outside.Path().string(), {"kept"});
  // Two names the copy might use for its hidden working file are already taken: one by a plain
  // file, one by a link outside.
  WriteFileBytes(dir_.File(".A.tessaport-part"), Bytes("theirs"));
  std::filesystem::create_symlink(outside.File("kept"), dir_.Path() / ".A.tessaport-part0");
  const CopyOutcome outcome = Copy({"A"});
  EXPECT_EQ(outcome.filesCopied, 1u);
  EXPECT_EQ(ReadFileBytes(dir_.File("A")), Bytes("a"));
  EXPECT_EQ(ReadFileBytes(dir_.File(".A.tessaport-part")), Bytes("theirs"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path() / ".A.tessaport-part0"));
  EXPECT_EQ(ReadFileBytes(outside.File("kept")), Bytes("kept"));
  // Only the two names that were already there and the finished "A" remain, so the working file
  // became "A" and nothing extra was left.
  EXPECT_THAT(NamesBelow(dir_.Path()), ElementsAre(".A.tessaport-part", ".A.tessaport-part0", "A"));
}

TEST_F(CopyToPc, CancelRemovesTheFileInTransitAndKeepsTheOldOne) {
  Use(Translation::kManual);
  WriteFileBytes(dir_.File("Large"), Bytes("old large"));
  // With progress counted across all items, A ends at position 1 and Large runs from 2 to 14, so
  // position 4 falls inside Large.
  shell_.CancelAtPosition(4);  // A has 1 piece; Large 13
  const CopyOutcome outcome = Copy({"A", "Large", "Notes"});
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.filesCopied, 1u);
  // Notes is never reached. Large is the old file, because the partly written copy is removed
  // instead of replacing it.
  EXPECT_THAT(PcItems(), ElementsAre("A", "Large"));
  EXPECT_EQ(ReadFileBytes(dir_.File("Large")), Bytes("old large"));
  EXPECT_THAT(shell_.Messages(), IsEmpty());
}

}  // namespace
}  // namespace tessaport::testing

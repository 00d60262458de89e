// Copy to Macintosh over a volume in memory: names, every translation, the checks made
// before the volume is touched, failures that end one item, Cancel and progress.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "fixtures/macbinary_file.h"
#include "fixtures/memory_mac_target.h"
#include "fixtures/pc_tree.h"
#include "fixtures/scripted_shell.h"
#include "fixtures/temp_dir.h"
#include "transfer/binhex.h"
#include "transfer/copy_to_mac.h"
#include "transfer/file_type_tables.h"
#include "transfer/pcx_header.h"
#include "transfer/picture_test_support.h"
#include "transfer/transfer_test_support.h"
#include "ui/list_selection.h"
#include "ui/session_copy_engine.h"
#include "ui/shell_copy_report.h"

namespace tessaport::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the transcript line that ScriptedShell records for a message, so tests can compare whole
// message lines.
std::string Status(std::string_view text) { return "message Status/exclamation/ok: " + std::string(text); }

// Each test copies items from a temporary PC folder to an in-memory Macintosh volume. The request
// is built the way the user interface builds it, from a ListModel selection and the preferences.
class CopyToMac : public ::testing::Test {
 protected:
  // autoFileNaming is set before any test body runs, and Request passes it on through
  // CopyOptionsOf.
  CopyToMac() { preferences_.autoFileNaming = true; }

  // The absolute PC path of a name, which is also the form that outcomes and MessageItems report.
  std::string Pc(const std::string& name) const { return dir_.File(name); }
  // Creates the parent folders first so that names such as "F/a" can be written.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Pc(name)).parent_path());
    WriteFileBytes(Pc(name), bytes);
  }

  // Copies the named items of the PC folder (a name ending in "/" is a folder) into the
  // Macintosh folder `macFolder`.
  CopyOutcome Copy(const std::vector<std::string>& names, const std::string& macFolder = "") {
    // Row 0 is the folder's path row. Each name adds a row that is selected at once by its index,
    // RowCount() - 1.
    ListModel list;
    list.AddPathRow(dir_.Path().string());
    for (const std::string& name : names) {
      const bool folder = name.ends_with('/');
      list.AddRow(folder ? RowKind::kFolder : RowKind::kFile,
                  folder ? name.substr(0, name.size() - 1) : name);
      list.Select(list.RowCount() - 1);
    }
    // Dereferencing the optional assumes that `macFolder` names a folder that already exists on
    // mac_.
    return CopyPcItemsToMac(Request(list, *mac_.FolderId(macFolder)), mac_, report_);
  }
  CopyToMacRequest Request(const ListModel& list, uint32_t folderId) const {
    // Translation and options are read from preferences_ at each call, so a Use() made before Copy
    // takes effect.
    return {PcSelectionOf(list), folderId, CopyTranslationOf(preferences_), CopyOptionsOf(preferences_)};
  }
  void Use(Translation translation, TranslationType type = TranslationType::kDataFork) {
    preferences_.translation = translation;
    // The preference holds the type as a plain number.
    preferences_.translationType = static_cast<uint32_t>(type);
  }
  std::string Code(const FourCharCode& code) const { return {code.begin(), code.end()}; }

  TempDir dir_;
  ScriptedShell shell_;
  // report_ is declared after shell_, so shell_ is already constructed when report_ is built with
  // it.
  ShellCopyReport report_{shell_};
  Preferences preferences_;
  MemoryMacTarget mac_;
};

TEST_F(CopyToMac, ManualTypesGiveDataQurrAndTheirFork) {
  struct Case {
    TranslationType type;
    std::string content;
    std::string data;
    std::string resource;
  };
  // Traced cases: the data fork keeps the CRLF bytes; the resource fork case puts the same bytes
  // in the resource fork and leaves the data fork empty; ASCII text turns CRLF, LF and CR each
  // into one CR; data-and-resource on a plain PC file fills only the data fork.
  const Case cases[] = {
      {TranslationType::kDataFork, "a\r\nb", "a\r\nb", ""},
      {TranslationType::kResourceFork, "a\r\nb", "", "a\r\nb"},
      {TranslationType::kAsciiText, "one\r\ntwo\nthree\r", "one\rtwo\rthree\r", ""},
      {TranslationType::kDataAndResourceForks, "a\r\nb", "a\r\nb", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Use(Translation::kManual, c.type);
    // Every case writes and copies the same name, so each round replaces the file made by the
    // round before, and no message is shown for that.
    Write("Notes.TXT", Bytes(c.content));
    const CopyOutcome outcome = Copy({"Notes.TXT"});
    EXPECT_EQ(outcome.filesCopied, 1u);
    const MemoryMacFile* file = mac_.File("Notes.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Code(file->facts.type), "DATA");
    EXPECT_EQ(Code(file->facts.creator), "QURR");
    EXPECT_EQ(file->data, Bytes(c.data));
    EXPECT_EQ(file->resource, Bytes(c.resource));
  }
  EXPECT_THAT(shell_.Messages(), IsEmpty());
}

TEST_F(CopyToMac, NamesAreCutMappedAndRefusedWhenMacRomanLacksThem) {
  Use(Translation::kManual);
  // The 38-character name is cut to its first 31 characters.
  const std::string longName = "A name of forty characters, or so..txt";
  Write(longName, Bytes("x"));
  // The ':' becomes '/', and the two UTF-8 bytes at the end become one Mac Roman byte.
  Write("Mixed: caf\xC3\xA9", Bytes("y"));
  Write("\xE6\x97\xA5\xE6\x9C\xAC", Bytes("z"));  // no Mac Roman form
  Write("after", Bytes("w"));
  // The unmappable name fails on its own; "after", selected after it, is still copied.
  const CopyOutcome outcome = Copy({longName, "Mixed: caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "after"});
  EXPECT_EQ(outcome.filesCopied, 3u);
  EXPECT_EQ(outcome.failures, 1u);
  EXPECT_THAT(mac_.Items(), ElementsAre(longName.substr(0, 31), "Mixed/ caf\x8E", "after"));
  EXPECT_THAT(shell_.Messages(),
              ElementsAre(Status("The PC name '\xE6\x97\xA5\xE6\x9C\xAC' cannot be given to a "
                                 "Macintosh file or folder!")));
}

TEST_F(CopyToMac, MacBinaryAndBinHexTakeNameTypeCreatorAndForksFromTheirHeader) {
  // Flags 0x2100 hold the inited bit, 0x0100, beside 0x2000.
  MacBinaryFile original{"Report/1 \x8E", "APPL", "ttxt", 0x2100, MixedBytes(40000, 1),
                         MixedBytes(3000, 2)};
  Write("report.bin", EncodeMacBinary(original));
  TransferHeader header;
  {
    std::vector<uint8_t> bin = EncodeMacBinary(original);
    MemorySource source(bin);
    // Reads the header back from a MacBinary encoding so that the BinHex file carries the same
    // facts.
    ASSERT_EQ(ReadMacBinaryHeader(source, header), TransferStatus::kOk);
  }
  std::vector<uint8_t> hqx;
  {
    MemorySource data(original.data);
    MemorySource resource(original.resource);
    MemorySink sink(hqx);
    TransferHeader named = header;
    // Renamed so that the two copies land as separate files on the same volume.
    named.SetName("From BinHex");
    ASSERT_EQ(EncodeBinHex(named, data, resource, sink), TransferStatus::kOk);
  }
  Write("report.hqx", hqx);

  Use(Translation::kMacBinary);
  EXPECT_EQ(Copy({"report.bin"}).filesCopied, 1u);
  Use(Translation::kBinHex);
  EXPECT_EQ(Copy({"report.hqx"}).filesCopied, 1u);
  for (const char* name : {"Report/1 \x8E", "From BinHex"}) {
    const MemoryMacFile* file = mac_.File(name);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(Code(file->facts.type), "APPL");
    EXPECT_EQ(Code(file->facts.creator), "ttxt");
    EXPECT_EQ(file->data, original.data);
    EXPECT_EQ(file->resource, original.resource);
  }
  // The header's "inited" bit (0x0100) is not carried: the Finder places the icon anew.
  EXPECT_EQ(mac_.File("Report/1 \x8E")->facts.finderFlags, 0x2000);
  EXPECT_THAT(shell_.Messages(), IsEmpty());
}

// Flags describing the file go with it; "inited" and "on desk", which describe the desktop
// of the Macintosh it came from, do not. A header name ends at its first zero byte.
TEST_F(CopyToMac, HeaderFlagsArriveWithoutTheDesktopBitsAndNamesEndAtAZeroByte) {
  // hasBundle, custom icon, inited, shared, a colour label, on desk
  constexpr uint16_t kCarried = 0x2000 | 0x0400 | 0x0100 | 0x0040 | 0x000E | 0x0001;
  // kCarried without 0x0100 (inited) and 0x0001 (on desk).
  constexpr uint16_t kExpected = 0x2000 | 0x0400 | 0x0040 | 0x000E;
  // The explicit length of 29 keeps the zero byte and everything after it in the header name; the
  // Macintosh file must still be named "Paint".
  Write("app.bin", EncodeMacBinary({std::string("Paint\0\x7Fjunk from a C program!", 29),
                                    "APPL", "MPNT", kCarried, Bytes("data"), Bytes("rsrc")}));
  Write("app.hqx", BinHexText("Hex App", "APPL", "WORK", kCarried, Bytes("d"), Bytes("r")));
  Use(Translation::kMacBinary);
  EXPECT_EQ(Copy({"app.bin"}).filesCopied, 1u);
  Use(Translation::kBinHex);
  EXPECT_EQ(Copy({"app.hqx"}).filesCopied, 1u);
  EXPECT_THAT(mac_.Items(), ElementsAre("Hex App", "Paint"));
  EXPECT_EQ(mac_.File("Paint")->facts.finderFlags, kExpected);
  EXPECT_EQ(mac_.File("Hex App")->facts.finderFlags, kExpected);
  EXPECT_EQ(mac_.File("Hex App")->resource, Bytes("r"));
  EXPECT_THAT(shell_.Messages(), IsEmpty());
}

TEST_F(CopyToMac, AutoDetectTakesTheExtensionRowAndRemembersTheType) {
  // The remembered type is resource fork, but "blob", which has no extension, still comes out as a
  // data fork.
  Use(Translation::kAutoDetect, TranslationType::kResourceFork);
  Write("read.me.TXT", Bytes("a\r\nb\r\n"));
  Write("pic.pcx", MakePcx(PatternBitmap(576, 720, 1)));
  Write("blob", Bytes("raw\r\n"));
  EXPECT_EQ(Copy({"pic.pcx"}).detectedType, TranslationType::kMacPaintPcx);
  // Only the last extension, TXT, counts; the earlier dot in the name does not.
  EXPECT_EQ(Copy({"read.me.TXT"}).detectedType, TranslationType::kAsciiText);
  EXPECT_EQ(Copy({"blob"}).detectedType, TranslationType::kDataFork);

  const MemoryMacFile* text = mac_.File("read.me.TXT");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Code(text->facts.type), "TEXT");
  EXPECT_EQ(Code(text->facts.creator), "MACA");
  EXPECT_EQ(text->data, Bytes("a\rb\r"));
  const MemoryMacFile* picture = mac_.File("pic.pcx");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(Code(picture->facts.type), "PNTG");
  // ToMacPaint gives the expected translation of the same PCX bytes.
  EXPECT_EQ(picture->data, ToMacPaint(ReadFileBytes(Pc("pic.pcx"))));
  const MemoryMacFile* blob = mac_.File("blob");
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(Code(blob->facts.type), "DATA");
  EXPECT_EQ(Code(blob->facts.creator), "QURR");
  EXPECT_EQ(blob->data, Bytes("raw\r\n"));
  // Auto-detect still announces the translator it chose.
  EXPECT_THAT(shell_.Transcript(),
              ::testing::Contains("progress item: Translating PC ASCII Text file 'read.me.TXT' to "
                                  "the Macintosh..."));
}

// Each bad input gives its message before the volume is touched: the file of the same
// name that is already there stays whole, no file in transit is left, and the next item
// is copied.
TEST_F(CopyToMac, BadInputsEndOnlyTheirItemAndKeepTheExistingFile) {
  // One MacBinary file supplies each bad input: cut short, with a wrong first byte, and as BinHex
  // with a changed character or cut in half.
  MacBinaryFile good{"Target", "TEXT", "ttxt", 0, MixedBytes(5000, 3), MixedBytes(700, 4)};
  std::vector<uint8_t> shortForks = EncodeMacBinary(good);
  // Taking 300 bytes off the end leaves the forks shorter than the lengths in the header.
  shortForks.resize(shortForks.size() - 300);
  std::vector<uint8_t> notMacBinary = EncodeMacBinary(good);
  // A nonzero first byte makes the header not MacBinary II.
  notMacBinary[0] = 1;
  std::vector<uint8_t> hqx;
  {
    std::vector<uint8_t> bin = EncodeMacBinary(good);
    MemorySource source(bin);
    TransferHeader header;
    ASSERT_EQ(ReadMacBinaryHeader(source, header), TransferStatus::kOk);
    MemorySource data(good.data);
    MemorySource resource(good.resource);
    MemorySink sink(hqx);
    ASSERT_EQ(EncodeBinHex(header, data, resource, sink), TransferStatus::kOk);
  }
  std::vector<uint8_t> badCrc = hqx;
  // Changing the middle character keeps the header sound but breaks a fork CRC. Swapping A and B
  // keeps the character within the alphabet.
  badCrc[badCrc.size() / 2] = badCrc[badCrc.size() / 2] == 'A' ? 'B' : 'A';
  std::vector<uint8_t> truncated(hqx.begin(), hqx.begin() + static_cast<long>(hqx.size() / 2));
  std::vector<uint8_t> colourPcx = MakePcx(PatternBitmap(576, 720, 1));
  // Setting the bits-per-pixel field to 8 makes the PCX a colour picture.
  colourPcx[pcx::kBitsPerPixel] = 8;

  struct Case {
    const char* label;
    Translation translation;
    TranslationType type;
    std::vector<uint8_t> content;
    std::string_view message;
  };
  const Case cases[] = {
      {"not MacBinary", Translation::kMacBinary, {}, notMacBinary,
       "The selected file is not in MacBinary II format!"},
      {"forks shorter than the header", Translation::kMacBinary, {}, shortForks,
       "Error reading PC file!"},
      {"no BinHex header", Translation::kBinHex, {}, Bytes("plain text\n"),
       "The selected file is not in BinHex format!"},
      {"BinHex with a bad CRC", Translation::kBinHex, {}, badCrc, "Error reading PC file!"},
      {"truncated BinHex", Translation::kBinHex, {}, truncated, "Error reading PC file!"},
      {"short PCX", Translation::kManual, TranslationType::kMacPaintPcx, Bytes("PCX"),
       "The selected file is not a PCX file!"},
      {"colour PCX", Translation::kManual, TranslationType::kMacPaintPcx, colourPcx,
       "The selected file is not a monochrome PCX file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh volume holding an older "Target", whose forks must survive.
    MemoryMacTarget mac;
    mac.AddFile("Target", {{}, Bytes("old data"), Bytes("old rsrc")});
    ScriptedShell shell;
    Use(c.translation, c.type);
    // Under the manual modes the Macintosh name is the PC name.
    std::filesystem::remove_all(dir_.Path());
    std::filesystem::create_directories(dir_.Path());
    Write("Target", c.content);
    // The second item is a good input for the translation under test: a MacBinary file named
    // "Next", or a PCX for the manual cases. For BinHex it is an empty file that is never
    // selected.
    Write("Z next", c.translation == Translation::kMacBinary ? EncodeMacBinary({"Next", "TEXT", "ttxt", 0, Bytes("n"), {}})
                    : c.translation == Translation::kBinHex ? std::vector<uint8_t>{}
                                                              : MakePcx(PatternBitmap(576, 720, 1)));
    ListModel list;
    list.AddPathRow(dir_.Path().string());
    list.AddRow(RowKind::kFile, "Target");
    list.AddRow(RowKind::kFile, "Z next");
    list.Select(1);
    // Under BinHex only Target is selected.
    if (c.translation != Translation::kBinHex) list.Select(2);
    // A fresh report on a fresh shell, so the messages checked are only this case's.
    ShellCopyReport report(shell);
    const CopyOutcome outcome =
        CopyPcItemsToMac(Request(list, MemoryMacTarget::kRootId), mac, report);
    EXPECT_EQ(outcome.failures, 1u);
    // Exactly one message, and Target's old forks intact, show that the check ran before the
    // volume was touched.
    EXPECT_THAT(shell.Messages(), ElementsAre(Status(c.message)));
    ASSERT_NE(mac.File("Target"), nullptr);
    EXPECT_EQ(mac.File("Target")->data, Bytes("old data"));
    EXPECT_EQ(mac.File("Target")->resource, Bytes("old rsrc"));
    // Under MacBinary the next file takes the name "Next" from its header; under the manual modes
    // it keeps the PC name "Z next".
    const std::vector<std::string> expected =
        c.translation == Translation::kBinHex     ? std::vector<std::string>{"Target"}
        : c.translation == Translation::kMacBinary ? std::vector<std::string>{"Next", "Target"}
                                                   : std::vector<std::string>{"Target", "Z next"};
    EXPECT_EQ(mac.Items(), expected);
  }
}

TEST_F(CopyToMac, AFullOrLockedVolumeKeepsTheOldFileAndGoesOn) {
  Use(Translation::kManual);
  Write("big", MixedBytes(100000, 5));
  Write("small", Bytes("fits"));
  mac_.AddFile("big", {{}, Bytes("old"), {}});
  // 50,000 bytes of space: the 100,000-byte file cannot fit, but the 4-byte one can.
  mac_.SetSpace(50000);
  EXPECT_EQ(Copy({"big", "small"}).failures, 1u);
  EXPECT_THAT(shell_.Messages(),
              ElementsAre(Status("Error writing Macintosh file. Check disk space!")));
  EXPECT_THAT(mac_.Items(), ElementsAre("big", "small"));
  // The failed copy leaves the older "big" as it was.
  EXPECT_EQ(mac_.File("big")->data, Bytes("old"));
  EXPECT_EQ(mac_.File("small")->data, Bytes("fits"));

  ScriptedShell locked;
  // On a locked volume no file can be opened for output. A new shell keeps the earlier message out
  // of this check.
  mac_.SetLocked(true);
  ListModel list;
  list.AddPathRow(dir_.Path().string());
  list.AddRow(RowKind::kFile, "small");
  list.Select(1);
  ShellCopyReport report(locked);
  EXPECT_EQ(CopyPcItemsToMac(Request(list, MemoryMacTarget::kRootId), mac_, report).failures, 1u);
  EXPECT_THAT(locked.Messages(),
              ElementsAre(Status("Unable to open Macintosh file for output! Please verify that "
                                 "this disk is not write protected.")));
}

// Changes are settled every few hundred items. When settling fails, the files since the
// last settle count as failed under one message, the rest of a folder that went with them
// is skipped, and the copy goes on with the next folder.
// A group is settled once it holds 2,048 items or 16 MiB of data; when that fails, only the
// group's own items are lost, reported once, and the copy goes on.
TEST_F(CopyToMac, AFailedSettleLosesOnlyItsOwnItems) {
  Use(Translation::kManual);
  struct Case {
    const char* what;
    std::vector<std::string> files;  // in F, in this order
    size_t bytesEach;
    uint32_t lost;  // F's files copied before the first settle
  };
  std::vector<std::string> many;
  // Names run from f0000 to f2099, so their order by name is the order in which they are created.
  for (int i = 0; i < 2100; ++i) many.push_back(fmt::format("f{:04}", i));
  const Case cases[] = {
      {"by items (F and 2,047 of its files)", many, 0, 2047},
      {"by bytes (two files of 9 MiB)", {"a", "b", "c"}, 9u << 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir pc;
    std::filesystem::create_directories(pc.Path() / "F");
    std::filesystem::create_directories(pc.Path() / "G");
    for (const std::string& name : c.files) {
      WriteFileBytes(pc.Path() / "F" / name, std::vector<uint8_t>(c.bytesEach, 'x'));
    }
    WriteFileBytes(pc.Path() / "G" / "a", Bytes("a"));
    ScriptedShell shell;
    MemoryMacTarget mac;
    // An item already on the volume before the copy; the failed settle must not take it.
    mac.AddFile("kept", {{}, Bytes("old"), {}});
    // Only the first settle fails.
    mac.FailNextSettle();
    ListModel list;
    list.AddPathRow(pc.Path().string());
    list.AddRow(RowKind::kFolder, "F");
    list.AddRow(RowKind::kFolder, "G");
    list.Select(1);
    list.Select(2);
    ShellCopyReport report(shell);
    const CopyOutcome outcome =
        CopyPcItemsToMac(Request(list, MemoryMacTarget::kRootId), mac, report);
    // F's files after the failed settle have no folder to go to; G's file is copied.
    EXPECT_EQ(outcome.filesCopied, 1u);
    // Files skipped after the failed settle are not counted as failures; only the lost group's
    // files are.
    EXPECT_EQ(outcome.failures, c.lost);
    EXPECT_THAT(shell.Messages(),
                ElementsAre(Status("Error writing Macintosh file. Check disk space!")));
    // F is gone because it was in the lost group, while G was made in a later group.
    EXPECT_THAT(mac.Items(), ElementsAre("G:", "G:a", "kept"));
  }
}

TEST_F(CopyToMac, UnreadablePcFileAndReadOnlyNothingElseLost) {
  Use(Translation::kManual);
  Write("secret", Bytes("s"));
  Write("visible", Bytes("v"));
  // With no permissions at all, the PC file cannot be opened for reading.
  std::filesystem::permissions(Pc("secret"), std::filesystem::perms::none);
  RunWithFilePermissions(dir_.Path(), [&] {
    ScriptedShell shell;
    MemoryMacTarget mac;
    ListModel list;
    list.AddPathRow(dir_.Path().string());
    list.AddRow(RowKind::kFile, "secret");
    list.AddRow(RowKind::kFile, "visible");
    list.Select(1);
    list.Select(2);
    ShellCopyReport report(shell);
    // Only the unreadable file fails; the other selected file is copied.
    EXPECT_EQ(CopyPcItemsToMac(Request(list, MemoryMacTarget::kRootId), mac, report).failures, 1u);
    EXPECT_THAT(shell.Messages(), ElementsAre(Status("Unable to open PC file!")));
    EXPECT_THAT(mac.Items(), ElementsAre("visible"));
  });
}

TEST_F(CopyToMac, FoldersAreCopiedWholeAndMergeIntoOnesThatExist) {
  Use(Translation::kManual);
  // The trailing "/" in "F/E/" makes an empty folder. The names starting with "." give one hidden
  // file and one hidden folder.
  MakePcTree(dir_.Path().string(), {"F/b", "F/a", "F/.hidden", "F/G/c", "F/.dot/d", "F/E/", "x"});
  uint32_t existing = 0;
  // F exists on the volume before the copy, holding a file "a" that the copy must replace.
  ASSERT_EQ(mac_.CreateFolder(MemoryMacTarget::kRootId, "F", existing), FileResult::kOk);
  mac_.AddFile("F:a", {{}, Bytes("old"), {}});
  const CopyOutcome outcome = Copy({"F/", "x"});
  // Names beginning with "." are hidden on the PC: the walk leaves them out.
  EXPECT_EQ(outcome.filesCopied, 4u);
  // The empty folder E is made, but .hidden and .dot are not.
  EXPECT_THAT(mac_.Items(), ElementsAre("F:", "F:E:", "F:G:", "F:G:c", "F:a", "F:b", "x"));
  EXPECT_EQ(mac_.File("F:a")->data, ReadFileBytes(Pc("F/a")));
  // The existing folder is reused rather than made again.
  EXPECT_EQ(*mac_.FolderId("F"), existing);
  EXPECT_THAT(shell_.Messages(), IsEmpty());
  // Folders are announced as they are made.
  EXPECT_THAT(shell_.Transcript(), ::testing::Contains("progress item: Creating Macintosh folder G..."));
}

TEST_F(CopyToMac, AFolderThatCannotBeMadeIsReportedOnceAndItsFilesSkipped) {
  Use(Translation::kManual);
  MakePcTree(dir_.Path().string(), {"F/a", "F/b", "y"});
  // A file named F stands where the folder would go, so the folder cannot be made.
  mac_.AddFile("F", {{}, Bytes("a file named F"), {}});
  const CopyOutcome outcome = Copy({"F/", "y"});
  // The folder counts as one failure; its files a and b are not counted separately.
  EXPECT_EQ(outcome.failures, 1u);
  EXPECT_THAT(shell_.Messages(), ElementsAre(Status("Error creating Macintosh folder!")));
  EXPECT_THAT(mac_.Items(), ElementsAre("F", "y"));
}

// Only files and folders are copied: a pipe (reading it would wait for a writer), a socket
// and a device (here through a link) are left out with a message naming each. They count
// as no failure, and the files beside them are copied.
TEST_F(CopyToMac, PipesSocketsAndDevicesAreSkippedNamingEach) {
  Use(Translation::kManual);
  MakePcTree(dir_.Path().string(), {"F/a", "F/z"});
  const std::string pipe = Pc("F/pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The link points at /dev/null, which is a device.
  std::filesystem::create_symlink("/dev/null", Pc("F/device"));
  // Binding a Unix socket leaves a socket file at F/socket. sun_path must hold the path with its
  // terminating zero, which is checked first.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(Pc("F/socket").size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, Pc("F/socket").c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A writer that a copy reading the pipe meets (it would copy the pipe as an empty file);
  // released at the end when nobody opened the pipe.
  std::thread writer([&] {
    const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
  });
  const CopyOutcome outcome = Copy({"F/"});
  // A non-blocking read open releases the writer's blocked open when the copy never opened the
  // pipe. It must come before join, or join would wait forever.
  const int release = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  close(release);
  close(listener);

  EXPECT_EQ(outcome.filesCopied, 2u);
  EXPECT_EQ(outcome.failures, 0u);
  // Three skips, none of which counts as a failure.
  EXPECT_EQ(outcome.skipped, 3u);
  EXPECT_THAT(mac_.Items(), ElementsAre("F:", "F:a", "F:z"));
  const std::string skipped = Status(
      "Not copied: only files and folders are copied, and this is a pipe, socket or device.");
  EXPECT_THAT(shell_.Messages(), ElementsAre(skipped, skipped, skipped));
  // The messages come in name order: device, pipe, socket.
  EXPECT_THAT(shell_.MessageItems(), ElementsAre(Pc("F/device"), Pc("F/pipe"), Pc("F/socket")));
  // NotCopied lists the outcomes of items not copied, in the order they happened.
  const std::vector<const CopyItemOutcome*> notCopied = outcome.NotCopied();
  ASSERT_EQ(notCopied.size(), 3u);
  EXPECT_EQ(notCopied[0]->result, CopyItemResult::kSkipped);
  EXPECT_EQ(notCopied[0]->error, CopyError::kNotFileOrFolder);
  EXPECT_EQ(notCopied[1]->item, Pc("F/pipe"));
}

// Two PC items that come to one Macintosh name (names compared as the volume compares
// them, names cut to 31 characters): the later one fails naming both, the earlier one's
// file stays, and the rest is copied. A file that was on the volume before is replaced
// once, as ever.
TEST_F(CopyToMac, ItemsThatComeToOneMacNameNeverReplaceEachOther) {
  Use(Translation::kManual);
  const std::string longName(31, 'n');
  // README and ReadMe are equal as the volume compares names. The two long names are equal once
  // cut to 31 characters. Sub and sub are folders that collide the same way.
  MakePcTree(dir_.Path().string(),
             {"F/README", "F/ReadMe", "F/" + longName + "-one", "F/" + longName + "-two", "F/x",
              "F/Sub/a", "F/sub/b"});
  uint32_t existing = 0;
  // F and F:x exist beforehand; replacing x's old file counts as an ordinary copy.
  ASSERT_EQ(mac_.CreateFolder(MemoryMacTarget::kRootId, "F", existing), FileResult::kOk);
  mac_.AddFile("F:x", {{}, Bytes("old"), {}});
  const CopyOutcome outcome = Copy({"F/"});
  // Copied: README, the "-one" name, x and Sub/a. Failed: ReadMe, the "-two" name and the folder
  // sub, whose file b is not counted.
  EXPECT_EQ(outcome.filesCopied, 4u);
  EXPECT_EQ(outcome.failures, 3u);
  // Files come before folders, each in name order.
  EXPECT_THAT(shell_.MessageItems(),
              ElementsAre(Pc("F/" + longName + "-two"), Pc("F/ReadMe"), Pc("F/sub")));
  EXPECT_THAT(shell_.Messages(),
              ElementsAre(Status("Not copied: this copy has already written '" + longName +
                                 "' from '" + Pc("F/" + longName + "-one") + "'!"),
                          Status("Not copied: this copy has already written 'README' from '" +
                                 Pc("F/README") + "'!"),
                          Status("Not copied: this copy has already written 'Sub' from '" +
                                 Pc("F/Sub") + "'!")));
  EXPECT_EQ(mac_.File("F:README")->data, ReadFileBytes(Pc("F/README")));
  // The earlier item's file under the cut name is kept whole.
  EXPECT_EQ(mac_.File("F:" + longName)->data, ReadFileBytes(Pc("F/" + longName + "-one")));
  EXPECT_EQ(mac_.File("F:x")->data, ReadFileBytes(Pc("F/x")));
  // F:sub:b is absent because its folder failed.
  EXPECT_THAT(mac_.Items(),
              ElementsAre("F:", "F:README", "F:Sub:", "F:Sub:a", "F:" + longName, "F:x"));
}

TEST_F(CopyToMac, FolderLinksAreNotFollowed) {
  Use(Translation::kManual);
  MakePcTree(dir_.Path().string(), {"F/a"});
  // The link inside F points back at F itself, so following it would loop.
  std::filesystem::create_directory_symlink(dir_.Path() / "F", dir_.Path() / "F" / "loop");
  const CopyOutcome outcome = Copy({"F/"});
  // Only F/a is copied, and the link gets a single message.
  EXPECT_EQ(outcome.filesCopied, 1u);
  EXPECT_THAT(shell_.Messages(), ElementsAre(Status("'loop' is a link to a folder and is not copied!")));
  EXPECT_THAT(mac_.Items(), ElementsAre("F:", "F:a"));
}

TEST_F(CopyToMac, ProgressCountsPiecesAndCancelRemovesOnlyTheFileInTransit) {
  Use(Translation::kManual);
  Write("a", MixedBytes(40000, 6));  // 40000 / 16384 + 1 = 3 pieces
  // b is 100000 / 16384 + 1 = 7 pieces, which matches the progress range of 7.
  Write("b", MixedBytes(100000, 7));
  Write("c", Bytes("never"));
  // An older b on the volume must survive the cancel.
  mac_.AddFile("b", {{}, Bytes("old b"), {}});
  shell_.CancelAtPosition(5);  // a has 3 pieces: Cancel comes in b
  const CopyOutcome outcome = Copy({"a", "b", "c"});
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.filesCopied, 1u);
  EXPECT_THAT(shell_.Messages(), IsEmpty());
  // c never starts, and "b" is still the old file.
  EXPECT_THAT(mac_.Items(), ElementsAre("a", "b"));
  EXPECT_EQ(mac_.File("a")->data, ReadFileBytes(Pc("a")));
  EXPECT_EQ(mac_.File("b")->data, Bytes("old b"));
  const std::vector<std::string>& t = shell_.Transcript();
  // Positions restart at 0 for each file, so position 5 is reached only in b, after its fifth
  // piece. Cancel is then seen, progress closes, and c never appears.
  const std::vector<std::string> expected = {
      "cursor wait",
      "progress open: Copying PC Files...",
      "progress item: Translating PC file 'a' to the Macintosh with Data Fork translation...",
      "progress range 3",
      "progress position 0",
      "progress position 1",
      "progress position 2",
      "progress position 3",
      "progress item: Translating PC file 'b' to the Macintosh with Data Fork translation...",
      "progress range 7",
      "progress position 0",
      "progress position 1",
      "progress position 2",
      "progress position 3",
      "progress position 4",
      "progress position 5",
      "cancel pressed",
      "progress close",
      "cursor arrow"};
  EXPECT_EQ(t, expected);
}

}  // namespace
}  // namespace tessaport::testing

// The Format/Partition dialog's rules through the scripted Shell: the partition table's
// lines, the free megabytes, Add, Remove and Modify with their messages, the two
// sub-dialogs; and a format from the dialog, which writes the same bytes as the command
// line's format with the same table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "disk/big_endian.h"
#include "fixtures/cli_runner.h"
#include "fixtures/sample_volumes.h"
#include "hfs/mac_date.h"
#include "ui/main_commands.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// Three floppy drives of different classes and one disk; a floppy's class decides which sizes the
// floppy sub-dialog offers.
const FormatDrive kFloppy{0, 4, DriveClass::kFloppy1440K, "Floppy Disk Image #1 - a.img", 1474560, 1, false};
const FormatDrive kBigFloppy{1, 6, DriveClass::kFloppy2880K, "Floppy 2.88M", 2949120, 2, false};
const FormatDrive kSmallFloppy{2, 3, DriveClass::kFloppy720K, "Floppy 720K", 737280, 0, false};
// The disk's size appears both in bytes (1000 << 20) and as 1000 megabytes, the figure that the
// free count starts from.
const FormatDrive kDisk{512, 253, DriveClass::kScsiDisk, "Disk Image #1 - big.img", 1000ull << 20, 1000, false};

// The messages are compared whole, so any change to the editor's wording has to be made in these
// strings too.
const std::string kAddRefused =
    "message Error/exclamation/ok: All available drive space has been used or the maximum number "
    "of ten paritions has been exceeded. Please delete or reduce the size of a parition if you "
    "wish to add another.";
const std::string kTooBig =
    "message Status/exclamation/ok: Partition size is too big for this hard disk! Adjusting to "
    "largest size possible!";
const std::string kInvalid =
    "message Status/exclamation/ok: Invalid partition size! Partition size is being set to 1 "
    "megabyte.";

// For floppies, blanks are dropped from the name ("My Disk" becomes "MyDisk", " a b " becomes
// "ab"), the chosen index picks the size, and nullopt (Cancel) leaves the line as it was.
TEST(FormatEditorTest, FloppyDrives) {
  FormatEditor editor({kFloppy, kBigFloppy, kSmallFloppy, kDisk});
  EXPECT_EQ(editor.Lines(), Texts{"Untitled (1.44M)"});
  EXPECT_EQ(editor.FreeText(), "0M Free");
  EXPECT_FALSE(editor.AddEnabled());
  EXPECT_FALSE(editor.RemoveEnabled());
  EXPECT_TRUE(editor.ModifyEnabled());

  FormatEditor::FloppyEdit edit = editor.BeginFloppyEdit();
  EXPECT_EQ(edit.name, "Untitled");
  EXPECT_EQ(edit.sizes, (Texts{"720K Floppy", "1.44M Floppy"}));
  EXPECT_EQ(edit.selected, 1u);
  editor.EndFloppyEdit(std::pair<std::string, size_t>{"My Disk", 1});
  EXPECT_EQ(editor.Lines(), Texts{"MyDisk (1.44M)"});
  editor.EndFloppyEdit(std::nullopt);  // Cancel
  EXPECT_EQ(editor.Lines(), Texts{"MyDisk (1.44M)"});
  editor.EndFloppyEdit(std::pair<std::string, size_t>{" a b ", 0});
  EXPECT_EQ(editor.Lines(), Texts{"ab (720K)"});

  // Choosing another floppy resets the line to Untitled at that drive's largest size, and the size
  // list grows with its class: one size for 720K, three for 2.88M.
  editor.ChooseDrive(1);
  EXPECT_EQ(editor.Lines(), Texts{"Untitled (2.88M)"});
  EXPECT_EQ(editor.BeginFloppyEdit().sizes, (Texts{"720K Floppy", "1.44M Floppy", "2.88M Floppy"}));
  editor.ChooseDrive(2);
  EXPECT_EQ(editor.BeginFloppyEdit().sizes, Texts{"720K Floppy"});
  EXPECT_EQ(editor.Lines(), Texts{"Untitled (720K)"});
}

// Opened on a disk, the table starts empty; only choosing the disk from the list creates the
// whole-disk partition, which is why the test switches drives away and back.
TEST(FormatEditorTest, HardDiskTable) {
  ScriptedShell shell;
  FormatEditor editor({kDisk, kFloppy});
  // Opened on the disk: all of it free, an empty table.
  EXPECT_EQ(editor.FreeText(), "1000M Free");
  EXPECT_TRUE(editor.Lines().empty());
  EXPECT_TRUE(editor.AddEnabled());
  EXPECT_FALSE(editor.RemoveEnabled());
  EXPECT_FALSE(editor.ModifyEnabled());
  // Chosen from the list: one partition over the whole disk.
  editor.ChooseDrive(1);
  editor.ChooseDrive(0);
  EXPECT_EQ(editor.Lines(), Texts{"Untitled (1000M)"});
  EXPECT_EQ(editor.FreeText(), "0M Free");
  EXPECT_FALSE(editor.AddEnabled());
  EXPECT_TRUE(editor.RemoveEnabled());

  // 10 MB, then 2000 MB with 50 MB free: clamped to 60, nothing left.
  auto edit = editor.BeginPartitionEdit();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->size, "1000");
  editor.EndPartitionEdit("Big One", "950", shell);
  EXPECT_EQ(editor.FreeText(), "50M Free");
  EXPECT_TRUE(editor.AddEnabled());
  editor.Add(shell);
  editor.EndPartitionEdit("Second", "10", shell);
  EXPECT_EQ(editor.FreeText(), "40M Free");
  // The request is weighed against this partition's own 10 MB plus the 40 free, so 2000 is cut to
  // 50 with the too-big message, leaving 0 free.
  editor.EndPartitionEdit("Second", "2000", shell);
  EXPECT_EQ(editor.Lines(), (Texts{"BigOne (950M)", "Second (50M)"}));
  EXPECT_EQ(editor.FreeMegabytes(), 0u);
  EXPECT_FALSE(editor.AddEnabled());
  // Letters: 1 MB.
  editor.EndPartitionEdit("Second", "lots", shell);
  EXPECT_EQ(editor.Lines().back(), "Second (1M)");
  // Going from 50 MB to 1 MB gives 49 back to the free count; the two messages so far are the
  // clamp and the invalid size.
  EXPECT_EQ(editor.FreeText(), "49M Free");
  EXPECT_EQ(shell.Messages(), (Texts{kTooBig, kInvalid}));
}

// Ten Adds use 10 of the 12 MB, and Add is then refused because of the ten-partition limit, not
// for lack of space.
TEST(FormatEditorTest, AddRemoveAndTheFreeCount) {
  ScriptedShell shell;
  FormatDrive small = kDisk;
  small.megabytes = 12;
  FormatEditor editor({small});
  for (int i = 0; i < 10; ++i) editor.Add(shell);
  EXPECT_EQ(editor.Lines().size(), 10u);
  EXPECT_FALSE(editor.AddEnabled());  // ten partitions, 2 MB still free
  EXPECT_EQ(editor.FreeText(), "2M Free");
  editor.Add(shell);
  EXPECT_EQ(shell.Messages(), Texts{kAddRefused});

  // Removing the second of three moves the third up and gives its megabytes back.
  FormatEditor three({kDisk});
  for (int i = 0; i < 3; ++i) {
    three.Add(shell);
    three.EndPartitionEdit("P" + std::to_string(i), std::to_string(100 * (i + 1)), shell);
  }
  EXPECT_EQ(three.Lines(), (Texts{"P0 (100M)", "P1 (200M)", "P2 (300M)"}));
  three.SelectLine(1);
  three.Remove();
  EXPECT_EQ(three.Lines(), (Texts{"P0 (100M)", "P2 (300M)"}));
  EXPECT_EQ(three.FreeText(), "600M Free");
  // After Remove, the selection here lands on the line above the removed one.
  EXPECT_EQ(three.SelectedLine(), 0u);

  // A 0 MB partition while nothing is free: removing it enables Add, which then refuses.
  FormatEditor full({kDisk});
  full.ChooseDrive(0);
  full.Add(shell);  // refused: nothing free
  full.EndPartitionEdit("All", "1000", shell);
  EXPECT_EQ(full.FreeMegabytes(), 0u);
  full.EndPartitionEdit("All", "x", shell);  // 1 MB
  full.EndPartitionEdit("All", "999", shell);
  full.Remove();
  EXPECT_EQ(full.FreeMegabytes(), 1000u);
  EXPECT_TRUE(full.AddEnabled());
  // Invalid size with nothing free: the size becomes 0, the free count stays 0.
  full.Add(shell);
  full.EndPartitionEdit("Rest", "999", shell);
  full.SelectLine(0);
  full.EndPartitionEdit("Rest", "0", shell);
  full.Add(shell);
  // With Rest at 0 MB, all 1000 are free for Other, so the free count is 0 before the invalid size
  // is tried.
  full.EndPartitionEdit("Other", "1000", shell);
  full.SelectLine(0);
  full.EndPartitionEdit("Rest", "?", shell);
  EXPECT_EQ(full.FreeMegabytes(), 0u);
  EXPECT_EQ(full.Lines(), (Texts{"Rest (0M)", "Other (1000M)"}));
  full.Remove();  // removes the 0 MB partition
  EXPECT_TRUE(full.AddEnabled());
  full.Add(shell);
  EXPECT_EQ(shell.Messages().back(), kAddRefused);
}

// Byte offsets where two images differ other than in a Macintosh date of today.
std::vector<size_t> DifferencesBesideDates(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> differences;
  // Images of different lengths count as differing at offset 0, without a byte scan.
  if (a.size() != b.size()) return {0};
  const uint32_t now = MacDateNow();
  // A 4-byte value read with GetU32 counts as today when it is less than 86400 seconds (one day)
  // from MacDateNow on either side; a window running past the end is never a date.
  const auto isToday = [now](const std::vector<uint8_t>& bytes, size_t at) {
    if (at + 4 > bytes.size()) return false;
    const uint32_t value = GetU32(bytes.data() + at);
    return value + 86400 > now && value < now + 86400;
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    bool date = false;
    // A differing byte is forgiven when a 4-byte window that covers it holds a date of today in
    // both images; the window may start up to three bytes earlier. For example, a byte at offset
    // 10 tries windows starting at 7, 8, 9 and 10.
    for (size_t at = i >= 3 ? i - 3 : 0; at <= i && !date; ++at) date = isToday(a, at) && isToday(b, at);
    if (!date) differences.push_back(i);
  }
  return differences;
}

// Creates an empty file and extends it to the given size; resize_file fills the new bytes with
// zeros.
void MakeBlankImage(const std::string& path, uint64_t bytes) {
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, bytes);
}

// The dialog formats a blank 30 MB image with First at 10 MB and Second at 12 MB, and the command
// line formats an identical blank with "First:10" and "Second:12". The two images must then match
// apart from dates of today.
TEST(FormatCommandTest, FormatsAnAttachedImageAsTheCommandLineDoes) {
  ClientFixture f;
  const std::string floppy = f.dir.File("floppy.img");
  const std::string disk = f.dir.File("disk.img");
  const std::string cliDisk = f.dir.File("cli-disk.img");
  MakeBlankImage(floppy, 1474560);
  MakeBlankImage(disk, 30ull << 20);
  MakeBlankImage(cliDisk, 30ull << 20);
  ASSERT_TRUE(f.Start({floppy, disk}));

  // The answers are used in order: the first format() meets the No and leaves the status line
  // empty, and the second meets the Yes and formats.
  f.shell.AnswerNextQuestion(MessageAnswer::kNo);   // ConfirmFormats: not now
  f.shell.AnswerNextQuestion(MessageAnswer::kYes);  // then yes
  f.dialogs.formatClicks = [&](FormatEditor& editor, const std::function<void()>& format) {
    ASSERT_EQ(editor.Drives().size(), 2u);
    EXPECT_EQ(editor.Drives()[0].driveClass, DriveClass::kFloppy1440K);
    EXPECT_EQ(editor.Drives()[1].driveClass, DriveClass::kScsiDisk);
    // An image of 30 << 20 bytes shows up as 30 megabytes in the editor's drive list.
    EXPECT_EQ(editor.Drives()[1].megabytes, 30u);
    // Choosing the disk creates one whole-disk partition, which EndPartitionEdit then shrinks to
    // 10 MB, because the edit applies to the selected line.
    editor.ChooseDrive(1);
    editor.EndPartitionEdit("First", "10", f.shell);
    editor.Add(f.shell);
    editor.EndPartitionEdit("Second", "12", f.shell);
    EXPECT_EQ(editor.Lines(), (Texts{"First (10M)", "Second (12M)"}));
    format();
    EXPECT_EQ(editor.StatusLine(), "");
    format();
    EXPECT_EQ(editor.StatusLine(), "The disk was formatted.");
  };
  EXPECT_TRUE(RunCommand(CommandId::kFormat, f.client, f.shell, f.dialogs));
  const Texts messages = f.shell.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("message Confirmation/exclamation/yes-no: Format ", 0), 0u);
  // Both confirmations have the same text; the second is asked because the first was refused.
  EXPECT_EQ(messages[0], messages[1]) << messages[0];
  EXPECT_NE(messages[0].find("Everything on it will be erased"), std::string::npos);
  // Done: the new volumes are listed.
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"First <VOLUME>", "Second <VOLUME>"}));

  const CliRun cli = RunCliWith({"format", cliDisk, "First:10", "Second:12"});
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  EXPECT_TRUE(DifferencesBesideDates(ReadFileBytes(disk), ReadFileBytes(cliDisk)).empty());
}

}  // namespace
}  // namespace tessaport::testing

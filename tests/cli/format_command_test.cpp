// newimage and format on the command line: what they make (seen through scan), and every
// refusal with its exit code, its message and an untouched image.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/cli_runner.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

class FormatCommandTest : public ::testing::Test {
 protected:
  // Builds a blank image with newimage and expects exit 0 with no output at all. It uses EXPECT,
  // not ASSERT, so the path is returned and the test goes on even if the command failed.
  std::string Image(const std::string& name, const std::string& size) {
    const std::string path = dir.File(name);
    const CliRun run = RunCliWith({"newimage", path, size});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    return path;
  }
  // Only the exit code is checked here; the caller compares the returned stdout, and stderr is not
  // looked at.
  static std::string Scan(const std::string& image) {
    const CliRun run = RunCliWith({"scan", image});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }

  // Every image and missing path in a test sits in this folder, so the tests share no files.
  TempDir dir;
};

TEST_F(FormatCommandTest, FormatsFloppiesWholeDisksAndPartitionedDisks) {
  const std::string floppy = Image("floppy.img", "1440K");
  // The size "1440K" is counted in units of 1024 bytes: 1440 × 1024 = 1474560.
  EXPECT_EQ(std::filesystem::file_size(floppy), 1474560u);
  CliRun run = RunCliWith({"format", floppy, "Work"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  // A single whole-disk volume on a floppy gives exactly one scan line, ending with its name and
  // the volume tag.
  EXPECT_EQ(Scan(floppy), "0\t0\t4\t0\tWork <VOLUME>\n");
  const CliRun info = RunCliWith({"info", floppy});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out, "name: Work\nallocation block size: 512\nallocation blocks: 2874\n"
                      "free bytes: 1448960\nfiles: 0\nfolders: 0\nfile system: HFS\n");
  const CliRun ls = RunCliWith({"ls", "-a", floppy});
  EXPECT_EQ(ls.exitCode, 0) << ls.err;
  // The message shows only on failure; with -a the fresh root folder still lists nothing.
  EXPECT_EQ(ls.out, "") << "the root folder is empty";
  // Another medium, and a name with characters beyond ASCII (in Mac Roman on the disk).
  run = RunCliWith({"format", floppy, "R\xC3\xA9sum\xC3\xA9", "--medium", "720k"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Reformatting with --medium resizes the file itself: 720 × 1024 = 737280. The lowercase "720k"
  // is accepted.
  EXPECT_EQ(std::filesystem::file_size(floppy), 737280u);
  EXPECT_EQ(Scan(floppy), "0\t0\t3\t0\tR\xC3\xA9sum\xC3\xA9 <VOLUME>\n");

  const std::string disk800 = Image("disk.dsk", "800K");
  // An 800K image given no --medium is formatted as a whole-disk volume.
  EXPECT_EQ(RunCliWith({"format", disk800, "Old"}).exitCode, 0);
  EXPECT_EQ(Scan(disk800), "0\t512\t253\t0\tOld <VOLUME>\n");

  const std::string disk = Image("disk.hda", "20M");
  // Each partition is NAME:MB, and here 5 + 15 fills the 20M disk exactly, giving two scan lines
  // numbered 0 and 1.
  run = RunCliWith({"format", disk, "System:5", "Work:15"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Scan(disk), "0\t512\t253\t64\tSystem <VOLUME>\n"
                        "1\t512\t253\t10304\tWork <VOLUME>\n");
}

TEST_F(FormatCommandTest, UsageErrorsAreRefusedWithExitCode2AndWriteNothing) {
  const std::string disk = Image("disk.hda", "20M");
  const std::string floppy = Image("floppy.img", "1440K");
  // A snapshot of the blank disk lets the test prove afterwards that no refused command wrote to
  // it.
  const auto diskBefore = ReadFileBytes(disk);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each message only needs to be a prefix of stderr after the program's name. That is why several
  // cases give just the start of the message, and the bare "format disk" case gives an empty one,
  // which needs only the prefix.
  const Case cases[] = {
      {{"format", disk, "Two Words"},
       "'Two Words' is not a volume name: it must have 1 to 26 characters, no blanks and no "
       "colon"},
      {{"format", disk, "ThisNameHasTwentySevenChars"}, "'ThisNameHasTwentySevenChars' is not"},
      {{"format", disk, "\xE6\x97\xA5\xE6\x9C\xAC"},
       "'\xE6\x97\xA5\xE6\x9C\xAC' has characters that a Macintosh name cannot hold"},
      {{"format", disk, "A:0"}, "'A:0': the size must be a whole number of megabytes"},
      {{"format", disk, "A:x"}, "'A:x': the size"},
      {{"format", disk, "A:"}, "'A:': the size"},
      {{"format", disk, "A:-1"}, "'A:-1': the size"},
      {{"format", disk, ":5"}, "'' is not a volume name"},
      {{"format", disk, "A:5", "B"}, "give every partition as NAME:MB ('B' has no size)"},
      {{"format", disk, "A", "B"}, "give one NAME for a whole-disk volume, or NAME:MB"},
      {{"format", disk, "A:1", "B:1", "C:1", "D:1", "E:1", "F:1", "G:1", "H:1", "I:1", "J:1",
        "K:1"},
       "at most 10 partitions"},
      {{"format", floppy, "Work", "--medium", "1200K"}, "--medium takes 720K, 1440K or 2880K"},
      {{"format", disk, "A:5", "--medium", "720K"}, "--medium is for a whole-disk volume"},
      {{"format", disk, "Work", "--medium", "720K"}, "--medium is for floppy images"},
      {{"format", disk}, ""},
      {{"newimage", dir.File("x.img"), "1000K"}, "'1000K' is not an image size"},
      {{"newimage", dir.File("x.img"), "0M"}, "'0M' is not an image size"},
      {{"newimage", dir.File("x.img"), "12"}, "'12' is not an image size"},
      {{"newimage", dir.File("x.img"), "2G"}, "'2G' is not an image size"},
  };
  for (const Case& c : cases) {
    // The trace names each case by its last argument, so a failure shows which case it was.
    SCOPED_TRACE(c.arguments.back());
    const CliRun run = RunCliWith(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    // Calling rfind from position 0 can match only at the start, so a result of 0 means stderr
    // begins with the expected text.
    EXPECT_EQ(run.err.rfind("tessaport-cli: " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadFileBytes(disk), diskBefore);
  // Refused formats left the newimage floppy as all-zero bytes of its full 1440K size.
  EXPECT_EQ(ReadFileBytes(floppy), std::vector<uint8_t>(1474560));
  // No rejected newimage size created its file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.img")));
}

TEST_F(FormatCommandTest, FailedOperationsExitWith1AndWriteNothing) {
  const std::string disk = Image("disk.hda", "20M");
  // The disk is formatted first so that "before" holds a real volume for the failed commands to
  // leave alone.
  ASSERT_EQ(RunCliWith({"format", disk, "Old:20"}).exitCode, 0);
  const auto before = ReadFileBytes(disk);
  const std::string floppy = Image("floppy.img", "1440K");
  // A zero-filled file of 2048 × 400 = 819200 bytes with the .iso name stands in the CD image
  // case.
  WriteFileBytes(dir.File("cd.iso"), std::vector<uint8_t>(2048 * 400));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Each failure message gives the image path in full, so it is built from the same strings passed
  // as arguments. In the first case the sizes are 10 + 11 = 21 MB against a 20 MB disk.
  const Case cases[] = {
      {{"format", disk, "A:10", "B:11"},
       "cannot format '" + disk + "': the partitions (21 MB) do not fit on the disk (20 MB)"},
      {{"format", floppy, "A:1"},
       "cannot format '" + floppy + "': a floppy image holds one volume"},
      {{"format", dir.File("cd.iso"), "Work"},
       "cannot format '" + dir.File("cd.iso") + "': a CD image cannot be written"},
      {{"format", dir.File("none.img"), "Work"}, "cannot open '" + dir.File("none.img")},
      {{"newimage", disk, "1M"}, "'" + disk + "' exists (use --force to replace it)"},
      {{"newimage", dir.File("no/folder.img"), "1M"},
       "cannot make '" + dir.File("no/folder.img") + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const CliRun run = RunCliWith(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("tessaport-cli: " + c.message, 0), 0u) << run.err;
  }
  // Both images are unchanged, even after the attempted newimage over the existing disk.
  EXPECT_EQ(ReadFileBytes(disk), before);
  EXPECT_EQ(ReadFileBytes(floppy), std::vector<uint8_t>(1474560));

  // With --force the existing disk is replaced by 1M of zeros, which is 1048576 bytes.
  const CliRun replaced = RunCliWith({"newimage", disk, "1M", "--force"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(ReadFileBytes(disk), std::vector<uint8_t>(1048576));
}

}  // namespace
}  // namespace tessaport::testing

/*
 * Checks the scan command, which prints one tab-separated row per volume it finds, numbered across
 * all the images in the order they were given. With no image arguments it scans the drives of a
 * FakeMachine instead, names each device it could not open on stderr, and still exits 0 when it
 * finds no volume. Exit codes are checked too: 1 for an image that cannot be opened, 2 for bad
 * usage, and 0 for help.
 */
#include <gtest/gtest.h>

#include "fixtures/cli_runner.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/corpus.h"
#include "fixtures/fake_machine.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

TEST(ScanCommandTest, ListsTheVolumesOfTheImagesInOrder) {
  TempDir dir;
  // The floppy image is built before the corpus check, although that check may still skip the
  // test.
  DiskImageBuilder(2880).Volume(0, "R\x8Esum\x8E").Save(dir.File("floppy.img"));  // Résumé
  SKIP_WITHOUT_CORPUS();
  const std::string corpus = CorpusFile("images/");
  const CliRun run = RunCliWith({"scan", corpus + "macio-FormattedEmptyHFS5MB.hda",
                                 dir.File("floppy.img"), corpus + "cp2-apm-prodos-hfs.iso"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Rows are numbered across all three images in the order given, and the name Résumé is printed
  // as UTF-8.
  EXPECT_EQ(run.out,
            "0\t0\t4\t0\tR\xC3\xA9sum\xC3\xA9 <VOLUME>\n"
            "1\t256\t254\t1604\tNew Disk <VOLUME>\n"
            "2\t512\t253\t96\tUntitled <VOLUME>\n");
  EXPECT_EQ(run.err, "");
}

TEST(ScanCommandTest, ReportsBadInputWithTheRightExitCode) {
  TempDir dir;
  const CliRun missing = RunCliWith({"scan", dir.File("nothing.img")});
  EXPECT_EQ(missing.exitCode, 1);
  // The error must begin at position 0 with the prefix and the image path, and nothing may be
  // written to stdout.
  EXPECT_EQ(missing.err.rfind("tessaport-cli: cannot open '" + dir.File("nothing.img"), 0), 0u)
      << missing.err;
  EXPECT_EQ(missing.out, "");

  // Having no command at all, or an unknown command, counts as a usage error.
  EXPECT_EQ(RunCliWith({}).exitCode, 2);
  EXPECT_EQ(RunCliWith({"frobnicate"}).exitCode, 2);

  const CliRun help = RunCliWith({"scan", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage:"), std::string::npos);
}

TEST(ScanCommandTest, WithoutImagesScansTheMachinesDrivesAndSaysWhenItFindsNoVolume) {
  FakeMachine machine;
  // Both disks are all zeros. sdb also refuses to open with EACCES, so it is reported as skipped
  // with the system's message, and the scan still exits 0 after saying it found no volume.
  machine.AddDisk("sda", std::vector<uint8_t>(1 << 20), {.number = "8:0"});  // no HFS volume
  machine.AddDisk("sdb", std::vector<uint8_t>(1 << 20), {.number = "8:16"});
  machine.RefuseOpen("sdb", EACCES);
  const CliRun empty = RunCliWith({"scan"}, machine);
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "tessaport-cli: skipped " + machine.DevicePath("sdb") + ": cannot open " +
                           machine.DevicePath("sdb") + ": Permission denied\n"
                           "tessaport-cli: No Mac HFS volumes found!\n");

  FakeMachine withVolumes;
  withVolumes.AddFloppy("fd0", 4, std::nullopt, {});
  withVolumes.AddDisk("sdb", DiskImageBuilder(2048).Volume(0, "Card").Bytes(), {.number = "8:16"});
  const CliRun found = RunCliWith({"scan"}, withVolumes);
  EXPECT_EQ(found.exitCode, 0) << found.err;
  // The floppy's row shows its device name followed by a colon, and the rows from both drives are
  // numbered in one sequence.
  EXPECT_EQ(found.out, "0\t0\t4\t0\tfd0: <VOLUME>\n1\t129\t255\t0\tCard <VOLUME>\n");
  EXPECT_EQ(found.err, "");
}

}  // namespace
}  // namespace tessaport::testing

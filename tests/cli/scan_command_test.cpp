#include <gtest/gtest.h>

#include "fixtures/cli_runner.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/corpus.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

TEST(ScanCommandTest, ListsTheVolumesOfTheImagesInOrder) {
  TempDir dir;
  DiskImageBuilder(2880).Volume(0, "R\x8Esum\x8E").Save(dir.File("floppy.img"));  // Résumé
  SKIP_WITHOUT_CORPUS();
  const std::string corpus = CorpusFile("images/");
  const CliRun run = RunCliWith({"scan", corpus + "macio-FormattedEmptyHFS5MB.hda",
                                 dir.File("floppy.img"), corpus + "cp2-apm-prodos-hfs.iso"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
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
  EXPECT_EQ(missing.err.rfind("tessaport-cli: cannot open '" + dir.File("nothing.img"), 0), 0u)
      << missing.err;
  EXPECT_EQ(missing.out, "");

  const CliRun noImage = RunCliWith({"scan"});
  EXPECT_EQ(noImage.exitCode, 2);
  EXPECT_EQ(noImage.err.rfind("tessaport-cli: ", 0), 0u);

  EXPECT_EQ(RunCliWith({}).exitCode, 2);
  EXPECT_EQ(RunCliWith({"frobnicate"}).exitCode, 2);

  const CliRun help = RunCliWith({"scan", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage:"), std::string::npos);
}

}  // namespace
}  // namespace tessaport::testing

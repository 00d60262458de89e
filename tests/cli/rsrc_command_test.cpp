// tessaport-cli rsrc: the resources of files that hfsutils put on a volume.
#include <gtest/gtest.h>

#include "fixtures/cli_runner.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/resource_fork_builder.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// Turns text into bytes for resource data and for comparing extracted files.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class RsrcCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh hfsutils volume is used, and three files are put on it through MacBinary: Tool with
    // three resources, No Types with an empty resource map, and Plain with only a data fork.
    std::optional<HfsutilsImage> image = HfsutilsImage::Format(dir_.File("rsrc.img"), 800, "Rsrc");
    ASSERT_TRUE(image);
    // Each entry gives a type, an ID, an optional name in MacRoman, attribute bits and the data
    // bytes.
    const std::vector<BuiltResource> resources = {
        {"STR ", 128, "Hello", 0x20, Bytes("first")},
        {"ICN#", 128, std::nullopt, 0x00, std::vector<uint8_t>(256, 0xAA)},
        {"STR ", -1, "R\x8Esum\x8E", 0x40, Bytes("last string")},
    };
    ASSERT_TRUE(image->PutMacBinary("", {"Tool", "APPL", "Test", 0, {}, BuildResourceFork(resources)}));
    ASSERT_TRUE(image->PutMacBinary("", {"No Types", "rsrc", "RSED", 0, {}, BuildResourceFork({})}));
    ASSERT_TRUE(image->PutMacBinary("", {"Plain", "TEXT", "ttxt", 0, Bytes("text"), {}}));
    image_ = dir_.File("rsrc.img");
  }

  TempDir dir_;
  std::string image_;
};

TEST_F(RsrcCommand, ListsOneRowPerResourceInMapOrder) {
  const CliRun run = RunCliWith({"rsrc", image_, "Tool"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The ICN# resource was added second but is listed last, because rows follow the order of the
  // resource map, where both STR resources come first. The ID -1 is printed as signed, the
  // attribute 0x20 as 32 and 0x40 as 64, the name in UTF-8, and an unnamed resource leaves the
  // last column empty.
  EXPECT_EQ(run.out,
            "STR \t128\t0\t5\t32\tHello\n"
            "STR \t-1\t1\t11\t64\tR\u00e9sum\u00e9\n"
            "ICN#\t128\t0\t256\t0\t\n");
  // A resource fork whose map holds no types lists nothing and still succeeds.
  const CliRun empty = RunCliWith({"rsrc", image_, "No Types"});
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

TEST_F(RsrcCommand, ExtractsARowsDataWithoutItsLengthWord) {
  const std::string out = dir_.File("icon.bin");
  // Row numbers follow the listing above and count from 0: row 2 is the ICN#, row 1 the second
  // STR. Only the data bytes are written, without the length word.
  CliRun run = RunCliWith({"rsrc", image_, "Tool", "--extract", "2", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(out), std::vector<uint8_t>(256, 0xAA));
  run = RunCliWith({"rsrc", image_, "Tool", "--extract", "1", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(out), Bytes("last string"));
}

TEST_F(RsrcCommand, Failures) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Each case is appended to "rsrc image". With 3 rows, row 3 is out of range. A row that is not a
  // number is a usage error with exit code 2, and an output folder that does not exist fails when
  // the file is created.
  for (const Case& c : {
           Case{{"Plain"}, 1, "The selected Macintosh file has no resources!"},
           Case{{"Missing"}, 1, "no file 'Missing' on the volume"},
           Case{{"Tool", "--extract", "3", dir_.File("x")}, 1, "has no resource row 3 (it has 3)"},
           Case{{"Tool", "--extract", "one", dir_.File("x")}, 2, "is not a row number"},
           Case{{"Tool", "--extract", "0", dir_.File("no folder/x")}, 1, "cannot create"},
       }) {
    std::vector<std::string> args = {"rsrc", image_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCliWith(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tessaport::testing

// The command line on an MFS disk: info, ls, cat and get in every mode read it; the
// commands that write refuse it and leave the image as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/cli_runner.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/mfs_image_builder.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// Each test gets a fresh temporary directory holding an MFS image with two files, plus an empty
// output folder for get to write into.
class MfsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("mfs.img");
    // Letter has only a 1500-byte data fork. Paint has a 700-byte data fork and a 2100-byte
    // resource fork. Each fork comes from PatternBytes with its own seed, so the tests can rebuild
    // the expected bytes with the same calls.
    MfsImageBuilder("Tiny MFS")
        .Add({.name = "Letter", .data = PatternBytes(1500, 1), .resource = {}})
        .Add({.name = "Paint", .type = "APPL", .creator = "MPNT", .data = PatternBytes(700, 2),
              .resource = PatternBytes(2100, 3), .finderFlags = 0x2100})
        .Scattered()
        .Save(image_);
    // get writes into an existing folder, so the folder is created here and not left to the
    // command.
    out_ = dir_.File("out");
    std::filesystem::create_directory(out_);
  }

  // The whole image is read so that a test can compare it byte for byte before and after a
  // command.
  std::vector<uint8_t> ImageBytes() const { return ReadFileBytes(image_); }

  TempDir dir_;
  std::string image_;
  std::string out_;
};

TEST_F(MfsCommands, InfoLsAndCatReadTheDisk) {
  CliRun run = RunCliWith({"info", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // With 1024-byte blocks the forks take ceil(1500/1024)=2, ceil(700/1024)=1 and ceil(2100/1024)=3
  // blocks, 6 in all, so (391 - 6) * 1024 = 394240 bytes stay free.
  EXPECT_EQ(run.out, "name: Tiny MFS\nallocation block size: 1024\nallocation blocks: 391\n"
                     "free bytes: " + std::to_string((391 - 6) * 1024) +
                     "\nfiles: 2\nfolders: 0\nfile system: MFS\n");
  run = RunCliWith({"ls", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Letter\nPaint\n");
  // The lowercase "paint" still finds the file Paint, so name lookup here does not depend on case.
  run = RunCliWith({"cat", "--rsrc", image_, "paint"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), PatternBytes(2100, 3));
  run = RunCliWith({"cat", image_, "Nothing"});
  EXPECT_NE(run.exitCode, 0);
}

TEST_F(MfsCommands, GetCopiesOutInEveryMode) {
  // The "both" mode is expected to write the data fork followed directly by the resource fork into
  // a single file.
  std::vector<uint8_t> both = PatternBytes(700, 2);
  const std::vector<uint8_t> resource = PatternBytes(2100, 3);
  both.insert(both.end(), resource.begin(), resource.end());
  struct Case {
    const char* mode;
    const char* name;
    std::vector<uint8_t> expected;  // empty: MacBinary, checked below
  };
  // Only the macbinary case writes a file under another name (Paint.BIN), and it leaves expected
  // empty so the loop decodes it instead.
  const Case cases[] = {{"data", "Paint", PatternBytes(700, 2)}, {"rsrc", "Paint", resource},
                        {"both", "Paint", both},            {"macbinary", "Paint.BIN", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The folder is emptied for each mode, so a file left by an earlier mode cannot pass the check
    // for this one.
    std::filesystem::remove_all(out_);
    std::filesystem::create_directory(out_);
    const CliRun run = RunCliWith({"get", "-t", c.mode, image_, "Paint", out_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> got = ReadFileBytes(out_ + "/" + c.name);
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected);
      continue;
    }
    // A MacBinary file is decoded so its type, creator and both forks can be checked separately.
    const std::optional<MacBinaryFile> file = DecodeMacBinary(got);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->type, "APPL");
    EXPECT_EQ(file->creator, "MPNT");
    EXPECT_EQ(file->data, PatternBytes(700, 2));
    EXPECT_EQ(file->resource, resource);
  }
  // The whole disk with -r.
  std::filesystem::remove_all(out_);
  std::filesystem::create_directory(out_);
  // ":" names the root of the disk, so -r copies every file. Only Letter is checked, since Paint's
  // data fork was already checked above.
  const CliRun all = RunCliWith({"get", "-r", "-t", "data", image_, ":", out_});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(ReadFileBytes(out_ + "/Letter"), PatternBytes(1500, 1));
}

TEST_F(MfsCommands, WritingCommandsRefuseTheDisk) {
  const std::vector<uint8_t> before = ImageBytes();
  const std::string pcFile = dir_.File("note.txt");
  // An ordinary host file with CRLF line endings, used as the source for put.
  std::ofstream(pcFile) << "hello\r\n";
  const std::vector<std::vector<std::string>> commands = {
      {"mkdir", image_, "New"},
      {"rm", image_, "Letter"},
      {"mv", image_, "Letter", "Note"},
      {"settype", image_, "Letter", "--type", "ABCD"},
      {"put", image_, pcFile},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    const CliRun run = RunCliWith(command);
    EXPECT_NE(run.exitCode, 0);
    // Each writing command must fail with exit code 1 and explain that the MFS volume can only be
    // read.
    EXPECT_NE(run.err.find("MFS volume, which can only be read: nothing was changed"),
              std::string::npos)
        << run.err;
  }
  // After all five refusals the image must be unchanged, byte for byte.
  EXPECT_EQ(ImageBytes(), before);
}

}  // namespace
}  // namespace tessaport::testing

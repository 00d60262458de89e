// tessaport-cli get: files and folders that hfsutils put on a volume, copied to the PC in
// every mode and compared with what hfsutils reads of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/cli_runner.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/installed_tools.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "transfer/binhex.h"

namespace tessaport::testing {
namespace {

using ::testing::ElementsAre;

// Copies the characters into a byte vector; no terminator is added.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct BinHexForks {
  TransferStatus status;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
};

// The status keeps the first failure: DecodeForks runs only when ParseHeader returned kOk.
// Otherwise both fork vectors stay empty.
BinHexForks DecodeBinHex(const std::vector<uint8_t>& text) {
  BinHexForks forks{TransferStatus::kOk, {}, {}};
  MemorySource source(text);
  BinHexDecoder decoder(source);
  TransferHeader header;
  forks.status = decoder.ParseHeader(header);
  // The sinks are built over the struct's own fork vectors, which the test then compares with what
  // hfsutils reads.
  MemorySink data(forks.data);
  MemorySink resource(forks.resource);
  if (forks.status == TransferStatus::kOk) forks.status = decoder.DecodeForks(header, data, resource);
  return forks;
}

class GetCommand : public ::testing::Test {
 protected:
  // The whole fixture is skipped when hformat is missing. The volume is filled through hfsutils:
  // "Both" has a 70000-byte data fork, a 5000-byte resource fork and Finder flags 0x2000; "Notes"
  // has CR line ends; and "Tree:a/b" puts a slash inside a Macintosh name.
  void SetUp() override {
    SKIP_WITHOUT_TOOL("hformat");
    std::optional<HfsutilsImage> image = HfsutilsImage::Format(dir_.File("get.img"), 1440, "Get");
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->PutMacBinary("", {"Both", "APPL", "WORK", 0x2000, PatternBytes(70000, 1),
                                         PatternBytes(5000, 2)}));
    ASSERT_TRUE(image->PutMacBinary("", {"Notes", "TEXT", "ttxt", 0, Bytes("a\rb\r"), {}}));
    ASSERT_TRUE(image->MakeFolder("Tree"));
    ASSERT_TRUE(image->MakeFolder("Tree:Deep"));
    ASSERT_TRUE(image->PutData("Tree:Deep:c", Bytes("c")));
    ASSERT_TRUE(image->PutData("Tree:a/b", Bytes("ab")));
    // The image path is set only after every put succeeded. hfs_ keeps the hfsutils handle so
    // tests can read forks and add items later.
    image_ = dir_.File("get.img");
    hfs_.emplace(std::move(*image));
    out_ = dir_.File("out");
    std::filesystem::create_directory(out_);
  }
  // Lists everything under out_ by relative path, with folders marked by a trailing slash. The
  // list is sorted so ElementsAre can check a fixed order.
  std::vector<std::string> OutItems() const {
    std::vector<std::string> items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out_)) {
      items.push_back(std::filesystem::relative(entry.path(), out_).string() +
                      (entry.is_directory() ? "/" : ""));
    }
    std::sort(items.begin(), items.end());
    return items;
  }

  TempDir dir_;
  std::string image_;
  std::optional<HfsutilsImage> hfs_;
  std::string out_;
};

TEST_F(GetCommand, EveryModeGivesWhatHfsutilsReadsOfTheForks) {
  const std::vector<uint8_t> data = *hfs_->ReadData("Both");
  const std::vector<uint8_t> resource = *hfs_->ReadResource("Both");
  struct Case {
    std::string mode;
    std::string name;
    std::vector<uint8_t> expected;  // empty: decoded below
  };
  // The expected "both" output is the data fork followed directly by the resource fork.
  std::vector<uint8_t> both = data;
  both.insert(both.end(), resource.begin(), resource.end());
  const Case cases[] = {{"data", "Both", data},     {"rsrc", "Both", resource},
                        {"both", "Both", both},     {"auto", "Both.DAT", resource},
                        {"macbinary", "Both.BIN", {}}, {"binhex", "Both.HQX", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const CliRun run = RunCliWith({"get", "-t", c.mode, image_, "Both", out_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<uint8_t> got = ReadFileBytes(out_ + "/" + c.name);
    // Modes with expected bytes are compared raw; MacBinary and BinHex output is decoded and its
    // forks compared instead.
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected);
    } else if (c.mode == "macbinary") {
      const std::optional<MacBinaryFile> file = DecodeMacBinary(got);
      ASSERT_TRUE(file);
      EXPECT_EQ(file->type, "APPL");
      EXPECT_EQ(file->creator, "WORK");
      // Only the high byte of the Finder flags is compared against the 0x2000 the file was made
      // with.
      EXPECT_EQ(file->finderFlags & 0xFF00, 0x2000);
      EXPECT_EQ(file->data, data);
      EXPECT_EQ(file->resource, resource);
    } else {
      const BinHexForks file = DecodeBinHex(got);
      EXPECT_EQ(file.status, TransferStatus::kOk);
      EXPECT_EQ(file.data, data);
      EXPECT_EQ(file.resource, resource);
    }
  }
  // Text: carriage returns become CR LF; macpaint refuses what is no picture.
  CliRun run = RunCliWith({"get", "-t", "text", image_, "Notes", out_});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Each CR becomes CR LF: "a\rb\r" turns into "a\r\nb\r\n".
  EXPECT_EQ(ReadFileBytes(out_ + "/Notes"), Bytes("a\r\nb\r\n"));
  // --lf: lines end as Linux ends them.
  run = RunCliWith({"get", "-t", "text", "--lf", image_, "Notes", out_});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(out_ + "/Notes"), Bytes("a\nb\n"));
  // The text file is not a picture, so macpaint fails with exit 1 and the message shown.
  run = RunCliWith({"get", "-t", "macpaint", image_, "Notes", out_});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tessaport-cli: 'Notes': Error reading Macintosh file!\n");
}

// Each run is a new process: the numbering looks for a free name rather than remember.
TEST_F(GetCommand, NumberGivesFreeNamesRunAfterRun) {
  // The first run takes the plain name Notes.BIN; the later runs find it taken and use (0) and
  // then (1).
  for (int i = 0; i < 3; ++i) {
    const CliRun run = RunCliWith({"get", "-t", "macbinary", "--number", image_, "Notes", out_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_THAT(OutItems(), ElementsAre("Notes (0).BIN", "Notes (1).BIN", "Notes.BIN"));
  const CliRun run = RunCliWith({"get", "-t", "macbinary", image_, "Notes", out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Without --number the run makes no new name, so three items remain.
  EXPECT_EQ(OutItems().size(), 3u);
}

TEST_F(GetCommand, RecursiveCopiesFoldersAndTheRoot) {
  CliRun run = RunCliWith({"get", "-r", "-t", "data", image_, "Tree", out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The Macintosh name "a/b" comes out on the PC as "a:b".
  EXPECT_THAT(OutItems(), ElementsAre("Tree/", "Tree/Deep/", "Tree/Deep/c", "Tree/a:b"));
  std::filesystem::remove_all(out_);
  std::filesystem::create_directory(out_);
  // The argument ":" names the root, whose contents are copied without a folder of its own.
  run = RunCliWith({"get", "-r", "-t", "data", image_, ":", out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(OutItems(), ElementsAre("Both", "Notes", "Tree/", "Tree/Deep/", "Tree/Deep/c",
                                      "Tree/a:b"));
}

// A and A.BIN both become A.BIN in MacBinary: the later one fails naming both, whether
// they come in one folder or as two arguments; with --number it takes a numbered name.
TEST_F(GetCommand, AGetNeverReplacesWhatItWrote) {
  ASSERT_TRUE(hfs_->MakeFolder("Pair"));
  ASSERT_TRUE(hfs_->PutData("Pair:A", Bytes("first")));
  ASSERT_TRUE(hfs_->PutData("Pair:A.BIN", Bytes("second")));
  const std::string failed =
      "tessaport-cli: 'Pair:A.BIN': Not copied: this copy has already written 'A.BIN' from "
      "'Pair:A'!\n";
  // The same two files are given once as two arguments and once as their folder. Each round starts
  // from an empty out_.
  for (const std::vector<std::string>& items :
       {std::vector<std::string>{"Pair:A", "Pair:A.BIN"}, std::vector<std::string>{"Pair"}}) {
    std::filesystem::remove_all(out_);
    std::filesystem::create_directory(out_);
    std::vector<std::string> arguments = {"get", "-r", "-t", "macbinary", image_};
    arguments.insert(arguments.end(), items.begin(), items.end());
    arguments.push_back(out_);
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, failed);
    // Given as arguments, the files land in out_ itself; copied through the folder, they land in
    // out_/Pair.
    const std::string written = out_ + (items.size() == 1 ? "/Pair/A.BIN" : "/A.BIN");
    const std::optional<MacBinaryFile> file = DecodeMacBinary(ReadFileBytes(written));
    ASSERT_TRUE(file);
    // The first file written keeps the name, and the later one is refused rather than written over
    // it.
    EXPECT_EQ(file->data, Bytes("first"));
  }
  const CliRun run = RunCliWith({"get", "-t", "macbinary", "--number", image_, "Pair:A",
                                 "Pair:A.BIN", out_});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Pair/ remains from the last loop round. The new copy of A takes A.BIN, and with --number A.BIN
  // takes "A (0).BIN".
  EXPECT_THAT(OutItems(), ElementsAre("A (0).BIN", "A.BIN", "Pair/", "Pair/A.BIN"));
}

TEST_F(GetCommand, FailuresAreReportedAndTheOtherItemsCopied) {
  // The errors come in argument order, and Notes is still copied after the two failures.
  const CliRun run = RunCliWith({"get", "-t", "data", image_, "Missing", "Tree", "Notes", out_});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "tessaport-cli: no item 'Missing' on the volume\n"
            "tessaport-cli: 'Tree' is a folder: use -r to copy it\n");
  EXPECT_THAT(OutItems(), ElementsAre("Notes"));
  // A destination folder that does not exist fails with exit 1.
  EXPECT_EQ(RunCliWith({"get", image_, "Notes", dir_.File("nowhere")}).exitCode, 1);
  // Giving only the image and a destination, with no item, is a usage error, exit 2.
  EXPECT_EQ(RunCliWith({"get", image_, out_}).exitCode, 2);
}

}  // namespace
}  // namespace tessaport::testing

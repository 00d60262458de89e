// The command line on an HFS+ volume: info, ls, cat and get read it (names shown in UTF-8,
// hard links as files); the commands that write refuse it; a damaged volume is named in
// the error. 7-Zip, which reads HFS+ too, gives the same names and fork bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "disk/big_endian.h"
#include "fixtures/cli_runner.h"
#include "fixtures/hfsplus_image_builder.h"
#include "fixtures/installed_tools.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

namespace fs = std::filesystem;

// Every file under `root`: its path from there and its bytes.
std::map<std::string, std::vector<uint8_t>> Files(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

class HfsPlusCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("plus.img");
    HfsPlusImageBuilder volume(u"Plus");
    const uint32_t root = HfsPlusImageBuilder::kRootId;
    volume.AddFile(root, u"Letter", {.data = PatternBytes(1500, 1)});
    volume.AddFile(root, u"Cafe\u0301", {.type = "APPL", .creator = "CAFE", .data = PatternBytes(9000, 2),
                                         .resource = PatternBytes(4100, 3), .finderFlags = 0x2100});
    const uint32_t docs = volume.AddFolder(root, u"Docs");
    volume.AddFile(docs, u"Inner", {.data = PatternBytes(700, 4)});
    volume.AddHardLinked({.data = PatternBytes(3000, 5)}, {{root, u"Linked"}});
    volume.BlockSize(512).Fragmented().Save(image_);
    out_ = dir_.File("out");
    fs::create_directory(out_);
  }

  TempDir dir_;
  std::string image_;
  std::string out_;
};

TEST_F(HfsPlusCommands, InfoLsAndCatReadTheVolume) {
  CliRun run = RunCliWith({"info", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("name: Plus\nallocation block size: 512\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nfiles: 5\nfolders: 2\nfile system: HFS+\n"), std::string::npos) << run.out;
  run = RunCliWith({"ls", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Docs\nCaf\xC3\xA9\nLetter\nLinked\n");
  run = RunCliWith({"cat", "--rsrc", image_, "caf\xC3\xA9"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), PatternBytes(4100, 3));
  run = RunCliWith({"cat", image_, "Linked"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), PatternBytes(3000, 5));
  run = RunCliWith({"cat", image_, "Docs:Inner"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), PatternBytes(700, 4));
}

TEST_F(HfsPlusCommands, GetCopiesOutWithTheMacintoshFacts) {
  const CliRun run = RunCliWith({"get", "-t", "macbinary", image_, "Caf\xC3\xA9", out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::optional<MacBinaryFile> file;
  for (const auto& [name, bytes] : Files(out_)) file = DecodeMacBinary(bytes);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "Caf\x8E");
  EXPECT_EQ(file->type, "APPL");
  EXPECT_EQ(file->data, PatternBytes(9000, 2));
  EXPECT_EQ(file->resource, PatternBytes(4100, 3));
}

TEST_F(HfsPlusCommands, WritingCommandsRefuseTheVolume) {
  const std::vector<uint8_t> before = ReadFileBytes(image_);
  const std::string pcFile = dir_.File("note.txt");
  std::ofstream(pcFile) << "hello\r\n";
  const std::vector<std::vector<std::string>> commands = {
      {"mkdir", image_, "New"}, {"rm", image_, "Letter"}, {"mv", image_, "Letter", "Note"},
      {"settype", image_, "Letter", "--type", "ABCD"}, {"put", image_, pcFile},
      {"check", "--repair", image_},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    const CliRun run = RunCliWith(command);
    EXPECT_NE(run.exitCode, 0);
    const std::string refusal = command[0] == "check"
                                    ? "is an HFS+ volume: check reads HFS volumes only"
                                    : "is an HFS+ volume, which can only be read: nothing was changed";
    EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFileBytes(image_), before);
}

TEST_F(HfsPlusCommands, ADamagedVolumeIsNamedInTheError) {
  std::vector<uint8_t> image = ReadFileBytes(image_);
  // The catalog's node size (its header record, at the catalog's first block).
  const uint32_t catalogBlock = GetU32(image.data() + 1024 + 272 + 16);
  PutU16(image.data() + size_t{catalogBlock} * 512 + 14 + 18, 1000);
  const std::string damaged = dir_.File("damaged.img");
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  const CliRun run = RunCliWith({"ls", damaged});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("'" + damaged + "'"), std::string::npos) << run.err;
}

TEST_F(HfsPlusCommands, SevenZipReadsTheSameNamesAndForks) {
  const std::string sevenZip = ToolInstalled("7zz") ? "7zz" : "7z";
  SKIP_WITHOUT_TOOL(sevenZip);
  const std::string theirs = dir_.File("7z");
  const ProcessResult extracted = RunProcess({sevenZip, "x", "-o" + theirs, image_});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
  std::map<std::string, std::vector<uint8_t>> expected;
  for (auto& [path, bytes] : Files(fs::path(theirs) / "Plus")) {
    std::string name = path;
    // 7-Zip shows the private metadata folder and hard links as the records they are.
    if (name.rfind("[HFS+ Private Data]", 0) == 0 || name == "Linked") continue;
    // Its names are the disk's, decomposed; its resource forks are NAME:rsrc.
    for (size_t at; (at = name.find("e\xCC\x81")) != std::string::npos;) name.replace(at, 3, "\xC3\xA9");
    if (name.size() > 5 && name.substr(name.size() - 5) == ":rsrc") {
      name = name.substr(0, name.size() - 5) + ".rsrc";
    }
    expected[name] = std::move(bytes);
  }
  ASSERT_EQ(expected.size(), 4u);
  const std::string data = out_ + "/data";
  const std::string rsrc = out_ + "/rsrc";
  fs::create_directory(data);
  fs::create_directory(rsrc);
  CliRun run = RunCliWith({"get", "-r", "-t", "data", image_, ":", data});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = RunCliWith({"get", "-t", "rsrc", image_, "Caf\xC3\xA9", rsrc});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::vector<uint8_t>> ours = Files(data);
  ours.erase("Linked");
  for (const auto& [name, bytes] : Files(rsrc)) ours[name.substr(0, name.find('.')) + ".rsrc"] = bytes;
  EXPECT_EQ(ours, expected);
}

}  // namespace
}  // namespace tessaport::testing

// The command line on an HFS+ volume: info, ls, cat and get read it (names shown and typed
// in UTF-8, hard links as files); the commands that write refuse it; a damaged volume is named in
// the error. 7-Zip and the HFS+ userland tools, which read HFS+ too, give the same names
// and fork bytes.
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

// A test on one HFS+ image in a folder of its own, with a folder to copy into.
class HfsPlusImageTest : public ::testing::Test {
 protected:
  void Use(const HfsPlusImageBuilder& volume) {
    image_ = dir_.File("plus.img");
    volume.Save(image_);
    out_ = dir_.File("out");
    fs::create_directory(out_);
  }

  // The files 7-Zip extracts from the image, by their paths in the volume's folder.
  std::map<std::string, std::vector<uint8_t>> SevenZipFiles(const std::string& sevenZip,
                                                            const std::string& volumeName) {
    const std::string theirs = dir_.File("7z");
    const ProcessResult extracted = RunProcess({sevenZip, "x", "-o" + theirs, image_});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
    return extracted.exitCode == 0 ? Files(fs::path(theirs) / volumeName)
                                   : std::map<std::string, std::vector<uint8_t>>{};
  }

  TempDir dir_;
  std::string image_;
  std::string out_;
};

class HfsPlusCommands : public HfsPlusImageTest {
 protected:
  void SetUp() override {
    HfsPlusImageBuilder volume(u"Plus");
    const uint32_t root = HfsPlusImageBuilder::kRootId;
    volume.AddFile(root, u"Letter", {.data = PatternBytes(1500, 1)});
    volume.AddFile(root, u"Cafe\u0301", {.type = "APPL", .creator = "CAFE", .data = PatternBytes(9000, 2),
                                         .resource = PatternBytes(4100, 3), .finderFlags = 0x2100});
    const uint32_t docs = volume.AddFolder(root, u"Docs");
    volume.AddFile(docs, u"Inner", {.data = PatternBytes(700, 4)});
    volume.AddHardLinked({.data = PatternBytes(3000, 5)}, {{root, u"Linked"}});
    Use(volume.BlockSize(512).Fragmented());
  }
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
  std::map<std::string, std::vector<uint8_t>> expected;
  for (auto& [path, bytes] : SevenZipFiles(sevenZip, "Plus")) {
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

// The HFS+ userland tools (hpmount, hpls, hpcopy) as a second reader. They read only
// volumes inside an HFS wrapper: on a bare volume hpmount looks for the alternate volume
// header in the disk's second sector and refuses it. Their names drop every character past
// ASCII, so this volume's names are ASCII. Each tool runs under `timeout`, with HOME in the
// test's folder (hpmount keeps its mount there).
TEST(HfsPlusUserlandTools, ReadTheSameNamesAndForks) {
  for (const char* tool : {"hpmount", "hpls", "hpcopy", "hpcd", "hpumount"}) SKIP_WITHOUT_TOOL(tool);
  TempDir dir;
  const std::string image = dir.File("wrapped.img");
  HfsPlusImageBuilder volume(u"Peer");
  const uint32_t root = HfsPlusImageBuilder::kRootId;
  volume.AddFile(root, u"Letter", {.data = PatternBytes(1500, 1)});
  volume.AddFile(root, u"Both Forks", {.type = "APPL", .creator = "BOTH", .data = PatternBytes(9000, 2),
                                       .resource = PatternBytes(4100, 3)});
  const uint32_t docs = volume.AddFolder(root, u"Docs");
  volume.AddFile(docs, u"Inner", {.data = PatternBytes(700, 4)});
  volume.BlockSize(512).Fragmented().Wrapped("Wrapper").Save(image);
  const std::vector<std::string> home = {"HOME=" + dir.Path().string()};
  const auto tool = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"timeout", "10"});
    return RunProcess(arguments, home);
  };
  const auto lines = [](const std::string& text) {
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      if (end > at) names.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto ours = [&](const std::string& path) { return lines(RunCliWith({"ls", image, path}).out); };

  ProcessResult run = tool({"hpmount", "-r", image});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = tool({"hpls", "-1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(lines(run.out), ours(":"));
  for (const auto& [name, data] : {std::pair<std::string, std::vector<uint8_t>>{"Letter", PatternBytes(1500, 1)},
                                   {"Both Forks", PatternBytes(9000, 2)}}) {
    const std::string copy = dir.File(name + ".data");
    run = tool({"hpcopy", "-r", name, copy});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(copy), data) << name;
    EXPECT_EQ(RunCliWith({"cat", image, name}).out, std::string(data.begin(), data.end()));
  }
  const std::string macBinary = dir.File("both.bin");
  run = tool({"hpcopy", "-m", "Both Forks", macBinary});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::optional<MacBinaryFile> both = DecodeMacBinary(ReadFileBytes(macBinary));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->resource, PatternBytes(4100, 3));
  const CliRun rsrc = RunCliWith({"cat", "--rsrc", image, "Both Forks"});
  EXPECT_EQ(std::vector<uint8_t>(rsrc.out.begin(), rsrc.out.end()), both->resource);

  run = tool({"hpcd", "Docs"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = tool({"hpls", "-1"});
  EXPECT_EQ(lines(run.out), ours("Docs"));
  const std::string inner = dir.File("inner.data");
  run = tool({"hpcopy", "-r", "Inner", inner});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(inner), PatternBytes(700, 4));
  static_cast<void>(tool({"hpumount"}));
}

// Names that Mac Roman cannot spell: shown and typed in UTF-8; carried into a translation's
// header only when Mac Roman has every character.
class HfsPlusUnicodeNames : public HfsPlusImageTest {
 protected:
  static constexpr char kEmoji[] = "Report \xF0\x9F\x98\x80";     // "Report 😀"
  static constexpr char kEmojiTwo[] = "Report \xF0\x9F\x98\x81";  // "Report 😁"
  static constexpr char kFolder[] = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // "Папка"
  static constexpr char kFile[] = "\xE6\x97\xA5\xE6\x9C\xAC";                         // "日本"
  // Longer than a Macintosh name's 31 characters (and 62 bytes of UTF-8): paths take it whole.
  static constexpr char16_t kLongName16[] = u"\u0414\u043B\u0438\u043D\u043D\u043E\u0435 "
                                            u"name of more than thirty-one characters";
  static constexpr char kLongName[] = "\xD0\x94\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xBE\xD0\xB5 "
                                      "name of more than thirty-one characters";

  void SetUp() override {
    HfsPlusImageBuilder volume(u"\u0422\u043E\u043C");  // "Том"
    const uint32_t root = HfsPlusImageBuilder::kRootId;
    volume.AddFile(root, u"Report \U0001F600", {.data = PatternBytes(100, 1), .resource = PatternBytes(50, 2)});
    volume.AddFile(root, u"Report \U0001F601", {.data = PatternBytes(200, 3)});
    const uint32_t folder = volume.AddFolder(root, u"\u041F\u0430\u043F\u043A\u0430");
    volume.AddFile(folder, u"\u65E5\u672C", {.data = PatternBytes(300, 4)});
    volume.AddFile(folder, u"Plain", {.data = PatternBytes(400, 5)});
    volume.AddFile(folder, kLongName16, {.data = PatternBytes(500, 6)});
    Use(volume);
  }
};

TEST_F(HfsPlusUnicodeNames, InfoLsAndCatUseTheNamesInUtf8) {
  CliRun run = RunCliWith({"info", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("name: \xD0\xA2\xD0\xBE\xD0\xBC\n", 0), 0u) << run.out;
  run = RunCliWith({"ls", "-R", image_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kFolder) + "\n" + kEmoji + "\n" + kEmojiTwo + "\n\n" + kFolder +
                         ":\n" + "Plain\n" + kLongName + "\n" + kFile + "\n");
  const struct {
    std::string path;
    std::vector<uint8_t> data;
  } reads[] = {
      {kEmoji, PatternBytes(100, 1)},
      {kEmojiTwo, PatternBytes(200, 3)},
      {std::string(kFolder) + ":" + kFile, PatternBytes(300, 4)},
      {std::string(kFolder) + ":" + kLongName, PatternBytes(500, 6)},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.path);
    run = RunCliWith({"cat", image_, r.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), r.data);
  }
  run = RunCliWith({"cat", image_, "Report ?"});
  EXPECT_NE(run.exitCode, 0);
}

TEST_F(HfsPlusUnicodeNames, TranslationsThatCarryTheNameRefuseOneMacRomanLacks) {
  // The translations with a header of their own refuse; the file is not written.
  for (const char* mode : {"macbinary", "binhex", "applesingle", "appledouble"}) {
    SCOPED_TRACE(mode);
    const CliRun run = RunCliWith({"get", "-t", mode, image_, kEmoji, out_});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(std::string("'") + kEmoji + "' holds a character that Macintosh names cannot hold"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_empty(out_));
  }
  // The forks alone are named in UTF-8 on the PC.
  CliRun run = RunCliWith({"get", "-t", "data", image_, kEmoji, out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(out_ + "/" + kEmoji), PatternBytes(100, 1));
  // In a folder, each file is copied or refused on its own.
  run = RunCliWith({"get", "-r", "-t", "macbinary", image_, kFolder, out_});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find(std::string("'") + kFile + "' holds a character"), std::string::npos) << run.err;
  std::optional<MacBinaryFile> plain;
  for (const auto& [name, bytes] : Files(fs::path(out_) / kFolder)) plain = DecodeMacBinary(bytes);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, "Plain");
  EXPECT_EQ(plain->data, PatternBytes(400, 5));
}

TEST_F(HfsPlusUnicodeNames, SevenZipShowsTheSameNames) {
  const std::string sevenZip = ToolInstalled("7zz") ? "7zz" : "7z";
  SKIP_WITHOUT_TOOL(sevenZip);
  std::map<std::string, std::vector<uint8_t>> expected;
  for (auto& [path, bytes] : SevenZipFiles(sevenZip, "\xD0\xA2\xD0\xBE\xD0\xBC")) {
    if (path.find(":rsrc") == std::string::npos) expected[path] = std::move(bytes);
  }
  ASSERT_EQ(expected.size(), 5u);
  const CliRun run = RunCliWith({"get", "-r", "-t", "data", image_, ":", out_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Files(out_), expected);
}

}  // namespace
}  // namespace tessaport::testing

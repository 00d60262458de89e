// tessaport-cli mkdir, rm, mv, settype, put and get: what hfsutils reads back afterwards,
// the refusals (names, read-only images, locked volumes, a full volume) and the command
// list of --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/catalog_builder.h"
#include "fixtures/cli_runner.h"
#include "fixtures/file_writer.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"

namespace tessaport::testing {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class WriteCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("disk.img");
    ASSERT_EQ(RunCliWith({"newimage", image_, "1440K"}).exitCode, 0);
    ASSERT_EQ(RunCliWith({"format", image_, "Writes"}).exitCode, 0);
  }
  CliRun Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin() + 1, image_);
    return RunCliWith(arguments);
  }
  std::string PcFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  void ExpectClean() {
    const VerifyResult result = CheckImage(image_);
    EXPECT_TRUE(result.Clean()) << Describe(result);
  }
  std::vector<HlsEntry> List(const std::string& folder) {
    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image_);
    EXPECT_TRUE(oracle);
    if (!oracle) return {};
    return oracle->List(folder).value_or(std::vector<HlsEntry>{});
  }

  TempDir dir_;
  std::string image_;
};

TEST_F(WriteCommands, PutAndGetBothForks) {
  const std::vector<uint8_t> data = PatternBytes(70000, 1);
  const std::vector<uint8_t> resource = PatternBytes(1234, 2);
  const std::string dataFile = PcFile("report.txt", data);
  const std::string rsrcFile = dir_.File("rsrc/REPORT.txt");
  std::filesystem::create_directories(dir_.File("rsrc"));
  WriteFileBytes(rsrcFile, resource);
  ASSERT_EQ(Run({"mkdir", "Docs"}).exitCode, 0);
  CliRun run = Run({"put", "-t", "data", dataFile, "Docs"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The same name in other case: the file is emptied and rewritten and keeps its name.
  run = Run({"put", "-t", "rsrc", rsrcFile, "Docs"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = Run({"put", "-t", "data", dataFile});  // one PC path: into the root
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectClean();

  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image_);
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->ReadData("report.txt"), data);
  EXPECT_EQ(oracle->ReadData("Docs:report.txt"), std::vector<uint8_t>{});
  EXPECT_EQ(oracle->ReadResource("Docs:report.txt"), resource);
  const auto listed = oracle->List("Docs");
  ASSERT_TRUE(listed && listed->size() == 1);
  EXPECT_EQ(listed->front().name, "report.txt");
  EXPECT_EQ(listed->front().type, "DATA");
  EXPECT_EQ(listed->front().creator, "QURR");

  const std::string out = dir_.File("out");
  std::filesystem::create_directories(out);
  const struct {
    const char* mode;
    const char* path;
    std::vector<uint8_t> expected;
  } gets[] = {
      {"data", "report.txt", data},
      {"rsrc", "Docs:report.txt", resource},
      {"both", "Docs:report.txt", resource},  // its data fork is empty
  };
  for (const auto& get : gets) {
    run = Run({"get", "-t", get.mode, get.path, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out + "/report.txt"), get.expected) << get.mode;
  }
}

// A Macintosh name with "/" becomes a PC name with ":" and back; Mac Roman characters
// survive; long PC names are cut to 31 characters on the way in.
TEST_F(WriteCommands, NamesMapBetweenTheSides) {
  const std::string accented = PcFile("Café: 1.txt", {1, 2});
  const std::string longName = PcFile(std::string(40, 'x') + ".data", {3});
  ASSERT_EQ(Run({"put", "-t", "data", accented, longName, ":"}).exitCode, 0);
  const std::vector<HlsEntry> listed = List("");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "Caf\x8E/ 1.txt");
  EXPECT_EQ(listed[1].name, std::string(31, 'x'));
  const std::string out = dir_.File("out");
  std::filesystem::create_directories(out);
  ASSERT_EQ(Run({"get", "-t", "data", "Café/ 1.txt", out}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(out + "/Café: 1.txt"), (std::vector<uint8_t>{1, 2}));

  // Names that cannot be: no Mac Roman form, or longer than 31 where they are not cut.
  const std::string greek = PcFile("λόγος", {1});
  // A PC file is one item of a copy: refusing it fails the copy (1); a name given as an
  // argument is a usage error (2).
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
  } refused[] = {
      {{"put", "-t", "data", greek}, 1},
      {{"mkdir", std::string(32, 'y')}, 2},
      {{"mkdir", "λ"}, 2},
      {{"mv", "Café/ 1.txt", std::string(32, 'z')}, 2},
  };
  for (const auto& r : refused) {
    const CliRun run = Run(r.arguments);
    EXPECT_EQ(run.exitCode, r.exitCode) << r.arguments[0];
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(List("").size(), 2u);
}

// A put never replaces a file it wrote: of two PC files that come to one Macintosh name,
// in one folder or from two arguments, the later fails. Each failure names its item.
TEST_F(WriteCommands, PutNeverReplacesWhatItWroteAndNamesEachFailedItem) {
  const std::string src = dir_.File("src");
  MakePcTree(src, {"README", "readme"});
  WriteFileBytes(src + "/README", Bytes("first"));
  std::filesystem::create_symlink(dir_.File("nowhere"), src + "/gone");
  MakePcTree(dir_.File("other"), {"SRC"});
  CliRun run = Run({"put", "-r", "-t", "data", src, dir_.File("other/SRC"), ":"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tessaport-cli: '" + src + "/gone': Unable to open PC file!\n"
                     "tessaport-cli: '" + src + "/readme': Not copied: this copy has already "
                     "written 'README' from '" + src + "/README'!\n"
                     "tessaport-cli: '" + dir_.File("other/SRC") + "': Not copied: this "
                     "copy has already written 'src' from '" + src + "'!\n");
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image_);
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->ReadData("src:README"), Bytes("first"));
  ExpectClean();
}

// A MacBinary header name is a C string: it ends at its first zero byte, and the file can
// be named afterwards.
TEST_F(WriteCommands, AMacBinaryNameEndsAtItsFirstZeroByte) {
  const std::string bin = PcFile(
      "c.bin", EncodeMacBinary({std::string("C\0\xB3\x01 and more junk to 31", 24) + std::string(7, 'x'), "PNTG",
                                "MPNT", 0, Bytes("picture"), {}}));
  CliRun run = Run({"put", "-t", "macbinary", bin});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(List("").at(0).name, "C");
  run = Run({"rm", "C"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(List("").empty());
}

TEST_F(WriteCommands, MkdirMvRmAndSettype) {
  const std::string file = PcFile("note", {9, 9, 9});
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"mkdir", "A"},
           {"mkdir", "A:B"},
           {"mkdir", "C"},
           {"put", "-t", "data", file, "A:B"},
           {"put", "-t", "data", file, "A"},
           {"settype", "A:note", "--type", "TEXT", "--creator", "ttxt"},
           {"settype", "A:B:note", "--creator", "R*ch"},
           {"mv", "A:B", "C"},          // an existing folder: moved into it
           {"mv", "C:B", "C:Bee"},      // renamed
           {"mv", "C:Bee", "C:bee"},    // only the case changes
           {"mv", "A:note", ":"},       // into the root
       }) {
    const CliRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << arguments[0] << " " << arguments[1] << ": " << run.err;
  }
  ExpectClean();
  std::vector<HlsEntry> root = List("");
  ASSERT_EQ(root.size(), 3u);  // A, C, note
  EXPECT_EQ(root[2].name, "note");
  EXPECT_EQ(root[2].type, "TEXT");
  EXPECT_EQ(root[2].creator, "ttxt");
  EXPECT_EQ(root[0].valence, 0u);
  std::vector<HlsEntry> bee = List("C:bee");
  ASSERT_EQ(bee.size(), 1u);
  EXPECT_EQ(bee[0].type, "DATA");
  EXPECT_EQ(bee[0].creator, "R*ch");

  // Refusals, each with a message and exit code 1.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"mkdir", "A"},
           {"mkdir", "nowhere:new"},
           {"rm", "C"},
           {"rm", "missing"},
           {"rm", ":"},
           {"mv", "C", "C:bee:inside"},
           {"mv", "note", "A:missing:note"},
           {"settype", "C", "--type", "TEXT"},
       }) {
    const CliRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments[0] << " " << arguments[1];
    EXPECT_NE(run.err.find("tessaport-cli: "), std::string::npos) << run.err;
  }
  EXPECT_EQ(Run({"settype", "note"}).exitCode, 2);
  EXPECT_EQ(Run({"settype", "note", "--type", "TOOLONG"}).exitCode, 2);

  CliRun run = Run({"rm", "-r", "C", "note", "A"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(List("").empty());
  ExpectClean();
}

// rm -r of a tree 20 folders deep with files at each level.
TEST_F(WriteCommands, RmRecursiveDeletesDeepestFirst) {
  const std::string file = PcFile("f", PatternBytes(3000, 3));
  std::string path;
  for (int depth = 0; depth < 20; ++depth) {
    path += (depth ? ":d" : "d") + std::to_string(depth);
    ASSERT_EQ(Run({"mkdir", path}).exitCode, 0) << path;
    ASSERT_EQ(Run({"put", "-t", "data", file, path}).exitCode, 0) << path;
  }
  ExpectClean();
  ASSERT_EQ(Run({"rm", "d0"}).exitCode, 1);  // not empty
  const CliRun run = Run({"rm", "-r", "d0"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(List("").empty());
  ExpectClean();
}

// Read-only images and locked volumes: every writing command is refused with a message and
// the image keeps every byte.
TEST_F(WriteCommands, ReadOnlyImagesAndLockedVolumesAreRefused) {
  const std::string file = PcFile("note", {1});
  ASSERT_EQ(Run({"put", "-t", "data", file}).exitCode, 0);
  ASSERT_EQ(Run({"mkdir", "F"}).exitCode, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"mkdir", "G"},       {"rm", "note"}, {"rm", "-r", "F"},
      {"mv", "note", "n2"}, {"settype", "note", "--type", "TEXT"},
      {"put", "-t", "data", file, "F"}};
  enum class Variant { kLocked, kCdImage, kReadOnlyFile };
  for (const Variant variant : {Variant::kLocked, Variant::kCdImage, Variant::kReadOnlyFile}) {
    std::string image = image_;
    std::vector<uint8_t> bytes = ReadFileBytes(image_);
    switch (variant) {
      case Variant::kLocked:
        bytes[1024 + 10] |= 0x80;  // the MDB's software lock
        image = dir_.File("locked.img");
        break;
      case Variant::kCdImage:  // CD images are never written
        image = dir_.File("disk.iso");
        break;
      case Variant::kReadOnlyFile:
        if (geteuid() == 0) continue;  // the superuser writes read-only files all the same
        image = dir_.File("readonly.img");
        break;
    }
    WriteFileBytes(image, bytes);
    if (variant == Variant::kReadOnlyFile) {
      ASSERT_EQ(chmod(image.c_str(), 0444), 0);
    }
    for (std::vector<std::string> arguments : commands) {
      arguments.insert(arguments.begin() + 1, image);
      const CliRun run = RunCliWith(arguments);
      EXPECT_EQ(run.exitCode, 1) << arguments[0] << " " << static_cast<int>(variant);
      EXPECT_NE(run.err.find("locked or cannot be written"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(image), bytes);
  }
}

// A file larger than the free space: the message, exit 1, no half file, the others intact;
// the space it had taken is there for the next file of the same command.
TEST_F(WriteCommands, FullVolume) {
  const std::vector<uint8_t> small = PatternBytes(5000, 4);
  const std::vector<uint8_t> fits = PatternBytes(1000 * 1024, 6);
  ASSERT_EQ(Run({"put", "-t", "data", PcFile("small", small)}).exitCode, 0);
  const CliRun run = Run({"put", "-t", "data", PcFile("huge", PatternBytes(1600 * 1024, 5)),
                          PcFile("zfits", fits), ":"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Error writing Macintosh file. Check disk space!"), std::string::npos)
      << run.err;
  const std::vector<HlsEntry> listed = List("");
  ASSERT_EQ(listed.size(), 2u);
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image_);
  ASSERT_TRUE(oracle);
  EXPECT_EQ(oracle->ReadData("small"), small);
  EXPECT_EQ(oracle->ReadData("zfits"), fits);
  ExpectClean();
}

TEST(CliHelp, ListsTheCommandsAndTheVersion) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"--help"}}) {
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, arguments.empty() ? 2 : 0);  // no command: a usage error
    for (const char* command : {"scan", "info", "ls", "cat", "newimage", "format", "check",
                                "rsrc", "mkdir", "rm", "mv", "settype", "put", "get"}) {
      EXPECT_NE(run.out.find(std::string("\n  ") + command + " "), std::string::npos)
          << command << "\n" << run.out;
    }
  }
  const CliRun version = RunCliWith({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string(TESSAPORT_TEST_VERSION) + "\n");
}

}  // namespace
}  // namespace tessaport::testing

// UDIF (.dmg) and NDIF (Disk Copy 6) images on the command line: volumes made by our own
// formatter, wrapped by the test writer, list, read and scan as the raw image does;
// `check` reports a UDIF image's checksums (data fork, each blkx table, master); writing commands are refused; an NDIF
// image is attached as a MacBinary file, an AppleDouble pair or with --image-rsrc.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixtures/cli_runner.h"
#include "fixtures/compressed_image_writer.h"
#include "fixtures/hfsplus_image_builder.h"
#include "fixtures/installed_tools.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/resource_fork_builder.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// Builds an 800K raw image formatted as Archive, with two data-fork files of 70000 and 3000 bytes
// in its root. Each test wraps this raw image and compares the result against it.
class CompressedImagesCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raw = dir.File("volume.dsk");
    ASSERT_EQ(RunCliWith({"newimage", raw, "800K"}).exitCode, 0);
    ASSERT_EQ(RunCliWith({"format", raw, "Archive"}).exitCode, 0);
    const std::string text = dir.File("notes.txt");
    WriteFileBytes(text, PatternBytes(70000, 5));
    const std::string second = dir.File("more");
    WriteFileBytes(second, std::vector<uint8_t>(3000, 'm'));
    const CliRun put = RunCliWith({"put", "-t", "data", raw, text, second, ":"});
    ASSERT_EQ(put.exitCode, 0) << put.err;
  }
  // Runs a command, expects exit 0 and returns stdout, so one comparison covers both the wrapped
  // image and the raw one.
  static std::string Out(const std::vector<std::string>& arguments) {
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  // Wraps the current raw image's bytes as UDIF according to the plan and writes the result into
  // the test directory.
  std::string Udif(const std::string& name, const ChunkPlan& plan) {
    const std::string path = dir.File(name);
    WriteFileBytes(path, WriteUdif(ReadFileBytes(raw), plan));
    return path;
  }

  TempDir dir;
  std::string raw;
};

TEST_F(CompressedImagesCommandTest, AUdifImageListsAndReadsAsItsRawImage) {
  ChunkPlan plan;
  // One chunk of each kind, so every decoder runs on the same image.
  plan.kinds = {ChunkKind::kZlib, ChunkKind::kAdc, ChunkKind::kBzip2, ChunkKind::kRaw};
  const std::string dmg = Udif("archive.dmg", plan);
  // Identical stdout from ls, cat and info shows that the wrapped image reads the same as the raw
  // one.
  EXPECT_EQ(Out({"ls", "-l", dmg}), Out({"ls", "-l", raw}));
  EXPECT_EQ(Out({"cat", dmg, "notes.txt"}), Out({"cat", raw, "notes.txt"}));
  EXPECT_EQ(Out({"info", dmg}), Out({"info", raw}));

  const CliRun check = RunCliWith({"check", dmg});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  // The prefix length is dmg.size() plus 28, the length of ": data fork CRC-32 matches (", so only
  // the text before the checksum value is compared.
  EXPECT_EQ(check.out.substr(0, dmg.size() + 28), dmg + ": data fork CRC-32 matches (");
  EXPECT_NE(check.out.find("Archive: consistent: 2 files"), std::string::npos) << check.out;

  const std::vector<uint8_t> before = ReadFileBytes(dmg);
  // Writing commands are refused on UDIF. The byte comparison after put and rm shows that nothing
  // was written.
  const CliRun put = RunCliWith({"put", "-t", "data", dmg, raw, ":"});
  EXPECT_EQ(put.exitCode, 1);
  EXPECT_NE(put.err.find("read-only"), std::string::npos) << put.err;
  EXPECT_EQ(RunCliWith({"rm", dmg, "more"}).exitCode, 1);
  EXPECT_EQ(ReadFileBytes(dmg), before);
}

TEST_F(CompressedImagesCommandTest, CheckReportsADataForkThatDoesNotMatchItsChecksum) {
  ChunkPlan plan;
  plan.kinds = {ChunkKind::kRaw};
  plan.zeroChunks = false;  // the data fork is the disk, sector for sector
  const std::string dmg = Udif("changed.dmg", plan);
  std::vector<uint8_t> bytes = ReadFileBytes(dmg);
  // Flipping one bit changes the data fork's CRC-32 without touching any structure the volume
  // check reads.
  bytes[600 * 512 + 7] ^= 0x01;  // in free space: the volume itself stays consistent
  WriteFileBytes(dmg, bytes);
  const CliRun check = RunCliWith({"check", dmg});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(dmg + ": data fork CRC-32 does not match: the image says "),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Archive: consistent"), std::string::npos) << check.out;
}

TEST_F(CompressedImagesCommandTest, CheckReportsEachTableAndTheMasterChecksum) {
  // Writes v big-endian at byte offset `at`, the byte order UDIF structures use.
  const auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  using TableEdit = std::function<void(size_t, std::vector<uint8_t>&)>;
  using TrailerEdit = std::function<void(std::vector<uint8_t>&)>;
  // A table edit gets the zero-based table index and that table's bytes, and a trailer edit gets
  // the trailer. Index 1 is reported as "blkx table 2".
  struct Case {
    const char* name;
    TableEdit table;
    TrailerEdit trailer;
    std::vector<std::string> lines;  // what `check` says after the image's name
    int exitCode;
    bool sevenZipChecks;  // 7-Zip checks the tables' CRC-32s too: it agrees on this image
  };
  const std::string matches = " CRC-32 matches (";
  // Prefers 7zz, then 7z. The 7-Zip cross-check is skipped where neither is installed.
  const std::string sevenZip = ToolInstalled("7zz") ? "7zz" : ToolInstalled("7z") ? "7z" : "";
  // Checksums the program cannot verify, an MD5-sized one or none at all, are reported and still
  // exit 0. Only a computed checksum that differs gives exit 1. The 4 and 128 written in the MD5
  // case reappear in its message as type 4 and 128 bits.
  const Case cases[] = {
      {"all kept", nullptr, nullptr,
       {"data fork" + matches, "blkx table 1" + matches, "blkx table 2" + matches, "master" + matches}, 0,
       true},
      {"a table's checksum changed", [&](size_t t, std::vector<uint8_t>& b) { if (t == 1) b[75] ^= 1; },
       nullptr, {"blkx table 1" + matches, "blkx table 2 CRC-32 does not match: the image says ",
                 "master" + matches}, 1, true},
      {"the master checksum changed", nullptr, [&](std::vector<uint8_t>& k) { k[363] ^= 1; },
       {"blkx table 2" + matches, "master CRC-32 does not match: the image says "}, 1, false},
      {"an MD5-sized table checksum", [&](size_t t, std::vector<uint8_t>& b) {
         if (t == 0) { put32(b, 64, 4); put32(b, 68, 128); } },
       nullptr,
       {"blkx table 1 checksum is of type 4 (128 bits), which this program does not compute: not checked",
        "blkx table 2" + matches, "master" + matches}, 0, false},
      {"no data fork checksum", nullptr, [&](std::vector<uint8_t>& k) { put32(k, 80, 0); put32(k, 88, 0); },
       {"data fork has no checksum", "master" + matches}, 0, false},
  };
  // Every case rewrites sums.dmg from the raw image, so no case sees another's edits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkPlan plan;
    plan.kinds = {ChunkKind::kZlib, ChunkKind::kRaw};
    plan.tableStarts = {640};  // two tables
    plan.editTable = c.table;
    plan.editTrailer = c.trailer;
    const std::string dmg = Udif("sums.dmg", plan);
    const CliRun check = RunCliWith({"check", dmg});
    // The volume check runs after the checksum reports either way, so "Archive: consistent"
    // appears even when a checksum fails.
    EXPECT_EQ(check.exitCode, c.exitCode) << check.out << check.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(check.out.find(dmg + ": " + line), std::string::npos) << line << "\n" << check.out;
    }
    EXPECT_NE(check.out.find("Archive: consistent"), std::string::npos) << check.out;
    if (c.sevenZipChecks && !sevenZip.empty()) {
      const ProcessResult tested = RunProcess({sevenZip, "t", "-tdmg", dmg});
      // 7-Zip's test must succeed exactly when check exits 0, so the two tools must agree on the
      // image.
      EXPECT_EQ(tested.exitCode == 0, c.exitCode == 0) << tested.out << tested.err;
    }
  }
}

// A bad table checksum on an image holding HFS+ is still reported and gives exit 1, while the
// volume check itself is declined on stderr.
TEST_F(CompressedImagesCommandTest, CheckReportsTheChecksumsOfAnImageHoldingHfsPlus) {
  HfsPlusImageBuilder volume(u"Plus");
  volume.AddFile(HfsPlusImageBuilder::kRootId, u"Letter", {.data = PatternBytes(3000, 1)});
  ChunkPlan plan;
  plan.editTable = [](size_t, std::vector<uint8_t>& table) { table[75] ^= 1; };
  const std::string dmg = dir.File("plus.dmg");
  WriteFileBytes(dmg, WriteUdif(volume.Build().image, plan));
  const CliRun check = RunCliWith({"check", dmg});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(dmg + ": data fork CRC-32 matches ("), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(dmg + ": blkx table 1 CRC-32 does not match"), std::string::npos) << check.out;
  EXPECT_NE(check.err.find("is an HFS+ volume: check reads HFS volumes only"), std::string::npos) << check.err;
}

TEST_F(CompressedImagesCommandTest, APartitionedUdifImageScansAsItsRawImage) {
  const std::string disk = dir.File("disk.hda");
  ASSERT_EQ(RunCliWith({"newimage", disk, "20M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", disk, "System:5", "Work:15"}).exitCode, 0);
  ChunkPlan plan;
  plan.tableStarts = {64, 10304};  // one table for the map, one per partition
  const std::string dmg = dir.File("disk.dmg");
  WriteFileBytes(dmg, WriteUdif(ReadFileBytes(disk), plan));
  // The 64 and 10304 in the scan rows equal the plan's table starts, so each table begins where a
  // volume does. Volume 1's info must also match the raw disk's.
  EXPECT_EQ(Out({"scan", dmg}), "0\t512\t253\t64\tSystem <VOLUME>\n"
                                "1\t512\t253\t10304\tWork <VOLUME>\n");
  EXPECT_EQ(Out({"info", "--volume", "1", dmg}), Out({"info", "--volume", "1", disk}));
}

TEST_F(CompressedImagesCommandTest, AnNdifImageAttachesAsMacBinaryAppleDoubleOrWithRsrc) {
  ChunkPlan plan;
  plan.kinds = {ChunkKind::kAdc, ChunkKind::kRaw};
  // WriteNdif gives the data fork and the bcem resource bytes. The resource fork stores that bcem
  // under ID 128 with the name Archive. The expected listing comes from the raw image.
  const NdifImage ndif = WriteNdif(ReadFileBytes(raw), plan, "Archive");
  const std::vector<uint8_t> fork = BuildResourceFork({{"bcem", 128, "Archive", 0, ndif.bcem}});
  const std::string expected = Out({"ls", "-l", raw});

  const std::string macBinary = dir.File("archive.img.bin");
  // MacBinary carries both forks in one file, with the name, type and creator passed as written.
  WriteFileBytes(macBinary, EncodeMacBinary({"archive.img", "rohd", "ddsk", 0, ndif.dataFork, fork}));
  EXPECT_EQ(Out({"ls", "-l", macBinary}), expected);

  std::filesystem::create_directory(dir.File("pair"));
  const std::string data = dir.File("pair/archive.img");
  WriteFileBytes(data, ndif.dataFork);
  // An AppleDouble header holding only the resource fork: magic, version, 16 filler bytes,
  // one entry {2, 38, length}.
  std::vector<uint8_t> header = {0, 5, 0x16, 7, 0, 2, 0, 0};
  header.resize(24);
  // The four values are the entry count (written as 32 bits, then trimmed), entry ID 2 for the
  // resource fork, its offset 38 and its length.
  for (const uint32_t v : {0x00010000u, 2u, 38u, static_cast<uint32_t>(fork.size())}) {
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
  }
  // After the erase the header is 26 + 12 = 38 bytes, so offset 38 points just past it, at the
  // fork appended next.
  header.erase(header.begin() + 26, header.begin() + 28);  // the count is 16 bits: 0x0001
  header.insert(header.end(), fork.begin(), fork.end());
  WriteFileBytes(dir.File("pair/._archive.img"), header);
  // Only the data file is named on the command line. Its resource fork is found in the "._" file
  // beside it.
  EXPECT_EQ(Out({"ls", "-l", data}), expected);

  const std::string alone = dir.File("alone.img");
  const std::string rsrc = dir.File("alone.rsrc");
  WriteFileBytes(alone, ndif.dataFork);
  WriteFileBytes(rsrc, fork);
  // --image-rsrc names the resource fork separately for a bare data fork.
  EXPECT_EQ(Out({"ls", "-l", "--image-rsrc", rsrc, alone}), expected);
  EXPECT_EQ(Out({"cat", "--image-rsrc", rsrc, alone, "notes.txt"}), Out({"cat", raw, "notes.txt"}));
  // Without its resource fork the data fork is no volume.
  EXPECT_NE(RunCliWith({"ls", alone}).exitCode, 0);

  std::vector<uint8_t> damaged = ndif.bcem;
  // One byte of the bcem data is altered and the fork carries no name. ls must then fail with an
  // error naming the data-fork path.
  damaged[124] = 0x40;
  WriteFileBytes(rsrc, BuildResourceFork({{"bcem", 128, std::nullopt, 0, damaged}}));
  const CliRun bad = RunCliWith({"ls", "--image-rsrc", rsrc, alone});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("cannot read the NDIF image '" + alone + "'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace tessaport::testing

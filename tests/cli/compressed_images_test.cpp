// UDIF (.dmg) and NDIF (Disk Copy 6) images on the command line: volumes made by our own
// formatter, wrapped by the test writer, list, read and scan as the raw image does;
// `check` reports a UDIF image's data fork checksum; writing commands are refused; an NDIF
// image is attached as a MacBinary file, an AppleDouble pair or with --image-rsrc.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/cli_runner.h"
#include "fixtures/compressed_image_writer.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/resource_fork_builder.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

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
  static std::string Out(const std::vector<std::string>& arguments) {
    const CliRun run = RunCliWith(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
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
  plan.kinds = {ChunkKind::kZlib, ChunkKind::kAdc, ChunkKind::kBzip2, ChunkKind::kRaw};
  const std::string dmg = Udif("archive.dmg", plan);
  EXPECT_EQ(Out({"ls", "-l", dmg}), Out({"ls", "-l", raw}));
  EXPECT_EQ(Out({"cat", dmg, "notes.txt"}), Out({"cat", raw, "notes.txt"}));
  EXPECT_EQ(Out({"info", dmg}), Out({"info", raw}));

  const CliRun check = RunCliWith({"check", dmg});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out.substr(0, dmg.size() + 28), dmg + ": data fork CRC-32 matches (");
  EXPECT_NE(check.out.find("Archive: consistent: 2 files"), std::string::npos) << check.out;

  const std::vector<uint8_t> before = ReadFileBytes(dmg);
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
  bytes[600 * 512 + 7] ^= 0x01;  // in free space: the volume itself stays consistent
  WriteFileBytes(dmg, bytes);
  const CliRun check = RunCliWith({"check", dmg});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(dmg + ": data fork CRC-32 does not match: the image says "),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Archive: consistent"), std::string::npos) << check.out;
}

TEST_F(CompressedImagesCommandTest, APartitionedUdifImageScansAsItsRawImage) {
  const std::string disk = dir.File("disk.hda");
  ASSERT_EQ(RunCliWith({"newimage", disk, "20M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", disk, "System:5", "Work:15"}).exitCode, 0);
  ChunkPlan plan;
  plan.tableStarts = {64, 10304};  // one table for the map, one per partition
  const std::string dmg = dir.File("disk.dmg");
  WriteFileBytes(dmg, WriteUdif(ReadFileBytes(disk), plan));
  EXPECT_EQ(Out({"scan", dmg}), "0\t512\t253\t64\tSystem <VOLUME>\n"
                                "1\t512\t253\t10304\tWork <VOLUME>\n");
  EXPECT_EQ(Out({"info", "--volume", "1", dmg}), Out({"info", "--volume", "1", disk}));
}

TEST_F(CompressedImagesCommandTest, AnNdifImageAttachesAsMacBinaryAppleDoubleOrWithRsrc) {
  ChunkPlan plan;
  plan.kinds = {ChunkKind::kAdc, ChunkKind::kRaw};
  const NdifImage ndif = WriteNdif(ReadFileBytes(raw), plan, "Archive");
  const std::vector<uint8_t> fork = BuildResourceFork({{"bcem", 128, "Archive", 0, ndif.bcem}});
  const std::string expected = Out({"ls", "-l", raw});

  const std::string macBinary = dir.File("archive.img.bin");
  WriteFileBytes(macBinary, EncodeMacBinary({"archive.img", "rohd", "ddsk", 0, ndif.dataFork, fork}));
  EXPECT_EQ(Out({"ls", "-l", macBinary}), expected);

  std::filesystem::create_directory(dir.File("pair"));
  const std::string data = dir.File("pair/archive.img");
  WriteFileBytes(data, ndif.dataFork);
  // An AppleDouble header holding only the resource fork: magic, version, 16 filler bytes,
  // one entry {2, 38, length}.
  std::vector<uint8_t> header = {0, 5, 0x16, 7, 0, 2, 0, 0};
  header.resize(24);
  for (const uint32_t v : {0x00010000u, 2u, 38u, static_cast<uint32_t>(fork.size())}) {
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
  }
  header.erase(header.begin() + 26, header.begin() + 28);  // the count is 16 bits: 0x0001
  header.insert(header.end(), fork.begin(), fork.end());
  WriteFileBytes(dir.File("pair/._archive.img"), header);
  EXPECT_EQ(Out({"ls", "-l", data}), expected);

  const std::string alone = dir.File("alone.img");
  const std::string rsrc = dir.File("alone.rsrc");
  WriteFileBytes(alone, ndif.dataFork);
  WriteFileBytes(rsrc, fork);
  EXPECT_EQ(Out({"ls", "-l", "--image-rsrc", rsrc, alone}), expected);
  EXPECT_EQ(Out({"cat", "--image-rsrc", rsrc, alone, "notes.txt"}), Out({"cat", raw, "notes.txt"}));
  // Without its resource fork the data fork is no volume.
  EXPECT_NE(RunCliWith({"ls", alone}).exitCode, 0);

  std::vector<uint8_t> damaged = ndif.bcem;
  damaged[124] = 0x40;
  WriteFileBytes(rsrc, BuildResourceFork({{"bcem", 128, std::nullopt, 0, damaged}}));
  const CliRun bad = RunCliWith({"ls", "--image-rsrc", rsrc, alone});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("cannot read the NDIF image '" + alone + "'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace tessaport::testing

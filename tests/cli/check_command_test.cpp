// tessaport-cli check: one summary line and exit 0 for a consistent volume, one line per
// problem and exit 1 for a damaged one, the image left as it was either way.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "disk/big_endian.h"
#include "disk/partition_map_layout.h"
#include "fixtures/cli_runner.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/catalog_layout.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

// Splits text at newlines with std::getline, so "a\nb\n" gives two lines, not three, and empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The expected file and folder totals come from hfsutils' listings of each folder
// RichVolumeFolders names, not from tessaport's own reader, so both programs must agree on the
// counts.
TEST(CliCheck, AConsistentVolumeGivesOneSummaryLine) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  uint32_t files = 0;
  uint32_t folders = 1;  // the root
  for (const std::string& folder : RichVolumeFolders()) {
    const std::optional<std::vector<HlsEntry>> entries = oracle->List(folder);
    ASSERT_TRUE(entries);
    // Each entry of a listed folder adds one to exactly one counter, chosen by its folder flag.
    for (const HlsEntry& entry : *entries) (entry.folder ? folders : files) += 1;
  }
  const CliRun run = RunCliWith({"check", RichVolumePath()});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  // regex_match must cover the whole line. The node count and the blocks in use may match any
  // digits, while the name and the 2874 allocation blocks are fixed for this sample volume. The
  // escaped parentheses match literally.
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex("Rich Volume: consistent: " + std::to_string(files) + " files, " +
                           std::to_string(folders) +
                           " folders, [0-9]+ B-tree nodes, 2874 allocation blocks \\([0-9]+ in use\\)")))
      << lines[0];
}

// The damage raises Docs's valence by one and drFilCnt by one, two separate faults, so exactly two
// lines are expected. The message shows valence 3 against 2 items, so Docs held 2 before the edit.
TEST(CliCheck, ADamagedVolumeGivesOneLinePerProblemAndStaysAsItWas) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    HfsImageEditor editor(path);
    uint8_t* valence = editor.FindCatalogRecord(kRootFolderId, "Docs").Data() + catalog::kFolderValence;
    // GetU16 and PutU16 read and write the big-endian field in place, and the cast keeps the sum
    // to 16 bits.
    PutU16(valence, static_cast<uint16_t>(GetU16(valence) + 1));
    PutU32(editor.Mdb() + mdb::kFilCnt, GetU32(editor.Mdb() + mdb::kFilCnt) + 1);
    editor.Save();
  }
  // The snapshot is taken after the damage is saved, so the final comparison measures only what
  // check itself writes.
  const std::vector<uint8_t> before = ReadFileBytes(path);
  const CliRun run = RunCliWith({"check", path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_NE(lines[0].find("\"Docs\": valence 3, it holds 2 items"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("drFilCnt"), std::string::npos) << lines[1];
  EXPECT_EQ(ReadFileBytes(path), before) << "check changed the image";
}

// Only blocks above the midpoint are marked and drFreeBks is left alone, so the findings are one
// orphan per marked block plus one free-count mismatch, marked + 1 in all. Output stops after 1000
// findings and adds one count line, hence 1001 lines. With, say, 10000 blocks the loop marks 5001,
// 5003 … 9999, which is 2500 blocks, and the last line reads "... and 1501 more problems".
TEST(CliCheck, ProblemsBeyondAThousandAreCounted) {
  TempDir dir;
  const std::string image = dir.File("orphans.img");
  ASSERT_EQ(RunCliWith({"newimage", image, "40M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", image, "Orphans"}).exitCode, 0);
  uint32_t marked = 0;
  {
    // Every other allocation block of the second half marked in use: one finding each.
    HfsImageEditor editor(image);
    const uint16_t blocks = GetU16(editor.Mdb() + mdb::kNmAlBlks);
    uint8_t* bitmap = editor.Block(GetU16(editor.Mdb() + mdb::kVBMSt));
    for (uint32_t block = blocks / 2 + 1; block < blocks; block += 2, ++marked) {
      // Bits run most significant first: block 13 is bit 0x80 >> 5 = 0x04 of byte 1.
      bitmap[block / 8] = static_cast<uint8_t>(bitmap[block / 8] | (0x80 >> (block % 8)));
    }
    editor.Save();
  }
  const CliRun run = RunCliWith({"check", image});
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines.back(), "... and " + std::to_string(marked + 1 - 1000) + " more problems")
      << "the orphans and drFreeBks beyond the first 1000";
}

// --volume counts from 0, so index 1 is the second partition, Second. rfind at position 0 tests
// that the output starts with the expected text.
TEST(CliCheck, ChecksTheVolumeThatVolumePicks) {
  TempDir dir;
  const std::string disk = dir.File("disk.hda");
  ASSERT_EQ(RunCliWith({"newimage", disk, "20M"}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"format", disk, "First:8", "Second:12"}).exitCode, 0);
  const CliRun second = RunCliWith({"check", "--volume", "1", disk});
  EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(second.out.rfind("Second: consistent: 0 files, 1 folders, 3 B-tree nodes", 0), 0u)
      << second.out;

  // The first volume starts inside the disk: its partition's size places its alternate MDB,
  // and a lost alternate is found there.
  std::vector<uint8_t> bytes = ReadFileBytes(disk);
  // Partition map entries are 512-byte blocks starting at byte 512. The scan stops at the first
  // block without the entry signature or at the end of the file.
  uint64_t alternate = 0;
  for (size_t at = 512; at + 512 <= bytes.size() && GetU16(&bytes[at]) == pmap::kEntrySignature;
       at += 512) {
    // The type field is read as a NUL-terminated string. The loop takes the first HFS entry, which
    // the later checks treat as volume 0.
    if (std::string(reinterpret_cast<const char*>(&bytes[at + pmap::kPmParType])) == pmap::kHfsType) {
      // Start and block count are in 512-byte blocks, so the sum minus kAlternateFromEnd is a
      // block number within the disk. Multiplying it by 512 below gives its byte offset.
      alternate = uint64_t{GetU32(&bytes[at + pmap::kPmPyPartStart])} +
                  GetU32(&bytes[at + pmap::kPmPartBlkCnt]) - mdb::kAlternateFromEnd;
      break;
    }
  }
  // alternate stays 0 when no HFS entry is found, so a nonzero value proves the scan matched one.
  ASSERT_NE(alternate, 0u);
  // Checking for the MDB signature first confirms that the computed block really holds the
  // alternate, so the zeroing hits the intended sector.
  ASSERT_EQ(GetU16(&bytes[alternate * 512]), mdb::kSignature);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(alternate * 512), 512, 0);
  WriteFileBytes(disk, bytes);
  const CliRun first = RunCliWith({"check", "--volume", "0", disk});
  EXPECT_EQ(first.exitCode, 1) << first.out;
  EXPECT_NE(first.out.find("holds no alternate MDB"), std::string::npos) << first.out;
  // Volume 1 still checks clean because the zeroed sector lies only in volume 0's partition.
  EXPECT_EQ(RunCliWith({"check", "--volume", "1", disk}).exitCode, 0);
}

// Usage errors exit 2 and refusals exit 1. In every case the message goes to stderr and stdout
// stays empty.
TEST(CliCheck, RefusalsAndUsageErrors) {
  TempDir dir;
  const std::string notHfs = dir.File("zeros.img");
  // 819200 zero bytes make an 800 KB image with no HFS signature anywhere.
  WriteFileBytes(notHfs, std::vector<uint8_t>(819200, 0));
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } kCases[] = {
      {{"check"}, 2, "IMAGE is required"},
      {{"check", RichVolumePath(), "--volume", "1"}, 1, "has no volume 1 (it has 1)"},
      {{"check", notHfs}, 1, "holds no Macintosh HFS volume"},
      {{"check", dir.File("absent.img")}, 1, "absent.img"},
  };
  for (const auto& c : kCases) {
    const CliRun run = RunCliWith(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tessaport::testing

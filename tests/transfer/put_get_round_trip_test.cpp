// tessaport-cli put and get: PC trees into a volume and back in every mode, compared byte
// for byte; files of the corpus and of hfsutils; a volume's folders out and into a new
// volume; failures that end one item.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>

#include <map>

#include "fixtures/cli_runner.h"
#include "fixtures/corpus.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/installed_tools.h"
#include "fixtures/macbinary_file.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "hfs/mac_roman.h"
#include "pcfs/pc_name.h"
#include "transfer/binhex.h"
#include "transfer/picture_test_support.h"
#include "transfer/transfer_test_support.h"

namespace tessaport::testing {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Every file under `root` by its path relative to it, with its bytes; folders as "path/".
std::map<std::string, std::vector<uint8_t>> Tree(const std::string& root) {
  // Keyed by relative path, so two trees compare equal whatever order the iterator visits them in.
  // Each folder gets an empty entry under "path/", which keeps an empty folder such as "Empty/" in
  // the comparison and tells a folder from a file of the same name.
  std::map<std::string, std::vector<uint8_t>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[relative + "/"] = {};
    } else {
      tree[relative] = ReadFileBytes(entry.path().string());
    }
  }
  return tree;
}

// Creates an image of the given size and formats it as the volume "Trip"; failures are recorded
// with EXPECT, and the path is returned either way.
std::string NewImage(const TempDir& dir, const std::string& name, const std::string& size) {
  const std::string image = dir.File(name);
  EXPECT_EQ(RunCliWith({"newimage", image, size}).exitCode, 0);
  EXPECT_EQ(RunCliWith({"format", image, "Trip"}).exitCode, 0);
  return image;
}

std::vector<uint8_t> CrLfText(uint32_t seed) {
  std::string text;
  for (uint32_t line = 0; line < 20 + seed % 7; ++line) {
    text += "line " + std::to_string(line * seed) + " caf\xC3\xA9\r\n";
  }
  return Bytes(text);
}

// The data fork has 300 + 37 × seed bytes and the resource fork 90 + seed bytes, or none when seed
// is a multiple of 3: seed 2 gives 374 and 92, seed 3 gives 411 and none.
std::vector<uint8_t> MacBinaryOf(const std::string& name, uint32_t seed) {
  return EncodeMacBinary({name, "TEXT", "ttxt", 0, PatternBytes(300 + seed * 37, seed),
                          PatternBytes(seed % 3 == 0 ? 0 : 90 + seed, seed + 1)});
}

// Makes a small tree whose files suit `mode`, with accents and ":" in names.
void MakeModeTree(const std::string& root, const std::string& mode) {
  // Names ending in "/" are folders only, so "Empty/" makes an empty folder; "Deep/..." names make
  // nested folders, and "a:b" puts a colon into a PC name.
  const std::vector<std::string> names = {"plain", "caf\xC3\xA9", "a:b", "Deep/x", "Deep/Deeper/y",
                                          "Empty/"};
  // Incremented before each file and not for folders, so the first file gets seed 2.
  uint32_t seed = 1;
  for (const std::string& name : names) {
    const fs::path path = fs::path(root) / name;
    if (name.ends_with('/')) {
      fs::create_directories(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    const std::string file = path.filename().string();
    ++seed;
    if (mode == "macbinary") {
      // The PC file keeps the plain name with ".BIN" added, and the header carries the Mac name
      // that name maps to.
      WriteFileBytes(path.string() + ".BIN", MacBinaryOf(*MacNameFromPcName(file), seed));
    } else if (mode == "binhex") {
      // BinHex files start from the same MacBinary bytes: the header and forks read from them are
      // encoded again as BinHex 4.0.
      const std::vector<uint8_t> bin = MacBinaryOf(*MacNameFromPcName(file), seed);
      MemorySource source(bin);
      TransferHeader header;
      ASSERT_EQ(ReadMacBinaryHeader(source, header), TransferStatus::kOk);
      const DecodedFile decoded = DecodeMacBinaryBytes(bin);
      MemorySource data(decoded.data);
      MemorySource resource(decoded.resource);
      std::vector<uint8_t> hqx;
      MemorySink sink(hqx);
      ASSERT_EQ(EncodeBinHex(header, data, resource, sink), TransferStatus::kOk);
      WriteFileBytes(path.string() + ".HQX", hqx);
    } else if (mode == "text") {
      WriteFileBytes(path.string(), CrLfText(seed));
    } else if (mode == "auto") {
      WriteFileBytes(path.string() + ".TXT", CrLfText(seed));
      // Auto mode gets two files per name, one ".TXT" and one ".DAT", so both kinds go through the
      // same put and get.
      WriteFileBytes(path.string() + ".DAT", PatternBytes(1000 * seed, seed));
    } else if (mode == "macpaint") {
      // A 576 by 720 bitmap, the MacPaint page size, stored on the PC side as PCX.
      WriteFileBytes(path.string(), ToPcx(MakeMacPaint(PatternBitmap(576, 720, seed))));
    } else {
      WriteFileBytes(path.string(), PatternBytes(5000 * seed, seed));
    }
  }
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

// Puts "Top" into the root ":" and gets it back into "out", so out/Top lines up with in/Top and
// the two Tree maps share their keys.
TEST_P(RoundTrip, PutThenGetGivesTheTreeBack) {
  const std::string mode = GetParam();
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  fs::create_directories(in + "/Top");
  fs::create_directories(out);
  MakeModeTree(in + "/Top", mode);
  const std::string image = NewImage(dir, "trip.img", "4M");
  CliRun run = RunCliWith({"put", "-r", "-t", mode, image, in + "/Top", ":"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = RunCliWith({"get", "-r", "-t", mode, image, "Top", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto expected = Tree(in);
  const auto got = Tree(out);
  if (mode == "macbinary" || mode == "binhex") {
    // Headers carry the dates of the copy: compare names and what the headers describe.
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [path, bytes] : expected) {
      SCOPED_TRACE(path);
      ASSERT_TRUE(got.contains(path));
      if (path.ends_with('/')) continue;
      const DecodedFile a = mode == "macbinary" ? DecodeMacBinaryBytes(bytes) : DecodeBinHexBytes(bytes);
      const DecodedFile b = mode == "macbinary" ? DecodeMacBinaryBytes(got.at(path))
                                                : DecodeBinHexBytes(got.at(path));
      EXPECT_EQ(b.status, TransferStatus::kOk);
      EXPECT_EQ(a.header.MacName(), b.header.MacName());
      EXPECT_EQ(a.header.Type(), b.header.Type());
      EXPECT_EQ(a.header.Creator(), b.header.Creator());
      EXPECT_EQ(a.data, b.data);
      EXPECT_EQ(a.resource, b.resource);
    }
  } else if (mode == "macpaint") {
    // Run-length coding may pack a picture differently: compare the pictures.
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [path, bytes] : expected) {
      SCOPED_TRACE(path);
      ASSERT_TRUE(got.contains(path));
      if (path.ends_with('/')) continue;
      const std::optional<Bitmap> a = ReadPcx(bytes);
      const std::optional<Bitmap> b = ReadPcx(got.at(path));
      ASSERT_TRUE(a && b);
      // Only the pixels are compared, not the PCX header or its packing.
      EXPECT_EQ(a->black, b->black);
    }
  } else {
    // The remaining modes must give every byte back, so text mode's line ends and auto mode's
    // choice for each file both return to what was put.
    EXPECT_EQ(got, expected);
  }
  // The image must still pass check after the put and the get.
  EXPECT_EQ(RunCliWith({"check", image}).exitCode, 0);
}

// Each mode runs the same test on a fresh temporary directory and image.
INSTANTIATE_TEST_SUITE_P(EveryMode, RoundTrip,
                         ::testing::Values("data", "rsrc", "both", "text", "macpaint", "auto",
                                           "macbinary", "binhex"));


// Real MacBinary and BinHex files: what hfsutils reads of the forks put equals what the
// files hold, and get gives those forks back.
TEST(PutGet, CorpusFilesKeepTheirForks) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_TOOL("hcopy");
  struct Case {
    std::string file;
    std::string mode;
  };
  const Case cases[] = {{"macbinary/wezm-Text File.bin", "macbinary"},
                        {"macbinary/wezm-No resource fork.txt.bin", "macbinary"},
                        {"binhex/binhex4rs-INSIDE_S.HQX", "binhex"},
                        {"binhex/binhex4rs-cybergif.hqx", "binhex"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string original = CorpusFile(c.file);
    // The forks to expect come from decoding the corpus file here, not from the program.
    const DecodedFile expected = c.mode == "macbinary" ? DecodeMacBinaryBytes(ReadFileBytes(original))
                                                       : DecodeBinHexBytes(ReadFileBytes(original));
    ASSERT_EQ(expected.status, TransferStatus::kOk);
    const std::string image = NewImage(dir, "corpus.img", "2M");
    CliRun run = RunCliWith({"put", "-t", c.mode, image, original});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string macName = expected.header.MacName();
    // hfsutils reads the image on its own, so the forks and type are checked by a second reader.
    std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
    ASSERT_TRUE(hfs);
    EXPECT_EQ(hfs->ReadData(macName), expected.data);
    EXPECT_EQ(hfs->ReadResource(macName), expected.resource);
    const std::optional<std::vector<HlsEntry>> listing = hfs->List("");
    ASSERT_TRUE(listing);
    // The root must hold this one file and nothing else.
    ASSERT_EQ(listing->size(), 1u);
    const FourCharCode type = expected.header.Type();
    EXPECT_EQ(listing->front().type, std::string(type.begin(), type.end()));
    // The Mac name is given in UTF-8; the copy lands in the temporary directory under the PC name
    // it maps to, plus ".BIN" or ".HQX".
    run = RunCliWith({"get", "-t", c.mode, image, MacRomanToUtf8(macName), dir.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string copy = dir.File(PcNameFromMacName(macName) + (c.mode == "macbinary" ? ".BIN" : ".HQX"));
    const DecodedFile back = c.mode == "macbinary" ? DecodeMacBinaryBytes(ReadFileBytes(copy))
                                                   : DecodeBinHexBytes(ReadFileBytes(copy));
    EXPECT_EQ(back.data, expected.data);
    EXPECT_EQ(back.resource, expected.resource);
  }
}

// Every folder of a listing, recursively, as lines of kind, type, creator, lengths and
// path: the catalog as hfsutils sees it.
void CatalogLines(HfsutilsImage& hfs, const std::string& folder, std::vector<std::string>& lines) {
  // Recurses through each folder; the empty name is the root, and paths below it are joined with
  // ":".
  const std::optional<std::vector<HlsEntry>> listing = hfs.List(folder);
  ASSERT_TRUE(listing) << folder;
  for (const HlsEntry& entry : *listing) {
    const std::string path = folder.empty() ? entry.name : folder + ":" + entry.name;
    lines.push_back(fmt::format("{} {} {} {} {} {}", entry.folder ? "d" : "f", entry.type,
                                entry.creator, entry.dataLength, entry.resourceLength, path));
    if (entry.folder) CatalogLines(hfs, path, lines);
  }
}

// A sample volume goes out as MacBinary and back into a new image, and both catalogs as hfsutils
// lists them must match; the lines are sorted, so listing order does not count.
TEST(PutGet, AVolumeOutAsMacBinaryAndIntoANewOneKeepsItsCatalog) {
  SKIP_WITHOUT_TOOL("hcopy");
  TempDir dir;
  const std::string source = CopyOfVolume(dir, RichVolumePath());
  const std::string pc = dir.File("pc");
  fs::create_directory(pc);
  CliRun run = RunCliWith({"get", "-r", "-t", "macbinary", source, ":", pc});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string target = NewImage(dir, "new.img", "4M");
  std::vector<std::string> items;
  for (const auto& entry : fs::directory_iterator(pc)) items.push_back(entry.path().string());
  items.push_back(":");
  // The put arguments go in front of the PC items, and ":" goes last as the target folder.
  items.insert(items.begin(), {"put", "-r", "-t", "macbinary", target});
  run = RunCliWith(items);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(RunCliWith({"check", target}).exitCode, 0);
  std::optional<HfsutilsImage> before = HfsutilsImage::Open(source);
  std::optional<HfsutilsImage> after = HfsutilsImage::Open(target);
  ASSERT_TRUE(before && after);
  std::vector<std::string> expected;
  std::vector<std::string> got;
  CatalogLines(*before, "", expected);
  CatalogLines(*after, "", got);
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}

// A tree deeper and wider than any fixed stack: 20 folders deep, 2,000 files.
TEST(PutGet, ADeepWideTreeCopiesWhole) {
  // Twenty nested folders, each with one file named with an é and of level × 100 bytes (the first
  // one empty), plus 1,980 files of up to 300 bytes beside them: 2,000 files in all.
  TempDir dir;
  const std::string in = dir.File("in");
  std::string deep = in + "/Tree";
  for (int level = 0; level < 20; ++level) {
    deep += "/level " + std::to_string(level);
    fs::create_directories(deep);
    WriteFileBytes(deep + "/f\xC3\xA9" + std::to_string(level), PatternBytes(level * 100, level));
  }
  for (int i = 0; i < 1980; ++i) {
    WriteFileBytes(in + "/Tree/wide " + std::to_string(i), PatternBytes(i % 7 * 50, i));
  }
  const std::string image = NewImage(dir, "wide.img", "8M");
  // The put names no target folder; the get then finds "Tree" at the volume's root.
  CliRun run = RunCliWith({"put", "-r", "-t", "data", image, in + "/Tree"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string out = dir.File("out");
  fs::create_directory(out);
  run = RunCliWith({"get", "-r", "-t", "data", image, "Tree", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Tree(out), Tree(in));
  EXPECT_EQ(RunCliWith({"check", image}).exitCode, 0);
}

}  // namespace
}  // namespace tessaport::testing

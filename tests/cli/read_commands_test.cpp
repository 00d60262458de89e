// tessaport-cli info, ls and cat on volumes hfsutils made and on damaged ones.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "disk/big_endian.h"
#include "fixtures/cli_runner.h"
#include "fixtures/corpus.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/mac_roman.h"
#include "hfs/mdb_layout.h"

namespace tessaport::testing {
namespace {

// A shorthand so that each call in this file stays on one line.
CliRun Cli(const std::vector<std::string>& args) { return RunCliWith(args); }

// Splits on '\n' without keeping the newlines. A final newline adds no empty element, but a blank
// line in the middle gives an empty string, and the recursive listing expects those.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Turns the bytes into a std::string so they compare directly with run.out.
std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(CliInfo, ShowsTheVolume) {
  // hfsutils serves as the reference: the expected file and folder counts and free bytes come from
  // its own reading of the image.
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  uint32_t files = 0;
  uint32_t folders = 0;
  for (const std::string& folder : RichVolumeFolders()) {
    const std::optional<std::vector<HlsEntry>> entries = oracle->List(folder);
    ASSERT_TRUE(entries);
    // The conditional picks which counter gets the increment, so every entry of every folder is
    // counted exactly once.
    for (const HlsEntry& entry : *entries) (entry.folder ? folders : files) += 1;
  }
  const CliRun run = Cli({"info", RichVolumePath()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "name: Rich Volume\nallocation block size: 512\nallocation blocks: 2874\n"
                     "free bytes: " + std::to_string(oracle->FreeBytes().value()) +
                     "\nfiles: " + std::to_string(files) + "\nfolders: " + std::to_string(folders) +
                     "\nfile system: HFS\n");
}

TEST(CliLs, FoldersFirstThenVisibleFilesInCatalogOrder) {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  {
    // The scope closes the mount before the command line opens the same image.
    MountedImage mounted(RichVolumePath());
    for (const CatalogEntry& entry : ListFolder(mounted.Volume(), "")) {
      // Names are converted from MacRoman to UTF-8 because the command prints UTF-8. Invisible
      // files are left out of the plain listing, while folders are always kept.
      if (entry.IsFolder()) folders.push_back(MacRomanToUtf8(entry.name));
      if (entry.IsFile() && !entry.Invisible()) files.push_back(MacRomanToUtf8(entry.name));
    }
  }
  std::vector<std::string> expected = folders;
  expected.insert(expected.end(), files.begin(), files.end());
  const CliRun run = Cli({"ls", RichVolumePath()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out), expected);
  EXPECT_NE(run.out.find("r\u00e9sum\u00e9\n"), std::string::npos);  // printed in UTF-8
  EXPECT_EQ(run.out.find("hidden\n"), std::string::npos);
  // -a brings back the invisible file that the plain listing left out.
  EXPECT_NE(Cli({"ls", "-a", RichVolumePath()}).out.find("hidden\n"), std::string::npos);
}

TEST(CliLs, LongFormat) {
  const CliRun run = Cli({"ls", "-l", RichVolumePath(), "Docs"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  // The single capture group keeps the timestamp so it can be checked against the clock below.
  const std::string date = R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d))";
  std::smatch match;
  // A folder row leaves its type, creator and size columns empty, which shows as consecutive tabs.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("folder\t\t\t\t\t" + date + "\tDeep")));
  ASSERT_TRUE(std::regex_match(lines[1], match, std::regex("file\t\\?\\?\\?\\?\tUNIX\t3000\t0\t" + date + "\tnote")))
      << lines[1];
  // Made by the fixture moments ago, shown in local time.
  struct tm shown {};
  ASSERT_NE(strptime(match[1].str().c_str(), "%Y-%m-%dT%H:%M:%S", &shown), nullptr);
  // -1 lets mktime work out whether daylight saving applies, so a local time is compared correctly
  // in either season.
  shown.tm_isdst = -1;
  // The note was written by the fixture just before this run, so a displayed time within an hour
  // of now shows it was converted to local time.
  EXPECT_LT(std::abs(difftime(mktime(&shown), time(nullptr))), 3600.0);

  const CliRun hello = Cli({"ls", "-l", RichVolumePath(), "hello"});
  EXPECT_TRUE(std::regex_match(Lines(hello.out).at(0), std::regex("file\tTEXT\tttxt\t6\t0\t" + date + "\thello")));
  const CliRun both = Cli({"ls", "-l", RichVolumePath(), "Both Forks"});
  // Both Forks has both sizes set, 5000 data bytes and 1025 resource bytes; the rest of the row is
  // not checked.
  EXPECT_TRUE(std::regex_match(Lines(both.out).at(0), std::regex("file\tAPPL\tTsp1\t5000\t1025\t.*")));
}

TEST(CliLs, Recursive) {
  const CliRun run = Cli({"ls", "-R", RichVolumePath(), "Docs"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The named folder is listed first without a header. Each subfolder then follows a blank line
  // and a header giving its full colon path.
  EXPECT_EQ(run.out, "Deep\nnote\n\nDocs:Deep:\nDeeper\n\nDocs:Deep:Deeper:\nbottom\n");
}

TEST(CliLs, StopsAtAFolderNestedInItself) {
  TempDir dir;
  const std::string path = CopyOfVolume(dir, RichVolumePath());
  {
    // Deep's folder record takes the ID of Docs, its own parent.
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    const uint32_t docs = volume.FolderIdOfPath("Docs");
    KeyBuffer key{};
    RecordBuffer record{};
    TreeCursor cursor;
    ASSERT_EQ(volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(docs, "Deep"), cursor,
                                  key, record),
              SearchResult::kFound);
    // Giving Deep its parent's folder ID makes descending into Deep list Docs again, which would
    // loop forever without a guard.
    PutU32(record.data() + catalog::kFolderId, docs);
    ASSERT_EQ(volume.ReplaceRecord(btree::kCatalogTree, cursor, record), TreeResult::kDone);
  }
  const CliRun run = Cli({"ls", "-R", path, "Docs"});
  // The command must stop with exit code 1 and a "nested in itself" error instead of recursing.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("nested in itself"), std::string::npos) << run.err;
}

TEST(CliCat, WritesEitherFork) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(RichVolumePath());
  ASSERT_TRUE(oracle);
  EXPECT_EQ(Cli({"cat", RichVolumePath(), "Both Forks"}).out, Bytes(oracle->ReadData("Both Forks").value()));
  EXPECT_EQ(Cli({"cat", "--rsrc", RichVolumePath(), "Both Forks"}).out,
            Bytes(oracle->ReadResource("Both Forks").value()));
  // The UTF-8 name typed on the command line must match the stored MacRoman name, where é is byte
  // 0x8E.
  EXPECT_EQ(Cli({"cat", RichVolumePath(), "r\u00e9sum\u00e9"}).out,
            Bytes(oracle->ReadData("r\x8Esum\x8E").value()));
  // A colon path walks three folders down to reach the file.
  EXPECT_EQ(Cli({"cat", RichVolumePath(), "Docs:Deep:Deeper:bottom"}).out,
            Bytes(oracle->ReadData("Docs:Deep:Deeper:bottom").value()));
}

TEST(CliCat, ReadsAVolumeInAPartitionMap) {
  // The test is skipped when the external image corpus is not available.
  SKIP_WITHOUT_CORPUS();
  const std::string iso = CorpusFile("images/cp2-apm-prodos-hfs.iso");
  // --volume 0 picks the first HFS volume found inside the partition map of the ISO image.
  EXPECT_EQ(Cli({"cat", "--rsrc", "--volume", "0", iso, "HardPressed.CDV"}).out.size(), 31920u);
}

// newimage 5000M and format give allocation blocks over 64 KiB; a file hfsutils copies in
// comes out whole.
TEST(CliCat, ReadsVolumesWithAllocationBlocksOver64KiB) {
  TempDir dir;
  const std::string image = dir.File("large.img");
  ASSERT_EQ(Cli({"newimage", image, "5000M"}).exitCode, 0);
  ASSERT_EQ(Cli({"format", image, "Large"}).exitCode, 0);
  const std::vector<uint8_t> data = PatternBytes(200000, 3);
  {
    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image);
    ASSERT_TRUE(oracle);
    ASSERT_TRUE(oracle->PutData("file", data));
  }
  // The block size shown is above 65536, which confirms the formatted volume really has blocks
  // larger than 64 KiB.
  EXPECT_NE(Cli({"info", image}).out.find("allocation block size: 80384"), std::string::npos);
  const CliRun run = Cli({"cat", image, "file"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Bytes(data));
}

TEST(CliReadCommands, ReportFailures) {
  TempDir dir;
  const std::string zeros = dir.File("zeros.img");
  // A file of zeros holds no volume signature at all.
  WriteFileBytes(zeros, std::vector<uint8_t>(819200, 0));
  const std::string damaged = CopyOfVolume(dir, FragmentedVolumePath());
  {
    HfsImageEditor editor(damaged);
    // The allocation block size in the MDB is overwritten with 1000, a value the command rejects
    // as not a valid volume.
    PutU32(editor.Mdb() + mdb::kAlBlkSiz, 1000);
    editor.Save();
  }
  const std::string cut = dir.File("cut.img");
  std::filesystem::copy_file(FragmentedVolumePath(), cut);
  // Only the first 8 sectors are kept, so the volume header can still be read but the rest of the
  // volume is missing.
  std::filesystem::resize_file(cut, 8 * 512);
  // The catalog's first extent moved onto free space, all zeros.
  TempDir other;
  const std::string zeroCatalog = CopyOfVolume(other, FragmentedVolumePath());
  {
    HfsImageEditor editor(zeroCatalog);
    // The catalog's first extent is moved to start 10 blocks before the end of the volume and is
    // cut to one block.
    PutU16(editor.Mdb() + mdb::kCTExtRec, GetU16(editor.Mdb() + mdb::kNmAlBlks) - 10);
    PutU16(editor.Mdb() + mdb::kCTExtRec + 2, 1);
    editor.Save();
  }
  // A leaf of the Many folder whose record count cannot fit it.
  const std::string badLeaf = CopyOfVolume(dir, RichVolumePath());
  {
    HfsImageEditor editor(badLeaf);
    uint8_t* header = editor.TreeNode(btree::kCatalogTree, 0);
    // Walks the chain of catalog leaves starting from the first-leaf link in the header node. Each
    // next link is read before the current node is changed, and only the leaf at position 20 gets
    // its record count damaged.
    for (uint32_t leaf = GetU32(header + btree::kFNode), n = 0; leaf != 0; ++n) {
      uint8_t* node = editor.TreeNode(btree::kCatalogTree, leaf);
      leaf = GetU32(node + btree::kFLink);
      if (n == 20) PutU16(node + btree::kNRecs, 300);
    }
    editor.Save();
  }
  const std::string rich = RichVolumePath();
  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{"ls", rich, "Nowhere"}, 1, "no folder or file 'Nowhere' on the volume"},
      {{"cat", rich, "Docs"}, 1, "'Docs' is a folder, not a file"},
      {{"cat", rich, "Docs:none"}, 1, "no file 'Docs:none' on the volume"},
      {{"ls", rich, "\u65e5\u672c"}, 2, "holds a character that Macintosh names cannot hold"},
      {{"ls", "--volume", "1", rich}, 1, "has no volume 1 (it has 1)"},
      {{"info", zeros}, 1, "holds no Macintosh HFS volume"},
      {{"info", damaged}, 1, "is not a valid Macintosh HFS volume"},
      {{"info", cut}, 1, "cannot read the volume on"},
      {{"info", zeroCatalog}, 1, "is damaged: a B-tree header is not valid"},
      {{"ls", badLeaf, "Many"}, 1, "cannot list 'Many': the catalog is damaged"},
      {{"ls", "-R", badLeaf}, 1, "cannot list 'Many': the catalog is damaged"},
      {{"info", dir.File("missing.img")}, 1, "cannot open"},
      {{"cat", rich}, 2, "MACPATH"},
  };
  // Exit code 2 marks usage errors, such as a name that cannot be written in MacRoman or a missing
  // MACPATH, while 1 marks volume and file errors. Every message must begin with the
  // "tessaport-cli: " prefix, which rfind at position 0 checks.
  for (const auto& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, c.code) << c.args[0] << " " << c.args.back();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("tessaport-cli: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace tessaport::testing

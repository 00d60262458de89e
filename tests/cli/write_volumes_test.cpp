// The writing commands on every kind of volume: made by hfsutils, by format (a floppy, a
// partition of a partitioned disk, a 5000M whole disk), and written by Macintosh systems
// (the corpus). Files at the allocation block's edges, both forks, Mac Roman names, folders
// nested 20 deep, a 50 MB file; hfsutils reads everything back and check is clean; what was
// on a real volume before reads back unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "fixtures/cli_runner.h"
#include "fixtures/corpus.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// The volume's allocation block size, as info prints it.
uint32_t AllocBlockSize(const std::string& image, int volume) {
  const CliRun run = RunCliWith({"info", "--volume", std::to_string(volume), image});
  const size_t at = run.out.find("allocation block size");
  if (at == std::string::npos) return 0;
  const size_t digits = run.out.find_first_of("0123456789", at);
  return static_cast<uint32_t>(std::stoul(run.out.substr(digits)));
}

struct Volume {
  const char* what;
  std::function<std::string(const TempDir&)> make;  // answers the image path
  int volume;      // entry of the Volume list
  int partition;   // hfsutils' partition number (0: the only volume)
};

std::string Cli(const std::vector<std::string>& arguments) {
  const CliRun run = RunCliWith(arguments);
  EXPECT_EQ(run.exitCode, 0) << arguments[0] << ": " << run.err;
  return run.out;
}

const Volume kVolumes[] = {
    {"hfsutils 800K",
     [](const TempDir& dir) {
       const std::string path = dir.File("hfsutils.img");
       EXPECT_TRUE(HfsutilsImage::Format(path, 800, "Made By hformat"));
       return path;
     },
     0, 0},
    {"format 1440K",
     [](const TempDir& dir) {
       const std::string path = dir.File("floppy.img");
       Cli({"newimage", path, "1440K"});
       Cli({"format", path, "Floppy"});
       return path;
     },
     0, 0},
    {"format partition 2 of 2",
     [](const TempDir& dir) {
       const std::string path = dir.File("disk.hda");
       Cli({"newimage", path, "60M"});
       Cli({"format", path, "First:20", "Second:30"});
       return path;
     },
     1, 2},
    {"format 5000M whole disk",
     [](const TempDir& dir) {
       const std::string path = dir.File("large.hda");
       Cli({"newimage", path, "5000M"});
       Cli({"format", path, "Large"});
       return path;
     },
     0, 0},
};

TEST(WriteVolumes, HfsutilsReadsBackWhatWasWritten) {
  for (const Volume& v : kVolumes) {
    SCOPED_TRACE(v.what);
    TempDir dir;
    const std::string image = v.make(dir);
    const std::string volume = std::to_string(v.volume);
    const uint32_t b = AllocBlockSize(image, v.volume);
    ASSERT_GT(b, 0u);
    std::map<std::string, std::pair<std::vector<uint8_t>, bool>> written;  // path: bytes, rsrc
    std::string folder;
    for (int depth = 0; depth < 20; ++depth) {
      folder += (depth ? ":Level " : "Level ") + std::to_string(depth);
      Cli({"mkdir", "--volume", volume, image, folder});
    }
    std::vector<std::string> put = {"put", "--volume", volume, "-t", "data", image};
    int n = 0;
    for (const uint32_t size : {0u, 1u, b - 1, b, b + 1}) {
      const std::string name = "size " + std::to_string(size);
      written[folder + ":" + name] = {PatternBytes(size, n), false};
      WriteFileBytes(dir.File(name), PatternBytes(size, n++));
      put.push_back(dir.File(name));
    }
    const std::string macRoman = "R\xC3\xA9sum\xC3\xA9 \xE2\x88\x9E \xC3\x86";  // Résumé ∞ Æ
    WriteFileBytes(dir.File(macRoman), PatternBytes(3 * b + 7, 50));
    written[folder + ":R\x8Esum\x8E \xB0 \xAE"] = {PatternBytes(3 * b + 7, 50), false};
    put.push_back(dir.File(macRoman));
    put.push_back(folder);
    Cli(put);
    WriteFileBytes(dir.File("rsrc"), PatternBytes(2 * b + 3, 60));
    Cli({"put", "--volume", volume, "-t", "rsrc", image, dir.File("rsrc"), "Level 0"});
    written["Level 0:rsrc"] = {PatternBytes(2 * b + 3, 60), true};
    if (b > 4096) {  // the large volume holds a 50 MB file
      const std::vector<uint8_t> large = PatternBytes(50u * 1000 * 1000, 70);
      WriteFileBytes(dir.File("large"), large);
      Cli({"put", "--volume", volume, "-t", "data", image, dir.File("large")});
      written["large"] = {large, false};
    }
    const CliRun check = RunCliWith({"check", "--volume", volume, image});
    EXPECT_EQ(check.exitCode, 0) << check.out;

    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image, v.partition);
    ASSERT_TRUE(oracle);
    for (const auto& [path, contents] : written) {
      const auto& [bytes, resource] = contents;
      EXPECT_EQ(resource ? oracle->ReadResource(path) : oracle->ReadData(path), bytes) << path;
    }
    const auto listed = oracle->List(folder);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 6u);
  }
}

// Real volumes that Macintosh systems and other tools wrote, copied first: new folders and
// files, an overwrite, a rename, a delete; everything that was there before (but the items
// changed) reads back unchanged through hfsutils, and check is clean.
TEST(WriteVolumes, RealVolumesStayReadable) {
  SKIP_WITHOUT_CORPUS();
  const struct {
    const char* file;
    int volume;
    int partition;
  } images[] = {{"images/cp2-simple-linux.po", 0, 0},
                {"images/cp2-simple-gsos.po", 0, 0},
                {"images/macio-FormattedEmptyHFS5MB.hda", 0, 0}};
  for (const auto& source : images) {
    SCOPED_TRACE(source.file);
    TempDir dir;
    const std::string image = dir.File("copy.img");
    std::filesystem::copy_file(CorpusFile(source.file), image);
    const std::string volume = std::to_string(source.volume);
    // Every file before, by path.
    std::map<std::string, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> before;
    {
      std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image, source.partition);
      ASSERT_TRUE(oracle);
      std::vector<std::string> folders = {""};
      for (size_t i = 0; i < folders.size(); ++i) {
        const auto listed = oracle->List(folders[i]);
        ASSERT_TRUE(listed);
        for (const HlsEntry& entry : *listed) {
          const std::string path = folders[i].empty() ? entry.name : folders[i] + ":" + entry.name;
          if (entry.folder) {
            folders.push_back(path);
          } else {
            before[path] = {oracle->ReadData(path).value(), oracle->ReadResource(path).value()};
          }
        }
      }
    }
    Cli({"mkdir", "--volume", volume, image, "Added"});
    WriteFileBytes(dir.File("new data"), PatternBytes(40000, 1));
    WriteFileBytes(dir.File("gone"), PatternBytes(700, 2));
    Cli({"put", "--volume", volume, "-t", "data", image, dir.File("new data"), dir.File("gone"),
         "Added"});
    Cli({"rm", "--volume", volume, image, "Added:gone"});
    std::string renamed;
    if (!before.empty()) {
      renamed = before.begin()->first;
      Cli({"mv", "--volume", volume, image, renamed, "Added:renamed"});
    }
    const CliRun check = RunCliWith({"check", "--volume", volume, image});
    EXPECT_EQ(check.exitCode, 0) << check.out;

    std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(image, source.partition);
    ASSERT_TRUE(oracle);
    for (const auto& [path, forks] : before) {
      const std::string now = path == renamed ? "Added:renamed" : path;
      EXPECT_EQ(oracle->ReadData(now), forks.first) << path;
      EXPECT_EQ(oracle->ReadResource(now), forks.second) << path;
    }
    EXPECT_EQ(oracle->ReadData("Added:new data"), PatternBytes(40000, 1));
    const auto added = oracle->List("Added");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->size(), before.empty() ? 1u : 2u);
  }
}

}  // namespace
}  // namespace tessaport::testing

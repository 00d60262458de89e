// A block write that fails, at each position in turn, while a file is written into
// fragmented space (so that it needs an Extents overflow record), deleted, moved, and while
// a folder is created: the operation reports the failure, and the volume mounts, every
// other file reads back unchanged, and the checker finds at worst space marked in use that
// nothing uses.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "disk/disk_context.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/file_writer.h"
#include "fixtures/memory_drive.h"
#include "fixtures/mounted_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"

namespace tessaport::testing {
namespace {

// The image on a memory drive whose write number `failingWrite` fails, mounted.
struct FaultyVolume {
  FaultyVolume(const std::vector<uint8_t>& image, int failingWrite)
      : drive(std::make_shared<MemoryDrive>(512, static_cast<uint32_t>(image.size() / 512))) {
    drive->data = image;
    drive->failingWrite = failingWrite;
    disks.units.Attach(512, 512, drive);
    EXPECT_EQ(device.SelectDevice(512), kKindAspiDisk);
    EXPECT_EQ(volume.MountVolume(), MountResult::kOk);
  }

  std::shared_ptr<MemoryDrive> drive;
  DiskContext disks;
  VolumeDevice device{disks};
  MountedVolume volume{device};
};

// Files f00 to f39 of one block each, the rest of the volume taken by "filler", then every
// other f deleted: the free space is one-block holes.
std::vector<uint8_t> FragmentedImage(const TempDir& dir, std::map<std::string, std::vector<uint8_t>>& files) {
  const std::string path = FormattedImage(dir.File("faults.img"), 4096, "Faults");
  MountedImage mounted(path);
  MountedVolume& volume = mounted.Volume();
  for (int i = 0; i < 40; ++i) {
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i);
    files[name] = PatternBytes(300, i);
    EXPECT_EQ(WriteMacFile(volume, name, files[name]), FileResult::kOk);
  }
  EXPECT_EQ(volume.CreateMacFolder("folder"), FileResult::kOk);
  files["folder:inside"] = PatternBytes(2000, 77);
  EXPECT_EQ(WriteMacFile(volume, "folder:inside", files["folder:inside"]), FileResult::kOk);
  MacFile filler;
  EXPECT_EQ(volume.OpenMacFile("filler", kOpenCreate | kOpenWrite, filler), FileResult::kOk);
  const std::vector<uint8_t> block(512, 0xEE);
  while (volume.WriteDataFork(filler, block.data(), 512) == 512) {
  }
  EXPECT_EQ(volume.CloseMacFile(filler), FileResult::kOk);
  for (int i = 0; i < 40; i += 2) {
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i);
    EXPECT_EQ(volume.DeleteMacFile(name), FileResult::kOk);
    files.erase(name);
  }
  volume.UnmountVolume();
  return ReadFileBytes(path);
}

struct Change {
  const char* what;
  std::function<FileResult(MountedVolume&)> run;
  std::vector<std::string> touched;  // files it changes: not compared afterwards
};

TEST(WriteFaults, EveryFailingWriteLeavesASoundVolume) {
  TempDir dir;
  std::map<std::string, std::vector<uint8_t>> files;
  const std::vector<uint8_t> image = FragmentedImage(dir, files);
  const std::vector<uint8_t> fragmented = PatternBytes(6 * 512 + 100, 99);
  const Change changes[] = {
      {"put into holes", [&](MountedVolume& v) { return WriteMacFile(v, "new", fragmented); }, {}},
      {"overwrite", [&](MountedVolume& v) { return WriteMacFile(v, "f01", fragmented); }, {"f01"}},
      {"rm", [](MountedVolume& v) { return v.DeleteMacFile("f03"); }, {"f03"}},
      {"mv", [](MountedVolume& v) { return v.RenameMacItem("f05", "folder:moved"); }, {"f05"}},
      {"mv folder", [](MountedVolume& v) { return v.RenameMacItem("folder", "f07 folder"); },
       {"folder:inside"}},
      {"mkdir", [](MountedVolume& v) { return v.CreateMacFolder("folder:new"); }, {}},
  };
  for (const Change& change : changes) {
    // The writes of the change when none fails; the last is the flush that marks the
    // volume cleanly unmounted after the change was committed.
    int writes = 0;
    {
      FaultyVolume clean(image, -1);
      ASSERT_EQ(change.run(clean.volume), FileResult::kOk) << change.what;
      writes = clean.drive->writes;
    }
    for (int failing = 0; failing < writes; ++failing) {
      SCOPED_TRACE(std::string(change.what) + ", write " + std::to_string(failing) + " fails");
      std::vector<uint8_t> after;
      bool done = false;
      {
        FaultyVolume faulty(image, failing);
        const FileResult result = change.run(faulty.volume);
        done = failing == writes - 1;
        if (done) {
          EXPECT_EQ(result, FileResult::kOk);
        } else {
          EXPECT_NE(result, FileResult::kOk);
        }
        faulty.volume.UnmountVolume();
        after = faulty.drive->data;
      }
      FaultyVolume reread(after, -1);
      for (const auto& [name, bytes] : files) {
        if (std::find(change.touched.begin(), change.touched.end(), name) != change.touched.end()) {
          continue;
        }
        EXPECT_EQ(ReadWholeFork(reread.volume, name, false), bytes) << name;
      }
      if (done && std::string(change.what) == "put into holes") {
        EXPECT_EQ(ReadWholeFork(reread.volume, "new", false), fragmented);
        EXPECT_GT(reread.volume.Tree(btree::kExtentsTree)->LeafRecords(), 0u);
      }
      const VerifyResult verdict = VerifyVolume(reread.device);
      EXPECT_TRUE(verdict.CleanButMild()) << Describe(verdict);
    }
  }
}

}  // namespace
}  // namespace tessaport::testing

// A block write that fails, at each position in turn, during insertions and deletions that
// change several nodes (splits up to a new root, growth of the catalog file into the
// Extents overflow B-tree, a deletion that collapses the root): the operation reports the
// failure, the disk holds exactly what it held before, the volume in memory still finds
// every record, and the same operation then succeeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "disk/disk_context.h"
#include "fixtures/btree_audit.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/memory_drive.h"
#include "fixtures/mounted_image.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_node.h"

namespace tessaport::testing {
namespace {

using Operation = std::function<TreeResult(MountedVolume&)>;

std::string FileName(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "a file with a long name %05d", i);
  return name;
}

// A file added to the root: its record and the root's valence, in one transaction.
TreeResult InsertFile(MountedVolume& volume, int i) {
  uint32_t id = 0;
  return CreateFile(volume, kRootFolderId, FileName(i), 0, id);
}

// The image on a memory drive, mounted.
class DriveVolume {
 public:
  explicit DriveVolume(const std::vector<uint8_t>& image)
      : drive_(std::make_shared<MemoryDrive>(512, static_cast<uint32_t>(image.size() / 512))) {
    drive_->data = image;
    disks_.units.Attach(512, 512, drive_);
    EXPECT_EQ(device_.SelectDevice(512), kKindAspiDisk);
    EXPECT_EQ(volume_.MountVolume(), MountResult::kOk);
  }

  MemoryDrive& Drive() { return *drive_; }
  VolumeDevice& Device() { return device_; }
  MountedVolume& Volume() { return volume_; }

 private:
  DiskContext disks_;
  std::shared_ptr<MemoryDrive> drive_;
  VolumeDevice device_{disks_};
  MountedVolume volume_{device_};
};

struct Scenario {
  std::vector<uint8_t> image;
  Operation operation;
};

// Files go into the root until the next one splits the root leaf: the image before that
// insertion, and the file it inserts.
std::vector<uint8_t> BeforeRootSplit(const TempDir& dir, int& splitting) {
  const std::string path = FormattedImage(dir.File("split.img"), 4096, "Faults");
  int count = 0;
  {
    MountedImage mounted(path);
    while (mounted.Volume().Tree(btree::kCatalogTree)->Depth() == 1) {
      EXPECT_EQ(InsertFile(mounted.Volume(), count++), TreeResult::kDone);
    }
  }
  splitting = count - 1;
  // Again, stopping before the insertion that split.
  FormattedImage(path, 4096, "Faults");
  {
    MountedImage mounted(path);
    for (int i = 0; i < splitting; ++i)
      EXPECT_EQ(InsertFile(mounted.Volume(), i), TreeResult::kDone);
  }
  return ReadFileBytes(path);
}

Scenario RootSplit(const TempDir& dir) {
  int splitting = 0;
  std::vector<uint8_t> image = BeforeRootSplit(dir, splitting);
  return {std::move(image),
          [splitting](MountedVolume& volume) { return InsertFile(volume, splitting); }};
}

// After the root split, the file that split it stands alone in the new leaf (it came last in
// name order): deleting it empties that leaf and collapses the root.
Scenario RootCollapse(const TempDir& dir) {
  int splitting = 0;
  const std::vector<uint8_t> image = BeforeRootSplit(dir, splitting);
  DriveVolume volume(image);
  EXPECT_EQ(InsertFile(volume.Volume(), splitting), TreeResult::kDone);
  volume.Volume().UnmountVolume();
  return {volume.Drive().data, [splitting](MountedVolume& mounted) {
            return RemoveItem(mounted, kRootFolderId, FileName(splitting));
          }};
}

// Files with long names fill the catalog, and each time its file grows a one-block file
// takes the block after it, so that its next growth needs a new extent: the insertion whose
// growth puts the catalog file's fourth extent into the Extents overflow B-tree.
Scenario CatalogOverflow(const TempDir& dir) {
  const std::string path = FormattedImage(dir.File("overflow.img"), 4096, "Faults");
  std::vector<uint8_t> before;
  int i = 0;
  int filler = 0;
  while (true) {
    before = ReadFileBytes(path);
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    const uint32_t nodes = volume.Tree(btree::kCatalogTree)->TotalNodes();
    const uint32_t overflowRecords = volume.Tree(btree::kExtentsTree)->LeafRecords();
    EXPECT_EQ(InsertFile(volume, i), TreeResult::kDone);
    if (volume.Tree(btree::kExtentsTree)->LeafRecords() > overflowRecords) break;
    if (volume.Tree(btree::kCatalogTree)->TotalNodes() > nodes) {
      EXPECT_NE(AddFile(volume, kRootFolderId, "filler " + std::to_string(filler++), 1), 0u);
    }
    ++i;
    if (i > 5000) {
      ADD_FAILURE() << "the catalog never reached the Extents overflow B-tree";
      break;
    }
  }
  return {before, [i](MountedVolume& volume) { return InsertFile(volume, i); }};
}

// Every key of both trees, as the image holds them.
std::vector<std::vector<uint8_t>> CatalogRecords(const TempDir& dir,
                                                 const std::vector<uint8_t>& image) {
  const std::string path = dir.File("audited.img");
  WriteFileBytes(path, image);
  const TreeAudit audit = AuditTree(path, btree::kCatalogTree);
  EXPECT_TRUE(audit.problems.empty()) << Describe(audit);
  return audit.leafRecords;
}

void ExpectAllFound(MountedVolume& volume, const std::vector<std::vector<uint8_t>>& records) {
  for (const std::vector<uint8_t>& record : records) {
    const CatalogKeyView key(record.data(), record.size());
    RecordBuffer found{};
    ASSERT_EQ(FindCatalogRecord(volume, key.ParentId(), key.Name(), found), SearchResult::kFound)
        << std::string(key.Name());
  }
}

void RunScenario(const TempDir& dir, const Scenario& scenario) {
  const std::vector<std::vector<uint8_t>> records = CatalogRecords(dir, scenario.image);
  int writes = 0;
  {
    DriveVolume clean(scenario.image);
    ASSERT_EQ(scenario.operation(clean.Volume()), TreeResult::kDone);
    writes = clean.Drive().writes;
  }
  ASSERT_GE(writes, 4);
  for (int failing = 0; failing < writes; ++failing) {
    SCOPED_TRACE("write " + std::to_string(failing) + " of " + std::to_string(writes) + " fails");
    DriveVolume faulty(scenario.image);
    faulty.Drive().failingWrite = failing;
    ASSERT_EQ(scenario.operation(faulty.Volume()), TreeResult::kWriteFailed);
    // What was written is taken back: the disk is as it was.
    ASSERT_TRUE(faulty.Drive().data == scenario.image);
    ExpectAllFound(faulty.Volume(), records);
    const VerifyResult before = VerifyVolume(faulty.Device());
    EXPECT_TRUE(before.Clean()) << Describe(before);
    // So is the volume in memory: the operation goes through once the disk writes again.
    ASSERT_EQ(scenario.operation(faulty.Volume()), TreeResult::kDone);
    faulty.Volume().UnmountVolume();
    const VerifyResult after = VerifyVolume(faulty.Device());
    EXPECT_TRUE(after.Clean()) << Describe(after);
    const std::string path = dir.File("after.img");
    WriteFileBytes(path, faulty.Drive().data);
    for (int tree : {btree::kCatalogTree, btree::kExtentsTree}) {
      const TreeAudit audit = AuditTree(path, tree);
      ASSERT_TRUE(audit.problems.empty()) << Describe(audit);
      EXPECT_EQ(audit.leakedNodes, 0u);
    }
  }
}

TEST(FaultInjection, InsertionThatSplitsTheRoot) {
  TempDir dir;
  RunScenario(dir, RootSplit(dir));
}

TEST(FaultInjection, InsertionThatGrowsTheCatalogIntoTheOverflowTree) {
  TempDir dir;
  RunScenario(dir, CatalogOverflow(dir));
}

TEST(FaultInjection, DeletionThatCollapsesTheRoot) {
  TempDir dir;
  RunScenario(dir, RootCollapse(dir));
}

}  // namespace
}  // namespace tessaport::testing

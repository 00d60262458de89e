// MFS volumes, read-only: recognised by the scan beside HFS ones, mounted, listed and read
// through the volume interface, damage refused rather than followed, and every change
// refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/image_bytes_mount.h"
#include "fixtures/mfs_image_builder.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/temp_dir.h"
#include "mount/file_systems.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

MfsImageBuilder SampleDisk() {
  MfsImageBuilder disk("Old Disk");
  disk.Add({.name = "System", .type = "ZSYS", .creator = "MACS", .data = {},
            .resource = PatternBytes(5000, 1), .finderFlags = 0x4000})
      .Add({.name = "read me", .data = PatternBytes(2500, 2), .resource = {}, .locked = true})
      .Add({.name = "MacPaint", .type = "APPL", .creator = "MPNT", .data = PatternBytes(1024, 3),
            .resource = PatternBytes(3073, 4), .finderFlags = 0x2000});
  return disk;
}

// Collects a fork by reading 700-byte pieces until a read returns 0, so reads straddle 1024-byte
// block edges. A failed read returns an empty vector, the same result an empty fork gives.
std::vector<uint8_t> ReadFork(ForkReader& fork) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> piece(700);  // not a block multiple
  while (true) {
    const Result<uint32_t> got = fork.Read(piece.data(), static_cast<uint32_t>(piece.size()));
    if (!got.Ok()) return {};
    if (got.Value() == 0) return bytes;
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + got.Value());
  }
}

using MfsVolumeTest = ImageBytesMountTest;

// The expectations put the MFS image, attached first, at index 0 and the HFS image at 1. Each
// listed name carries the " <VOLUME>" suffix, while the file system kind tells the two apart.
TEST_F(MfsVolumeTest, TheScanListsMfsAndHfsVolumesWithTheirKind) {
  const std::string mfs = dir_.File("old.img");
  SampleDisk().Save(mfs);
  const std::string hfs = dir_.File("new.hda");
  DiskImageBuilder(64).Volume(0, "New").Save(hfs);
  ASSERT_TRUE(AttachImage(disks_, mfs).unit);
  ASSERT_TRUE(AttachImage(disks_, hfs).unit);
  ASSERT_TRUE(ScanVolumes(device_).Ok());
  ASSERT_EQ(device_.VolumeCount(), 2);
  EXPECT_EQ(device_.Volumes()[0].name, "Old Disk <VOLUME>");
  EXPECT_EQ(device_.Volumes()[0].fileSystem, FileSystemKind::kMfs);
  EXPECT_EQ(device_.Volumes()[1].name, "New <VOLUME>");
  EXPECT_EQ(device_.Volumes()[1].fileSystem, FileSystemKind::kHfs);
}

TEST_F(MfsVolumeTest, ListsAndReadsBothForksOfEveryFile) {
  // Each check runs twice: once with each fork's blocks laid out as contiguous runs, and once with
  // the builder's scattered layout, where the block chains jump around.
  for (const bool scattered : {false, true}) {
    SCOPED_TRACE(scattered ? "scattered chains" : "runs");
    MfsImageBuilder disk = SampleDisk();
    if (scattered) disk.Scattered();
    VolumeMount mount = Mount(disk.Build());
    ASSERT_EQ(mount.result, MountResult::kOk);
    MacVolume& volume = *mount.volume;
    EXPECT_EQ(volume.VolumeName(), "Old Disk");
    EXPECT_TRUE(volume.ReadOnly());
    const VolumeInfo info = volume.Info();
    EXPECT_EQ(info.allocBlockSize, 1024u);
    EXPECT_EQ(info.allocBlocks, 391u);
    EXPECT_EQ(info.files, 3u);
    // Each fork takes whole blocks. 5000 bytes needs 5, and 3073 bytes is one byte past three
    // 1024-byte blocks, so it needs 4. The System data fork is empty and takes none.
    EXPECT_EQ(info.freeBytes, (391u - 13u) * 1024u);  // 5 + 3 + 1 + 4 blocks used

    std::vector<CatalogEntry> entries;
    ASSERT_EQ(volume.ReadFolder(kRootFolderId, entries), FileResult::kOk);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "MacPaint");  // name order, letter case aside
    EXPECT_EQ(entries[1].name, "read me");
    EXPECT_EQ(entries[2].name, "System");
    EXPECT_EQ(std::string(entries[0].type.data(), 4), "APPL");
    EXPECT_EQ(std::string(entries[0].creator.data(), 4), "MPNT");
    EXPECT_EQ(entries[0].finderFlags, 0x2000);
    EXPECT_EQ(entries[1].fileFlags, kLockedFileFlag);
    EXPECT_TRUE(entries[2].Invisible());
    // SampleDisk sets no times, so these two values come from the builder's own defaults for the
    // second file.
    EXPECT_EQ(entries[1].created, 0x9A000000u);
    EXPECT_EQ(entries[1].modified, 0x9A000100u);

    CatalogEntry found;
    // The lookup ignores letter case but hands back the name as stored, "read me", not the
    // spelling asked for.
    EXPECT_EQ(volume.GetCatalogEntry(kRootFolderId, "READ ME", found), FileResult::kOk);
    EXPECT_EQ(found.name, "read me");
    EXPECT_EQ(volume.GetCatalogEntry(kRootFolderId, "Finder", found), FileResult::kNotFound);
    // MFS keeps every file in one flat root, so asking for the contents of id 5 is answered as
    // "not a folder".
    EXPECT_EQ(volume.ReadFolder(5, entries), FileResult::kNotAFolder);

    // The name is matched without regard to case, so "macpaint" opens "MacPaint".
    Result<std::unique_ptr<MacFileReader>> paint = volume.OpenFile(kRootFolderId, "macpaint");
    ASSERT_TRUE(paint.Ok());
    EXPECT_EQ(ReadFork((*paint)->Fork(MacFork::kData)), PatternBytes(1024, 3));
    EXPECT_EQ(ReadFork((*paint)->Fork(MacFork::kResource)), PatternBytes(3073, 4));
    ForkReader& resource = (*paint)->Fork(MacFork::kResource);
    // Reading 100 bytes from offset 2040 covers offsets 2040 to 2139. That crosses the edge at
    // 2048 between the fork's second and third blocks.
    ASSERT_EQ(resource.Seek(2040), FileResult::kOk);
    std::vector<uint8_t> tail(100);
    const Result<uint32_t> got = resource.Read(tail.data(), 100);
    ASSERT_TRUE(got.Ok());
    EXPECT_EQ(got.Value(), 100u);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), PatternBytes(3073, 4).begin() + 2040));
    // 3074 is one byte past the end of the 3073-byte resource fork.
    EXPECT_EQ(resource.Seek(3074), FileResult::kFailed);

    Result<std::unique_ptr<MacFileReader>> system = volume.OpenFile(kRootFolderId, "System");
    ASSERT_TRUE(system.Ok());
    // The System file has only a resource fork; its data fork reads as no bytes.
    EXPECT_EQ(ReadFork((*system)->Fork(MacFork::kData)), std::vector<uint8_t>{});
    EXPECT_EQ(ReadFork((*system)->Fork(MacFork::kResource)), PatternBytes(5000, 1));
    EXPECT_FALSE(volume.OpenFile(kRootFolderId, "Nothing").Ok());
  }
}

TEST_F(MfsVolumeTest, EveryChangeIsRefused) {
  VolumeMount mount = Mount(SampleDisk().Build());
  ASSERT_EQ(mount.result, MountResult::kOk);
  ExpectEveryChangeRefused(*mount.volume, "read me");
}

TEST_F(MfsVolumeTest, DamageIsReportedNotFollowed) {
  // Index 1 picks the second directory entry. Its 2500-byte data fork fills three 1024-byte
  // blocks, so the chain should run first, then two more blocks.
  const std::vector<uint8_t> good = SampleDisk().Build();
  // "read me" is the second entry: its data fork spans three blocks.
  const uint16_t first = MfsImageBuilder::DataStart(good, 1);
  struct Case {
    const char* what;
    uint16_t block;
    uint16_t next;
  };
  // Each case rewrites one block-map entry. The loop case makes first+1 point back to first. The
  // early end marks first as the last block while 2500 bytes need three. The 4000 case points far
  // past the volume's 391 blocks.
  const Case cases[] = {
      {"a chain that loops back", static_cast<uint16_t>(first + 1), first},
      {"a chain that ends early", first, 1},
      {"a chain into a free block", first, 300},
      {"a chain past the last block", first, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = good;
    // The damage sits only in a chain, so the mount itself still succeeds. The fault has to
    // surface when the fork is read.
    MfsImageBuilder::SetMapEntry(image, c.block, c.next);
    VolumeMount mount = Mount(image);
    ASSERT_EQ(mount.result, MountResult::kOk);
    Result<std::unique_ptr<MacFileReader>> file = mount.volume->OpenFile(kRootFolderId, "read me");
    ASSERT_TRUE(file.Ok());
    std::vector<uint8_t> piece(4096);
    // A 4096-byte read asks for more than the 2500-byte fork, so the whole broken chain must be
    // walked and refused.
    EXPECT_EQ((*file)->Fork(MacFork::kData).Read(piece.data(), 4096).Failure(), FileResult::kDamaged);
    // The other files stay readable.
    Result<std::unique_ptr<MacFileReader>> paint = mount.volume->OpenFile(kRootFolderId, "MacPaint");
    ASSERT_TRUE(paint.Ok());
    EXPECT_EQ(ReadFork((*paint)->Fork(MacFork::kData)), PatternBytes(1024, 3));
    // The mounted image is detached at the end of every case before the next one mounts its own
    // copy.
    DetachAllImages(disks_);
  }

  std::vector<uint8_t> badBlockSize = good;
  badBlockSize[1024 + 22] = 0x01;  // 1024 + 256: not a multiple of 512
  // Unlike chain damage, a bad allocation block size refuses the whole mount.
  EXPECT_EQ(Mount(badBlockSize).result, MountResult::kDamaged);
  DetachAllImages(disks_);
  std::vector<uint8_t> badEntry = good;
  badEntry[4 * 512 + 50] = 0;  // an entry without a name
  // A damaged directory entry likewise fails the mount rather than one file's read.
  EXPECT_EQ(Mount(badEntry).result, MountResult::kDamaged);
}

}  // namespace
}  // namespace tessaport::testing

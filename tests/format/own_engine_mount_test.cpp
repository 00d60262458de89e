// The project's own engine on the volumes this formatter makes: every one mounts, with its
// name, an empty root (the thread record and no child) and the free space expected; floppies
// mount at their medium's sectors per track, found by the mount's density probe.
#include <gtest/gtest.h>

#include "format/blank_image.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format/volume_layout.h"
#include "format_test_support.h"
#include "hfs/mounted_volume.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

// Mounts Volume list entry `index` of the last scan and checks it.
void ExpectMounts(VolumeDevice& device, int16_t index, const std::string& name, uint32_t blocks,
                  uint16_t sectorsPerTrack = 0) {
  SCOPED_TRACE(name);
  // Selects the entry from the last scan, then mounts through the same device, so the mount reads
  // at the entry's partition.
  ASSERT_TRUE(device.SelectVolume(index).Ok());
  MountedVolume volume{device};
  ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
  EXPECT_EQ(volume.VolumeName(), name);
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(blocks);
  ASSERT_TRUE(layout);
  // The free space must match what ComputeVolumeLayout predicts for a volume of that many blocks.
  EXPECT_EQ(volume.FreeBytes(), uint64_t{layout->FreeAllocBlocks()} * layout->allocBlockSize);
  KeyBuffer key{};
  RecordBuffer record{};
  EXPECT_EQ(volume.FirstFolderEntry(key, record), WalkResult::kRecord) << "the root's thread";
  // The root's first record is checked by its first byte, 3, as the thread record.
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(volume.NextFolderEntry(key, record), WalkResult::kEnd) << "no child";
  // A value of 0 skips the geometry check, as for the hard disks, which have no density probe.
  if (sectorsPerTrack != 0) {
    EXPECT_EQ(device.SectorsPerTrack(), sectorsPerTrack) << "the density probe's answer";
  }
}

class OwnEngineMountTest : public FormatTest {};

TEST_F(OwnEngineMountTest, FloppiesMountAtTheirMediumsGeometry) {
  struct Case {
    uint16_t medium, sectorsPerTrack;
    uint32_t blocks;
  };
  for (const Case& c : {Case{kMedium720K, 9, 1440}, Case{kMedium1440K, 18, 2880},
                        Case{kMedium2880K, 36, 5760}}) {
    Reset();
    const std::string image = dir.File("floppy.img");
    // Each case starts from a blank 2880K image, and formatting resizes it to the chosen medium.
    ASSERT_EQ(CreateBlankImage(image, kImageBytes2880K, true), kFormatOk);
    // The 2880K image attaches as kind 6, the kind passed here.
    ASSERT_EQ(FormatFloppy(disks, Attach(image), 6, "Work", c.medium), kFormatOk);
    VolumeDevice device{disks};
    EXPECT_TRUE(ScanVolumes(device).Ok());
    ASSERT_EQ(device.VolumeCount(), 1);
    ExpectMounts(device, 0, "Work", c.blocks, c.sectorsPerTrack);
  }
}

TEST_F(OwnEngineMountTest, PartitionsAndWholeDisksMountAtEveryEdge) {
  const std::string disk = dir.File("disk.hda");
  ASSERT_EQ(CreateBlankImage(disk, 620 * kImageBytesPerMegabyte, false), kFormatOk);
  ASSERT_EQ(
      PartitionHardDisk(disks, Attach(disk), 253, {{"One", 100}, {"Two", 200}, {"Three", 300}}),
      kFormatOk);
  const std::string ten = dir.File("ten.hda");
  ASSERT_EQ(CreateBlankImage(ten, 10 * kImageBytesPerMegabyte, false), kFormatOk);
  std::vector<PartitionRow> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({"P" + std::to_string(i), 1});
  ASSERT_EQ(PartitionHardDisk(disks, Attach(ten), 253, rows), kFormatOk);
  VolumeDevice device{disks};
  EXPECT_TRUE(ScanVolumes(device).Ok());
  // 13 entries: the three partitions of the first disk, then the ten of the second, in that order.
  ASSERT_EQ(device.VolumeCount(), 13);
  ExpectMounts(device, 0, "One", 100 * 2048);
  ExpectMounts(device, 1, "Two", 200 * 2048);
  ExpectMounts(device, 2, "Three", 300 * 2048);
  for (int16_t i = 0; i < 10; ++i) {
    // The 10 MB disk holds 20480 blocks. After 64 map blocks, P10 gets 2048 - 64 = 1984.
    ExpectMounts(device, static_cast<int16_t>(3 + i), "P" + std::to_string(i + 1),
                 i == 9 ? 2048 - 64 : 2048);
  }

  // The edges between allocation block sizes, as in the hfsutils tests, plus the smallest volume
  // the layout allows.
  for (uint32_t blocks : {kMinVolumeBlocks, 1600u, 65535u, 65536u, 131071u, 131072u,
                          kMaxVolumeBlocks}) {
    Reset();
    const std::string image = dir.File("whole.img");
    ASSERT_EQ(CreateBlankImage(image, uint64_t{blocks} * 512, true), kFormatOk);
    ASSERT_EQ(InitializeWholeDisk(disks, Attach(image), "Edge"), kFormatOk);
    VolumeDevice whole{disks};
    EXPECT_TRUE(ScanVolumes(whole).Ok());
    ASSERT_EQ(whole.VolumeCount(), 1);
    ExpectMounts(whole, 0, "Edge", blocks);
  }
}

}  // namespace
}  // namespace tessaport::testing

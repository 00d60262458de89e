// hfsutils, an independent HFS implementation, on the volumes this formatter makes: each one
// mounts (with its partition number on partitioned disks), shows its name and the free
// space expected, lists an empty root, and takes a file in and gives it back unchanged.
// hfsutils refuses volumes under 800K, so 720K floppies are checked by the byte-level tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "disk/image/image_attach.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format/volume_layout.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/subprocess.h"
#include "format_test_support.h"

namespace tessaport::testing {
namespace {

// Opens the volume with hfsutils (partition 0 for a whole disk) and checks it as the file
// comment says.
void ExpectHfsutilsAccepts(const std::string& image, int partition, const std::string& name,
                           uint64_t freeBytes) {
  SCOPED_TRACE(name);
  std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image, partition);
  ASSERT_TRUE(hfs) << "hmount refused it";
  const ProcessResult vol = RunProcess({"hvol"}, {"HOME=" + hfs->WorkFolder()});
  EXPECT_NE(vol.out.find("Volume name is \"" + name + "\""), std::string::npos) << vol.out;
  EXPECT_EQ(hfs->FreeBytes(), freeBytes);
  const auto empty = hfs->List("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty()) << "a new root folder is empty";

  std::vector<uint8_t> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  EXPECT_TRUE(hfs->PutData("in.bin", bytes));
  const auto listed = hfs->List("");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name, "in.bin");
  EXPECT_EQ(hfs->ReadData("in.bin"), bytes);
}

uint64_t ExpectedFreeBytes(uint32_t blocks) {
  const std::optional<VolumeLayout> layout = ComputeVolumeLayout(blocks);
  return layout ? uint64_t{layout->FreeAllocBlocks()} * layout->allocBlockSize : 0;
}

class HfsutilsOracleTest : public FormatTest {
 protected:
  std::string Blank(const std::string& name, uint64_t bytes) {
    const std::string path = dir.File(name);
    EXPECT_EQ(CreateBlankImage(path, bytes, true), kFormatOk);
    return path;
  }
};

TEST_F(HfsutilsOracleTest, FloppiesOfEachMediumHfsutilsReads) {
  struct Case {
    uint16_t medium;
    uint32_t blocks;
  };
  for (const Case& c : {Case{kMedium1440K, 2880}, Case{kMedium2880K, 5760}}) {
    Reset();
    const std::string image = Blank("floppy.img", kImageBytes1440K);
    ASSERT_EQ(FormatFloppy(disks, Attach(image), 4, "Work", c.medium), kFormatOk);
    DetachAllImages(disks);
    ExpectHfsutilsAccepts(image, 0, "Work", ExpectedFreeBytes(c.blocks));
  }
}

TEST_F(HfsutilsOracleTest, ThreePartitionsOf100And200And300Megabytes) {
  const std::string image = Blank("disk.hda", 620 * kImageBytesPerMegabyte);
  ASSERT_EQ(
      PartitionHardDisk(disks, Attach(image), 253, {{"One", 100}, {"Two", 200}, {"Three", 300}}),
      kFormatOk);
  DetachAllImages(disks);
  ExpectHfsutilsAccepts(image, 1, "One", ExpectedFreeBytes(100 * 2048));
  ExpectHfsutilsAccepts(image, 2, "Two", ExpectedFreeBytes(200 * 2048));
  ExpectHfsutilsAccepts(image, 3, "Three", ExpectedFreeBytes(300 * 2048));
}

TEST_F(HfsutilsOracleTest, TenPartitionsAndAOneMegabyteDisk) {
  const std::string ten = Blank("ten.hda", 12 * kImageBytesPerMegabyte);
  std::vector<PartitionRow> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({"P" + std::to_string(i), i == 10 ? 3u : 1u});
  ASSERT_EQ(PartitionHardDisk(disks, Attach(ten), 253, rows), kFormatOk);
  const std::string one = Blank("one.hda", kImageBytesPerMegabyte);
  ASSERT_EQ(PartitionHardDisk(disks, Attach(one), 253, {{"Small", 1}}), kFormatOk);
  DetachAllImages(disks);
  for (int i = 1; i <= 10; ++i) {
    ExpectHfsutilsAccepts(ten, i, "P" + std::to_string(i), ExpectedFreeBytes(i == 10 ? 6144 - 64 : 2048));
  }
  ExpectHfsutilsAccepts(one, 1, "Small", ExpectedFreeBytes(2048 - 64));
}

TEST_F(HfsutilsOracleTest, WholeDiskVolumesAtTheEdgesOfTheAllocationBlockSizes) {
  // 800K; the largest volume of 512-byte allocation blocks and the smallest of 1024-byte
  // ones; the same around 1536; and the largest volume of all (1 MB allocation blocks).
  for (uint32_t blocks : {1600u, 65535u, 65536u, 131071u, 131072u, kMaxVolumeBlocks}) {
    SCOPED_TRACE(blocks);
    Reset();
    const std::string image = Blank("whole.img", uint64_t{blocks} * 512);
    ASSERT_EQ(InitializeWholeDisk(disks, Attach(image), "Edge"), kFormatOk);
    DetachAllImages(disks);
    ExpectHfsutilsAccepts(image, 0, "Edge", ExpectedFreeBytes(blocks));
    std::filesystem::remove(image);
  }
}

}  // namespace
}  // namespace tessaport::testing

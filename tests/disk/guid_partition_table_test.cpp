// GUID partition tables: the scan lists the Apple HFS/HFS+ partitions behind a protective
// MBR, takes the backup header when the first fails its CRC, and lists nothing from a
// table whose header and entries cannot both be trusted.
#include <gtest/gtest.h>

#include <fstream>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/gpt_image_builder.h"
#include "fixtures/hfsplus_image_builder.h"
#include "fixtures/temp_dir.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

class GuidPartitionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HfsPlusImageBuilder plus(u"Plus Part");
    plus.AddFile(HfsPlusImageBuilder::kRootId, u"File", {.data = std::vector<uint8_t>(100, 1)});
    DiskImageBuilder hfs(200);
    hfs.Volume(0, "HFS Part");
    std::vector<uint8_t> linux(64 * 512);
    good_ = BuildGptImage({{kGptAppleHfs, plus.Build().image},
                           {kGptLinuxData, linux},
                           {kGptAppleHfs, hfs.Bytes()}});
  }

  std::vector<std::pair<uint32_t, std::string>> Scan(const std::vector<uint8_t>& image) {
    DetachAllImages(disks_);
    const std::string path = dir_.File("gpt" + std::to_string(count_++) + ".img");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    EXPECT_TRUE(AttachImage(disks_, path).unit);
    EXPECT_TRUE(ScanVolumes(device_).Ok());
    std::vector<std::pair<uint32_t, std::string>> listed;
    for (const VolumeEntry& e : device_.Volumes()) listed.emplace_back(e.partitionStart, e.name);
    return listed;
  }

  TempDir dir_;
  int count_ = 0;
  DiskContext disks_;
  VolumeDevice device_{disks_};
  GptImage good_;
};

TEST_F(GuidPartitionTableTest, ListsTheApplePartitions) {
  const std::vector<std::pair<uint32_t, std::string>> expected = {
      {static_cast<uint32_t>(good_.starts[0]), "Plus Part <VOLUME>"},
      {static_cast<uint32_t>(good_.starts[2]), "HFS Part <VOLUME>"}};
  EXPECT_EQ(Scan(good_.image), expected);
  EXPECT_EQ(device_.Volumes()[0].fileSystem, FileSystemKind::kHfsPlus);
  EXPECT_EQ(device_.Volumes()[1].fileSystem, FileSystemKind::kHfs);

  // A primary header that fails its CRC: the backup at the disk's end is used.
  std::vector<uint8_t> image = good_.image;
  image[good_.primaryHeader + 40] ^= 1;
  EXPECT_EQ(Scan(image), expected);
  // The primary entry array damaged too: the backup's own array is used.
  image[good_.primaryEntries + 20] ^= 1;
  EXPECT_EQ(Scan(image), expected);
}

TEST_F(GuidPartitionTableTest, ATableThatCannotBeTrustedListsNothing) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&, const GptImage&);
  };
  const Case cases[] = {
      {"no protective MBR", [](std::vector<uint8_t>& i, const GptImage&) { i[446 + 4] = 0x07; }},
      {"both headers fail their CRC",
       [](std::vector<uint8_t>& i, const GptImage& g) {
         i[g.primaryHeader + 40] ^= 1;
         i[g.backupHeader + 40] ^= 1;
       }},
      {"both entry arrays fail their CRC",
       [](std::vector<uint8_t>& i, const GptImage& g) {
         i[g.primaryEntries + 20] ^= 1;
         i[g.backupHeader - 128 * 128 + 20] ^= 1;
       }},
      {"entries beyond every bound",
       [](std::vector<uint8_t>& i, const GptImage& g) {
         for (const size_t at : {g.primaryHeader, g.backupHeader}) {
           i[at + 80 + 3] = 0x7F;  // 2 billion entries, the CRC made right
           FixGptHeaderCrc(i, at);
         }
       }},
      {"an entry size that is not a multiple of 8",
       [](std::vector<uint8_t>& i, const GptImage& g) {
         for (const size_t at : {g.primaryHeader, g.backupHeader}) {
           i[at + 84] = 129;
           FixGptHeaderCrc(i, at);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = good_.image;
    c.damage(image, good_);
    EXPECT_TRUE(Scan(image).empty());
  }
}

}  // namespace
}  // namespace tessaport::testing

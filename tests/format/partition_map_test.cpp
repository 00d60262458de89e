// Partitioning a hard disk: where the partitions go, the driver descriptor and map entries
// as written, the Volume list that results, and tables that are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "disk/big_endian.h"
#include "disk/volume_device.h"
#include "format/disk_format.h"
#include "format/partition_map_writer.h"
#include "format_test_support.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

// Blocks per megabyte: 2048 × 512 bytes is 1048576.
constexpr uint32_t kMb = 2048;

// Reads a NUL-terminated string from a fixed offset in a block.
std::string Text(const uint8_t* at) { return std::string(reinterpret_cast<const char*>(at)); }

// The map entry fields the tests compare: map entry count, first block, block count, name, type
// and status.
struct Entry {
  uint32_t entries, start, blocks;
  std::string name, type;
  uint32_t status;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.entries << ", " << e.start << ", " << e.blocks << ", " << e.name
             << ", " << e.type << ", 0x" << std::hex << e.status << std::dec << "}";
}

class PartitionMapTest : public FormatTest {
 protected:
  // A sparse image of `megabytes` MB (plus `extraBlocks`).
  std::string Disk(uint32_t megabytes, uint32_t extraBlocks = 0) {
    // The count keeps file names distinct. resize_file makes the image sparse, so even 700 MB
    // disks cost almost nothing.
    const std::string path = dir.File("disk" + std::to_string(diskCount++) + ".hda");
    WriteFileBytes(path, {});
    std::filesystem::resize_file(path, (uint64_t{megabytes} * kMb + extraBlocks) * 512);
    return path;
  }
  // The map entries from block 1 while they carry the signature.
  static std::vector<Entry> Entries(const std::string& path) {
    std::vector<Entry> entries;
    // The loop stops at the first block without the 0x504D signature. A read past the end leaves
    // the zero-filled buffer as it was, so the signature check ends the loop there too.
    for (uint32_t block = 1;; ++block) {
      const std::vector<uint8_t> e = ReadImageBlocks(path, block);
      if (GetU16(e.data()) != 0x504D) break;
      EXPECT_EQ(GetU32(e.data() + 80), 0u);                  // logical data start
      EXPECT_EQ(GetU32(e.data() + 84), GetU32(e.data() + 12));  // data blocks: all of it
      // The offsets read are 4 (entry count), 8 (first block), 12 (block count), 16 (name), 48
      // (type) and 88 (status).
      entries.push_back({GetU32(e.data() + 4), GetU32(e.data() + 8), GetU32(e.data() + 12),
                         Text(e.data() + 16), Text(e.data() + 48), GetU32(e.data() + 88)});
    }
    return entries;
  }
  // Scans with a fresh device, so only the disks attached now are listed.
  std::vector<std::pair<uint32_t, std::string>> Scan() {
    VolumeDevice device{disks};
    EXPECT_TRUE(ScanVolumes(device).Ok());
    std::vector<std::pair<uint32_t, std::string>> listed;
    for (const VolumeEntry& v : device.Volumes()) listed.emplace_back(v.partitionStart, v.name);
    return listed;
  }

  int diskCount = 0;
};

TEST_F(PartitionMapTest, ThreePartitionsInOrderWithTheRestFree) {
  const std::string disk = Disk(700);
  ASSERT_EQ(
      PartitionHardDisk(disks, Attach(disk), 253, {{"One", 100}, {"Two", 200}, {"Three", 300}}),
      kFormatOk);

  const std::vector<uint8_t> block0 = ReadImageBlocks(disk, 0);
  // Block 0 holds 0x4552, a block size of 512 and the disk's block count: 700 × 2048 = 1433600.
  EXPECT_EQ(GetU16(block0.data()), 0x4552);
  EXPECT_EQ(GetU16(block0.data() + 2), 512);
  EXPECT_EQ(GetU32(block0.data() + 4), 700 * kMb);
  EXPECT_TRUE(AllZero(block0.data() + 8, 504)) << "no driver is described";

  // 64 + 600 × 2048 = 1228864. The free entry covers the remaining 1433600 - 1228864 = 204800
  // blocks, which is 100 MB.
  const uint32_t end = 64 + 600 * kMb;
  EXPECT_EQ(Entries(disk), (std::vector<Entry>{
                               {5, 1, 63, "Apple", "Apple_partition_map", 0x37},
                               {5, 64, 100 * kMb, "One", "Apple_HFS", 0xB7},
                               {5, 64 + 100 * kMb, 200 * kMb, "Two", "Apple_HFS", 0xB7},
                               {5, 64 + 300 * kMb, 300 * kMb, "Three", "Apple_HFS", 0xB7},
                               {5, end, 700 * kMb - end, "Extra", "Apple_Free", 0x33},
                           }));
  // The five entries fill blocks 1 to 5. Blocks 6 to 63 (58 blocks) complete the 63-block map
  // partition.
  const std::vector<uint8_t> rest = ReadImageBlocks(disk, 6, 58);
  EXPECT_TRUE(AllZero(rest.data(), rest.size())) << "the rest of the map area is empty";

  EXPECT_EQ(Scan(), (std::vector<std::pair<uint32_t, std::string>>{
                        {64, "One <VOLUME>"},
                        {64 + 100 * kMb, "Two <VOLUME>"},
                        {64 + 300 * kMb, "Three <VOLUME>"}}));
  // Each volume fills its partition: its alternate MDB is in the partition's
  // second-to-last block.
  EXPECT_EQ(GetU16(ReadImageBlocks(disk, 64 + 300 * kMb + 300 * kMb - 2).data()), 0x4244);
}

TEST_F(PartitionMapTest, TenPartitionsThatFillTheDiskLeaveTheMapBlocksToTheLast) {
  // Ten 1 MB rows need 20480 blocks, which is the whole disk, so nothing is left for the map until
  // the last row gives some up.
  const std::string disk = Disk(10);
  std::vector<PartitionRow> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({"Part" + std::to_string(i), 1});
  ASSERT_EQ(PartitionHardDisk(disks, Attach(disk), 253, rows), kFormatOk);

  const std::vector<Entry> entries = Entries(disk);
  ASSERT_EQ(entries.size(), 11u) << "no free space entry";
  EXPECT_EQ(entries[0], (Entry{11, 1, 63, "Apple", "Apple_partition_map", 0x37}));
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(entries[i + 1].start, 64 + i * kMb);
    EXPECT_EQ(entries[i + 1].name, "Part" + std::to_string(i));
  }
  // entries[9] is Part8 at its full 2048 blocks. entries[10] is Part9, short by the 64 map blocks
  // at 1984, and it ends exactly at block 20480.
  EXPECT_EQ(entries[9].blocks, kMb);
  EXPECT_EQ(entries[10].blocks, kMb - 64);
  EXPECT_EQ(entries[10].start + entries[10].blocks, 10 * kMb);
  const auto listed = Scan();
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed[9], std::make_pair(64 + 9 * kMb, std::string("Part9 <VOLUME>")));
}

TEST_F(PartitionMapTest, PlacesRowsOrRefusesTheWholeTable) {
  struct Case {
    const char* what;
    uint32_t diskBlocks;
    std::vector<PartitionRow> rows;
    FormatStatus status;
    std::vector<uint32_t> blocks;  // of each placed partition
  };
  const Case cases[] = {
      {"1 MB on a 1 MB disk", kMb, {{"A", 1}}, kFormatOk, {kMb - 64}},
      {"1 MB with room for the map", kMb + 64, {{"A", 1}}, kFormatOk, {kMb}},
      {"rows short of the disk", 5 * kMb, {{"A", 1}, {"B", 2}}, kFormatOk, {kMb, 2 * kMb}},
      {"one megabyte too many", 3 * kMb - 1, {{"A", 1}, {"B", 2}}, kFormatTableTooLarge, {}},
      {"a disk under 1 MB", kMb - 1, {{"A", 1}}, kFormatTableTooLarge, {}},
      {"no rows", kMb, {}, kFormatBadTable, {}},
      {"eleven rows", 20 * kMb, std::vector<PartitionRow>(11, {"A", 1}), kFormatBadTable, {}},
      {"0 MB", kMb, {{"A", 0}}, kFormatBadSize, {}},
      {"over 65535 MB", UINT32_MAX, {{"A", 65536}}, kFormatVolumeTooLarge, {}},
      {"65535 MB", UINT32_MAX, {{"A", 65535}}, kFormatOk, {65535 * kMb}},
      {"a blank in a name", kMb, {{"A B", 1}}, kFormatBadName, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PlacedPartition> placed;
    // A refused table leaves placed empty, as the empty expected block lists show.
    EXPECT_EQ(PlacePartitions(c.diskBlocks, c.rows, placed), c.status);
    std::vector<uint32_t> blocks;
    for (const PlacedPartition& p : placed) blocks.push_back(p.blocks);
    EXPECT_EQ(blocks, c.blocks);
  }
}

TEST_F(PartitionMapTest, ATableThatDoesNotFitChangesNothing) {
  const std::string disk = Disk(5);
  const uint16_t unit = Attach(disk);
  ASSERT_EQ(PartitionHardDisk(disks, unit, 253, {{"Old", 5}}), kFormatOk);
  // Every refused call below must leave the disk byte for byte as the accepted 5 MB layout left
  // it.
  const std::vector<uint8_t> before = ReadFileBytes(disk);
  // 3 + 3 MB on a 5 MB disk does not fit. A bad name in the second row is refused even though the
  // first row is good.
  EXPECT_EQ(PartitionHardDisk(disks, unit, 253, {{"A", 3}, {"B", 3}}), kFormatTableTooLarge);
  EXPECT_EQ(PartitionHardDisk(disks, unit, 253, {{"A", 3}, {"Bad:Name", 1}}), kFormatBadName);
  EXPECT_EQ(PartitionHardDisk(disks, unit, 255, {{"A", 1}}), kFormatWrongKind);
  EXPECT_EQ(PartitionHardDisk(disks, unit + 1, 253, {{"A", 1}}), kFormatNoDrive);
  EXPECT_EQ(ReadFileBytes(disk), before);
}

TEST_F(PartitionMapTest, RepartitioningLeavesNothingOfTheOldLayout) {
  const std::string disk = Disk(20);
  const uint16_t unit = Attach(disk);
  // A whole-disk volume, then a four-partition map, then a single partition. Only map, Only and
  // free space remain, and the scan finds nothing older.
  ASSERT_EQ(InitializeWholeDisk(disks, unit, "Whole"), kFormatOk);
  ASSERT_EQ(PartitionHardDisk(disks, unit, 253, {{"A", 4}, {"B", 4}, {"C", 4}, {"D", 8}}),
            kFormatOk);
  ASSERT_EQ(PartitionHardDisk(disks, unit, 253, {{"Only", 2}}), kFormatOk);
  EXPECT_EQ(Entries(disk).size(), 3u);  // map, Only, free space
  EXPECT_EQ(Scan(), (std::vector<std::pair<uint32_t, std::string>>{{64, "Only <VOLUME>"}}));
}

TEST_F(PartitionMapTest, RefusesDisksThatCannotBePartitioned) {
  WriteFileBytes(dir.File("cd.iso"), std::vector<uint8_t>(2048 * 64));
  // A 128 KB ISO file answers as kind 254 and is refused as read-only.
  EXPECT_EQ(PartitionHardDisk(disks, Attach(dir.File("cd.iso")), 254, {{"A", 1}}), kFormatReadOnly);
  WriteFileBytes(dir.File("floppy.img"), std::vector<uint8_t>(1474560));
  const uint16_t floppy = Attach(dir.File("floppy.img"));
  // A 1.44M floppy image is the wrong kind to partition. Given two rows, FormatMacDisk refuses it
  // as a bad table.
  EXPECT_EQ(PartitionHardDisk(disks, floppy, 4, {{"A", 1}}), kFormatWrongKind);
  EXPECT_EQ(FormatMacDisk(disks, floppy, 4, {{"A", 1}, {"B", 1}}), kFormatBadTable);
}

}  // namespace
}  // namespace tessaport::testing

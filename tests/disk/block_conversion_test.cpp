// 512-byte blocks over devices with larger sectors, and the partition start.
#include <gtest/gtest.h>

#include <memory>

#include "disk/volume_device.h"
#include "fake_drives.h"

namespace tessaport::testing {
namespace {

class BlockConversionTest : public UnitTableTest {
 protected:
  void Attach(uint16_t sectorSize, uint32_t sectors) {
    drive = std::make_shared<MemoryDrive>(sectorSize, sectors);
    drive->FillWithPattern();
    disks.units.Attach(512, 512, drive);
    ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
  }
  const uint8_t* DeviceBlock(uint32_t n) const { return drive->Block(n); }

  std::shared_ptr<MemoryDrive> drive;
  VolumeDevice device{disks};
};

struct ReadCase {
  uint32_t block;
  uint16_t count;
  std::vector<SectorCall> calls;  // what reaches the 2048-byte-sector device
};

class ConvertedReadTest : public BlockConversionTest,
                          public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConvertedReadTest, ReadsWholeSectorsStraightAndPartialOnesThroughTheBounceBuffer) {
  const ReadCase& c = GetParam();
  Attach(2048, 8);
  std::vector<uint8_t> buffer(size_t{c.count} * 512 + 512, 0xEE);
  ASSERT_EQ(device.ReadBlocks(c.block, c.count, buffer.data()), kStatusOk);
  EXPECT_EQ(drive->calls, c.calls);
  for (uint16_t i = 0; i < c.count; ++i) {
    EXPECT_EQ(0, std::memcmp(buffer.data() + i * 512, DeviceBlock(c.block + i), 512)) << i;
  }
  // Nothing is written past the blocks asked for.
  EXPECT_EQ(buffer[size_t{c.count} * 512], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertedReadTest,
    ::testing::Values(
        ReadCase{6, 3, {{false, 1, 1}, {false, 2, 1}}},  // tail of sector 1, head of sector 2
        ReadCase{4, 4, {{false, 1, 1}}},                 // exactly sector 1, straight
        ReadCase{4, 2, {{false, 1, 1}}},                 // head of sector 1 through the bounce
        ReadCase{5, 1, {{false, 1, 1}}},                 // inside one sector
        ReadCase{3, 10, {{false, 0, 1}, {false, 1, 2}, {false, 3, 1}}}));

TEST_F(BlockConversionTest, PartialWritesLeaveTheRestOfTheirSectorsUnchanged) {
  Attach(2048, 8);
  const std::vector<uint8_t> before = drive->data;
  std::vector<uint8_t> blocks(6 * 512, 0xAB);
  // Block 5 alone, then blocks 7..12: sector 1 patched twice, sector 2 whole, sector 3 patched.
  ASSERT_EQ(device.WriteBlocks(5, 1, blocks.data()), kStatusOk);
  ASSERT_EQ(device.WriteBlocks(7, 6, blocks.data()), kStatusOk);
  for (uint32_t block = 0; block < 32; ++block) {
    const bool written = block == 5 || (block >= 7 && block <= 12);
    const uint8_t* expected = written ? blocks.data() : before.data() + block * 512;
    EXPECT_EQ(0, std::memcmp(DeviceBlock(block), expected, 512)) << "block " << block;
  }
  const std::vector<SectorCall> calls = {{false, 1, 1}, {true, 1, 1},   // block 5
                                         {false, 1, 1}, {true, 1, 1},   // block 7
                                         {true, 2, 1},                  // blocks 8-11
                                         {false, 3, 1}, {true, 3, 1}};  // block 12
  EXPECT_EQ(drive->calls, calls);
}

TEST_F(BlockConversionTest, AFailedReadOfAPartialSectorStopsTheWrite) {
  Attach(2048, 2);
  std::vector<uint8_t> blocks(512, 0xAB);
  EXPECT_NE(device.WriteBlocks(9, 1, blocks.data()), kStatusOk);  // sector 2 does not exist
  for (const SectorCall& call : drive->calls) EXPECT_FALSE(call.write);
}

TEST_F(BlockConversionTest, BlocksCountFromThePartitionStart) {
  Attach(512, 200);
  device.SetPartitionStart(96);
  uint8_t block[512];
  ASSERT_EQ(device.ReadBlocks(2, 1, block), kStatusOk);
  EXPECT_EQ(drive->calls, (std::vector<SectorCall>{{false, 98, 1}}));
  EXPECT_EQ(0, std::memcmp(block, DeviceBlock(98), 512));

  // A start that would wrap around the 32-bit block number reaches no block at all.
  device.SetPartitionStart(UINT32_MAX - 1);
  EXPECT_NE(device.ReadBlocks(2, 1, block), kStatusOk);
  EXPECT_EQ(drive->calls.size(), 1u);
}

}  // namespace
}  // namespace tessaport::testing

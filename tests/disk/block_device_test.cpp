/*
 * Tests the BIOS-backed block device and its DMA transfer buffers against fake drives attached to
 * the shared unit table. Transfer buffers are checked to stay inside one 64 KiB region, and
 * impossible sizes must give null. Reads are checked to split into one BIOS call per track, under
 * both cylinder-major and head-major order, and to retry a failing call three times. Selection is
 * checked for unit numbers, for geometry the caller supplies and for sector sizes the block
 * conversion cannot serve.
 */
#include "disk/block_device.h"

#include <gtest/gtest.h>

#include <memory>

#include "disk/transfer_buffer.h"
#include "fake_drives.h"

namespace tessaport::testing {
namespace {

using BlockDeviceTest = UnitTableTest;

TEST(TransferBufferTest, NeverStraddlesA64KiBBoundary) {
  // Many live buffers of awkward sizes: none may cross (or end exactly on) a boundary.
  std::vector<TransferBuffer> kept;
  for (size_t size : {1u, 100u, 512u, 2048u, 16384u, 40000u, 65535u}) {
    for (int i = 0; i < 8; ++i) {
      TransferBuffer buffer(size);
      ASSERT_TRUE(buffer) << size;
      const auto start = reinterpret_cast<uintptr_t>(buffer.data());
      // The strict comparison also rejects a buffer whose last byte is the last one before a
      // boundary.
      EXPECT_LT(start % 0x10000 + size, 0x10000u) << size;
      // Keeping every buffer alive means each new one is placed while all earlier ones still hold
      // their memory.
      kept.push_back(std::move(buffer));
    }
  }
  EXPECT_EQ(AllocTransferBuffer(0), nullptr);
  // No start offset satisfies the check above for 65536 bytes, so this size must fail, as must 0.
  EXPECT_EQ(AllocTransferBuffer(65536), nullptr);
  FreeTransferBuffer(nullptr);
}

// calls lists the BIOS calls expected, in order: the second field is the head, the third the
// cylinder, the fourth the 1-based sector and the fifth the sector count.
struct TrackCase {
  const char* what;
  uint16_t sectorsPerTrack;
  int16_t trackOrder;
  uint32_t start;
  uint16_t count;
  std::vector<BiosCall> calls;
};

class TrackTransferTest : public BlockDeviceTest,
                          public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TrackTransferTest, OneCallPerTrack) {
  const TrackCase& c = GetParam();
  auto drive = std::make_shared<FakeBiosDrive>(kKind1440K, 18);
  disks.units.Attach(0, 0, drive);
  BlockDevice device{disks};
  // The case's sectors per track and track order replace the drive's own, with 2 heads and 80
  // cylinders.
  ASSERT_EQ(device.SelectDeviceWithGeometry(0, 2, c.sectorsPerTrack, 80, c.trackOrder), kKind1440K);
  std::vector<uint8_t> buffer(size_t{c.count} * 512);
  EXPECT_EQ(device.ReadBlocks(c.start, c.count, buffer.data()), kStatusOk);
  EXPECT_EQ(drive->calls, c.calls) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackTransferTest,
    ::testing::Values(
        TrackCase{"1.44M cylinder-major, 40 blocks at 30", 18, kCylinderMajor, 30, 40,
                  {{2, 1, 0, 13, 6}, {2, 0, 1, 1, 18}, {2, 1, 1, 1, 16}}},
        TrackCase{"within one track", 18, kCylinderMajor, 2, 3, {{2, 0, 0, 3, 3}}},
        TrackCase{"exactly one whole track", 9, kCylinderMajor, 9, 9, {{2, 1, 0, 1, 9}}},
        TrackCase{"head-major: block 800 is head 1, cylinder 0", 10, kHeadMajor, 800, 1,
                  {{2, 1, 0, 1, 1}}},
        TrackCase{"head-major steps cylinders, then heads", 10, kHeadMajor, 795, 20,
                  {{2, 0, 79, 6, 5}, {2, 1, 0, 1, 10}, {2, 1, 1, 1, 5}}}));

TEST_F(BlockDeviceTest, BiosCallIsTriedThreeTimes) {
  auto drive = std::make_shared<FakeBiosDrive>(kKind1440K);
  disks.units.Attach(0, 0, drive);
  BlockDevice device{disks};
  ASSERT_EQ(device.SelectDevice(0), kKind1440K);
  uint8_t block[512];

  // Two failures then a success: the third try is the one that succeeds.
  drive->failures = 2;
  EXPECT_EQ(device.ReadBlocks(0, 1, block), kStatusOk);
  EXPECT_EQ(drive->calls.size(), 3u);

  drive->calls.clear();
  drive->failures = 3;
  EXPECT_EQ(device.ReadBlocks(0, 1, block), kBiosNotReady);
  EXPECT_EQ(drive->calls.size(), 3u);

  // A failed track ends the transfer: the next track is never asked for.
  drive->calls.clear();
  drive->failures = 3;
  std::vector<uint8_t> two(36 * 512);
  // 36 blocks span two 18-sector tracks. All three tries of the first track fail, so the three
  // calls are all for that track.
  EXPECT_EQ(device.ReadBlocks(0, 36, two.data()), kBiosNotReady);
  EXPECT_EQ(drive->calls.size(), 3u);
}

TEST_F(BlockDeviceTest, SelectionRules) {
  disks.units.Attach(0, 0, std::make_shared<FakeBiosDrive>(kKind720K, 9));
  BlockDevice device{disks};
  EXPECT_EQ(device.SelectDevice(1), kStatusNoDevice);    // nothing attached there
  EXPECT_EQ(device.SelectDevice(900), kStatusNoDevice);  // beyond every unit range
  EXPECT_EQ(device.SelectDevice(0), kKind720K);
  // 2 heads × 80 cylinders × 9 sectors per track gives 1440.
  EXPECT_EQ(device.TotalSectors(), 1440u);
  EXPECT_EQ(device.TrackOrder(), kCylinderMajor);
  // The caller's geometry replaces the drive's; 0 sectors per track is no device.
  EXPECT_EQ(device.SelectDeviceWithGeometry(0, 2, 18, 80, kHeadMajor), kKind720K);
  EXPECT_EQ(device.SectorsPerTrack(), 18);
  EXPECT_EQ(device.TrackOrder(), kHeadMajor);
  // 2 × 18 × 80 = 2880, taken from the caller's geometry.
  EXPECT_EQ(device.TotalSectors(), 2880u);
  EXPECT_EQ(device.SelectDeviceWithGeometry(0, 2, 0, 80, kCylinderMajor), kStatusNoDevice);
  uint8_t block[512];
  // The failed selection just above leaves no device to read from.
  EXPECT_NE(device.ReadBlocks(0, 1, block), kStatusOk);  // nothing selected any more
}

TEST_F(BlockDeviceTest, SectorSizesTheBlockConversionCannotServeAreNoDevice) {
  for (uint16_t size : {uint16_t{256}, uint16_t{1000}, uint16_t{32768}}) {
    disks.units.Clear();
    disks.units.Attach(512, 512, std::make_shared<MemoryDrive>(size, 4));
    BlockDevice device{disks};
    EXPECT_EQ(device.SelectDevice(512), kStatusNoDevice) << size;
  }
}

}  // namespace
}  // namespace tessaport::testing

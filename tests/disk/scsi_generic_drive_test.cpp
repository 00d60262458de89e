// SCSI devices reached through SCSI generic, against a scripted transport: names from
// INQUIRY, READ CAPACITY sent twice, transfers in READ(10)/WRITE(10) commands, timeouts
// and failures.
#include "disk/linux/scsi_generic_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "disk/linux/scsi_command.h"
#include "disk/volume_device.h"
#include "fixtures/fake_machine.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/unit_table_test.h"

namespace tessaport::testing {
namespace {

// AddDevice registers sg1 at address 1:0:2:0, which is where unit 512's "SCSI HD#1,ID#2" comes
// from. The fake logs every command block it receives in scsiCommands, along with its timeout.
// FailScsi and TimeOutScsi script the next n commands of one opcode to fail or time out. Failures
// of INQUIRY are scripted before AttachAll; failures of READ CAPACITY are scripted after it, when
// selecting the unit probes the device. Opcodes reduces the log to each command's first byte, for
// checking the order of commands.
class ScsiGenericDriveTest : public UnitTableTest {
 protected:
  // A ZIP-like device at host 1, target 2, holding `medium`.
  void AddDevice(FakeMachine& machine, const std::vector<uint8_t>& medium,
                 uint32_t blockLength = 512, std::string vendor = "IOMEGA  ",
                 std::string product = "ZIP 100         ") {
    machine.AddScsiGeneric("sg1", medium,
                           {.address = "1:0:2:0",
                            .blockLength = blockLength,
                            .vendor = std::move(vendor),
                            .product = std::move(product)});
  }
  // The opcode is the first byte of each logged command block.
  std::vector<uint8_t> Opcodes(const FakeMachine& machine) {
    std::vector<uint8_t> opcodes;
    for (const FakeScsiCommand& command : machine.scsiCommands) opcodes.push_back(command.block[0]);
    return opcodes;
  }
};

TEST_F(ScsiGenericDriveTest, TheNameIsTheInquiryVendorAndProductWithTrailingBlanksCut) {
  struct Case {
    std::string vendor, product;
    bool inquiryFails;
    std::string name;
  };
  // The vendor's 8 bytes are kept with their blanks. For example, "FUJITSU " joins to "FUJITSU
  // MCJ3230AP" with a single blank. NUL bytes in the vendor show as blanks, and trailing control
  // bytes in the product are cut with the blanks. A failed INQUIRY names the device "?".
  const Case cases[] = {
      {"SanDisk ", "Ultra Plus 32   ", false, "SCSI HD#1,ID#2 - SanDisk Ultra Plus 32 (sg1)"},
      {"IOMEGA  ", "ZIP 100         ", false, "SCSI HD#1,ID#2 - IOMEGA  ZIP 100 (sg1)"},
      {"FUJITSU ", "MCJ3230AP       ", false, "SCSI HD#1,ID#2 - FUJITSU MCJ3230AP (sg1)"},
      {std::string("MO\0\0\0\0\0\0", 8), "DRIVE\x01\x7F        ", false,
       "SCSI HD#1,ID#2 - MO      DRIVE (sg1)"},
      {"IOMEGA  ", "ZIP 100         ", true, "SCSI HD#1,ID#2 - ? (sg1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    AddDevice(machine, std::vector<uint8_t>(512 * 100), 512, c.vendor, c.product);
    // INQUIRY is sent at attach time, so its failure has to be scripted before AttachAll.
    if (c.inquiryFails) machine.FailScsi("sg1", kScsiInquiry, 1);
    machine.AttachAll(disks);
    BlockDevice device(disks);
    ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
    EXPECT_EQ(device.Name(), c.name);
  }
}

TEST_F(ScsiGenericDriveTest, AProbeSendsReadCapacityTwiceAndOnlyTheSecondAnswerCounts) {
  struct Case {
    const char* what;
    int failures;  // of READ CAPACITY
    bool timeouts;
    uint16_t kind;
  };
  const Case cases[] = {
      {"both answer", 0, false, kKindAspiDisk},
      {"the first fails (a medium change reported)", 1, false, kKindAspiDisk},
      {"both fail", 2, false, kKindNone},
      {"both time out", 2, true, kKindNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    AddDevice(machine, std::vector<uint8_t>(2048 * 300), 2048);
    machine.AttachAll(disks);
    if (c.timeouts) {
      machine.TimeOutScsi("sg1", kScsiReadCapacity, c.failures);
    } else {
      machine.FailScsi("sg1", kScsiReadCapacity, c.failures);
    }
    BlockDevice device(disks);
    ASSERT_EQ(device.SelectDevice(512).ValueOr(kKindNone), c.kind);
    // Selecting sends READ CAPACITY twice, and then INQUIRY only when the second answer succeeds.
    // A failed probe stops after the two.
    const std::vector<uint8_t> probe = {kScsiReadCapacity, kScsiReadCapacity, kScsiInquiry};
    std::vector<uint8_t> sent = Opcodes(machine);
    sent.resize(std::min(sent.size(), size_t{3}));
    EXPECT_EQ(sent,
              c.kind == kKindNone ? std::vector<uint8_t>(probe.begin(), probe.begin() + 2) : probe);
    // Each command, probe or otherwise, goes out with the same 1000 timeout.
    for (const FakeScsiCommand& command : machine.scsiCommands) EXPECT_EQ(command.timeout, 1000u);
    if (c.kind == kKindNone) continue;
    EXPECT_EQ(device.BytesPerSector(), 2048);
    EXPECT_EQ(device.TotalSectors(), 300u);
    // The INQUIRY block asks for 32 bytes of allocation length.
    EXPECT_EQ(machine.scsiCommands[2].block, (std::vector<uint8_t>{kScsiInquiry, 0, 0, 0, 32, 0}));
  }
}

TEST_F(ScsiGenericDriveTest, LongTransfersGoInCommandsOf64KiBAndReadTheMedium) {
  FakeMachine machine;
  const std::vector<uint8_t> medium = PatternBytes(512 * 400, 9);
  AddDevice(machine, medium);
  machine.AttachAll(disks);
  VolumeDevice device(disks);
  ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
  // Commands from attaching and probing are dropped, so only the transfer's commands remain.
  machine.scsiCommands.clear();
  std::vector<uint8_t> blocks(300 * 512);
  ASSERT_EQ(device.ReadBlocks(50, 300, blocks.data()), kStatusOk);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), medium.begin() + 50 * 512));
  // 300 blocks go in 128-block (64 KiB) commands. The first starts at LBA 50, the second at 178,
  // and the third at 306 (bytes 1, 50 = 256 + 50) with the remaining 300 - 256 = 44.
  const std::vector<std::vector<uint8_t>> expected = {
      {kScsiRead10, 0, 0, 0, 0, 50, 0, 0, 128, 0},
      {kScsiRead10, 0, 0, 0, 0, 178, 0, 0, 128, 0},
      {kScsiRead10, 0, 0, 0, 1, 50, 0, 0, 44, 0},
  };
  ASSERT_EQ(machine.scsiCommands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(machine.scsiCommands[i].block, expected[i]);
}

TEST_F(ScsiGenericDriveTest, DevicesWithLargerBlocksServe512ByteBlocks) {
  FakeMachine machine;
  const std::vector<uint8_t> medium = PatternBytes(2048 * 16, 4);
  AddDevice(machine, medium, 2048);
  machine.AttachAll(disks);
  VolumeDevice device(disks);
  ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
  std::vector<uint8_t> blocks(3 * 512);
  // With 2048-byte sectors, blocks 6..8 are bytes 3072..4607, so they span device sectors 1 and 2.
  ASSERT_EQ(device.ReadBlocks(6, 3, blocks.data()), kStatusOk);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), medium.begin() + 6 * 512));

  std::vector<uint8_t> block(512, 0x77);
  // Block 5 lies in sector 1 (bytes 2048..4095), so the write must read that sector, replace one
  // quarter of it and write it back.
  ASSERT_EQ(device.WriteBlocks(5, 1, block.data()), kStatusOk);
  std::vector<uint8_t> expected = medium;
  std::fill_n(expected.begin() + 5 * 512, 512, 0x77);
  EXPECT_EQ(machine.Medium("sg1"), expected) << "the other blocks of the sector are kept";
}

TEST_F(ScsiGenericDriveTest, ATimedOutRequestAnswers32767AndAFailedOneAnError) {
  struct Case {
    const char* what;
    bool write;
    bool timeout;
    Status status;
  };
  const Case cases[] = {
      {"read times out", false, true, kStatusTimeout},
      {"read fails", false, false, kStatusScsiError},
      {"write times out", true, true, kStatusTimeout},
      {"write fails", true, false, kStatusScsiError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    AddDevice(machine, std::vector<uint8_t>(512 * 100));
    machine.AttachAll(disks);
    BlockDevice device(disks);
    ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
    const uint8_t opcode = c.write ? kScsiWrite10 : kScsiRead10;
    if (c.timeout) {
      machine.TimeOutScsi("sg1", opcode, 1);
    } else {
      machine.FailScsi("sg1", opcode, 1);
    }
    std::vector<uint8_t> block(512, 0x11);
    // Only one failure is scripted, so a retry would have returned kStatusOk. Getting the error
    // shows no second attempt was made.
    EXPECT_EQ(
        c.write ? device.WriteBlocks(4, 1, block.data()) : device.ReadBlocks(4, 1, block.data()),
        c.status);
    EXPECT_EQ(device.ReadBlocks(4, 1, block.data()), kStatusOk)
        << "no retry, and the next one works";
  }
}

TEST_F(ScsiGenericDriveTest, WritesNeedConsentAndGoThroughAnExclusiveOpen) {
  for (const bool allowWrites : {false, true}) {
    SCOPED_TRACE(allowWrites);
    FakeMachine machine;
    const std::vector<uint8_t> medium(512 * 100, 0);
    AddDevice(machine, medium);
    machine.AttachAll(disks, allowWrites);
    BlockDevice device(disks);
    ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
    EXPECT_EQ(device.ReadOnly(), !allowWrites);
    std::vector<uint8_t> block(512, 0x42);
    // Without consent, the write is refused before any open for writing. With consent, it goes
    // through an exclusive read-write open, checked on the last recorded open.
    const Status status = device.WriteBlocks(7, 1, block.data());
    if (!allowWrites) {
      EXPECT_EQ(status, kBiosWriteProtected);
      EXPECT_EQ(machine.Medium("sg1"), medium);
      EXPECT_FALSE(machine.OpenedForWriting("sg1"));
      continue;
    }
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(machine.Medium("sg1")[7 * 512], 0x42);
    EXPECT_EQ(machine.opens.back().flags & (O_ACCMODE | O_EXCL), O_RDWR | O_EXCL);
  }
}

}  // namespace
}  // namespace tessaport::testing

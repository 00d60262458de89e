// Floppy drives of the kernel's floppy driver, against a fake machine: kind, name and
// geometry from the driver, cylinder/head/sector transfers on the medium, the three
// attempts of a floppy transfer, and low-level formatting through the driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fd.h>

#include "disk/volume_device.h"
#include "fixtures/fake_machine.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/unit_table_test.h"
#include "format/floppy_format.h"
#include "hfs/mounted_volume.h"

namespace tessaport::testing {
namespace {

// Each test builds a FakeMachine with floppy drives, each given a CMOS drive type and an optional
// medium geometry, and attaches them to the fixture's `disks` table. It then works a BlockDevice
// or VolumeDevice over that table and checks what the fake recorded: opens, read counts, format
// ioctls and the medium bytes. AttachAll has to run before any unit is selected. SetFloppyGeometry
// and FailReads change the fake after attaching, to stand for a medium change or read errors.
// Formats made through FormatFloppy or FormatTrack are checked by mounting the volume and by
// hfsutils reading a copy of the medium.
class LinuxFloppyDriveTest : public UnitTableTest {};

TEST_F(LinuxFloppyDriveTest, KindAndNameComeFromTheDriveTypeAndGeometryFromTheMedium) {
  struct Case {
    int cmos;
    std::optional<FakeFloppyGeometry> medium;  // what the driver reports; none without one
    uint16_t kind;
    std::string name;
    uint16_t cylinders, heads, sectorsPerTrack;
  };
  const Case cases[] = {
      {4, FakeFloppyGeometry{80, 2, 18}, 4, "1.44M Floppy Drive #2 (fd2)", 80, 2, 18},
      {4, FakeFloppyGeometry{1024, 2, 63}, 4, "1.44M Floppy Drive #2 (fd2)", 1024, 2, 63},
      {4, FakeFloppyGeometry{80, 2, 9}, 4, "1.44M Floppy Drive #2 (fd2)", 80, 2, 9},
      {4, std::nullopt, 4, "1.44M Floppy Drive #2 (fd2)", 80, 2, 18},
      {3, std::nullopt, 3, "720K Floppy Drive #2 (fd2)", 80, 2, 9},
      {6, std::nullopt, 6, "2.88M Floppy Drive #2 (fd2)", 80, 2, 36},
      {1, std::nullopt, 1, "360K Floppy Drive #2 (fd2)", 40, 2, 9},
      {2, FakeFloppyGeometry{80, 2, 15}, 2, "1.2M Floppy Drive #2 (fd2)", 80, 2, 15},
      {16, FakeFloppyGeometry{80, 2, 18}, 16, "??? Floppy Drive #2", 80, 2, 18},
      {16, std::nullopt, 0, "", 0, 0, 0},                  // no geometry to address it by
      {4, FakeFloppyGeometry{80, 2, 0}, 0, "", 0, 0, 0},   // no sectors per track
      {0, FakeFloppyGeometry{80, 2, 18}, 0, "", 0, 0, 0},  // no drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " cmos " + std::to_string(c.cmos));
    FakeMachine machine;
    machine.AddFloppy("fd2", c.cmos, c.medium, {});
    EXPECT_TRUE(machine.AttachAll(disks).empty());
    BlockDevice device(disks);
    // ValueOr folds a failed selection into kKindNone, so the rejected rows compare like the
    // others and then skip the geometry checks.
    ASSERT_EQ(device.SelectDevice(2).ValueOr(kKindNone), c.kind);
    if (c.kind == kKindNone) continue;
    EXPECT_EQ(device.Name(), c.name);
    EXPECT_EQ(device.Cylinders(), c.cylinders);
    EXPECT_EQ(device.Heads(), c.heads);
    EXPECT_EQ(device.SectorsPerTrack(), c.sectorsPerTrack);
    // The product is taken in uint32_t because 1024 * 2 * 63 = 129024 does not fit the 16-bit
    // fields.
    EXPECT_EQ(device.TotalSectors(), uint32_t{c.cylinders} * c.heads * c.sectorsPerTrack);
    EXPECT_FALSE(device.FixedMedium());
  }
}

TEST_F(LinuxFloppyDriveTest, SectorsGoToTheMediumAtTheDriversGeometryAndNoFurther) {
  // A 720K medium in a 1.44M drive.
  FakeMachine machine;
  // 737280 = 80 * 2 * 9 * 512, a full 720K medium.
  const std::vector<uint8_t> medium = PatternBytes(737280, 5);
  machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 9}, medium);
  machine.AttachAll(disks);

  ASSERT_FALSE(machine.opens.empty());
  // The first open the fake records is the attach open, and it must carry O_DIRECT.
  EXPECT_NE(machine.opens.front().flags & O_DIRECT, 0) << "transfers bypass the page cache";
  VolumeDevice device(disks);
  ASSERT_EQ(device.SelectDevice(0), kKind1440K);
  std::vector<uint8_t> blocks(40 * 512);
  // With 9 sectors per track the mapping is linear, so blocks 30..69 are the bytes from 30 * 512.
  // Block 30, for example, is cylinder 1, head 1, sector 3.
  ASSERT_EQ(device.ReadBlocks(30, 40, blocks.data()), kStatusOk);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), medium.begin() + 30 * 512));

  // At 18 sectors per track, sector 18 of the first track is not on this medium: the test
  // by which the mount's density probe tells the media apart.
  ASSERT_EQ(device.SelectDeviceWithGeometry(0, 2, 18, 80, kCylinderMajor), kKind1440K);
  // With 18 sectors per track forced, block 17 is the 18th sector of track 0, but the medium has
  // only 9 there.
  EXPECT_EQ(device.ReadBlocks(17, 1, blocks.data()), kBiosSectorNotFound);

  // Without a medium the drive is there, but does not answer.
  machine.SetFloppyGeometry("fd0", std::nullopt);
  // Selection still succeeds from the drive type alone once the medium is gone; only the read
  // fails.
  ASSERT_EQ(device.SelectDevice(0), kKind1440K);
  EXPECT_EQ(device.ReadBlocks(0, 1, blocks.data()), kBiosNotReady);
}

// Two floppy failures leave the third attempt to succeed. Three failures exhaust the attempts,
// with EIO mapped to a media error and ENOMEDIUM to not-ready. The disk gets a single read.
TEST_F(LinuxFloppyDriveTest, AFloppyTransferIsTriedThreeTimesAHardDiskTransferOnce) {
  struct Case {
    const char* what;
    std::string device;
    int failures;
    int error;
    Status status;
    int reads;
  };
  const Case cases[] = {
      {"floppy, fails twice", "fd0", 2, EIO, kStatusOk, 3},
      {"floppy, fails three times", "fd0", 3, EIO, kBiosMediaError, 3},
      {"floppy, no medium", "fd0", 3, ENOMEDIUM, kBiosNotReady, 3},
      {"disk, fails once", "sdb", 1, EIO, kBiosMediaError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    // 1474560 = 80 * 2 * 18 * 512, a full 1.44M medium.
    machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 18}, std::vector<uint8_t>(1474560));
    machine.AddDisk("sdb", std::vector<uint8_t>(1 << 20), {.number = "8:16", .removable = true});
    machine.AttachAll(disks);
    machine.FailReads(c.device, c.failures, c.error);
    BlockDevice device(disks);
    // Unit 0 is fd0 and 129 is the removable disk sdb, the unit such a disk takes in these tests.
    ASSERT_TRUE(device.SelectDevice(c.device == "fd0" ? 0 : 129).Ok());
    uint8_t block[512];
    EXPECT_EQ(device.ReadBlocks(0, 1, block), c.status);
    // readCalls counts every attempt, so it shows whether the retries happened.
    EXPECT_EQ(machine.readCalls[c.device], c.reads);
  }
}

// The expected sequence is FDSETPRM to switch the stale 9-sector geometry to 1.44M, then FDFMTBEG,
// then one FDFMTTRK per track (80 cylinders * 2 heads = 160), then FDFMTEND: 163 calls in all.
TEST_F(LinuxFloppyDriveTest, FormattingSetsTheMediumThenFormatsEveryTrackThroughTheDriver) {
  FakeMachine machine;
  // A 1.44M drive holding a disk the driver last read as 720K, full of old data, formatted
  // as 1.44M.
  machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 9}, std::vector<uint8_t>(1474560, 0xEE));
  machine.AttachAll(disks);
  ASSERT_EQ(FormatFloppy(disks, 0, kKind1440K, "Work", kMedium1440K), kFormatOk);

  ASSERT_EQ(machine.formatCalls.size(), 1 + 1 + 160 + 1u);
  EXPECT_EQ(machine.formatCalls.front().request, FDSETPRM);
  EXPECT_EQ(machine.formatCalls[1].request, FDFMTBEG);
  EXPECT_EQ(machine.formatCalls.back().request, FDFMTEND);
  for (unsigned i = 0; i < 160; ++i) {
    const FakeFormatCall& call = machine.formatCalls[2 + i];
    ASSERT_EQ(call.request, FDFMTTRK);
    // Tracks go cylinder by cylinder with both heads in turn. For example, i = 5 is cylinder 2,
    // head 1.
    EXPECT_EQ(call.track, i / 2);
    EXPECT_EQ(call.head, i % 2);
  }
  const std::optional<FakeFloppyGeometry> geometry = machine.FloppyGeometry("fd0");
  ASSERT_TRUE(geometry);
  // After formatting, the driver itself reports 18 sectors per track, not the 9 it held before.
  EXPECT_EQ(geometry->sectorsPerTrack, 18u);

  VolumeDevice device(disks);
  MountedVolume volume(device);
  ASSERT_EQ(device.SelectDevice(0), kKind1440K);
  ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
  EXPECT_EQ(volume.VolumeName(), "Work");
  // Mounting reselects the geometry by probing, which now finds 18 sectors per track.
  EXPECT_EQ(device.SectorsPerTrack(), 18) << "the density probe finds the new medium";

  // hfsutils reads the medium.
  TempDir dir;
  // hfsutils reads a file, so the fake's medium is copied into a temporary image. A fresh volume
  // lists an empty root.
  WriteFileBytes(dir.File("medium.img"), machine.Medium("fd0"));
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(dir.File("medium.img"));
  ASSERT_TRUE(oracle);
  const std::optional<std::vector<HlsEntry>> root = oracle->List("");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->empty());
}

TEST_F(LinuxFloppyDriveTest, FormattingATrackSetsTheMediumWhenTheDriverHasAnother) {
  FakeMachine machine;
  machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 9}, std::vector<uint8_t>(1474560));
  machine.AttachAll(disks);
  BlockDevice device(disks);
  // The unit is selected at 18 sectors per track while the driver still holds 9, so FormatTrack
  // must set the medium before formatting.
  ASSERT_EQ(device.SelectDeviceWithGeometry(0, 2, 18, 80, kCylinderMajor), kKind1440K);
  ASSERT_EQ(device.FormatTrack(5, 1), kStatusOk);
  ASSERT_EQ(machine.FloppyGeometry("fd0")->sectorsPerTrack, 18u);
  const std::vector<uint8_t> medium = machine.Medium("fd0");
  // Cylinder 5, head 1 is track 5 * 2 + 1 = 11, which starts at 11 * 18 * 512 = 101376.
  const size_t track = (5 * 2 + 1) * 18 * 512;
  // The bytes just outside the track stay 0 and the whole track holds FD_FILL_BYTE, so exactly one
  // track of 18 sectors was written.
  EXPECT_EQ(medium[track - 1], 0);
  EXPECT_EQ(medium[track], FD_FILL_BYTE);
  EXPECT_EQ(medium[track + 18 * 512 - 1], FD_FILL_BYTE);
  EXPECT_EQ(medium[track + 18 * 512], 0);
}

TEST_F(LinuxFloppyDriveTest, AFormatTheDriveCannotTakeOrMayNotWriteChangesNothing) {
  struct Case {
    const char* what;
    bool allowWrites;
    uint16_t medium;
    FormatStatus status;
  };
  const Case cases[] = {
      {"2.88M medium in a 1.44M drive", true, kMedium2880K, kFormatBadMedium},
      {"no consent to write", false, kMedium1440K, kFormatReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    const std::vector<uint8_t> medium(1474560, 0xEE);
    machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 18}, medium);
    machine.AttachAll(disks, c.allowWrites);
    // A 2.88M medium does not fit a type-4 drive, and without consent the drive is attached
    // read-only. Both are refused before any ioctl, write open or byte change, as the next three
    // checks show.
    EXPECT_EQ(FormatFloppy(disks, 0, kKind1440K, "Work", c.medium), c.status);
    EXPECT_TRUE(machine.formatCalls.empty());
    EXPECT_FALSE(machine.OpenedForWriting("fd0"));
    EXPECT_EQ(machine.Medium("fd0"), medium);
  }
}

}  // namespace
}  // namespace tessaport::testing

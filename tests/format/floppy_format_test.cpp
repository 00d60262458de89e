// Formatting floppies: the three media on floppy images (the image becomes the medium and
// reads back at its geometry), a drive formatted track by track, and refused requests.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "disk/big_endian.h"
#include "disk/volume_device.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format_test_support.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

// Each medium's code, the kind a BlockDevice reports for the formatted image, its sectors per
// track and its size. For 720K, 9 × 2 heads × 80 cylinders × 512 gives 737280.
struct Medium {
  uint16_t index;
  uint16_t kind;
  uint16_t sectorsPerTrack;
  uint64_t bytes;
};
constexpr Medium kMedia[] = {
    {kMedium720K, 3, 9, 737280},
    {kMedium1440K, 4, 18, 1474560},
    {kMedium2880K, 6, 36, 2949120},
};

// Reads the volume name from block 2 with the device at a geometry.
std::string NameAtGeometry(DiskContext& disks, uint16_t unit, uint16_t sectorsPerTrack) {
  // Selects the unit as 2 heads, the given sectors per track and 80 cylinders. It returns "" when
  // block 2 cannot be read or lacks the 0x4244 signature. Otherwise it returns the name, which is
  // prefixed by its length at byte 36.
  VolumeDevice device{disks};
  EXPECT_TRUE(device.SelectDeviceWithGeometry(unit, 2, sectorsPerTrack, 80, kCylinderMajor).Ok());
  uint8_t block[512];
  if (device.ReadBlocks(2, 1, block) != kStatusOk || GetU16(block) != 0x4244) return "";
  return std::string(reinterpret_cast<const char*>(block + 37), block[36]);
}

// True when the last sector of the first track reads at this many sectors per track: the
// test by which the mount's density probe tells the media apart.
bool FirstTrackReadsAt(DiskContext& disks, uint16_t unit, uint16_t sectorsPerTrack) {
  VolumeDevice device{disks};
  if (!device.SelectDeviceWithGeometry(unit, 2, sectorsPerTrack, 80, kCylinderMajor)) return false;
  uint8_t block[512];
  // Block spt-1 is the last sector of cylinder 0, head 0. At 18 it is block 17, which reads only
  // if the medium's tracks really hold 18 sectors.
  return device.ReadBlocks(sectorsPerTrack - 1u, 1, block) == kStatusOk;
}

class FloppyFormatTest : public FormatTest {};

TEST_F(FloppyFormatTest, EachMediumOnAFloppyImageReadsBackAtItsGeometry) {
  for (const Medium& medium : kMedia) {
    SCOPED_TRACE(medium.sectorsPerTrack);
    Reset();
    // Start from a 1.44M image holding other data: the image becomes the chosen medium.
    const std::string image = dir.File("floppy.img");
    // A 1.44M image full of 0xEE, so the format must resize the file and overwrite it.
    WriteFileBytes(image, std::vector<uint8_t>(1474560, 0xEE));
    const uint16_t unit = Attach(image);
    // The 1.44M image attaches as kind 4, and a different kind is refused further down.
    ASSERT_EQ(FormatFloppy(disks, unit, 4, "Work", medium.index), kFormatOk);

    // The file takes the medium's size; for 720K it shrinks from 1474560 bytes to 737280.
    EXPECT_EQ(std::filesystem::file_size(image), medium.bytes);
    BlockDevice probe{disks};
    EXPECT_EQ(probe.SelectDevice(unit), medium.kind);
    EXPECT_EQ(probe.SectorsPerTrack(), medium.sectorsPerTrack);
    EXPECT_EQ(NameAtGeometry(disks, unit, medium.sectorsPerTrack), "Work");
    for (const uint16_t spt : std::initializer_list<uint16_t>{36, 18, 10, 9}) {
      // Reads succeed exactly at geometries up to the medium's own. For 720K only 9 succeeds, and
      // for 2880K all four do.
      EXPECT_EQ(FirstTrackReadsAt(disks, unit, spt), spt <= medium.sectorsPerTrack) << spt;
    }
    const std::vector<uint8_t> mdb = ReadImageBlocks(image, 2);
    EXPECT_EQ(GetU16(mdb.data() + 18) + GetU16(mdb.data() + 28) + 2u, medium.bytes / 512)
        << "allocation blocks fill the disk";
    // The alternate MDB sits in the second-to-last block, for example block 2878 of a 1440K image.
    EXPECT_EQ(ReadImageBlocks(image, medium.bytes / 512 - 2), mdb) << "alternate MDB";
    const std::vector<uint8_t> boot = ReadImageBlocks(image, 0, 2);
    EXPECT_TRUE(AllZero(boot.data(), boot.size())) << "the old bytes are gone";

    // A new scan lists the formatted image once, under its unit.
    VolumeDevice scan{disks};
    EXPECT_TRUE(ScanVolumes(scan).Ok());
    ASSERT_EQ(scan.VolumeCount(), 1);
    EXPECT_EQ(scan.Volumes()[0].unit, unit);
    EXPECT_STREQ(scan.VolumeName(0), "Work <VOLUME>");
  }
}

// A floppy drive in memory that formats track by track only, with a medium that can change
// (so the drive's kind limits the media it takes).
class TrackFormatDrive : public Drive {
 public:
  // Holds 80 cylinders × 2 heads × spt × 512 bytes, which is 1474560 for 18 sectors per track.
  TrackFormatDrive(uint16_t kind, uint16_t spt) : kind_(kind), spt_(spt), bytes_(80 * 2 * spt * 512) {}
  DriveInfo Probe() const override {
    return {kind_, "floppy drive", 80, 2, spt_, 80u * 2 * spt_, 512, false};
  }
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t* buffer) override {
    // Sectors are 1-based. Sector 18 with count 1 fits an 18-sector track, but count 2 ends at 19
    // and is refused.
    if (sector + count - 1u > spt_ || head > 1 || cylinder >= 80) return kBiosSectorNotFound;
    // Tracks run cylinder by cylinder, head 0 before head 1. Cylinder 1, head 0, sector 1 at 18
    // spt lands at (2 × 18) × 512 = 18432.
    uint8_t* at = bytes_.data() + ((size_t{cylinder} * 2 + head) * spt_ + sector - 1) * 512;
    // Function 3 writes and any other function reads.
    if (function == 3) {
      std::memcpy(at, buffer, size_t{count} * 512);
    } else {
      std::memcpy(buffer, at, size_t{count} * 512);
    }
    return kStatusOk;
  }
  Status FormatTrack(uint16_t cylinder, uint16_t head, uint16_t sectorsPerTrack) override {
    // Nothing is written; the call is only recorded so the test can check the order and geometry
    // of the tracks.
    tracks.push_back({cylinder, head, sectorsPerTrack});
    return kStatusOk;
  }
  std::vector<std::array<uint16_t, 3>> tracks;

 private:
  uint16_t kind_, spt_;
  std::vector<uint8_t> bytes_;
};

TEST_F(FloppyFormatTest, ADriveWithoutAWholeDiskFormatIsFormattedTrackByTrack) {
  auto drive = std::make_shared<TrackFormatDrive>(4, 18);
  disks.units.Attach(0, 0, drive);
  ASSERT_EQ(FormatMacDisk(disks, 0, 4, {{"Work", kMedium1440K}}), kFormatOk);
  // 160 tracks are 80 cylinders × 2 heads, each cylinder's head 0 before its head 1.
  ASSERT_EQ(drive->tracks.size(), 160u);
  EXPECT_EQ(drive->tracks.front(), (std::array<uint16_t, 3>{0, 0, 18}));
  EXPECT_EQ(drive->tracks[1], (std::array<uint16_t, 3>{0, 1, 18}));
  EXPECT_EQ(drive->tracks.back(), (std::array<uint16_t, 3>{79, 1, 18}));
  EXPECT_EQ(NameAtGeometry(disks, 0, 18), "Work");
}

TEST_F(FloppyFormatTest, ADriveTakesTheMediaUpToItsOwnDensity) {
  disks.units.Attach(0, 0, std::make_shared<TrackFormatDrive>(3, 9));
  disks.units.Attach(1, 1, std::make_shared<TrackFormatDrive>(4, 18));
  // A kind 3 drive refuses 1.44M, and a kind 4 drive refuses 2.88M but takes 720K.
  EXPECT_EQ(FormatFloppy(disks, 0, 3, "A", kMedium1440K), kFormatBadMedium);
  EXPECT_EQ(FormatFloppy(disks, 1, 4, "A", kMedium2880K), kFormatBadMedium);
  EXPECT_EQ(FormatFloppy(disks, 1, 4, "A", kMedium720K), kFormatOk);
}

TEST_F(FloppyFormatTest, RefusedRequestsChangeNothing) {
  const std::string image = dir.File("floppy.img");
  const std::vector<uint8_t> old(1474560, 0xEE);
  WriteFileBytes(image, old);
  const uint16_t unit = Attach(image);
  // Each refusal comes from a different check: the name, an unknown medium code (3), the wrong
  // kind, and a unit with nothing attached.
  EXPECT_EQ(FormatFloppy(disks, unit, 4, "Too Many Words", kMedium1440K), kFormatBadName);
  EXPECT_EQ(FormatFloppy(disks, unit, 4, "Work", 3), kFormatBadMedium);
  EXPECT_EQ(FormatFloppy(disks, unit, 6, "Work", kMedium1440K), kFormatWrongKind);
  EXPECT_EQ(FormatFloppy(disks, unit + 1, 4, "Work", kMedium1440K), kFormatNoDrive);
  EXPECT_EQ(FormatMacDisk(disks, unit, 4, {{"Work", 5}}), kFormatBadMedium);
  // An empty table is refused as a bad table, not formatted as nothing.
  EXPECT_EQ(FormatMacDisk(disks, unit, 4, {}), kFormatBadTable);
  EXPECT_EQ(InitializeWholeDisk(disks, unit, "Work"), kFormatWrongKind);
  Reset();
  // Reattached read-only at the same unit. Formatting is then refused, and the file still holds
  // its original bytes after every refused call.
  ASSERT_TRUE(AttachImage(disks, image, /*readOnly=*/true).unit);
  EXPECT_EQ(FormatFloppy(disks, unit, 4, "Work", kMedium720K), kFormatReadOnly);
  EXPECT_EQ(ReadFileBytes(image), old);
}

}  // namespace
}  // namespace tessaport::testing

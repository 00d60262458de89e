// The volume scan over attached images: whole-device volumes, Apple partition maps, TS
// maps, floppy images, bad maps, and the Volume list operations.
#include <gtest/gtest.h>

#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "fake_drives.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/corpus.h"
#include "fixtures/temp_dir.h"
#include "mount/volume_scan.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {
namespace {

// One Volume list entry cut down to what the tests compare: its unit, its partition's first block
// and its listed name. The defaulted == lets EXPECT_EQ compare whole vectors of entries.
struct Listed {
  uint16_t unit;
  uint32_t start;
  std::string name;
  bool operator==(const Listed&) const = default;
};

// Lets gtest print a mismatched entry as {unit, start, "name"} rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Listed& v) {
  return out << "{" << v.unit << ", " << v.start << ", \"" << v.name << "\"}";
}

// Attach saves each built image to its own file in the temp folder and attaches it to the shared
// unit table. Scan runs ScanVolumes on the one VolumeDevice. It also checks that the count the
// scan returns, the size of the list and VolumeCount all agree.
class VolumeScanTest : public UnitTableTest {
 protected:
  void Attach(const DiskImageBuilder& image, const std::string& name = "disk.hda") {
    // The running count prefixes each file name, giving "0disk.hda", "1disk.hda" and so on. Images
    // attached in one test therefore never overwrite each other's file, even across Reset.
    const std::string path = dir.File(std::to_string(count++) + name);
    image.Save(path);
    const ImageAttachResult result = AttachImage(disks, path);
    // This ASSERT sits in a void helper, so a failed attach returns only from Attach. The test
    // goes on and then fails on the scan it expected.
    ASSERT_TRUE(result.unit) << ImageErrorText(result.error);
  }
  std::vector<Listed> Scan() {
    const DiskResult<size_t> scanned = ScanVolumes(device);
    std::vector<Listed> listed;
    for (const VolumeEntry& entry : device.Volumes()) {
      listed.push_back({entry.unit, entry.partitionStart, entry.name});
    }
    EXPECT_EQ(scanned, listed.size());
    // VolumeCount is 16-bit, so the size is narrowed for the comparison. The count test further
    // down relies on that limit.
    EXPECT_EQ(device.VolumeCount(), static_cast<int16_t>(listed.size()));
    return listed;
  }

  TempDir dir;
  int count = 0;
  // Built from the base fixture's disks, so the device sees every image that Attach adds.
  VolumeDevice device{disks};
};

// A label for failure messages, the image to attach and the entries the scan should list, in
// order.
struct ScanCase {
  const char* what;
  DiskImageBuilder image;
  std::vector<Listed> listed;
};

TEST_F(VolumeScanTest, RecognisesWholeDiskVolumesAndBothKindsOfPartitionMap) {
  // Every listed name is the volume name followed by " <VOLUME>". Each case attaches exactly one
  // hard-disk image, which answers as unit 512.
  const ScanCase cases[] = {
      {"whole-disk volume", DiskImageBuilder(64).Volume(0, "Disk"), {{512, 0, "Disk <VOLUME>"}}},
      {"a whole-disk volume wins over a partition map",
       DiskImageBuilder(64).DriverDescriptor(64).MapEntry(1, 1, 10, 20, "x", "Apple_HFS")
           .Volume(0, "Whole").Volume(10, "Inner"),
       {{512, 0, "Whole <VOLUME>"}}},
      {"driver, HFS and free space: only the HFS partition",
       DiskImageBuilder(200).DriverDescriptor(200)
           .MapEntry(1, 4, 1, 63, "Apple", "Apple_partition_map")
           .MapEntry(2, 4, 64, 32, "Macintosh", "Apple_Driver43")
           .MapEntry(3, 4, 96, 80, "Work", "Apple_HFS")
           .MapEntry(4, 4, 176, 24, "Extra", "Apple_Free")
           .Volume(96, "Work"),
       {{512, 96, "Work <VOLUME>"}}},
      {"partitions in map order",
       DiskImageBuilder(300).DriverDescriptor(300)
           .MapEntry(1, 3, 200, 100, "B", "Apple_HFS").MapEntry(2, 3, 100, 100, "A", "Apple_HFS")
           .MapEntry(3, 3, 1, 63, "Apple", "Apple_partition_map")
           .Volume(200, "Second").Volume(100, "First"),
       {{512, 200, "Second <VOLUME>"}, {512, 100, "First <VOLUME>"}}},
      {"Apple_HFS without a volume, a volume in another type, a lower-case type",
       DiskImageBuilder(300).DriverDescriptor(300)
           .MapEntry(1, 3, 50, 50, "a", "Apple_HFS")
           .MapEntry(2, 3, 100, 50, "b", "Apple_Free").Volume(100, "Free")
           .MapEntry(3, 3, 150, 50, "c", "apple_hfs").Volume(150, "Lower"),
       {}},
      {"a type that only begins with Apple_HFS",
       DiskImageBuilder(100).DriverDescriptor(100).MapEntry(1, 1, 10, 50, "a", "Apple_HFSX")
           .Volume(10, "X"),
       {}},
      {"TS map: every partition that holds a volume",
       DiskImageBuilder(300).DriverDescriptor(300).OldMap({{20, 100}, {120, 100}, {220, 80}})
           .Volume(20, "One").Volume(220, "Three"),
       {{512, 20, "One <VOLUME>"}, {512, 220, "Three <VOLUME>"}}},
      {"TS map whose first entry has size 0",
       DiskImageBuilder(300).DriverDescriptor(300).OldMap({{20, 0}, {120, 100}}).Volume(120, "X"),
       {}},
      {"TS map without a driver descriptor",
       DiskImageBuilder(300).OldMap({{20, 100}}).Volume(20, "X"), {}},
      {"volume names are cut to 27 characters",
       DiskImageBuilder(64).Volume(0, "A name of thirty characters!!"),
       {{512, 0, "A name of thirty characters <VOLUME>"}}},
      {"an empty disk", DiskImageBuilder(64), {}},
  };
  // Reset clears the units between cases, so each case's image is the only one and gets unit 512
  // again.
  for (const ScanCase& c : cases) {
    Reset();
    Attach(c.image);
    EXPECT_EQ(Scan(), c.listed) << c.what;
  }
}

TEST_F(VolumeScanTest, BadMapsAddNothingAndNeverReadPastTheDevice) {
  // The second entry starts at 0xFFFFFFFE, so start plus 50 does not fit in 32 bits. The
  // 100000-entry map must stop at the 40-block device and still find the real HFS entry. The
  // 42-entry TS map expects each entry listed, duplicates included.
  const ScanCase cases[] = {
      {"an entry that starts past the end of the device",
       DiskImageBuilder(100).DriverDescriptor(100).MapEntry(1, 2, 5000, 50, "a", "Apple_HFS")
           .MapEntry(2, 2, 0xFFFFFFFE, 50, "b", "Apple_HFS"),
       {}},
      {"a map that claims more entries than the device holds",
       DiskImageBuilder(40).DriverDescriptor(40).MapEntry(1, 100000, 20, 20, "a", "Apple_HFS")
           .MapEntry(2, 100000, 1, 63, "m", "Apple_partition_map").Volume(20, "Real"),
       {{512, 20, "Real <VOLUME>"}}},
      {"map entries to the very last block",
       [] {
         // An 8-block image with a map entry in every block from 1 to 7 and no driver descriptor,
         // so the map runs right up to the last block.
         DiskImageBuilder image(8);
         for (uint32_t block = 1; block < 8; ++block) image.MapEntry(block, 7, 1, 7, "m", "x");
         return image;
       }(),
       {}},
      {"a TS map of 42 full entries",
       DiskImageBuilder(100).DriverDescriptor(100)
           .OldMap(std::vector<std::pair<uint32_t, uint32_t>>(42, {50, 10})).Volume(50, "V"),
       std::vector<Listed>(42, {512, 50, "V <VOLUME>"})},
  };
  for (const ScanCase& c : cases) {
    Reset();
    Attach(c.image);
    EXPECT_EQ(Scan(), c.listed) << c.what;
  }
}

// The Volume list counts its entries in 16 bits: a map of more HFS entries than that lists
// as many as the count can hold, never a count that wraps to a negative number.
TEST_F(VolumeScanTest, TheListHoldsNoMoreEntriesThanItsCountCanSay) {
  // One more than INT16_MAX (32767), so the map holds one HFS entry more than the 16-bit count can
  // say.
  constexpr uint32_t kEntries = 32768;
  // Block 0, map entries in blocks 1 to 32768, and a 7-block volume at 32769. That ends at 32776,
  // which is kEntries + 8.
  DiskImageBuilder image(kEntries + 8);
  for (uint32_t block = 1; block <= kEntries; ++block) {
    // Every entry points at the same partition, so all 32768 of them qualify and the scan must
    // stop at 32767.
    image.MapEntry(block, kEntries, kEntries + 1, 7, "v", "Apple_HFS");
  }
  image.Volume(kEntries + 1, "V");
  Attach(image);
  EXPECT_EQ(ScanVolumes(device), size_t{INT16_MAX});
  EXPECT_EQ(device.VolumeCount(), INT16_MAX);
  EXPECT_EQ(device.Volumes().size(), size_t{INT16_MAX});
  // The last entry the count can reach has index INT16_MAX - 1, and it is still filled in.
  EXPECT_STREQ(device.VolumeName(INT16_MAX - 1), "V <VOLUME>");
}

// Floppy images answer as unit 0 and up, and hard images as 512 and up. A floppy without a volume
// is left out, yet the hard image still follows it.
TEST_F(VolumeScanTest, FloppyImagesAreListedAfterTheirVolumeOnlyWhenTheyHoldOne) {
  DiskImageBuilder floppy(2880);
  floppy.Volume(0, "Work");
  Attach(floppy, "work.img");
  // 1440 blocks of 512 bytes make 737280 bytes.
  Attach(DiskImageBuilder(1440), "blank.img");  // a 720K image without a volume
  Attach(DiskImageBuilder(64).Volume(0, "Hard"));
  EXPECT_EQ(Scan(), (std::vector<Listed>{{0, 0, "Work <VOLUME>"}, {512, 0, "Hard <VOLUME>"}}));
}

// Only unit 0 is listed, named by its drive letter rather than a volume name. The second drive, of
// another kind, is not listed.
TEST_F(VolumeScanTest, FloppyDrivesWhoseMediumMayChangeAreListedWithoutReading) {
  auto drive = std::make_shared<FakeBiosDrive>(kKind1440K);
  disks.units.Attach(0, 0, drive);
  disks.units.Attach(1, 1, std::make_shared<FakeBiosDrive>(kKind1200K, 15));
  EXPECT_EQ(Scan(), (std::vector<Listed>{{0, 0, "A: <VOLUME>"}}));
  // No call was recorded on the drive, so the listing read nothing from it.
  EXPECT_TRUE(drive->calls.empty());
}

TEST_F(VolumeScanTest, ScansTheCorpusImagesAsMacintoshSystemsWroteThem) {
  SKIP_WITHOUT_CORPUS();
  const std::string corpus = CorpusFile("images/");
  for (const char* name : {"cp2-apm-prodos-hfs.iso", "cp2-simple-gsos.po",
                           "macio-FormattedEmptyHFS5MB.hda"}) {
    // Attached read-only (the third argument) so the corpus files stay as they are. The ISO
    // answers as unit 256 and the two hard images as 512 and 513.
    const ImageAttachResult result = AttachImage(disks, corpus + name, true);
    ASSERT_TRUE(result.unit) << ImageErrorText(result.error);
  }
  EXPECT_EQ(Scan(), (std::vector<Listed>{{256, 1604, "New Disk <VOLUME>"},
                                         {512, 0, "HFS - GS/OS <VOLUME>"},
                                         {513, 96, "Untitled <VOLUME>"}}));
}

TEST_F(VolumeScanTest, TheVolumeListFollowsTheLastScan) {
  Attach(DiskImageBuilder(64).Volume(0, "First"));
  Attach(DiskImageBuilder(64).Volume(0, "Second"));
  ASSERT_EQ(Scan().size(), 2u);

  // A successful selection answers the device kind, not a status.
  EXPECT_EQ(device.SelectVolume(1), kKindAspiDisk);
  EXPECT_STREQ(device.SelectedVolumeName(), "Second <VOLUME>");
  EXPECT_EQ(device.Unit(), 513);
  // An index equal to the count is out of range. It is refused without touching the current
  // selection.
  EXPECT_EQ(device.SelectVolume(2), kStatusNoDevice);  // index equal to the count
  EXPECT_EQ(device.Unit(), 513);                 // the selection is unchanged
  EXPECT_EQ(device.VolumeName(2), nullptr);
  EXPECT_STREQ(device.VolumeName(0), "First <VOLUME>");

  // A second scan leaves nothing of the first.
  Reset();
  Attach(DiskImageBuilder(64).Volume(0, "Only"));
  EXPECT_EQ(Scan(), (std::vector<Listed>{{512, 0, "Only <VOLUME>"}}));
  Reset();
  // A scan with nothing attached empties the list.
  EXPECT_EQ(Scan(), std::vector<Listed>{});

  // An entry whose unit no longer answers cannot be selected, and the selection stays.
  Attach(DiskImageBuilder(64).Volume(0, "Gone"));
  Attach(DiskImageBuilder(200).DriverDescriptor(200).MapEntry(1, 1, 96, 80, "S", "Apple_HFS")
             .Volume(96, "Stays"));
  ASSERT_EQ(Scan().size(), 2u);
  ASSERT_EQ(device.SelectVolume(1), kKindAspiDisk);
  // Entry 0 still names unit 512, but that unit no longer answers. Selecting it fails, and the
  // partition selected on 513 stays in use.
  disks.units.Detach(512);
  EXPECT_EQ(device.SelectVolume(0), kStatusNoDevice);
  EXPECT_EQ(device.Kind(), kKindAspiDisk);
  EXPECT_EQ(device.Unit(), 513);
  EXPECT_EQ(device.PartitionStart(), 96u);
  EXPECT_STREQ(device.SelectedVolumeName(), "Stays <VOLUME>");
  uint8_t mdb[512];
  // Block 2 is counted from the selected partition's start (96), so this reads image block 98.
  EXPECT_EQ(device.ReadBlocks(2, 1, mdb), kStatusOk);
}

TEST_F(VolumeScanTest, SelectingAnEntryAddressesItsPartition) {
  Attach(DiskImageBuilder(200).DriverDescriptor(200).MapEntry(1, 1, 96, 80, "W", "Apple_HFS")
             .Volume(96, "Work"));
  ASSERT_EQ(Scan().size(), 1u);
  ASSERT_EQ(device.SelectVolume(0), kKindAspiDisk);
  EXPECT_EQ(device.PartitionStart(), 96u);
  uint8_t mdb[512];
  ASSERT_EQ(device.ReadBlocks(2, 1, mdb), kStatusOk);
  // The volume name's characters start at byte 37 of block 2, after its length byte at 36.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mdb + 37), 4), "Work");
}

}  // namespace
}  // namespace tessaport::testing

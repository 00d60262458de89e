// The machine's drives as units, against a fake machine: which unit each drive takes and
// its name, drives that are skipped, devices named by path, drives the system uses (read-
// only), writes only with consent, and the volume scan over the drives.
#include "disk/linux/machine_drives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "disk/volume_device.h"
#include "fixtures/disk_image_builder.h"
#include "fixtures/fake_machine.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/unit_table_test.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

// Each test attaches a FakeMachine's drives to the fixture's unit table, selects units through
// BlockDevice or VolumeDevice, and inspects the Host() record: path, model, size and
// readOnlyReason. The rows show units grouped by kind: floppies from 0, disks and loop devices
// from 128, CD-ROMs from 256, SCSI generic devices from 512. AttachAll returns a DriveProblem for
// each drive it reports. Some read-only causes are set at attach, from mounts, swap, device-mapper
// holders, the drive type or missing consent. Others are set at the first write, from the errno of
// the exclusive open. MachineDrives::FindDevice resolves a path to a drive without attaching, and
// Drive::Lock takes flock locks on the device node.
class MachineDrivesTest : public UnitTableTest {
 protected:
  // This is the machine used by tests that attach once. Tests with a case loop build a fresh
  // FakeMachine per case instead.
  FakeMachine machine;
};

// A card with two partitions, sdb1 and sdb2.
void AddCard(FakeMachine& machine, const std::vector<uint8_t>& medium) {
  // Vendor and model come padded with blanks, as INQUIRY gives them. For block disks each is
  // trimmed and the two are joined with one space, giving "SanDisk SDDR".
  machine.AddDisk("sdb", medium,
                  {.number = "8:16",
                   .vendor = "SanDisk ",
                   .model = "SDDR            ",
                   .removable = true,
                   .partitions = {"sdb1", "sdb2"}});
}

TEST_F(MachineDrivesTest, EachDriveTakesTheUnitOfItsKindAndIsNamedAfterItsDevice) {
  machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 18}, std::vector<uint8_t>(1474560));
  // With no medium, fd1 is still attached, and its drive type alone gives its kind and name.
  machine.AddFloppy("fd1", 2, std::nullopt, {});
  machine.AddDisk("vda", std::vector<uint8_t>(1 << 20),
                  {.number = "254:0", .partitions = {"vda1"}});
  // Mounting vda1 as root makes the whole vda the running system's drive. It takes unit 128
  // read-only.
  machine.Mount("254:1", "/dev/vda1", "/");
  AddCard(machine, std::vector<uint8_t>(2 << 20));
  // An empty reader is the only drive AttachAll reports. It gets no unit, so sdb's neighbour loop1
  // takes 130.
  machine.AddDisk("sdc", {}, {.number = "8:32", .removable = true});  // an empty card reader
  // A loop device with no backing file takes no unit, and neither do zram0 and sg3 below.
  machine.AddLoop("loop0", {}, "");                                   // unused
  machine.AddLoop("loop1", std::vector<uint8_t>(1 << 20), "/home/me/work.img");
  machine.AddCdRom("sr0", std::vector<uint8_t>(2048 * 16), "HL-DT-ST", "DVDRAM GH24NSD1 ");
  machine.AddVirtual("zram0", "252:0");
  machine.AddScsiGeneric(
      "sg2", std::vector<uint8_t>(512 * 200),
      {.address = "2:0:3:0", .vendor = "IOMEGA  ", .product = "ZIP 100         "});
  // A SCSI disk that a block device already reaches is not a SCSI generic unit.
  machine.AddScsiGeneric("sg3", std::vector<uint8_t>(512 * 200),
                         {.address = "3:0:0:0", .blockDevice = "sdd"});

  const std::vector<DriveProblem> noMedium{
      {.kind = DriveProblemKind::kNoMedium, .path = machine.DevicePath("sdc")}};
  // Skipped drives that are not drives at all (loop0, zram0, sg3) give no problem entry; only the
  // empty reader does.
  EXPECT_EQ(machine.AttachAll(disks), noMedium);
  struct Row {
    uint16_t unit;
    uint16_t kind;
    std::string name;
    std::string device;
    ReadOnlyCause readOnly;
  };
  // A loop device is named after its image file's base name. A SCSI generic name keeps the
  // vendor's 8 padded bytes and cuts only the product's blanks, hence the double space after
  // IOMEGA. "HD#2,ID#3" comes from host 2 and target 3 of the address.
  const Row rows[] = {
      {0, kKind1440K, "1.44M Floppy Drive #0 (fd0)", "fd0", ReadOnlyCause::kNone},
      {1, kKind1200K, "1.2M Floppy Drive #1 (fd1)", "fd1", ReadOnlyCause::kNone},
      {128, kKindBiosHardDisk, "Hard Disk #0 (vda)", "vda", ReadOnlyCause::kRunningSystem},
      {129, kKindBiosHardDisk, "Hard Disk #1 - SanDisk SDDR (sdb)", "sdb", ReadOnlyCause::kNone},
      {130, kKindBiosHardDisk, "Hard Disk #2 - work.img (loop1)", "loop1", ReadOnlyCause::kNone},
      {256, kKindCdRom, "CD-ROM Drive - Unit A (sr0)", "sr0", ReadOnlyCause::kCdRom},
      {512, kKindAspiDisk, "SCSI HD#2,ID#3 - IOMEGA  ZIP 100 (sg2)", "sg2", ReadOnlyCause::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BlockDevice device(disks);
    EXPECT_EQ(device.SelectDevice(row.unit).ValueOr(kKindNone), row.kind);
    EXPECT_EQ(device.Name(), row.name);
    ASSERT_TRUE(device.Host());
    EXPECT_EQ(device.Host()->path, machine.DevicePath(row.device));
    EXPECT_EQ(device.Host()->readOnlyReason.cause, row.readOnly);
    EXPECT_EQ(device.ReadOnly(), row.readOnly != ReadOnlyCause::kNone);
  }
  // These are the first free unit of each range. They prove that sg3 and the empty reader took
  // nothing and that ranges are not padded.
  for (const int empty : {2, 131, 257, 513}) {
    BlockDevice device(disks);
    EXPECT_EQ(device.SelectDevice(static_cast<uint16_t>(empty)), kStatusNoDevice) << empty;
  }

  BlockDevice card(disks);
  ASSERT_TRUE(card.SelectDevice(129).Ok());
  EXPECT_EQ(card.Host()->model, "SanDisk SDDR");
  EXPECT_EQ(card.Host()->bytes, 2u << 20);
  // 2 << 20 bytes / 512 = 4096 sectors.
  EXPECT_EQ(card.TotalSectors(), 4096u);
  BlockDevice cd(disks);
  ASSERT_TRUE(cd.SelectDevice(256).Ok());
  EXPECT_EQ(cd.Host()->model, "HL-DT-ST DVDRAM GH24NSD1");
  EXPECT_EQ(cd.BytesPerSector(), 2048);
  // Attaching opens every drive for reading only, so consent alone opens nothing for writing.
  EXPECT_FALSE(machine.OpenedForWriting("sdb")) << "attaching opens for reading only";
}

// A refused open is reported with its errno. The refused drive's unit 129 is left empty rather
// than given to sdc, which keeps 130.
TEST_F(MachineDrivesTest, ADriveThatCannotBeOpenedIsSkippedWithANoteAndTheOthersKeepTheirUnits) {
  AddCard(machine, std::vector<uint8_t>(1 << 20));
  machine.AddDisk("sdc", std::vector<uint8_t>(1 << 20), {.number = "8:32"});
  machine.RefuseOpen("sdb", EACCES);
  const std::vector<DriveProblem> refused{
      {.kind = DriveProblemKind::kCannotOpen, .path = machine.DevicePath("sdb"), .error = EACCES}};
  EXPECT_EQ(machine.AttachAll(disks), refused);
  BlockDevice device(disks);
  EXPECT_EQ(device.SelectDevice(129), kStatusNoDevice);
  EXPECT_EQ(device.SelectDevice(130), kKindBiosHardDisk);
}

// A link is followed to its device. A partition is refused and names the whole drive. An empty
// reader and a non-drive device are named but unusable. A plain file or a missing path gives no
// lookup at all.
TEST_F(MachineDrivesTest, APathNamesADriveALinkToItOrSaysWhyItCannotBeUsed) {
  AddCard(machine, std::vector<uint8_t>(1 << 20));
  machine.AddDisk("sdc", {}, {.number = "8:32", .removable = true});
  machine.AddVirtual("zram0", "252:0");
  std::filesystem::create_directories(machine.DevicePath("disk/by-id"));
  std::filesystem::create_symlink("../../sdb", machine.DevicePath("disk/by-id/usb-SanDisk_SDDR"));
  TempDir elsewhere;
  WriteFileBytes(elsewhere.File("card.img"), std::vector<uint8_t>(4096));

  // FindDevice works from the machine's paths directly; nothing is attached here.
  const MachineDrives drives(machine, machine.Paths());
  struct Case {
    std::string path;
    bool device;        // names a device at all
    std::string drive;  // the drive it names, when usable
    DriveProblem problem;
  };
  const std::string dev = machine.DevicePath("");
  const Case cases[] = {
      {dev + "sdb", true, "sdb", {}},
      {dev + "disk/by-id/usb-SanDisk_SDDR", true, "sdb", {}},
      {dev + "sdb2",
       true,
       "",
       {.kind = DriveProblemKind::kPartition, .path = dev + "sdb2", .wholeDrive = dev + "sdb"}},
      {dev + "sdc", true, "", {.kind = DriveProblemKind::kNoMedium, .path = dev + "sdc"}},
      {dev + "zram0", true, "", {.kind = DriveProblemKind::kNotADrive, .path = dev + "zram0"}},
      {elsewhere.File("card.img"), false, "", {}},
      {elsewhere.File("missing.img"), false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A lookup has either a drive or a problem. Only the problem is compared when there is no
    // drive.
    const std::optional<MachineDrives::Lookup> found = drives.FindDevice(c.path);
    ASSERT_EQ(found.has_value(), c.device);
    if (!found) continue;
    EXPECT_EQ(found->drive ? found->drive->device : "", c.drive);
    if (!found->drive) {
      EXPECT_EQ(found->problem, c.problem);
    }
  }
}

TEST_F(MachineDrivesTest, ADriveTheSystemUsesIsAttachedReadOnlyAndNeverOpenedForWriting) {
  struct Case {
    const char* what;
    std::function<void(FakeMachine&)> use;
    ReadOnlyCause reason;
    uint16_t unit;
  };
  // A mount by device number 8:17 marks the whole sdb. A mount whose number 0:52 is no block
  // device is matched through its by-label link to sdb2. Swap and a device-mapper holder each mark
  // it. Root on that holder makes sdb the running system's drive, so it moves to unit 128.
  const Case cases[] = {
      {"nothing uses it", [](FakeMachine&) {}, ReadOnlyCause::kNone, 129},
      {"a partition is mounted",
       [](FakeMachine& m) { m.Mount("8:17", "/dev/sdb1", "/media/card"); },
       ReadOnlyCause::kMountedFileSystem, 129},
      {"mounted through a link, by a file system without a device number",
       [](FakeMachine& m) {
         std::filesystem::create_directories(m.DevicePath("disk/by-label"));
         std::filesystem::create_symlink("../../sdb2", m.DevicePath("disk/by-label/CARD"));
         m.Mount("0:52", "/dev/disk/by-label/CARD", "/mnt");
       },
       ReadOnlyCause::kMountedFileSystem, 129},
      {"swap", [](FakeMachine& m) { m.AddSwap("/dev/sdb2"); }, ReadOnlyCause::kSwapSpace, 129},
      {"a device-mapper volume on it",
       [](FakeMachine& m) {
         m.AddVirtual("dm-0", "253:0");
         m.AddHolder("sdb", "sdb2", "dm-0");
       },
       ReadOnlyCause::kDeviceMapper, 129},
      {"the root file system on a device-mapper volume on it",
       [](FakeMachine& m) {
         m.AddVirtual("dm-0", "253:0");
         m.AddHolder("sdb", "sdb2", "dm-0");
         m.Mount("253:0", "/dev/mapper/root", "/");
       },
       ReadOnlyCause::kRunningSystem, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fake;
    const std::vector<uint8_t> medium = PatternBytes(1 << 20, 7);
    AddCard(fake, medium);
    c.use(fake);
    // Writes are allowed here, so any read-only state comes from the system's use alone.
    EXPECT_TRUE(fake.AttachAll(disks, true).empty());

    VolumeDevice device(disks);
    ASSERT_EQ(device.SelectDevice(c.unit), kKindBiosHardDisk);
    EXPECT_EQ(device.ReadOnly(), c.reason != ReadOnlyCause::kNone);
    EXPECT_EQ(device.Host()->readOnlyReason.cause, c.reason);
    std::vector<uint8_t> block(512, 0xAB);
    const Status written = device.WriteBlocks(3, 1, block.data());
    if (c.reason == ReadOnlyCause::kNone) {
      EXPECT_EQ(written, kStatusOk);
      continue;
    }
    // A refused write must leave the drive unopened for writing and the medium byte-for-byte
    // unchanged.
    EXPECT_EQ(written, kBiosWriteProtected);
    EXPECT_FALSE(fake.OpenedForWriting("sdb"));
    EXPECT_EQ(fake.Medium("sdb"), medium);
    EXPECT_EQ(device.ReadBlocks(3, 1, block.data()), kStatusOk) << "reads still work";
  }
}

TEST_F(MachineDrivesTest, WritesReachTheDeviceOnlyWithConsentThroughAnExclusiveSynchronousOpen) {
  const std::vector<uint8_t> medium = PatternBytes(1 << 20, 3);
  const std::vector<uint8_t> block(512, 0x5A);
  struct Case {
    const char* what;
    bool allowWrites;
    int refusedExclusive;   // errno of the exclusive open, 0 when it works
    ReadOnlyReason reason;  // why the write is refused, none when it lands
  };
  // Consent is checked at attach time. The exclusive open's errno decides the rest at the first
  // write: EBUSY means in use, EROFS means write-protected, and any other errno is kept with
  // kCannotOpenForWriting.
  const Case cases[] = {
      {"consent", true, 0, {}},
      {"no consent", false, 0, {ReadOnlyCause::kWritesNotAllowed}},
      {"mounted after it was attached", true, EBUSY, {ReadOnlyCause::kInUse}},
      {"a write-protected card", true, EROFS, {ReadOnlyCause::kWriteProtected}},
      {"refused for another reason", true, EACCES, {ReadOnlyCause::kCannotOpenForWriting, EACCES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fake;
    AddCard(fake, medium);
    // The refusal applies only to the exclusive open for writing, so attaching for reading still
    // works.
    if (c.refusedExclusive != 0) fake.RefuseExclusiveOpen("sdb", c.refusedExclusive);
    fake.AttachAll(disks, c.allowWrites);
    VolumeDevice device(disks);
    ASSERT_EQ(device.SelectDevice(129), kKindBiosHardDisk);
    std::vector<uint8_t> data = block;
    const Status status = device.WriteBlocks(10, 1, data.data());
    // Reselecting reads back the Host record after the write, when a failed exclusive open has
    // already recorded its reason.
    ASSERT_TRUE(device.SelectDevice(129).Ok());
    EXPECT_EQ(device.Host()->readOnlyReason, c.reason);
    std::vector<uint8_t> after = fake.Medium("sdb");
    // An empty ReadOnlyReason tests false, meaning the write was expected to land.
    if (!c.reason) {
      EXPECT_EQ(status, kStatusOk);
      EXPECT_TRUE(std::equal(block.begin(), block.end(), after.begin() + 10 * 512));
      // The write open is the last one recorded, and it must be read-write, exclusive and
      // data-synchronous.
      const FakeOpen& writeOpen = fake.opens.back();
      EXPECT_EQ(writeOpen.flags & (O_ACCMODE | O_EXCL | O_DSYNC), O_RDWR | O_EXCL | O_DSYNC);
    } else {
      EXPECT_EQ(status, kBiosWriteProtected);
      EXPECT_EQ(after, medium);
      EXPECT_TRUE(device.ReadOnly());
      EXPECT_EQ(device.ReadBlocks(10, 1, data.data()), kStatusOk) << "reads still work";
    }
  }
}

// Whether another open file description of `path` (another program) can take `operation`
// at once; the lock is let go again.
bool OtherProgramCanLock(const std::string& path, int operation) {
  // A separate open gives a separate open file description, and flock locks conflict between
  // descriptions even within one process.
  const int fd = ::open(path.c_str(), O_RDONLY);
  // LOCK_NB turns a conflict into a failure instead of blocking the test.
  const bool locked = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0;
  // Closing the only descriptor to this description releases any lock taken on it.
  if (fd >= 0) ::close(fd);
  return locked;
}

TEST_F(MachineDrivesTest, ADriveIsLockedLikeAnImageWritersAloneAndReadersTogether) {
  const std::vector<uint8_t> block(512, 0x5A);
  struct Case {
    const char* what;
    int otherHolds;  // LOCK_EX, LOCK_SH or 0
    ImageLockKind asked;
    bool locked;
  };
  // These cases are the flock matrix: shared locks coexist, and an exclusive lock conflicts with
  // any other.
  const Case cases[] = {
      {"a writer alone", 0, ImageLockKind::kExclusive, true},
      {"a reader alone", 0, ImageLockKind::kShared, true},
      {"a writer beside a reader", LOCK_SH, ImageLockKind::kExclusive, false},
      {"a reader beside a reader", LOCK_SH, ImageLockKind::kShared, true},
      {"a reader beside a writer", LOCK_EX, ImageLockKind::kShared, false},
      {"a writer beside a writer", LOCK_EX, ImageLockKind::kExclusive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fake;
    const std::vector<uint8_t> medium = PatternBytes(1 << 20, 5);
    AddCard(fake, medium);
    fake.AttachAll(disks, true);
    const std::string path = fake.DevicePath("sdb");
    // The other program's descriptor is opened, and possibly locked, before the drive asks, so the
    // drive's lock sees the conflict.
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    if (c.otherHolds != 0) {
      ASSERT_EQ(::flock(other, c.otherHolds | LOCK_NB), 0);
    }
    const std::shared_ptr<Drive> drive = disks.units.Find(129);
    ASSERT_TRUE(drive);
    const ImageLockResult result = drive->Lock(c.asked, false);
    if (!c.locked) {
      EXPECT_EQ(result, ImageLockResult::kInUse);
      // The refusal names the device node, by which the holder is found.
      struct stat node {};
      ASSERT_EQ(::stat(path.c_str(), &node), 0);
      // LockedFile identifies the node by device and inode, which is what stat reports for the
      // path.
      EXPECT_EQ(drive->LockedFile(), (FileIdentity{node.st_dev, node.st_ino}));
      EXPECT_FALSE(fake.OpenedForWriting("sdb")) << "nothing is opened for writing unlocked";
      ::close(other);
      continue;
    }
    EXPECT_EQ(result, ImageLockResult::kLocked);
    ::close(other);
    const bool writer = c.asked == ImageLockKind::kExclusive;
    // Even the drive's shared lock blocks another program's exclusive lock.
    EXPECT_FALSE(OtherProgramCanLock(path, LOCK_EX));
    EXPECT_EQ(OtherProgramCanLock(path, LOCK_SH), !writer);
    // A writer's lock sits on the descriptor its writes use: the first write keeps it.
    EXPECT_EQ(fake.OpenedForWriting("sdb"), writer);
    if (writer) {
      VolumeDevice device(disks);
      ASSERT_EQ(device.SelectDevice(129), kKindBiosHardDisk);
      std::vector<uint8_t> data = block;
      EXPECT_EQ(device.WriteBlocks(10, 1, data.data()), kStatusOk);
      // After the first write the lock still holds, so writing reused the locked descriptor rather
      // than opening another.
      EXPECT_FALSE(OtherProgramCanLock(path, LOCK_SH));
    }
    // Asking for kNone releases the lock; afterwards any other program can lock exclusively.
    EXPECT_EQ(drive->Lock(ImageLockKind::kNone, false), ImageLockResult::kLocked);
    EXPECT_TRUE(OtherProgramCanLock(path, LOCK_EX));
  }
}

TEST_F(MachineDrivesTest, AWriteProtectSwitchMakesTheDiskReadOnly) {
  // A write-protect switch marks the disk read-only at attach, without any write being tried.
  machine.AddDisk("sdb", std::vector<uint8_t>(1 << 20),
                  {.number = "8:16", .removable = true, .writeProtected = true});
  machine.AttachAll(disks);
  BlockDevice device(disks);
  ASSERT_TRUE(device.SelectDevice(129).Ok());
  EXPECT_TRUE(device.ReadOnly());
  EXPECT_EQ(device.Host()->readOnlyReason.cause, ReadOnlyCause::kWriteProtected);
}

TEST_F(MachineDrivesTest, TheScanListsFloppyDrivesUnreadAndFindsVolumesOnDisksAndDiscs) {
  machine.AddFloppy("fd0", 4, std::nullopt, {});
  DiskImageBuilder card(2048);
  // The map covers 2048 blocks: the map itself at 1 (3 entries), an HFS partition from block 64
  // for 1024 blocks, and free space from 1088 for 960 blocks (1088 + 960 = 2048).
  card.DriverDescriptor(2048)
      .MapEntry(1, 3, 1, 3, "Apple", "Apple_partition_map")
      .MapEntry(2, 3, 64, 1024, "Card", "Apple_HFS")
      .MapEntry(3, 3, 1088, 960, "", "Apple_Free")
      .Volume(64, "Card");
  AddCard(machine, card.Bytes());
  DiskImageBuilder disc(64);
  disc.Volume(0, "Disc");
  machine.AddCdRom("sr0", disc.Bytes());
  machine.AttachAll(disks);

  VolumeDevice device(disks);
  ASSERT_TRUE(ScanVolumes(device).Ok());
  const std::vector<VolumeEntry>& volumes = device.Volumes();
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(volumes[0].unit, 0);
  EXPECT_EQ(volumes[0].name, "fd0: <VOLUME>");
  // The floppy's entry uses its device name with a placeholder volume name, and no read call is
  // made to build it.
  EXPECT_EQ(machine.readCalls["fd0"], 0) << "a floppy drive is listed without reading it";
  EXPECT_EQ(volumes[1].unit, 129);
  // The card's volume is found at its partition's start block 64, not at block 0.
  EXPECT_EQ(volumes[1].partitionStart, 64u);
  EXPECT_EQ(volumes[1].name, "Card <VOLUME>");
  EXPECT_EQ(volumes[2].unit, 256);
  EXPECT_EQ(volumes[2].name, "Disc <VOLUME>");

  uint8_t block[512] = {};
  ASSERT_EQ(device.SelectVolume(2), kKindCdRom);
  // The third entry is the disc, so selecting it selects the CD-ROM, and writing there is refused
  // with a status of its own.
  EXPECT_EQ(device.WriteBlocks(0, 1, block), kStatusCdWrite);
}

}  // namespace
}  // namespace tessaport::testing

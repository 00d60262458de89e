// The machine's drives on the command line: devices, a device path as IMAGE (read exactly
// like the image file behind it), writes only with --allow-device-writes, and a real loop
// device where the machine allows one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "fixtures/cli_runner.h"
#include "fixtures/corpus.h"
#include "fixtures/fake_machine.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// The vendor and model are padded with trailing spaces, and the devices listing shows them trimmed
// and joined. The drive declares three partitions.
const FakeDisk kCard = {.number = "8:16",
                        .vendor = "SanDisk ",
                        .model = "SDDR            ",
                        .removable = true,
                        .partitions = {"sdb1", "sdb2", "sdb3"}};

// Describes one file on the card: a zero-based volume index as --volume takes it, an HFS path with
// colons, and the file's contents.
struct CardFile {
  int volume;
  std::string path;
  std::vector<uint8_t> data;
};

// A 12 MB card partitioned by tessaport-cli, with files that hfsutils put in both volumes.
std::string MakeCard(const TempDir& dir, std::vector<CardFile>& files) {
  // ASSERT macros only work in functions returning void, so this helper uses EXPECT and skips any
  // volume hfsutils cannot open.
  const std::string path = dir.File("card.img");
  EXPECT_EQ(RunCliWith({"newimage", path, "12M"}).exitCode, 0);
  EXPECT_EQ(RunCliWith({"format", path, "Photos:8", "Notes:3"}).exitCode, 0);
  files = {{0, "Trip:beach.jpg", PatternBytes(70000, 1)},
           {0, "readme", PatternBytes(1000, 2)},
           {1, "todo", PatternBytes(5000, 3)}};
  for (int volume : {0, 1}) {
    // HfsutilsImage::Open is passed volume + 1 because its numbering starts at 1, where --volume
    // starts at 0.
    std::optional<HfsutilsImage> image = HfsutilsImage::Open(path, volume + 1);
    EXPECT_TRUE(image);
    if (!image) continue;
    if (volume == 0) {
      // Trip is made before any file is written, since beach.jpg goes into it.
      EXPECT_TRUE(image->MakeFolder("Trip"));
    }
    for (const CardFile& file : files) {
      if (file.volume == volume) {
        EXPECT_TRUE(image->PutData(file.path, file.data));
      }
    }
  }
  return path;
}

// Splits text into lines and each line into tab-separated fields, the form that scan and devices
// print.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> columns;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
    rows.push_back(columns);
  }
  return rows;
}

// Everything the read commands show of `image` is shown the same of `device`, which holds
// the same bytes: the Volume list (but for unit and kind), each volume's information,
// check and listing, and every file.
void ExpectSameThroughDevice(FakeMachine& machine, const std::string& image,
                             const std::string& device, const std::vector<CardFile>& files) {
  // Both scans run on the same fake machine. Only the device's scan must succeed here, and the row
  // counts must agree.
  const CliRun imageScan = RunCliWith({"scan", image}, machine);
  const CliRun deviceScan = RunCliWith({"scan", device}, machine);
  ASSERT_EQ(deviceScan.exitCode, 0) << deviceScan.err;
  const auto imageRows = Rows(imageScan.out);
  const auto deviceRows = Rows(deviceScan.out);
  ASSERT_EQ(imageRows.size(), deviceRows.size());
  ASSERT_FALSE(imageRows.empty());
  for (size_t i = 0; i < imageRows.size(); ++i) {
    // On the device the second and third columns read 129 and 255, the values devices lists for
    // this drive. The first, fourth and fifth columns must equal the image's.
    EXPECT_EQ(deviceRows[i][1], "129");
    EXPECT_EQ(deviceRows[i][2], "255");
    for (size_t column : {0, 3, 4}) EXPECT_EQ(imageRows[i][column], deviceRows[i][column]);
  }
  for (size_t volume = 0; volume < imageRows.size(); ++volume) {
    const std::string index = std::to_string(volume);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", "--volume", index},
          std::vector<std::string>{"check", "--volume", index},
          std::vector<std::string>{"ls", "-l", "-a", "-R", "--volume", index}}) {
      std::vector<std::string> onImage = command;
      std::vector<std::string> onDevice = command;
      // The image or device goes right after the command name, before the options.
      onImage.insert(onImage.begin() + 1, image);
      onDevice.insert(onDevice.begin() + 1, device);
      const CliRun expected = RunCliWith(onImage, machine);
      const CliRun actual = RunCliWith(onDevice, machine);
      EXPECT_EQ(actual.exitCode, 0) << actual.err;
      // stdout must match byte for byte, so these commands print nothing that depends on reading
      // from a drive rather than a file.
      EXPECT_EQ(actual.out, expected.out) << command[0];
      // Non-empty output rules out both runs failing with equal, empty output.
      EXPECT_FALSE(actual.out.empty());
    }
  }
  for (const CardFile& file : files) {
    const std::string index = std::to_string(file.volume);
    // Each file is read back through the device and compared with the bytes hfsutils wrote.
    const CliRun cat = RunCliWith({"cat", "--volume", index, device, file.path}, machine);
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(cat.out, std::string(file.data.begin(), file.data.end())) << file.path;
  }
}

TEST(DeviceCommands, ACardBehindADeviceReadsExactlyLikeItsImage) {
  TempDir dir;
  std::vector<CardFile> files;
  const std::string card = MakeCard(dir, files);
  FakeMachine machine;
  machine.AddDiskImage("sdb", card, kCard);
  ExpectSameThroughDevice(machine, card, machine.DevicePath("sdb"), files);
  // Reading through the device leaves the medium's bytes unchanged and never opens it for writing.
  EXPECT_EQ(machine.Medium("sdb"), ReadFileBytes(card)) << "reading wrote nothing";
  EXPECT_FALSE(machine.OpenedForWriting("sdb"));

  // The rest runs only where the corpus is present. It compares a corpus disk image with no file
  // list.
  SKIP_WITHOUT_CORPUS();
  const std::string corpus = CorpusFile("images/macio-FormattedEmptyHFS5MB.hda");
  FakeMachine another;
  another.AddDiskImage("sdb", corpus, kCard);
  ExpectSameThroughDevice(another, corpus, another.DevicePath("sdb"), {});
}

TEST(DeviceCommands, DevicesListsTheUnitsWithKindSizeAccessAndName) {
  FakeMachine machine;
  machine.AddFloppy("fd0", 4, std::nullopt, {});
  machine.AddDisk("vda", std::vector<uint8_t>(1 << 20),
                  {.number = "254:0", .partitions = {"vda1"}});
  // Mounting vda1 at / marks vda as the running system's drive, so it is listed ro with a reason
  // on stderr.
  machine.Mount("254:1", "/dev/vda1", "/");
  machine.AddDisk("sdb", std::vector<uint8_t>(3 << 20), kCard);
  machine.AddCdRom("sr0", std::vector<uint8_t>(2048 * 16));
  const CliRun run = RunCliWith({"devices"}, machine);
  EXPECT_EQ(run.exitCode, 0);
  // The third column is the size in bytes: 1048576 is 1 << 20, 3145728 is 3 << 20, and 32768 is
  // 2048 × 16. The fourth column gives rw or ro access.
  EXPECT_EQ(run.out,
            "0\t4\t1474560\trw\t1.44M Floppy Drive #0 (fd0)\n"
            "128\t255\t1048576\tro\tHard Disk #0 (vda)\n"
            "129\t255\t3145728\trw\tHard Disk #1 - SanDisk SDDR (sdb)\n"
            "256\t254\t32768\tro\tCD-ROM Drive - Unit A (sr0)\n");
  EXPECT_EQ(run.err, "tessaport-cli: " + machine.DevicePath("vda") +
                         " is read-only: it holds the running system\n"
                         "tessaport-cli: " +
                         machine.DevicePath("sr0") + " is read-only: it is a CD-ROM drive\n");
  // Listing devices never opens a writable drive for writing.
  EXPECT_FALSE(machine.OpenedForWriting("sdb"));
}

TEST(DeviceCommands, FormatWritesADriveOnlyWithConsentAndNeverOneInUse) {
  TempDir dir;
  std::vector<CardFile> files;
  const std::string card = MakeCard(dir, files);
  // Each case names the drive to format, whether --allow-device-writes is given, a hook run on the
  // fresh machine first, and the expected error with {dev} marking where the device path goes.
  struct Case {
    const char* what;
    std::string device;
    bool allowed;
    std::function<void(FakeMachine&)> use;
    std::string error;  // empty when the format goes ahead
  };
  const Case cases[] = {
      {"consent", "sdb", true, [](FakeMachine&) {}, ""},
      {"no consent", "sdb", false, [](FakeMachine&) {},
       "'{dev}' is a drive of this machine (Hard Disk #1 - SanDisk SDDR (sdb), 12.6 MB): "
       "writing to it can destroy its data; add --allow-device-writes to go ahead"},
      {"a mounted partition", "sdb", true,
       [](FakeMachine& m) { m.Mount("8:18", "/dev/sdb2", "/media/me/Photos"); },
       "cannot write to '{dev}': it holds a mounted file system"},
      {"a CD-ROM drive", "sr0", true,
       [&](FakeMachine& m) { m.AddCdRom("sr0", std::vector<uint8_t>(2048 * 64)); },
       "cannot write to '{dev}': it is a CD-ROM drive"},
  };
  // A new machine per case keeps one case's mount or CD-ROM drive out of the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    machine.AddDiskImage("sdb", card, kCard);
    c.use(machine);
    const std::string device = machine.DevicePath(c.device);
    const std::vector<uint8_t> before = machine.Medium(c.device);
    std::vector<std::string> arguments = {"format", device, "Fresh:4"};
    if (c.allowed) arguments.push_back("--allow-device-writes");
    const CliRun run = RunCliWith(arguments, machine);
    if (c.error.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      // The formatted drive holds one volume, Fresh, that scan shows at unit 129, that check
      // accepts and that hfsutils can mount from a copy of the medium.
      EXPECT_EQ(RunCliWith({"scan", device}, machine).out, "0\t129\t255\t64\tFresh <VOLUME>\n");
      const CliRun check = RunCliWith({"check", device}, machine);
      EXPECT_EQ(check.exitCode, 0) << check.out;
      TempDir copy;
      WriteFileBytes(copy.File("after.img"), machine.Medium(c.device));
      std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(copy.File("after.img"), 1);
      ASSERT_TRUE(oracle);
      EXPECT_TRUE(oracle->List("").has_value());
      continue;
    }
    std::string error = c.error;
    // Puts the device path in place of {dev}. The error must be the whole of stderr.
    error.replace(error.find("{dev}"), 5, device);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessaport-cli: " + error + "\n");
    EXPECT_EQ(machine.Medium(c.device), before);
    // A refusal comes before any write-mode open: the medium is unchanged and the drive was never
    // opened for writing.
    EXPECT_FALSE(machine.OpenedForWriting(c.device));
  }
}

TEST(DeviceCommands, ADriveAnotherProgramWritesIsNeitherWrittenNorReadAndReadersShareIt) {
  TempDir dir;
  std::vector<CardFile> files;
  const std::string card = MakeCard(dir, files);
  FakeMachine machine;
  machine.AddDiskImage("sdb", card, kCard);
  const std::string device = machine.DevicePath("sdb");
  const std::vector<uint8_t> before = machine.Medium("sdb");
  const std::vector<std::string> write = {"mkdir", "--allow-device-writes", device, "New"};
  const std::string inUse = "the image is in use by another program";
  for (const int held : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(held == LOCK_EX ? "another writer" : "another reader");
    const int other = ::open(device.c_str(), O_RDONLY);
    // The test itself holds the lock on the device file. LOCK_NB makes flock fail at once rather
    // than wait, and the assert requires that the lock was granted.
    ASSERT_EQ(::flock(other, held | LOCK_NB), 0);
    const CliRun written = RunCliWith(write, machine);
    // A lock of either kind turns a writer away with the in-use message.
    EXPECT_EQ(written.exitCode, 1);
    EXPECT_NE(written.err.find(inUse), std::string::npos) << written.err;
    const CliRun listed = RunCliWith({"ls", device}, machine);
    // A shared lock still lets ls read. Only an exclusive lock turns the reader away, with the
    // same message.
    EXPECT_EQ(listed.exitCode, held == LOCK_EX ? 1 : 0) << listed.err;
    EXPECT_EQ(listed.err.find(inUse) != std::string::npos, held == LOCK_EX) << listed.err;
    ::close(other);
    // Closing the descriptor releases the lock before the next round, and the medium stays as it
    // was.
    EXPECT_EQ(machine.Medium("sdb"), before);
  }
  // With no lock held, the same mkdir succeeds and New appears in the listing.
  const CliRun written = RunCliWith(write, machine);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_NE(RunCliWith({"ls", device}, machine).out.find("New"), std::string::npos);
}

TEST(DeviceCommands, FormatsAFloppyInItsDrive) {
  FakeMachine machine;
  // 80 cylinders × 2 heads × 18 sectors × 512 bytes = 1474560, the size of the blank medium.
  machine.AddFloppy("fd0", 4, FakeFloppyGeometry{80, 2, 18}, std::vector<uint8_t>(1474560));
  const std::string drive = machine.DevicePath("fd0");
  const CliRun run = RunCliWith({"format", drive, "Work", "--allow-device-writes"}, machine);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The floppy gets one whole-disk volume, so scan shows a single row with 0 in the fourth column.
  EXPECT_EQ(RunCliWith({"scan", drive}, machine).out, "0\t0\t4\t0\tfd0: <VOLUME>\n");
  const CliRun info = RunCliWith({"info", drive}, machine);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "name: Work");
}

TEST(DeviceCommands, APartitionOrADeviceWhereAnImageFileBelongsIsRefused) {
  FakeMachine machine;
  const std::vector<uint8_t> medium(1 << 20, 0x33);
  machine.AddDisk("sdb", medium, kCard);
  // DevicePath("") gives the device directory prefix, so dev + "sdb1" names sdb's first partition.
  const std::string dev = machine.DevicePath("");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"ls", dev + "sdb1"},
       "'" + dev + "sdb1' is a partition: name the whole drive (" + dev + "sdb)"},
      {{"newimage", dev + "sdb", "1M", "--force"},
       "'" + dev +
           "sdb' is a device, not an image file: newimage makes image files (format lays "
           "out a drive)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const CliRun run = RunCliWith(c.arguments, machine);
    EXPECT_EQ(run.exitCode, 1);
    // Each refusal is the whole of stderr, and the medium's 0x33 bytes stay untouched.
    EXPECT_EQ(run.err, "tessaport-cli: " + c.error + "\n");
    EXPECT_EQ(machine.Medium("sdb"), medium);
  }
}

// A loop device of the real machine: where the machine lets us make one and open it.
class LoopDevice {
 public:
  // losetup --find --show attaches the image to a free loop device and prints its path, of which
  // the first line is kept. why_ is set when attaching fails or the device cannot be opened for
  // reading, and Path is usable only when WhyNot is empty.
  explicit LoopDevice(const std::string& image) {
    const ProcessResult made = RunProcess({"losetup", "--find", "--show", image});
    if (made.exitCode != 0) {
      why_ = "losetup is not permitted here: " + made.err;
      return;
    }
    path_ = made.out.substr(0, made.out.find('\n'));
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) why_ = path_ + " cannot be opened here";
    if (fd >= 0) ::close(fd);
  }
  ~LoopDevice() {
    // Detaches whenever a path was recorded, even if opening it failed, so no loop device is left
    // attached.
    if (!path_.empty()) RunProcess({"losetup", "--detach", path_});
  }
  // Copying is deleted so the device is detached only once.
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& Path() const { return path_; }
  // Why the test cannot use it; empty when it can.
  const std::string& WhyNot() const { return why_; }

 private:
  std::string path_;
  std::string why_;
};

TEST(DeviceCommands, ARealLoopDeviceReadsLikeItsImageAndIsNotWrittenWithoutConsent) {
  TempDir dir;
  const std::string image = dir.File("looped.img");
  {
    // hfsutils makes the image, and its scope ends before the loop device is attached.
    std::optional<HfsutilsImage> made = HfsutilsImage::Format(image, 2048, "Looped");
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->PutData("hello", PatternBytes(3000, 4)));
  }
  const LoopDevice loop(image);
  // Where losetup or opening the device is not allowed, the test is skipped rather than failed.
  if (!loop.WhyNot().empty()) GTEST_SKIP() << loop.WhyNot();

  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"ls", "-l", "-a", "-R"}, std::vector<std::string>{"info"}}) {
    std::vector<std::string> onImage = command;
    std::vector<std::string> onLoop = command;
    onImage.insert(onImage.begin() + 1, image);
    onLoop.insert(onLoop.begin() + 1, loop.Path());
    const CliRun actual = RunCliWith(onLoop);
    EXPECT_EQ(actual.exitCode, 0) << actual.err;
    EXPECT_EQ(actual.out, RunCliWith(onImage).out);
  }
  const std::vector<uint8_t> data = PatternBytes(3000, 4);
  EXPECT_EQ(RunCliWith({"cat", loop.Path(), "hello"}).out, std::string(data.begin(), data.end()));
  const std::vector<std::vector<std::string>> scan = Rows(RunCliWith({"scan", loop.Path()}).out);
  ASSERT_EQ(scan.size(), 1u);
  // A real loop device's unit is assigned when it is attached, so only a lower bound of 129 is
  // checked, while the kind must be 255.
  EXPECT_GE(std::stoi(scan[0][1]), 129);
  EXPECT_EQ(scan[0][2], "255");

  const std::vector<uint8_t> before = ReadFileBytes(image);
  // Without --allow-device-writes, format on the loop device exits 1 and the backing image file
  // keeps every byte.
  EXPECT_EQ(RunCliWith({"format", loop.Path(), "Gone"}).exitCode, 1);
  EXPECT_EQ(ReadFileBytes(image), before);
}

}  // namespace
}  // namespace tessaport::testing

/*
 * Turns sysfs's block folder and SCSI bus listing into DriveCandidates, each with a unit, a /dev
 * path and the read-only reason DeviceUsage gives. Discovery reads the usage once in its
 * constructor. Run then passes each block device to AddBlockDevice, which puts floppies and CD-ROM
 * drives straight into the result but holds disks in disks_ so AddDisks can number them together.
 * AddScsiGenericDevices adds devices reachable only through a generic node, and a final stable
 * sort by unit orders the result. Drives found but not usable go to skipped with their reason.
 */
#include "disk/linux/drive_discovery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "disk/linux/device_usage.h"
#include "disk/linux/host_drive_names.h"
#include "disk/linux/scsi_command.h"
#include "disk/status.h"

namespace tessaport {

namespace {

// The number after `prefix` in a name such as "fd0" or "sr1"; nothing when the name has
// another form.
std::optional<int> NumberAfter(const std::string& name, const std::string& prefix) {
  // Takes an exact prefix followed by digits to the end: "fd0" -> 0, "fd12" -> 12; "fd", "fd0p1"
  // and "sda" give nothing.
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return std::nullopt;
  int number = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// Orders "sda" < "sdb" < "sdaa" and "loop2" < "loop10": digit runs by value, the rest by
// character, shorter names of equal runs first.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    // Digit runs compare by length first, then as text, which for equal lengths is numeric order:
    // "2" < "10" by length, "17" < "19" as text.
    if (digitA && digitB) {
      const size_t endA = a.find_first_not_of("0123456789", i);
      const size_t endB = b.find_first_not_of("0123456789", j);
      const std::string runA = a.substr(i, endA - i);
      const std::string runB = b.substr(j, endB - j);
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      i = endA == std::string::npos ? a.size() : endA;
      j = endB == std::string::npos ? b.size() : endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // Reached when one name ran out with everything equal so far; the one with less left is smaller:
  // "sda" < "sdaa" (0 left against 1), and equal names give false.
  return a.size() - i < b.size() - j;
}

class Discovery {
 public:
  Discovery(DeviceSystem& system, const DevicePaths& paths)
      : system_(system), paths_(paths), usage_(DeviceUsage::Read(system, paths)) {}

  DriveDiscovery Run();

 private:
  // A sysfs attribute without its line end; empty when it cannot be read.
  std::string Attribute(const std::string& path) const {
    // Attributes end in a line break, stripped here so values compare as plain text such as "1" or
    // "0".
    std::string text = system_.ReadTextFile(path).value_or("");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string BlockAttribute(const std::string& device, const std::string& name) const {
    return Attribute(paths_.sys + "/block/" + device + "/" + name);
  }
  // The vendor and model the kernel shows for a block device.
  std::string ModelOf(const std::string& device) const;
  DriveCandidate Candidate(HostDriveType type, const std::string& device) const;
  void AddBlockDevice(const std::string& device);
  void AddDisks();
  void AddScsiGenericDevices();

  DeviceSystem& system_;
  const DevicePaths& paths_;
  DeviceUsage usage_;
  DriveDiscovery result_;
  std::vector<DriveCandidate> disks_;
};

std::string Discovery::ModelOf(const std::string& device) const {
  if (device.rfind("loop", 0) == 0) {
    return BaseName(BlockAttribute(device, "loop/backing_file"));
  }
  const std::string vendor = InquiryText(BlockAttribute(device, "device/vendor"));
  std::string model = InquiryText(BlockAttribute(device, "device/model"));
  if (model.empty()) model = InquiryText(BlockAttribute(device, "device/name"));  // SD cards
  // Vendor and model are joined with a space only when both are present, so a lone one shows
  // without a stray space.
  if (vendor.empty() || model.empty()) return vendor + model;
  return vendor + " " + model;
}

DriveCandidate Discovery::Candidate(HostDriveType type, const std::string& device) const {
  DriveCandidate drive;
  drive.type = type;
  drive.device = device;
  drive.path = paths_.dev + "/" + device;
  drive.busyReason = usage_.BusyReason(device);
  return drive;
}

void Discovery::AddBlockDevice(const std::string& device) {
  if (const std::optional<int> number = NumberAfter(device, "fd")) {
    // A floppy numbered past kFloppyUnitLast is dropped without a skipped entry.
    if (*number > kFloppyUnitLast) return;
    DriveCandidate drive = Candidate(HostDriveType::kFloppy, device);
    drive.unit = static_cast<uint16_t>(*number);
    drive.removable = true;
    result_.drives.push_back(drive);
    return;
  }
  if (const std::optional<int> number = NumberAfter(device, "sr")) {
    if (*number > kCdUnitLast - kCdUnitFirst) return;
    DriveCandidate drive = Candidate(HostDriveType::kCdRom, device);
    drive.unit = static_cast<uint16_t>(kCdUnitFirst + *number);
    drive.model = ModelOf(device);
    drive.removable = true;
    result_.drives.push_back(drive);
    return;
  }
  // Disks: devices of real hardware, and loop devices. RAM disks, zram, device-mapper and
  // RAID volumes are made of other disks or of memory.
  const bool loop = device.rfind("loop", 0) == 0;
  // Only loop devices and names with a device folder are disks; ram, zram, dm and md devices end
  // here unrecorded.
  if (!loop && system_.ListDirectory(paths_.sys + "/block/" + device + "/device").empty()) return;
  if (BlockAttribute(device, "hidden") == "1") return;  // a path of a multipath disk
  const bool removable = BlockAttribute(device, "removable") == "1";
  const std::string size = BlockAttribute(device, "size");
  // An empty or zero size means no medium; only a removable drive is reported in skipped, and the
  // others leave no trace.
  if (size.empty() || size == "0") {
    // An unused loop device or an empty card reader.
    if (removable) result_.skipped.push_back({device, DriveProblemKind::kNoMedium});
    return;
  }
  DriveCandidate drive = Candidate(HostDriveType::kDisk, device);
  drive.model = ModelOf(device);
  drive.removable = removable;
  // Disks wait here because their units depend on which one holds the running system and on their
  // order among all disks.
  disks_.push_back(drive);
}

// The disk the system runs from takes unit 128; the others follow in name order, loop
// devices (which come and go) after the hardware.
void Discovery::AddDisks() {
  // Only the first disk found holding the root takes kHardDiskUnitFirst; it is removed so the sort
  // and numbering below cover the rest.
  const auto systemDisk = std::find_if(disks_.begin(), disks_.end(), [&](const DriveCandidate& d) {
    return usage_.HoldsRunningSystem(d.device);
  });
  std::optional<DriveCandidate> first;
  if (systemDisk != disks_.end()) {
    first = *systemDisk;
    disks_.erase(systemDisk);
  }
  std::sort(disks_.begin(), disks_.end(), [](const DriveCandidate& a, const DriveCandidate& b) {
    const bool loopA = a.device.rfind("loop", 0) == 0;
    const bool loopB = b.device.rfind("loop", 0) == 0;
    // Hardware disks sort before loop devices, and NaturalLess orders each group: sda … sdz, sdaa,
    // and loop2 before loop10.
    if (loopA != loopB) return loopB;
    return NaturalLess(a.device, b.device);
  });
  if (first) {
    first->unit = kHardDiskUnitFirst;
    result_.drives.push_back(*first);
  }
  // Numbering starts one past kHardDiskUnitFirst whether or not a system disk was found, so
  // without one that unit stays unassigned.
  uint32_t unit = kHardDiskUnitFirst + 1;
  for (DriveCandidate& disk : disks_) {
    // Disks beyond kHardDiskUnitLast are recorded in skipped as kNoFreeDiskUnit.
    if (unit > kHardDiskUnitLast) {
      result_.skipped.push_back({disk.device, DriveProblemKind::kNoFreeDiskUnit});
      continue;
    }
    disk.unit = static_cast<uint16_t>(unit++);
    result_.drives.push_back(disk);
  }
}

// SCSI devices are listed by address ("host:channel:target:lun"); those with a block device
// are reached through it.
void Discovery::AddScsiGenericDevices() {
  struct Found {
    std::array<int, 4> address;
    std::string device;
  };
  std::vector<Found> found;
  const std::string bus = paths_.sys + "/bus/scsi/devices";
  for (const std::string& entry : system_.ListDirectory(bus)) {
    std::array<int, 4> address{};
    const char* at = entry.data();
    const char* end = entry.data() + entry.size();
    bool valid = true;
    // Parses "host:channel:target:lun" such as "2:0:1:0": each number but the last must be
    // followed by ':', and the last must end the name. Entries such as "host2" fail and are passed
    // over.
    for (size_t i = 0; i < address.size() && valid; ++i) {
      const auto [stop, error] = std::from_chars(at, end, address[i]);
      valid = error == std::errc() &&
              (i + 1 == address.size() ? stop == end : stop != end && *stop == ':');
      at = stop + 1;
    }
    if (!valid) continue;
    const std::string folder = bus + "/" + entry;
    const std::string type = Attribute(folder + "/type");
    // The type attribute holds the peripheral type in decimal, so it is compared with the
    // constants' decimal text.
    if (type != std::to_string(kScsiDirectAccess) && type != std::to_string(kScsiOpticalMemory))
      continue;
    // A device with a block folder is already listed as a disk or CD-ROM and is not added twice.
    if (!system_.ListDirectory(folder + "/block").empty()) continue;
    const std::vector<std::string> generic = system_.ListDirectory(folder + "/scsi_generic");
    if (generic.empty()) continue;
    // The listing is sorted, so the first scsi_generic name (e.g. "sg3") is used.
    found.push_back({address, generic.front()});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.address < b.address; });
  uint32_t unit = kScsiUnitFirst;
  for (const Found& f : found) {
    if (unit > kScsiUnitLast) {
      result_.skipped.push_back({f.device, DriveProblemKind::kNoFreeScsiUnit});
      continue;
    }
    DriveCandidate drive = Candidate(HostDriveType::kScsiGeneric, f.device);
    drive.unit = static_cast<uint16_t>(unit++);
    drive.scsiHost = f.address[0];
    drive.scsiTarget = f.address[2];
    drive.removable = true;
    result_.drives.push_back(drive);
  }
}

DriveDiscovery Discovery::Run() {
  for (const std::string& device : system_.ListDirectory(paths_.sys + "/block")) {
    AddBlockDevice(device);
  }
  AddDisks();
  AddScsiGenericDevices();
  // Floppies and CD-ROMs arrive in listing order, ahead of disks and SCSI devices, so this sort is
  // what puts drives in unit order.
  std::stable_sort(
      result_.drives.begin(), result_.drives.end(),
      [](const DriveCandidate& a, const DriveCandidate& b) { return a.unit < b.unit; });
  return std::move(result_);
}

}  // namespace

DriveDiscovery DiscoverDrives(DeviceSystem& system, const DevicePaths& paths) {
  return Discovery(system, paths).Run();
}

}  // namespace tessaport

/*
 * Builds three sets of block-device names once: mounted file systems, swap, and the root file
 * system's device with everything under it. They come from the mount table, the swap list and
 * sysfs. Mount sources and device numbers are resolved to kernel names ("sdb1", "dm-0") so they
 * can be compared with the entries Members lists. Read must be the only way to build an instance.
 * BusyReason and HoldsRunningSystem only test these sets and the holders folders, and never reread
 * the tables.
 */
#include "disk/linux/device_usage.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace tessaport {

namespace {

// Devices under the root file system are followed this deep (device mapper over RAID over
// partitions is three).
constexpr int kMaxStackDepth = 8;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// "8:17", the only form of a device number the kernel writes.
bool IsDeviceNumber(const std::string& text) {
  // Both sides must be 1 to 10 decimal digits: "8:17" passes, while "8:", ":17", "8:1a" and text
  // without a colon fail.
  const size_t colon = text.find(':');
  auto digits = [](const std::string& part) {
    return !part.empty() && part.size() <= 10 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return colon != std::string::npos && digits(text.substr(0, colon)) &&
         digits(text.substr(colon + 1));
}

bool Intersects(const std::set<std::string>& a, const std::set<std::string>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& name) { return b.contains(name); });
}

}  // namespace

DeviceUsage::DeviceUsage(DeviceSystem& system, const DevicePaths& paths)
    : system_(system), paths_(paths) {}

DeviceUsage DeviceUsage::Read(DeviceSystem& system, const DevicePaths& paths) {
  DeviceUsage usage(system, paths);
  usage.ReadMounts();
  usage.ReadSwaps();
  return usage;
}

std::string DeviceUsage::NameOfNumber(const std::string& number) const {
  // Major 0 numbers belong to file systems without a device (proc, tmpfs, btrfs subvolumes).
  if (!IsDeviceNumber(number) || number.rfind("0:", 0) == 0) return "";
  // sysfs keeps dev/block/<major:minor> as a link to the device's own folder, so the resolved
  // path's last component is its kernel name, e.g. "8:17" -> "sdb1".
  const std::optional<std::string> device =
      system_.CanonicalPath(paths_.sys + "/dev/block/" + number);
  return device ? BaseName(*device) : "";
}

std::string DeviceUsage::NameOfSource(const std::string& source) const {
  const std::string kDev = "/dev/";
  // Sources outside /dev ("tmpfs", "proc", a swap file's path) and the bare "/dev/" name no
  // device.
  if (source.rfind(kDev, 0) != 0 || source.size() == kDev.size()) return "";
  // /dev/mapper/root and /dev/disk/by-uuid/... are links to the device itself.
  const std::optional<std::string> device =
      system_.CanonicalPath(paths_.dev + "/" + source.substr(kDev.size()));
  // When the link cannot be resolved under paths_.dev, the source's own last component stands, so
  // "/dev/sdb1" still gives "sdb1".
  return BaseName(device.value_or(source));
}

// /proc/self/mountinfo: "36 35 8:17 / /mnt rw,relatime shared:1 - ext4 /dev/sdb1 rw".
void DeviceUsage::ReadMounts() {
  const std::optional<std::string> table = system_.ReadTextFile(paths_.proc + "/self/mountinfo");
  if (!table) return;
  std::istringstream lines(*table);
  std::string root;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Fields(line);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    // Optional fields make the count vary, so the source is found from the "-" separator, two
    // fields past it after the file-system type; fields[2] is the device number and fields[4] the
    // mount point.
    if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3) continue;
    std::string name = NameOfNumber(fields[2]);
    // The device number is tried first; the source is the fallback when the number has major 0 or
    // does not resolve.
    if (name.empty()) name = NameOfSource(*(separator + 2));
    if (name.empty()) continue;
    mounted_.insert(name);
    if (fields[4] == "/") root = name;  // the last mount on / is the one in use
  }
  if (root.empty()) return;
  // The root's device, and what it is built on (a device-mapper volume's partitions).
  std::vector<std::string> level = {root};
  // Walks the slaves folders one level per pass, at most kMaxStackDepth levels: root "dm-0" over
  // "md0" over "sda1" and "sdb1" gives underRoot_ = {dm-0, md0, sda1, sdb1}.
  for (int depth = 0; depth < kMaxStackDepth && !level.empty(); ++depth) {
    std::vector<std::string> below;
    for (const std::string& name : level) {
      // A name already in underRoot_ is not expanded again, so a device reached twice adds its
      // slaves once.
      if (!underRoot_.insert(name).second) continue;
      for (const std::string& slave :
           system_.ListDirectory(paths_.sys + "/block/" + name + "/slaves")) {
        below.push_back(slave);
      }
    }
    level = std::move(below);
  }
}

// /proc/swaps: a header line, then "/dev/sda3 partition 8388604 0 -2".
void DeviceUsage::ReadSwaps() {
  const std::optional<std::string> table = system_.ReadTextFile(paths_.proc + "/swaps");
  if (!table) return;
  std::istringstream lines(*table);
  // The header line's first field does not start with "/dev/", so NameOfSource drops it without a
  // special case.
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.empty()) continue;
    const std::string name = NameOfSource(fields[0]);
    if (!name.empty()) swap_.insert(name);
  }
}

std::set<std::string> DeviceUsage::Members(const std::string& drive) const {
  std::set<std::string> members = {drive};
  const std::string folder = paths_.sys + "/block/" + drive;
  for (const std::string& entry : system_.ListDirectory(folder)) {
    // Only a partition's subfolder holds a "partition" attribute; queue, holders and other folders
    // fail the read and are left out.
    if (system_.ReadTextFile(folder + "/" + entry + "/partition")) members.insert(entry);
  }
  return members;
}

bool DeviceUsage::HoldsRunningSystem(const std::string& drive) const {
  return Intersects(Members(drive), underRoot_);
}

ReadOnlyReason DeviceUsage::BusyReason(const std::string& drive) const {
  const std::set<std::string> members = Members(drive);
  // Checks run from the strongest reason down, so a drive under the root that is also mounted
  // reports kRunningSystem.
  if (Intersects(members, underRoot_)) return {ReadOnlyCause::kRunningSystem};
  if (Intersects(members, mounted_)) return {ReadOnlyCause::kMountedFileSystem};
  if (Intersects(members, swap_)) return {ReadOnlyCause::kSwapSpace};
  const std::string folder = paths_.sys + "/block/" + drive;
  // A non-empty holders folder on the drive or on any of its partitions means another block device
  // is built on it.
  for (const std::string& member : members) {
    const std::string holders =
        member == drive ? folder + "/holders" : folder + "/" + member + "/holders";
    if (!system_.ListDirectory(holders).empty()) {
      return {ReadOnlyCause::kDeviceMapper};
    }
  }
  return {};
}

}  // namespace tessaport

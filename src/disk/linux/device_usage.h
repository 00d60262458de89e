// What the running system uses of the machine's drives: mounted file systems, swap,
// device-mapper and RAID members, and the disk it runs from. Such a drive is attached
// read-only.
#pragma once

#include <set>
#include <string>

#include "disk/linux/device_system.h"
#include "disk/read_only_reason.h"

namespace tessaport {

class DeviceUsage {
 public:
  // Reads the mount table, the swap list and the block devices' holders.
  static DeviceUsage Read(DeviceSystem& system, const DevicePaths& paths);

  // Why a drive (a whole device: "sdb", "fd0") must not be written (it holds the running
  // system, a mounted file system, ...), or no reason.
  ReadOnlyReason BusyReason(const std::string& drive) const;
  // True when the drive holds the root file system, directly or under the device mapper.
  bool HoldsRunningSystem(const std::string& drive) const;

 private:
  DeviceUsage(DeviceSystem& system, const DevicePaths& paths);
  // The block device name a mount source or a "major:minor" number stands for.
  std::string NameOfNumber(const std::string& number) const;
  std::string NameOfSource(const std::string& source) const;
  // The drive and its partitions.
  std::set<std::string> Members(const std::string& drive) const;
  void ReadMounts();
  void ReadSwaps();

  DeviceSystem& system_;
  DevicePaths paths_;
  std::set<std::string> mounted_;
  std::set<std::string> swap_;
  std::set<std::string> underRoot_;  // the root file system's device and all below it
};

}  // namespace tessaport

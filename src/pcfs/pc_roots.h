// The roots of the PC side: what the PC list shows at depth 0, in place of drive letters.
// The file system's root, the user's home folder, then each mounted removable medium.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

enum class PcRootKind : uint8_t { kFileSystem, kHome, kRemovable };

struct PcRoot {
  PcRootKind kind;
  std::string path;  // absolute, without a trailing "/" (but "/" itself)
};

// The user's home folder: $HOME, or the user database's entry; empty when neither knows.
std::string PcHomeFolder();

// The roots of this machine, read from the environment and /proc/self/mounts.
std::vector<PcRoot> ListPcRoots();

// The roots for the mount table `mounts` (the text of /proc/self/mounts) and the home
// folder `home`: a block device (a /dev path) mounted under /media or /run/media, or one
// that `isRemovable` says is removable, is a removable medium. Each path appears once.
std::vector<PcRoot> PcRootsFromMounts(std::string_view mounts, const std::string& home,
                                      const std::function<bool(const std::string&)>& isRemovable);

// True when the kernel reports the block device (or the disk that holds the partition)
// behind `device` (such as /dev/sdb1) as removable.
bool IsRemovableBlockDevice(const std::string& device);

}  // namespace tessaport

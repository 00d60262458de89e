/*
 * Holds the table of readable file systems and the functions that walk it. Probing tries the
 * entries in table order and takes the first that returns a volume name. Mounting looks up the
 * entry for a kind; for kUnknown it first reads and probes the partition's opening blocks.
 */
#include "mount/file_systems.h"

#include <array>

#include "hfs/hfs_mount.h"
#include "hfsplus/hfsplus_mount.h"
#include "mfs/mfs_mount.h"

namespace tessaport {

namespace {

// HFS+ comes before HFS: an HFS wrapper's MDB is an HFS volume's too, but what it holds
// is the HFS+ volume inside.
constexpr std::array kFileSystems{
    FileSystem{FileSystemKind::kHfsPlus, "HFS+", ProbeHfsPlusVolume, MountHfsPlusVolume},
    FileSystem{FileSystemKind::kHfs, "HFS",
               [](std::span<const uint8_t> first, BlockDevice&) { return ProbeHfsVolume(first); },
               MountHfsVolume},
    FileSystem{FileSystemKind::kMfs, "MFS",
               [](std::span<const uint8_t> first, BlockDevice&) { return ProbeMfsVolume(first); },
               MountMfsVolume},
};

}  // namespace

std::span<const FileSystem> FileSystems() { return kFileSystems; }

const FileSystem* FindFileSystem(FileSystemKind kind) {
  for (const FileSystem& system : kFileSystems) {
    if (system.kind == kind) return &system;
  }
  return nullptr;
}

std::optional<ProbedVolume> FileSystemProbe::Probe(std::span<const uint8_t> firstBlocks,
                                                   BlockDevice& partition) const {
  // Table order decides when two probes would both accept the same blocks.
  for (const FileSystem& system : kFileSystems) {
    std::optional<std::string> name = system.probe(firstBlocks, partition);
    if (name) return ProbedVolume{system.kind, std::move(*name)};
  }
  return std::nullopt;
}

const char* FileSystemName(FileSystemKind kind) {
  const FileSystem* system = FindFileSystem(kind);
  return system != nullptr ? system->name : "";
}

VolumeMount MountVolume(VolumeDevice& device, FileSystemKind kind, MountMode mode) {
  if (kind == FileSystemKind::kUnknown) {
    // Zero-filled and sized for VolumeProbe::kBlocks blocks of 512 bytes.
    std::array<uint8_t, VolumeProbe::kBlocks * kBlockSize> first{};
    VolumeMount unknown;
    if (device.ReadBlocks(0, VolumeProbe::kBlocks, first.data()) != kStatusOk) {
      unknown.result = MountResult::kReadFailed;
      return unknown;
    }
    const std::optional<ProbedVolume> found = FileSystemProbe().Probe(first, device);
    // No file system recognised the blocks: the default VolumeMount is returned.
    if (!found) return unknown;
    kind = found->kind;
  }
  const FileSystem* system = FindFileSystem(kind);
  // A kind with no table entry also gives the default VolumeMount.
  return system != nullptr ? system->mount(device, mode) : VolumeMount{};
}

VolumeMount MountSelectedVolume(VolumeDevice& device, MountMode mode) {
  return MountVolume(device, device.SelectedFileSystem(), mode);
}

}  // namespace tessaport

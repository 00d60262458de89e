#include "mount/file_systems.h"

#include <array>

#include "hfs/hfs_mount.h"
#include "mfs/mfs_mount.h"

namespace tessaport {

namespace {

constexpr std::array kFileSystems{
    FileSystem{FileSystemKind::kHfs, "HFS", ProbeHfsVolume, MountHfsVolume},
    FileSystem{FileSystemKind::kMfs, "MFS", ProbeMfsVolume, MountMfsVolume},
};

}  // namespace

std::span<const FileSystem> FileSystems() { return kFileSystems; }

const FileSystem* FindFileSystem(FileSystemKind kind) {
  for (const FileSystem& system : kFileSystems) {
    if (system.kind == kind) return &system;
  }
  return nullptr;
}

std::optional<ProbedVolume> FileSystemProbe::Probe(std::span<const uint8_t> firstBlocks) const {
  for (const FileSystem& system : kFileSystems) {
    std::optional<std::string> name = system.probe(firstBlocks);
    if (name) return ProbedVolume{system.kind, std::move(*name)};
  }
  return std::nullopt;
}

VolumeMount MountVolume(VolumeDevice& device, FileSystemKind kind, MountMode mode) {
  if (kind == FileSystemKind::kUnknown) {
    std::array<uint8_t, VolumeProbe::kBlocks * kBlockSize> first{};
    VolumeMount unknown;
    if (device.ReadBlocks(0, VolumeProbe::kBlocks, first.data()) != kStatusOk) {
      unknown.result = MountResult::kReadFailed;
      return unknown;
    }
    const std::optional<ProbedVolume> found = FileSystemProbe().Probe(first);
    if (!found) return unknown;
    kind = found->kind;
  }
  const FileSystem* system = FindFileSystem(kind);
  return system != nullptr ? system->mount(device, mode) : VolumeMount{};
}

VolumeMount MountSelectedVolume(VolumeDevice& device, MountMode mode) {
  return MountVolume(device, device.SelectedFileSystem(), mode);
}

}  // namespace tessaport

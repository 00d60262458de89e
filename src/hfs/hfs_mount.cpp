/*
 * Recognises an HFS volume by the Master Directory Block in its first blocks, and mounts a volume
 * on a device, handing the volume over only when the mount succeeds.
 */
#include "hfs/hfs_mount.h"

#include "hfs/mdb.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

std::optional<std::string> ProbeHfsVolume(std::span<const uint8_t> firstBlocks) {
  const size_t at = size_t{mdb::kBlock} * kBlockSize;
  if (firstBlocks.size() < at + kBlockSize) return std::nullopt;
  const MdbView mdb(firstBlocks.data() + at);
  if (!mdb.HasSignature()) return std::nullopt;
  return mdb.VolumeName();
}

VolumeMount MountHfsVolume(VolumeDevice& device, MountMode mode) {
  auto volume = std::make_unique<MountedVolume>(device);
  VolumeMount mount;
  mount.result = volume->MountVolume(mode);
  // The journal replay's outcome is reported even when the mount fails.
  mount.replay = volume->JournalReplay();
  if (mount.result == MountResult::kOk) mount.volume = std::move(volume);
  return mount;
}

}  // namespace tessaport

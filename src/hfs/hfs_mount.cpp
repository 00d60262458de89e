#include "hfs/hfs_mount.h"

#include "hfs/mounted_volume.h"

namespace tessaport {

VolumeMount MountHfsVolume(VolumeDevice& device, MountMode mode) {
  auto volume = std::make_unique<MountedVolume>(device);
  VolumeMount mount;
  mount.result = volume->MountVolume(mode);
  mount.replay = volume->JournalReplay();
  if (mount.result == MountResult::kOk) mount.volume = std::move(volume);
  return mount;
}

}  // namespace tessaport

// Mounting the HFS volume selected on a device, for the layers above, which see it only
// as a MacVolume.
#pragma once

#include "disk/volume_device.h"
#include "fs/volume_mount.h"

namespace tessaport {

// The device must outlive the volume.
VolumeMount MountHfsVolume(VolumeDevice& device, MountMode mode = MountMode::kAsTheDiskAllows);

}  // namespace tessaport

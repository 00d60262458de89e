// HFS for the file system registry: recognising a volume by its MDB, and mounting the
// volume selected on a device for the layers above, which see it only as a MacVolume.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "disk/volume_device.h"
#include "fs/volume_mount.h"

namespace tessaport {

// The volume's name when block 2 of `firstBlocks` holds an HFS Master Directory Block.
std::optional<std::string> ProbeHfsVolume(std::span<const uint8_t> firstBlocks);

// The device must outlive the volume.
VolumeMount MountHfsVolume(VolumeDevice& device, MountMode mode = MountMode::kAsTheDiskAllows);

}  // namespace tessaport

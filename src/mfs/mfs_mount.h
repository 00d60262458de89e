// MFS for the file system registry: recognising a volume by its MDB, and mounting it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "disk/volume_device.h"
#include "fs/volume_mount.h"

namespace tessaport {

// The volume's name when block 2 of `firstBlocks` holds an MFS Master Directory Block.
std::optional<std::string> ProbeMfsVolume(std::span<const uint8_t> firstBlocks);

// Mounts the MFS volume selected on the device, always read-only (`mode` is not needed).
VolumeMount MountMfsVolume(VolumeDevice& device, MountMode mode);

}  // namespace tessaport

// HFS+ for the file system registry: recognising a volume (bare, or inside an HFS wrapper)
// and mounting it read-only.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "disk/block_device.h"
#include "disk/volume_device.h"
#include "fs/volume_mount.h"

namespace tessaport {

// The volume's name (in Mac Roman, as the Volume list names volumes) when `firstBlocks` hold an HFS+ volume header, or an HFS MDB whose
// embedded volume is HFS+. The name lies in the catalog, read through `partition` (512-byte
// blocks from the partition's start); a volume whose catalog cannot be read is still
// recognised (named as the wrapper, or "Untitled"), so that mounting it says what is wrong.
std::optional<std::string> ProbeHfsPlusVolume(std::span<const uint8_t> firstBlocks,
                                              BlockDevice& partition);

// Mounts the HFS+ volume selected on the device, always read-only (`mode` is not needed).
VolumeMount MountHfsPlusVolume(VolumeDevice& device, MountMode mode);

}  // namespace tessaport

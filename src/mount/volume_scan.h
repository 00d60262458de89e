// The volume scan with every file system this program reads: the Volume list of every
// unit of the device's DiskContext.
#pragma once

#include <cstdint>

#include "disk/volume_device.h"

namespace tessaport {

// 0 when the device is not usable (no transfer buffers), else -1.
int16_t ScanVolumes(VolumeDevice& device);

}  // namespace tessaport

// The volume scan with every file system this program reads: the Volume list of every
// unit of the device's DiskContext.
#pragma once

#include <cstdint>

#include "disk/volume_device.h"

namespace tessaport {

// How many volumes were listed, or kStatusNoLibrary when the device is not usable (no
// transfer buffers).
DiskResult<size_t> ScanVolumes(VolumeDevice& device);

}  // namespace tessaport

#include "mount/volume_scan.h"

#include "mount/file_systems.h"

namespace tessaport {

int16_t ScanVolumes(VolumeDevice& device) { return device.ScanVolumes(FileSystemProbe()); }

}  // namespace tessaport

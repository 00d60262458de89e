/*
 * Runs the device's own scan, with the probe that tries every file system in the table.
 */
#include "mount/volume_scan.h"

#include "mount/file_systems.h"

namespace tessaport {

DiskResult<size_t> ScanVolumes(VolumeDevice& device) {
  return device.ScanVolumes(FileSystemProbe());
}

}  // namespace tessaport

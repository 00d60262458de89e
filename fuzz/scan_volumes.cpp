// Fuzz target: the volume scan over an arbitrary image (partition maps, TS maps, volume
// names), then selecting and reading every volume it lists.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "mount/volume_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  const int fd = memfd_create("image", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  DiskContext disks;
  const AttachResult attached = AttachImage(disks, "/proc/self/fd/" + std::to_string(fd));
  if (attached.unit) {
    VolumeDevice device(disks);
    ScanVolumes(device);
    uint8_t block[512];
    for (int16_t i = 0; i < device.VolumeCount(); ++i) {
      if (device.SelectVolume(i) != 0) device.ReadBlocks(2, 1, block);
    }
    DetachAllImages(disks);
  }
  close(fd);
  return 0;
}

// Fuzz target: the volume scan over an arbitrary image (partition maps, TS maps, volume
// names), then selecting and reading every volume it lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "mount/volume_scan.h"
#include "support/image_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  const std::string path = fuzz::ImageInputPath(data, size);
  if (path.empty()) return 0;
  DiskContext disks;
  const ImageAttachResult attached = AttachImage(disks, path);
  if (attached.unit) {
    VolumeDevice device(disks);
    static_cast<void>(ScanVolumes(device));
    uint8_t block[512];
    for (int16_t i = 0; i < device.VolumeCount(); ++i) {
      if (device.SelectVolume(i).Ok()) static_cast<void>(device.ReadBlocks(2, 1, block));
    }
    DetachAllImages(disks);
  }
  return 0;
}

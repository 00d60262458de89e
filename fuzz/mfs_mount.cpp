// Fuzz target: the input as an MFS disk image: mounted, its directory listed and both
// forks of every file read (up to a bound) through the volume interface.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "mfs/mfs_mount.h"
#include "support/image_input.h"

namespace {

using namespace tessaport;

constexpr uint32_t kMaxForkBytes = 1 << 20;
constexpr uint32_t kPiece = 3000;  // not a block multiple: partial and whole blocks alike

void ReadFork(ForkReader& fork) {
  std::vector<uint8_t> buffer(kPiece);
  for (uint32_t total = 0; total < kMaxForkBytes;) {
    const Result<uint32_t> got = fork.Read(buffer.data(), kPiece);
    if (!got.Ok() || got.Value() == 0) return;
    total += got.Value();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ImageInputPath(data, size);
  if (path.empty()) return 0;
  DiskContext disks;
  const ImageAttachResult attached = AttachImage(disks, path);
  if (attached.unit) {
    VolumeDevice device(disks);
    if (device.SelectDevice(*attached.unit).Ok()) {
      VolumeMount mount = MountMfsVolume(device, MountMode::kReadOnly);
      if (mount.result == MountResult::kOk) {
        MacVolume& volume = *mount.volume;
        static_cast<void>(volume.Info());
        std::vector<CatalogEntry> entries;
        static_cast<void>(volume.ReadFolder(kRootFolderId, entries));
        for (const CatalogEntry& entry : entries) {
          Result<std::unique_ptr<MacFileReader>> file = volume.OpenFile(kRootFolderId, entry.name);
          if (!file.Ok()) continue;
          ReadFork((*file)->Fork(MacFork::kData));
          ReadFork((*file)->Fork(MacFork::kResource));
          static_cast<void>((*file)->Fork(MacFork::kResource).Seek(10));
          ReadFork((*file)->Fork(MacFork::kResource));
        }
      }
    }
    DetachAllImages(disks);
  }
  return 0;
}

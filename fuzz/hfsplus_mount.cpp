// Fuzz target: the input as an HFS+ disk image (bare or in an HFS wrapper): probed, mounted,
// every folder listed (to a bounded depth and count) and both forks of every file read (up
// to a bound) through the volume interface.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "hfsplus/hfsplus_mount.h"
#include "support/image_input.h"

namespace {

using namespace tessaport;

constexpr uint32_t kMaxForkBytes = 1 << 20;
constexpr uint32_t kPiece = 3000;  // not a block multiple: partial and whole blocks alike
constexpr int kMaxDepth = 8;
constexpr size_t kMaxItems = 2000;

void ReadFork(ForkReader& fork) {
  std::vector<uint8_t> buffer(kPiece);
  for (uint32_t total = 0; total < kMaxForkBytes;) {
    const Result<uint32_t> got = fork.Read(buffer.data(), kPiece);
    if (!got.Ok() || got.Value() == 0) return;
    total += got.Value();
  }
}

void Walk(MacVolume& volume, uint32_t folder, int depth, size_t& items) {
  std::vector<CatalogEntry> entries;
  static_cast<void>(volume.ReadFolder(folder, entries));
  for (const CatalogEntry& entry : entries) {
    if (++items > kMaxItems) return;
    CatalogEntry found;
    static_cast<void>(volume.GetCatalogEntry(folder, entry.name, found));
    if (entry.IsFolder()) {
      if (depth < kMaxDepth) Walk(volume, entry.id, depth + 1, items);
      continue;
    }
    Result<std::unique_ptr<MacFileReader>> file = volume.OpenFile(folder, entry.name);
    if (!file.Ok()) continue;
    ReadFork((*file)->Fork(MacFork::kData));
    ReadFork((*file)->Fork(MacFork::kResource));
    static_cast<void>((*file)->Fork(MacFork::kResource).Seek(10));
    ReadFork((*file)->Fork(MacFork::kResource));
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
      std::array<uint8_t, 3 * kBlockSize> first{};
      if (device.ReadBlocks(0, 3, first.data()) == kStatusOk) {
        static_cast<void>(ProbeHfsPlusVolume(first, device));
      }
      VolumeMount mount = MountHfsPlusVolume(device, MountMode::kReadOnly);
      if (mount.result == MountResult::kOk) {
        MacVolume& volume = *mount.volume;
        static_cast<void>(volume.Info());
        CatalogEntry thread;
        static_cast<void>(volume.GetCatalogEntry(kRootFolderId, "", thread));
        size_t items = 0;
        Walk(volume, kRootFolderId, 0, items);
      }
    }
    DetachAllImages(disks);
  }
  return 0;
}

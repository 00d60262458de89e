// libFuzzer target: takes the input as a disk image, checks its volume (the last one the
// volume scan lists: the whole device or a partition), mounts it, lists every folder
// recursively and reads every fork of every file (up to a bound), through the same calls
// the command line and the copy engine use.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "hfs/mounted_volume.h"
#include "hfs/volume_check.h"
#include "mount/volume_scan.h"
#include "support/image_input.h"

namespace {

using namespace tessaport;

constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxEntries = 4096;
constexpr uint32_t kMaxForkBytes = 1 << 20;
constexpr uint32_t kPiece = 3000;  // not a block multiple: partial and whole blocks alike

struct Walk {
  explicit Walk(MountedVolume& mounted) : volume(mounted) {}

  MountedVolume& volume;
  std::set<uint32_t> visited;
  size_t entries = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kPiece);

  void ReadFork(MacFile& file, bool resource) {
    for (uint32_t total = 0; total < kMaxForkBytes;) {
      const Result<uint32_t> got = resource ? volume.ReadResourceFork(file, buffer.data(), kPiece)
                                            : volume.ReadDataFork(file, buffer.data(), kPiece);
      if (!got.Ok() || got.Value() == 0) return;
      total += got.Value();
    }
  }

  void ReadFile(const std::string& path) {
    MacFile file;
    if (volume.OpenMacFile(path, kOpenRead, file) != FileResult::kOk) return;
    ReadFork(file, false);
    ReadFork(file, true);
    (void)volume.SeekDataFork(file, 10, 2);
    ReadFork(file, false);
    (void)volume.CloseMacFile(file);
  }

  void ListFolder(uint32_t folderId, const std::string& path, size_t depth) {
    if (depth > kMaxDepth || !visited.insert(folderId).second) return;
    struct Child {
      uint8_t type;
      uint32_t folderId;
      std::string name;
    };
    std::vector<Child> children;
    volume.SetCurrentFolderId(folderId);
    KeyBuffer key{};
    RecordBuffer record{};
    if (volume.FirstFolderEntry(key, record) != WalkResult::kRecord) return;
    while (entries < kMaxEntries && volume.NextFolderEntry(key, record) == WalkResult::kRecord) {
      ++entries;
      children.push_back({record[0], GetU32(record.data() + catalog::kFolderId),
                          std::string(reinterpret_cast<const char*>(key.data() + 7), key[6])});
    }
    for (const Child& child : children) {
      const std::string childPath = path.empty() ? child.name : path + ":" + child.name;
      if (child.type == catalog::kFileRecord) ReadFile(childPath);
      if (child.type == catalog::kFolderRecord) ListFolder(child.folderId, childPath, depth + 1);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ImageInputPath(data, size);
  if (path.empty()) return 0;
  DiskContext disks;
  const ImageAttachResult attached = AttachImage(disks, path);
  if (attached.unit) {
    VolumeDevice device(disks);
    MountedVolume volume(device);
    // The last volume the scan lists (the whole device or a partition), selected as the
    // command line selects one; without any, the whole device: the check reads what the
    // mount would refuse as well.
    const int16_t listed = ScanVolumes(device).Ok() ? device.VolumeCount() : 0;
    bool selected =
        listed > 0 && device.SelectVolume(static_cast<int16_t>(listed - 1)).Ok();
    if (!selected && device.SelectDevice(*attached.unit).Ok()) {
      device.SetPartitionStart(0);  // the scan leaves the last partition it looked at
      selected = true;
    }
    if (selected) static_cast<void>(VerifyVolume(device));
    if (device.Kind() != kKindNone && volume.MountVolume() == MountResult::kOk) {
      Walk walk(volume);
      walk.ListFolder(kRootFolderId, "", 0);
      volume.SetCurrentFolder("::");
      volume.FolderIdOfPath(":::x:");
      volume.NewCatalogId();
      volume.FreeBytes();
    }
  }
  DetachAllImages(disks);
  return 0;
}

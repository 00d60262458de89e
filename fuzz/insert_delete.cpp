// libFuzzer target: takes the input as a disk image, mounts it and inserts and deletes
// records in both B-trees, driven by the input's last bytes, then walks the root folder and
// flushes. Whatever the image holds, every operation ends with a result: no crash, no hang,
// no read or write outside a buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "hfs/btree_keys.h"
#include "hfs/catalog_entry.h"
#include "hfs/mounted_volume.h"
#include "support/image_input.h"

namespace {

using namespace tessaport;

constexpr size_t kMaxOperations = 48;

std::vector<uint8_t> CatalogData(uint8_t op) {
  switch (op % 3) {
    case 0:
      return FolderRecord(16u + op, 0);
    case 1:
      return FileRecord(16u + op, 0);
    default:
      return ThreadRecord(CatalogKind::kFolderThread, kRootFolderId, std::string(op % 7, 'x'));
  }
}

std::vector<uint8_t> ExtentsData(uint8_t op) {
  std::vector<uint8_t> data(kExtentRecordSize, 0);
  data[1] = op;
  data[3] = 1;
  return data;
}

// One byte, one operation: bit 7 insert or delete, bit 6 the tree, the rest the key.
void Apply(MountedVolume& volume, uint8_t op) {
  const bool insert = (op & 0x80) != 0;
  const uint8_t variant = op & 0x3F;
  if ((op & 0x40) == 0) {
    const uint32_t parent = kRootFolderId + (variant & 3u) * 15u;
    const std::string name(1 + variant % 5, static_cast<char>('a' + variant % 13));
    if (insert) {
      (void)volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(parent, name), CatalogData(op));
    } else {
      (void)volume.DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(parent, name));
    }
    return;
  }
  const uint8_t fork = (variant & 1) != 0 ? extents::kResourceFork : extents::kDataFork;
  const uint32_t fileId = 16u + (variant >> 1) % 9u;
  const auto start = static_cast<uint16_t>((variant >> 4) * 3);
  if (insert) {
    (void)volume.InsertRecord(btree::kExtentsTree, ExtentsKey(fork, fileId, start), ExtentsData(op));
  } else {
    (void)volume.DeleteRecord(btree::kExtentsTree, SearchKey::Extents(fork, fileId, start));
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
    MountedVolume volume(device);
    if (device.SelectDevice(*attached.unit).Ok() &&
        volume.MountVolume() == MountResult::kOk) {
      const size_t operations = std::min(size, kMaxOperations);
      for (size_t i = size - operations; i < size; ++i) Apply(volume, data[i]);
      std::vector<CatalogEntry> entries;
      (void)volume.ReadFolder(kRootFolderId, entries);
      (void)volume.FlushVolume();
    }
  }
  DetachAllImages(disks);
  return 0;
}

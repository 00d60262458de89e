#include "ui/mac_volume_session.h"

#include <algorithm>
#include <filesystem>

#include "disk/big_endian.h"
#include "disk/image/image_attach.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "transfer/volume_folder_source.h"

namespace tessaport {

namespace {

// A catalog key's name, within the key buffer whatever its length byte says.
std::string KeyName(const KeyBuffer& key) {
  const size_t length = std::min<size_t>(key[catalog::kKeyName], catalog::kMaxNameLength);
  return std::string(reinterpret_cast<const char*>(key.data() + catalog::kKeyName + 1), length);
}

}  // namespace

MacVolumeSession::MacVolumeSession() = default;

AttachResult MacVolumeSession::AttachImage(const std::string& path) {
  std::error_code error;
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) absolute = path;
  AttachResult result = tessaport::AttachImage(disks_, absolute);
  if (result.unit) imagePaths_.push_back(std::move(absolute));
  return result;
}

ScanResult MacVolumeSession::ScanVolumes() {
  // A device of its own: scanning selects every unit in turn, which must not move the
  // mounted volume's device.
  VolumeDevice scanner(disks_);
  return scanner.ScanVolumes() == 0 ? ScanResult::kUnusable : ScanResult::kDone;
}

OpenVolumeResult MacVolumeSession::OpenVolume(size_t index) {
  open_ = false;
  if (volume_.IsMounted()) volume_.UnmountVolume();
  if (index >= disks_.volumes.size() || device_.SelectVolume(static_cast<int16_t>(index)) == 0) {
    return OpenVolumeResult::kNoDisk;
  }
  switch (volume_.MountVolume()) {
    case MountResult::kOk:
      break;
    case MountResult::kReadFailed:
      return OpenVolumeResult::kNoDisk;
    default:
      return OpenVolumeResult::kNotHfs;
  }
  open_ = true;
  currentFolder_ = kRootFolderId;
  return OpenVolumeResult::kOk;
}

MacListStatus MacVolumeSession::ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) {
  entries.clear();
  if (!open_) return MacListStatus::kNotFound;
  return ListMacFolder(volume_, folderId, entries);
}

}  // namespace tessaport

// The windows' one way to the Macintosh side: the attached images, the Volume list, the
// volume open in the Macintosh list and its folders as decoded entries. Everything the
// front ends need of the volume engine goes through here, so a change of the engine's
// interface changes this class alone.
//
// A session is used by one thread at a time: the front end hands it to a worker for a
// long operation and takes it back when the operation ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "hfs/mounted_volume.h"
#include "transfer/mac_folder_source.h"
#include "ui/mac_writer.h"

namespace tessaport {

enum class [[nodiscard]] ScanResult : int16_t {
  kUnusable = 0,  // the disk layer has no buffers
  kDone = -1,
};

enum class [[nodiscard]] OpenVolumeResult : int16_t {
  kOk = 0,
  kNoDisk = -1,  // the entry's unit no longer answers, or the volume cannot be read
  kNotHfs = -2,  // no valid Macintosh volume there
};

class MacVolumeSession : public MacFolderSource {
 public:
  static constexpr uint32_t kRootFolderId = 2;

  MacVolumeSession();
  MacVolumeSession(const MacVolumeSession&) = delete;
  MacVolumeSession& operator=(const MacVolumeSession&) = delete;

  // Images: attached once each, in order; the paths are kept as given (made absolute).
  AttachResult AttachImage(const std::string& path);
  const std::vector<std::string>& ImagePaths() const { return imagePaths_; }

  // The Volume list: rebuilt by a scan of every unit.
  ScanResult ScanVolumes();
  const std::vector<VolumeEntry>& Volumes() const { return disks_.volumes; }

  // Mounts entry `index` of the Volume list; its root becomes the current folder.
  OpenVolumeResult OpenVolume(size_t index);
  // Back to the Volume list. Every change is already on the disk.
  void CloseVolume() { open_ = false; }
  bool IsOpen() const { return open_; }
  std::string VolumeName() const { return volume_.VolumeName(); }  // Mac Roman
  uint64_t FreeBytes() const { return volume_.FreeBytes(); }

  // The folder the Macintosh list shows, by catalog ID.
  uint32_t CurrentFolder() const { return currentFolder_; }
  void SetCurrentFolder(uint32_t folderId) { currentFolder_ = folderId; }

  // The folder's folders and files in catalog order. Also what the selection walk reads.
  MacListStatus ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) override;

  // The write side: null until one is installed (the session does not own it).
  MacWriter* Writer() const { return writer_; }
  void SetWriter(MacWriter* writer) { writer_ = writer; }

  // The mounted volume itself, for the copy engine.
  MountedVolume& Volume() { return volume_; }
  DiskContext& Disks() { return disks_; }

 private:
  DiskContext disks_;
  VolumeDevice device_{disks_};
  MountedVolume volume_{device_};
  std::vector<std::string> imagePaths_;
  bool open_ = false;
  uint32_t currentFolder_ = kRootFolderId;
  MacWriter* writer_ = nullptr;
};

}  // namespace tessaport

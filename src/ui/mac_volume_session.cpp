#include "ui/mac_volume_session.h"

#include <algorithm>
#include <filesystem>

#include "disk/image/image_attach.h"
#include "format/disk_format.h"
#include "transfer/resource_fork_reader.h"
#include "transfer/volume_folder_source.h"

namespace tessaport {

MacVolumeSession::MacVolumeSession() = default;

AttachResult MacVolumeSession::AttachImage(const std::string& path) {
  std::error_code error;
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) absolute = path;
  AttachResult result = tessaport::AttachImage(disks_, absolute);
  if (result.unit) imagePaths_.push_back(std::move(absolute));
  return result;
}

std::vector<std::string> MacVolumeSession::AttachMachineDrives() {
  if (!machine_) return {};
  for (const auto& [unit, drive] : drives_) disks_.units.Detach(unit);
  drives_.clear();
  const DriveDiscovery found = machine_->Discover();
  std::vector<std::string> notes;
  for (const SkippedDrive& skipped : found.skipped) {
    notes.push_back("skipped " + skipped.device + ": " + skipped.reason);
  }
  for (const DriveCandidate& drive : found.drives) {
    const AttachResult attached = machine_->Attach(disks_.units, drive, false);
    if (attached.unit) {
      drives_[*attached.unit] = {drive, false};
    } else {
      notes.push_back("skipped " + drive.path + ": " + attached.error);
    }
  }
  return notes;
}

std::optional<DriveWriteRequest> MacVolumeSession::DriveAskingConsent(size_t index) {
  if (index >= disks_.volumes.size()) return std::nullopt;
  const auto found = drives_.find(disks_.volumes[index].unit);
  if (found == drives_.end() || found->second.writable) return std::nullopt;
  const DriveCandidate& drive = found->second.drive;
  // CD-ROM drives cannot be written and drives the system uses stay read-only: nothing to ask.
  if (drive.type == HostDriveType::kCdRom || !drive.busyReason.empty()) return std::nullopt;
  BlockDevice probe(disks_);
  if (probe.SelectDevice(drive.unit) == kKindNone) return std::nullopt;
  const uint64_t bytes = probe.Host() ? probe.Host()->bytes : 0;
  return DriveWriteRequest{drive.unit, probe.Name(), bytes};
}

AttachResult MacVolumeSession::AllowDriveWrites(uint16_t unit) {
  const auto found = drives_.find(unit);
  if (!machine_ || found == drives_.end()) return {std::nullopt, "no drive of this machine"};
  if (volume_.IsMounted()) volume_.UnmountVolume();
  open_ = false;
  disks_.units.Detach(unit);
  AttachResult attached = machine_->Attach(disks_.units, found->second.drive, true);
  if (!attached.unit) {
    // Back to the read-only drive, so that the volume can still be read.
    static_cast<void>(machine_->Attach(disks_.units, found->second.drive, false));
    return attached;
  }
  found->second.writable = true;
  return attached;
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

FileResult MacVolumeSession::ItemEntry(uint32_t parentId, std::string_view name, CatalogEntry& entry) {
  if (!open_) return FileResult::kFailed;
  return volume_.GetCatalogEntry(parentId, name, entry);
}

FileResult MacVolumeSession::StoreFileInfo(uint32_t parentId, std::string_view name,
                                           const std::array<char, 4>& type,
                                           const std::array<char, 4>& creator, uint16_t finderFlags,
                                           uint8_t fileFlags) {
  if (!open_) return FileResult::kFailed;
  volume_.SetCurrentFolderId(parentId);
  MacFile file;
  const FileResult opened = volume_.OpenMacFile(":" + std::string(name), kOpenRead | kOpenWrite, file);
  if (opened != FileResult::kOk) return opened;
  SetFileTypeCreator(file, type, creator);
  SetFinderFlags(file, finderFlags);
  SetFileFlags(file, fileFlags);
  return volume_.CloseMacFile(file);
}

FileResult MacVolumeSession::RenameItem(uint32_t parentId, std::string_view oldName,
                                        std::string_view newName) {
  if (!open_) return FileResult::kFailed;
  volume_.SetCurrentFolderId(parentId);
  return volume_.RenameMacItem(":" + std::string(oldName), ":" + std::string(newName));
}

FileResult MacVolumeSession::RenameVolume(std::string_view name) {
  if (!open_) return FileResult::kFailed;
  return volume_.RenameVolume(name);
}

FileResult MacVolumeSession::ReadResourceFork(uint32_t parentId, std::string_view name,
                                              const std::function<void(RandomAccessSource& fork)>& use) {
  if (!open_) return FileResult::kFailed;
  volume_.SetCurrentFolderId(parentId);
  MacFile file;
  const FileResult opened = volume_.OpenMacFile(":" + std::string(name), kOpenRead, file);
  if (opened != FileResult::kOk) return opened;
  ResourceForkReader fork(volume_, file);
  use(fork);
  return volume_.CloseMacFile(file);
}

MacVolumeSession::FormatUse MacVolumeSession::FormatUseOf(uint16_t unit) const {
  const auto found = drives_.find(unit);
  if (found == drives_.end()) return FormatUse::kImage;
  const DriveCandidate& drive = found->second.drive;
  const bool offered = (drive.type == HostDriveType::kFloppy || drive.removable) &&
                       drive.type != HostDriveType::kCdRom && drive.busyReason.empty();
  if (!offered) return FormatUse::kNotOffered;
  return found->second.writable ? FormatUse::kWritable : FormatUse::kAskFirst;
}

FormatStatus MacVolumeSession::FormatDisk(uint16_t unit, uint16_t kind,
                                          const std::vector<PartitionRow>& table) {
  if (volume_.IsMounted()) volume_.UnmountVolume();
  open_ = false;
  return FormatMacDisk(disks_, unit, kind, table);
}

}  // namespace tessaport

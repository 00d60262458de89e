/*
 * Holds the Macintosh side's disk context: attached images, kept as paths and units in two
 * parallel vectors, machine drives keyed by unit, and at most one mounted volume with its device
 * and write lock. Opening a volume always closes the previous one first. Attaching and detaching
 * change both the context and the vectors, then rescan the volumes with a device of their own.
 * Formatting, detaching an image and allowing writes on a drive all drop the mount.
 */
#include "ui/mac_volume_session.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "disk/image/image_attach.h"
#include "disk/image/image_drive.h"
#include "disk/journal_replay.h"
#include "format/disk_format.h"
#include "mount/file_systems.h"
#include "mount/volume_scan.h"
#include "transfer/image_forks.h"
#include "transfer/resource_fork_reader.h"
#include "transfer/volume_folder_source.h"
#include "ui/drive_texts.h"
#include "ui/image_error_text.h"
#include "ui/image_in_use_text.h"
#include "ui/journal_replay_note.h"
#include "ui/volume_refusals.h"

namespace tessaport {

MacVolumeSession::MacVolumeSession() = default;

namespace {

// True when the image's first blocks (boot blocks, MDB, partition map) are all zeros: a
// blank disk, attached so that Format can offer it.
bool IsBlankImage(const std::string& path) {
  // Reads up to 16384 bytes, and a shorter file is judged on what it has: a 512-byte file of zeros
  // counts as blank, an empty or unreadable one does not.
  std::ifstream in(path, std::ios::binary);
  std::array<char, 16384> head{};
  in.read(head.data(), head.size());
  if (in.gcount() <= 0) return false;
  return std::all_of(head.begin(), head.begin() + in.gcount(), [](char c) { return c == 0; });
}

// True unless the image can be read and the scan finds no HFS volume in it, nor is it a
// blank disk to format. It is looked at in a context of its own, so that the Volume list
// shown stays as it is.
bool MayHoldHfsVolume(const std::string& path) {
  DiskContext probe;
  // A failed attach answers true, so the real attach that follows reports why.
  if (!AttachImageWithForks(probe, path, "", true).unit) return true;  // the attach says why
  VolumeDevice scanner(probe);
  // A failed scan also answers true, so only a scan that succeeds and finds nothing in a non-blank
  // image refuses it.
  return !ScanVolumes(scanner) || !probe.volumes.empty() || IsBlankImage(path);
}

}  // namespace

MacVolumeSession::UnitAttach MacVolumeSession::AttachImage(const std::string& path) {
  std::error_code error;
  // A normalized absolute path lets two spellings of one image match in imagePaths_; when it
  // cannot be made, the path is used as given.
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) absolute = path;
  // A path already attached is not probed again.
  if (std::find(imagePaths_.begin(), imagePaths_.end(), absolute) == imagePaths_.end() &&
      !MayHoldHfsVolume(absolute)) {
    return {std::nullopt, "'" + absolute + "' holds no Macintosh HFS volume"};
  }
  const ImageAttachResult attached = AttachImageWithForks(disks_, absolute, "", false);
  if (!attached.unit) return {std::nullopt, ImageErrorText(attached.error)};
  // imagePaths_ and imageUnits_ grow together, so index i names the same image in both.
  imagePaths_.push_back(std::move(absolute));
  imageUnits_.push_back(*attached.unit);
  return {attached.unit, ""};
}

std::optional<size_t> MacVolumeSession::ImageOfVolume(size_t volumeIndex) const {
  if (volumeIndex >= disks_.volumes.size()) return std::nullopt;
  // A volume is traced to its image through its unit; volumes on machine drives find none.
  const auto found = std::find(imageUnits_.begin(), imageUnits_.end(), disks_.volumes[volumeIndex].unit);
  if (found == imageUnits_.end()) return std::nullopt;
  return static_cast<size_t>(found - imageUnits_.begin());
}

VolumeSource MacVolumeSession::SourceOfVolume(size_t volumeIndex) {
  VolumeSource source;
  if (volumeIndex >= disks_.volumes.size()) return source;
  // A device of its own, so that looking up the unit does not move device_. Without host bytes,
  // the size is sectors times sector size: 2880 × 512 gives 1474560.
  BlockDevice probe(disks_);
  if (probe.SelectDevice(disks_.volumes[volumeIndex].unit)) {
    source.name = source.path = probe.Name();
    source.readOnly = probe.ReadOnly();
    source.deviceBytes = probe.Host() ? probe.Host()->bytes
                                      : uint64_t{probe.TotalSectors()} * probe.BytesPerSector();
  }
  // For an image, the file's path, name and size replace the device's; if the size cannot be read,
  // the device's byte count stays.
  if (const std::optional<size_t> image = ImageOfVolume(volumeIndex)) {
    source.path = imagePaths_[*image];
    source.name = std::filesystem::path(source.path).filename().string();
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(source.path, error);
    if (!error) source.deviceBytes = bytes;
  }
  return source;
}

void MacVolumeSession::DetachImage(size_t imageIndex) {
  if (imageIndex >= imageUnits_.size()) return;
  const uint16_t unit = imageUnits_[imageIndex];
  // A volume mounted from this image is unmounted before its unit goes away.
  if (volume_ && device_.Unit() == unit) {
    UnmountVolume();
    open_ = false;
  }
  disks_.units.Detach(unit);
  std::erase_if(disks_.attachedImages, [unit](const AttachedImage& image) { return image.unit == unit; });
  imagePaths_.erase(imagePaths_.begin() + static_cast<ptrdiff_t>(imageIndex));
  imageUnits_.erase(imageUnits_.begin() + static_cast<ptrdiff_t>(imageIndex));
  // Rescanned so that the volumes match the units that remain.
  static_cast<void>(ScanVolumes());
}

std::vector<DriveProblem> MacVolumeSession::AttachMachineDrives() {
  if (!machine_) return {};
  // The previous drives are detached first, so a repeated call does not attach them twice; every
  // drive starts read-only.
  for (const auto& [unit, drive] : drives_) disks_.units.Detach(unit);
  drives_.clear();
  MachineDrives::Attached attached = machine_->AttachAll(disks_.units, false);
  for (MachineDrives::AttachedDrive& drive : attached.drives) {
    drives_[drive.unit] = {std::move(drive.drive), false};
  }
  // The drives that could not be attached go back to the caller.
  return std::move(attached.skipped);
}

std::optional<DriveWriteRequest> MacVolumeSession::DriveAskingConsent(size_t index) {
  if (index >= disks_.volumes.size()) return std::nullopt;
  const auto found = drives_.find(disks_.volumes[index].unit);
  // Only machine drives still read-only ask; images and drives already made writable give nothing.
  if (found == drives_.end() || found->second.writable) return std::nullopt;
  const DriveCandidate& drive = found->second.drive;
  // CD-ROM drives cannot be written and drives the system uses stay read-only: nothing to ask.
  if (drive.type == HostDriveType::kCdRom || drive.busyReason) return std::nullopt;
  BlockDevice probe(disks_);
  if (!probe.SelectDevice(drive.unit)) return std::nullopt;
  // With no host information the size is given as 0.
  const uint64_t bytes = probe.Host() ? probe.Host()->bytes : 0;
  return DriveWriteRequest{drive.unit, probe.Name(), bytes};
}

MacVolumeSession::UnitAttach MacVolumeSession::AllowDriveWrites(uint16_t unit) {
  const auto found = drives_.find(unit);
  if (!machine_ || found == drives_.end()) return {std::nullopt, "no drive of this machine"};
  // The unit is detached and attached again, so any volume open on it is closed first.
  CloseVolume();
  disks_.units.Detach(unit);
  const MachineDrives::AttachResult attached =
      machine_->Attach(disks_.units, found->second.drive, true);
  if (!attached.unit) {
    // Back to the read-only drive, so that the volume can still be read.
    static_cast<void>(machine_->Attach(disks_.units, found->second.drive, false));
    return {std::nullopt, DriveProblemText(attached.problem)};
  }
  // From now on DriveAskingConsent stops asking for this drive, and FormatUseOf answers kWritable
  // for it.
  found->second.writable = true;
  return {attached.unit, ""};
}

DiskResult<size_t> MacVolumeSession::ScanVolumes() {
  // A device of its own: scanning selects every unit in turn, which must not move the
  // mounted volume's device.
  VolumeDevice scanner(disks_);
  return tessaport::ScanVolumes(scanner);
}

void MacVolumeSession::CloseVolume() {
  open_ = false;
  openNote_.clear();
  // The volume is unmounted before its drive's lock is released.
  UnmountVolume();
  if (lockedDrive_) static_cast<void>(lockedDrive_->Lock(ImageLockKind::kNone, false));
  lockedDrive_.reset();
}

void MacVolumeSession::UnmountVolume() {
  if (!volume_) return;
  volume_->Unmount();
  volume_.reset();
}

std::string MacVolumeSession::ImageNameOfUnit(uint16_t unit) const {
  // Image units are named by their file's path, machine drives by their drive path, anything else
  // as "the disk".
  const auto image = std::dynamic_pointer_cast<ImageDrive>(disks_.units.Find(unit));
  if (image) return image->File().Path();
  const auto drive = drives_.find(unit);
  return drive != drives_.end() ? drive->second.drive.path : "the disk";
}

// Takes the write lock of the selected volume's image; answers false, with the reason in
// openNote_, when another program holds it.
bool MacVolumeSession::LockForWriting(uint16_t unit) {
  std::shared_ptr<Drive> drive = disks_.units.Find(unit);
  // A read-only device is never locked, and the volume then mounts read-only without a note.
  if (!drive || device_.ReadOnly()) return false;
  // Only kInUse refuses; any other answer keeps the drive in lockedDrive_, so that CloseVolume
  // releases it.
  if (drive->Lock(ImageLockKind::kExclusive, false) == ImageLockResult::kInUse) {
    openNote_ = ImageInUseText(drive->LockedFile()) + ": the volume is opened read-only";
    return false;
  }
  lockedDrive_ = std::move(drive);
  return true;
}

MountResult MacVolumeSession::OpenVolume(size_t index) {
  CloseVolume();
  // The index is checked against the volume count before the int16_t cast.
  if (index >= disks_.volumes.size() || !device_.SelectVolume(static_cast<int16_t>(index))) {
    return MountResult::kReadFailed;
  }
  // Writable only when the lock was taken; otherwise the mount is forced read-only.
  const bool writable = LockForWriting(disks_.volumes[index].unit);
  VolumeMount mount =
      MountSelectedVolume(device_, writable ? MountMode::kAsTheDiskAllows : MountMode::kReadOnly);
  if (mount.result != MountResult::kOk) {
    // Closing again releases a lock taken before the failed mount.
    CloseVolume();
    return mount.result;
  }
  volume_ = std::move(mount.volume);
  // A journal a crash left is told of as the command line tells it, unless a graver note
  // (another program's lock, damage, a cut-short image) takes the status bar.
  if (openNote_.empty()) {
    openNote_ = JournalReplayNote(ImageNameOfUnit(disks_.volumes[index].unit),
                                  volume_->JournalReplay());
  }
  // A cut-short volume is never prepared for changes.
  if (volume_->MissingBytes() != 0) {
    const std::string image = ImageNameOfUnit(disks_.volumes[index].unit);
    openNote_ = CutShortVolumeText(image, volume_->MissingBytes());
  } else if (writable) {
    // Only a writable mount is prepared; kDamaged or a read-only file system replaces any earlier
    // note.
    switch (volume_->PrepareForChanges()) {
      case WriteReadiness::kDamaged:
        openNote_ = kDamagedVolumeText;
        break;
      case WriteReadiness::kReadOnlyFileSystem:
        openNote_ = std::string("an ") + FileSystemName(disks_.volumes[index].fileSystem) +
                    " volume, which can only be read: the volume is opened read-only";
        break;
      default:
        break;
    }
  }
  open_ = true;
  openIndex_ = index;
  // Every opened volume starts at its root folder.
  currentFolder_ = kRootFolderId;
  return MountResult::kOk;
}

FileResult MacVolumeSession::ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) {
  entries.clear();
  // A closed session lists nothing, with kNotFound, where the other calls answer kFailed.
  if (!open_) return FileResult::kNotFound;
  return ListMacFolder(*volume_, folderId, entries);
}

FileResult MacVolumeSession::ItemEntry(uint32_t parentId, std::string_view name, CatalogEntry& entry) {
  if (!open_) return FileResult::kFailed;
  return volume_->GetCatalogEntry(parentId, name, entry);
}

FileResult MacVolumeSession::StoreFileInfo(uint32_t parentId, std::string_view name,
                                           const std::array<char, 4>& type,
                                           const std::array<char, 4>& creator, uint16_t finderFlags,
                                           uint8_t fileFlags) {
  if (!open_) return FileResult::kFailed;
  // The Locked box is stored through the lock, as the Finder's Get Info lets it be changed
  // on a locked file; a rename of a locked file is still refused.
  FileFacts facts;
  facts.type = type;
  facts.creator = creator;
  facts.finderFlags = finderFlags;
  facts.fileFlags = fileFlags;
  return volume_->SetFileFacts(parentId, name, facts, FileLocks::kIgnore);
}

FileResult MacVolumeSession::RenameItem(uint32_t parentId, std::string_view oldName,
                                        std::string_view newName) {
  if (!open_) return FileResult::kFailed;
  // A rename is a move into the same parent under the new name.
  return volume_->MoveItem(parentId, oldName, parentId, newName);
}

FileResult MacVolumeSession::RenameVolume(std::string_view name) {
  if (!open_) return FileResult::kFailed;
  return volume_->RenameVolume(name);
}

FileResult MacVolumeSession::ReadResourceFork(uint32_t parentId, std::string_view name,
                                              const std::function<void(RandomAccessSource& fork)>& use) {
  if (!open_) return FileResult::kFailed;
  Result<std::unique_ptr<MacFileReader>> opened = volume_->OpenFile(parentId, name);
  if (!opened.Ok()) return opened.Failure();
  // The fork reader exists only during use, which therefore must not keep it.
  ResourceForkReader fork((*opened)->Fork(MacFork::kResource));
  use(fork);
  return FileResult::kOk;
}

MacVolumeSession::FormatUse MacVolumeSession::FormatUseOf(uint16_t unit) const {
  const auto found = drives_.find(unit);
  // Units that are not machine drives are images, and Format may always use them.
  if (found == drives_.end()) return FormatUse::kImage;
  const DriveCandidate& drive = found->second.drive;
  // Only floppy or removable drives that are not CD-ROMs and not busy are offered. A read-only one
  // asks for consent first, through DriveAskingConsent and AllowDriveWrites.
  const bool offered = (drive.type == HostDriveType::kFloppy || drive.removable) &&
                       drive.type != HostDriveType::kCdRom && !drive.busyReason;
  if (!offered) return FormatUse::kNotOffered;
  return found->second.writable ? FormatUse::kWritable : FormatUse::kAskFirst;
}

FormatStatus MacVolumeSession::FormatDisk(uint16_t unit, uint16_t kind,
                                          const std::vector<PartitionRow>& table) {
  // The volume is unmounted and the session marked closed before the disk is rewritten; nothing
  // here opens it again.
  UnmountVolume();
  open_ = false;
  return FormatMacDisk(disks_, unit, kind, table);
}

}  // namespace tessaport

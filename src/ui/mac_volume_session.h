// The windows' one way to the Macintosh side: the attached images, the Volume list, the
// volume open in the Macintosh list and its folders as decoded entries. Everything the
// front ends need of the volume engine goes through here, so a change of the engine's
// interface changes this class alone.
//
// A session is used by one thread at a time: the front end hands it to a worker for a
// long operation and takes it back when the operation ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/linux/machine_drives.h"
#include "disk/status.h"
#include "format/format_status.h"
#include "format/partition_map_writer.h"
#include "fs/mac_volume.h"
#include "hfs/mac_name_text.h"
#include "transfer/byte_stream.h"
#include "transfer/mac_folder_source.h"
#include "ui/mac_writer.h"

namespace tessaport {

// Where a volume of the Volume list lives, to tell volumes of the same name apart.
struct VolumeSource {
  std::string name;  // the image's file name, or the drive's name
  std::string path;  // the image's full path, or the drive's name
  bool readOnly = false;  // the image or drive cannot be written
  uint64_t deviceBytes = 0;  // the whole image or drive; 0 when unknown
};

// A drive of the machine that the user is asked about before it is opened for writing.
struct DriveWriteRequest {
  uint16_t unit = 0;
  std::string name;    // the unit's name: "Hard Disk #1 - SanDisk SDDR (sdb)"
  uint64_t bytes = 0;  // size of the medium; 0 when unknown
};

class MacVolumeSession : public MacFolderSource {
 public:
  static constexpr uint32_t kRootFolderId = 2;

  MacVolumeSession();
  MacVolumeSession(const MacVolumeSession&) = delete;
  MacVolumeSession& operator=(const MacVolumeSession&) = delete;

  // A unit an image or a drive was attached to, or why it was not, in the user's words.
  struct UnitAttach {
    std::optional<uint16_t> unit;
    std::string error;
  };

  // Images: attached once each, in order; the paths are kept as given (made absolute). An
  // image in which the scan finds no HFS volume is not attached.
  UnitAttach AttachImage(const std::string& path);
  const std::vector<std::string>& ImagePaths() const { return imagePaths_; }
  // The image (an index into ImagePaths) that holds entry `volumeIndex` of the Volume list;
  // nothing for a drive of this machine.
  std::optional<size_t> ImageOfVolume(size_t volumeIndex) const;
  // The image or drive that holds entry `volumeIndex` of the Volume list.
  VolumeSource SourceOfVolume(size_t volumeIndex);
  // Detaches image `imageIndex`, closing the open volume first when it is on that image,
  // and scans again.
  void DetachImage(size_t imageIndex);

  // The machine's own drives, listed with the images. `machine` must outlive the session;
  // without it (tests, screenshots) only images are attached.
  void SetMachineDrives(const MachineDrives* machine) { machine_ = machine; }
  // Attaches every drive found, read-only; answers the drives left out.
  std::vector<DriveProblem> AttachMachineDrives();
  // Writing to a drive can destroy a user's data: before entry `index` of the Volume list
  // is opened, the front end asks the user when this answers a drive that could be
  // written and has not been allowed yet. Without consent the volume opens read-only.
  std::optional<DriveWriteRequest> DriveAskingConsent(size_t index);
  // Opens the drive again for writing (the user allowed it); any open volume is closed.
  // Answers the drive's unit, or why it stays read-only.
  UnitAttach AllowDriveWrites(uint16_t unit);

  // The Volume list: rebuilt by a scan of every unit. How many volumes it lists, or
  // kStatusNoLibrary when the disk layer has no buffers.
  DiskResult<size_t> ScanVolumes();
  const std::vector<VolumeEntry>& Volumes() const { return disks_.volumes; }

  // Mounts entry `index` of the Volume list; its root becomes the current folder. A volume
  // that can be written is locked against other programs while it is open and checked
  // before it is written to; when it cannot be (another program holds the image, damage,
  // a cut-short image) it opens read-only and OpenNote says why. kReadFailed also when the
  // entry's unit no longer answers.
  MountResult OpenVolume(size_t index);
  // The Volume list entry of the open volume.
  size_t OpenVolumeIndex() const { return openIndex_; }
  // Why the open volume is read-only where its disk could be written; empty otherwise.
  const std::string& OpenNote() const { return openNote_; }
  // Back to the Volume list. Every change is already on the disk; the image's lock goes.
  void CloseVolume();
  bool IsOpen() const { return open_; }
  // The open volume cannot be written (a read-only image or drive, a locked volume).
  bool ReadOnly() const { return open_ && volume_->ReadOnly(); }
  std::string VolumeName() const { return volume_ ? volume_->VolumeName() : std::string(); }
  // How the open volume spells names (the items' and its own), and a name as UTF-8 to show.
  MacNameEncoding NameEncoding() const {
    return volume_ ? volume_->NameEncoding() : MacNameEncoding::kMacRoman;
  }
  std::string ShownName(std::string_view name) const { return NameAsUtf8(NameEncoding(), name); }
  uint64_t FreeBytes() const { return volume_ ? volume_->FreeBytes() : 0; }

  // The folder the Macintosh list shows, by catalog ID.
  uint32_t CurrentFolder() const { return currentFolder_; }
  void SetCurrentFolder(uint32_t folderId) { currentFolder_ = folderId; }

  // The folder's folders and files in catalog order. Also what the selection walk reads.
  FileResult ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) override;

  // The write side: null until one is installed (the session does not own it).
  MacWriter* Writer() const { return writer_; }
  void SetWriter(MacWriter* writer) { writer_ = writer; }

  // Items of the open volume, named by the folder that holds them and their name (in
  // NameEncoding()): what the File Properties and Resource Inspector dialogs read and change.
  FileResult ItemEntry(uint32_t parentId, std::string_view name, CatalogEntry& entry);
  // Stores a file's type, creator, Finder flags and file flags (locked) through the file
  // opened for writing.
  FileResult StoreFileInfo(uint32_t parentId, std::string_view name, const std::array<char, 4>& type,
                           const std::array<char, 4>& creator, uint16_t finderFlags,
                           uint8_t fileFlags);
  FileResult RenameItem(uint32_t parentId, std::string_view oldName, std::string_view newName);
  FileResult RenameVolume(std::string_view name);
  // Opens the file for reading and hands its resource fork to `use`; the file is closed
  // after. kOk, or why the file could not be opened.
  FileResult ReadResourceFork(uint32_t parentId, std::string_view name,
                              const std::function<void(RandomAccessSource& fork)>& use);

  // Formatting: whether the unit may take a format. Images: as their device says; the
  // machine's floppy drives and removable disks that nothing else uses: at once when the
  // user allowed writes, else after asking; other drives never.
  enum class FormatUse : uint8_t { kImage, kWritable, kAskFirst, kNotOffered };
  FormatUse FormatUseOf(uint16_t unit) const;
  // The format operation on a unit (see FormatMacDisk); any open volume is closed first.
  FormatStatus FormatDisk(uint16_t unit, uint16_t kind, const std::vector<PartitionRow>& table);

  // The open volume itself, for the copy engine and the writer; only while IsOpen().
  MacVolume& Volume() { return *volume_; }
  DiskContext& Disks() { return disks_; }

 private:
  bool LockForWriting(uint16_t unit);
  // Unmounts the open volume, if any, with its final flush.
  void UnmountVolume();
  std::string ImageNameOfUnit(uint16_t unit) const;

  DiskContext disks_;
  VolumeDevice device_{disks_};
  std::unique_ptr<MacVolume> volume_;  // while a volume is mounted
  std::vector<std::string> imagePaths_;
  std::vector<uint16_t> imageUnits_;  // beside imagePaths_
  bool open_ = false;
  size_t openIndex_ = 0;
  std::string openNote_;
  std::shared_ptr<Drive> lockedDrive_;  // the drive whose image this session holds locked
  uint32_t currentFolder_ = kRootFolderId;
  MacWriter* writer_ = nullptr;
  const MachineDrives* machine_ = nullptr;
  struct DriveState {
    DriveCandidate drive;
    bool writable = false;
  };
  std::map<uint16_t, DriveState> drives_;  // by unit
};

}  // namespace tessaport

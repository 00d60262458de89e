// What the commands that read a volume share: mounting Volume list entry N of one image,
// and Macintosh paths given in UTF-8.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "fs/mac_path.h"
#include "fs/mac_volume.h"
#include "hfs/mac_file.h"

namespace tessaport {

// A volume opened for a command: the device it is on and the mounted volume (set once
// mounted).
struct VolumeSession {
  explicit VolumeSession(DiskContext& disks) : device(disks) {}

  VolumeDevice device;
  std::unique_ptr<MacVolume> volume;
};

// Attaches the image (read-only when asked), scans it and selects entry `index` of the
// Volume list on `device`. Reports the failure and answers false when that cannot be done.
bool SelectImageVolume(CliContext& context, const std::string& image, int index,
                       VolumeDevice& device, bool readOnly = false);

// For commands that read the device without mounting: settles the journal a crash left
// (in memory, on a device opened read-only) and says what was done. False when the
// journal cannot be read.
bool SettleJournalForReading(CliContext& context, const std::string& image, VolumeDevice& device);

// As SelectImageVolume, read-only, then mounts the volume on the session's device: the
// commands that read never write to the image.
bool MountImageVolume(CliContext& context, const std::string& image, int index,
                      VolumeSession& session);

// As MountImageVolume for a command that changes the volume: IMAGE may be a drive of the
// machine (written only with consent) and is locked against other programs; a locked,
// read-only, cut short or damaged volume is refused before anything is written.
bool MountImageVolumeForWriting(CliContext& context, const std::string& image, int index,
                                bool allowDeviceWrites, VolumeSession& session);

// Mounts the volume selected on the session's device (by SelectImageVolume, attached for
// writing) for `check --repair`, which writes into a volume known to be damaged: nothing
// but a locked or read-only volume is refused.
bool MountVolumeForRepair(CliContext& context, const std::string& image, VolumeSession& session);

// Groups a command's changes to many items into transactions of up to kItems items each:
// the catalog and the bitmap reach the disk once per group. A group whose commit fails is
// reported, and nothing of it is on the disk.
class CommandBatch {
 public:
  static constexpr int kItems = 64;
  CommandBatch(CliContext& context, MacVolume& volume, std::string image)
      : context_(context), volume_(volume), image_(std::move(image)) {}
  ~CommandBatch() { Commit(); }
  CommandBatch(const CommandBatch&) = delete;
  CommandBatch& operator=(const CommandBatch&) = delete;
  // Before the change to the next item: commits a full group, and starts one.
  void Next();
  // Commits the group so far.
  void Commit();

 private:
  CliContext& context_;
  MacVolume& volume_;
  std::string image_;
  std::unique_ptr<ChangeGroup> group_;
  int items_ = 0;
};

// A Macintosh path given in UTF-8, spelt as the volume spells names (`encoding`); reports a
// usage error and answers nothing when the path holds a character that the volume's names
// cannot.
std::optional<std::string> MacPathArgument(CliContext& context, const std::string& utf8,
                                           MacNameEncoding encoding = MacNameEncoding::kMacRoman);

// The same for the path of an item to create or name: its last name must not be empty nor
// longer than a Macintosh name (31 characters), else a usage error.
std::optional<std::string> NewMacPathArgument(CliContext& context, const std::string& utf8);

// Mounts entry `index` of the image's Volume list and opens the file at `utf8Path` for
// reading. Reports the failure and answers nothing when that cannot be done.
std::unique_ptr<MacFileReader> OpenFileArgument(CliContext& context, const std::string& image,
                                                int index, const std::string& utf8Path,
                                                VolumeSession& session);

// The --volume option every reading command takes.
void AddVolumeOption(CLI::App& command, int& index);

// The --force flag of the commands that change files: a locked file is changed all the same.
void AddForceOption(CLI::App& command, bool& force, const std::string& help);
constexpr FileLocks ForceLocks(bool force) { return force ? FileLocks::kIgnore : FileLocks::kHonour; }

}  // namespace tessaport

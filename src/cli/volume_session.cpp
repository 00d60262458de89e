/*
 * Brings one entry of an image's Volume list to a mounted volume for the command-line commands,
 * and turns each failure into a message on the context plus a false or null answer. The steps run
 * in a fixed order: attach the image, scan and select the entry, mount it (reporting any journal
 * replay), and for writing commands check that the volume accepts changes. Each step works on the
 * selection the previous one left on the session's device. The VolumeSession carries that device
 * and, once mounted, the volume. Path arguments are converted from UTF-8 here, and CommandBatch
 * groups many changes into commits of at most kItems items.
 */
#include "cli/volume_session.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/device_writes.h"
#include "disk/image/image_drive.h"
#include "hfs/mac_name_text.h"
#include "hfs/mac_roman.h"
#include "hfs/volume_repair.h"
#include "mount/file_systems.h"
#include "mount/volume_scan.h"
#include "ui/copy_texts.h"
#include "ui/file_result_text.h"
#include "ui/volume_refusals.h"

namespace tessaport {

namespace {

// Selects entry `index` of the Volume list of the attached image.
bool SelectScannedVolume(CliContext& context, const std::string& image, int index,
                         VolumeDevice& device) {
  // The checks run in this order so that each message names the real cause. For example, with two
  // volumes, an index of 2 gives "has no volume 2 (it has 2)".
  if (!ScanVolumes(device)) {
    context.Fail("the disk layer is not usable (no transfer buffers)");
    return false;
  }
  const int count = device.VolumeCount();
  if (count == 0) {
    context.Fail(fmt::format("'{}' holds no Macintosh HFS volume", image));
    return false;
  }
  // A negative index is caught here as well as by the --volume check, for callers that pass an
  // index of their own.
  if (index < 0 || index >= count) {
    context.Fail(fmt::format("'{}' has no volume {} (it has {})", image, index, count));
    return false;
  }
  if (!device.SelectVolume(static_cast<int16_t>(index))) {
    context.Fail(fmt::format("cannot reach volume {} of '{}'", index, image));
    return false;
  }
  return true;
}

// What the mount did with a journal that a crash left: said on stderr.
void ReportJournalReplay(CliContext& context, const std::string& image, ReplayOutcome outcome) {
  const std::string note = JournalReplayNote(image, outcome);
  // An empty note means there is nothing worth saying about the journal.
  if (!note.empty()) context.Note(note);
}

}  // namespace

bool SettleJournalForReading(CliContext& context, const std::string& image, VolumeDevice& device) {
  std::unique_ptr<JournalStore> store = device.OpenJournal();
  // A unit without a journal store has nothing to settle, which counts as success.
  if (!store) return true;
  const ReplayOutcome outcome = ReplayJournal(device, *store);
  // The outcome is reported whatever it is, and only kUnreadable stops the command.
  ReportJournalReplay(context, image, outcome);
  if (outcome == ReplayOutcome::kUnreadable) {
    context.Fail(fmt::format("cannot read the journal of '{}' ({})", image, store->Describe()));
    return false;
  }
  return true;
}

namespace {

// This overload takes the session, and the call inside resolves to the one taking the device. The
// replay is reported before the result is examined, so the note appears even when the mount fails.
bool MountSelectedVolume(CliContext& context, const std::string& image, VolumeSession& session) {
  VolumeMount mount = MountSelectedVolume(session.device);
  ReportJournalReplay(context, image, mount.replay);
  switch (mount.result) {
    case MountResult::kOk:
      session.volume = std::move(mount.volume);
      // A volume longer than its image still mounts. The shortfall is only noted, so reading
      // commands can go on with what is there.
      if (session.volume->MissingBytes() != 0) {
        context.Note(CutShortVolumeText(image, session.volume->MissingBytes()));
      }
      return true;
    case MountResult::kReadFailed:
      context.Fail(fmt::format("cannot read the volume on '{}'", image));
      return false;
    case MountResult::kNoMemory:
      context.Fail(fmt::format("not enough memory to mount the volume on '{}'", image));
      return false;
    case MountResult::kDamaged:
      context.Fail(
          fmt::format("the volume on '{}' is damaged: a B-tree header is not valid", image));
      return false;
    // The default covers every MountResult not named above with a generic message.
    default:
      context.Fail(fmt::format("'{}' is not a valid Macintosh HFS volume", image));
      return false;
  }
}

}  // namespace

bool SelectImageVolume(CliContext& context, const std::string& image, int index,
                       VolumeDevice& device, bool readOnly) {
  // Thanks to short-circuiting, the image is scanned only once it has attached.
  return AttachImages(context, {image}, readOnly) &&
         SelectScannedVolume(context, image, index, device);
}

bool MountImageVolume(CliContext& context, const std::string& image, int index,
                      VolumeSession& session) {
  // Passing true attaches the image read-only, so reading commands cannot write to it.
  return SelectImageVolume(context, image, index, session.device, true) &&
         MountSelectedVolume(context, image, session);
}

bool MountImageVolumeForWriting(CliContext& context, const std::string& image, int index,
                                bool allowDeviceWrites, VolumeSession& session) {
  // Unlike the reading path, this accepts one of the machine's drives, and the error text comes
  // from the attach result.
  const CliAttachResult attached = AttachImageOrDevice(context, image, allowDeviceWrites);
  if (!attached.unit) {
    context.Fail(attached.error);
    return false;
  }
  // The entry is selected before consent is asked, so ConfirmDeviceWrite sees the selected device.
  // The volume is mounted only after consent.
  if (!SelectScannedVolume(context, image, index, session.device) ||
      !ConfirmDeviceWrite(context, session.device, image, allowDeviceWrites) ||
      !MountSelectedVolume(context, image, session)) {
    return false;
  }
  switch (session.volume->PrepareForChanges()) {
    case WriteReadiness::kReady:
      return true;
    case WriteReadiness::kDamaged:
      context.Fail(fmt::format("'{}': {}", image, kDamagedVolumeText));
      return false;
    case WriteReadiness::kTruncated:
      context.Fail(fmt::format("'{}' is cut short: nothing was changed", image));
      return false;
    case WriteReadiness::kReadOnlyFileSystem: {
      const FileSystem* system = FindFileSystem(session.device.SelectedFileSystem());
      context.Fail(fmt::format("the volume on '{}' is an {} volume, which can only be read: "
                               "nothing was changed",
                               image, system != nullptr ? system->name : "MFS"));
      return false;
    }
    case WriteReadiness::kReadOnly:
      // Only an ImageDrive whose store names a read-only format gets this message. Any other
      // drive, or an empty format name, breaks out to the generic refusal below.
      if (const auto drive = std::dynamic_pointer_cast<ImageDrive>(
              context.disks.units.Find(session.device.Unit()));
          drive && !drive->Store().ReadOnlyFormat().empty()) {
        context.Fail(fmt::format("'{}' is a read-only {} image: nothing was changed", image,
                                 drive->Store().ReadOnlyFormat()));
        return false;
      }
      break;
  }
  // This is reached for kReadOnly without a named format, and for any readiness value the switch
  // does not handle.
  context.Fail(fmt::format("the volume on '{}' is locked or cannot be written: nothing was "
                           "changed", image));
  return false;
}

bool MountVolumeForRepair(CliContext& context, const std::string& image, VolumeSession& session) {
  // This expects a volume already selected by SelectImageVolume. PrepareForRepair is used instead
  // of PrepareForChanges, so a damaged volume is not refused here.
  if (!MountSelectedVolume(context, image, session)) return false;
  if (PrepareForRepair(*session.volume) != WriteReadiness::kReady) {
    // The volume just mounted is unmounted before the refusal is reported.
    session.volume->Unmount();
    context.Fail(fmt::format("the volume on '{}' is locked or cannot be written: nothing was "
                             "changed", image));
    return false;
  }
  return true;
}

void CommandBatch::Next() {
  // A full group is committed before the next item starts. With kItems at 64, calls 1 to 64 share
  // a group, and call 65 commits them and opens a new group with items_ at 1.
  if (items_ == kItems) Commit();
  // A group is opened lazily, so a batch that never calls Next commits nothing.
  if (!group_) group_ = volume_.BeginChanges();
  ++items_;
}

void CommandBatch::Commit() {
  // When no group is open nothing happens, so the destructor does nothing after an explicit
  // Commit.
  if (!group_) return;
  const FileResult committed = group_->Commit();
  // The group is dropped and the count reset even when the commit fails, so the next item starts a
  // fresh group.
  group_.reset();
  items_ = 0;
  if (committed != FileResult::kOk) {
    context_.Fail(fmt::format("changes could not be written to '{}': {}", image_,
                              FileResultText(committed)));
  }
}

std::optional<std::string> MacPathArgument(CliContext& context, const std::string& utf8,
                                           MacNameEncoding encoding) {
  // NameFromUtf8 spells the path as `encoding` does. The usage error reuses the copy command's
  // message for a name that cannot be spelt.
  std::optional<std::string> macPath = NameFromUtf8(encoding, utf8);
  if (!macPath) {
    context.UsageError(copy_text::Format(copy_text::kNoMacRomanName, {utf8}));
  }
  return macPath;
}

std::optional<std::string> NewMacPathArgument(CliContext& context, const std::string& utf8) {
  std::optional<std::string> macPath = MacPathArgument(context, utf8);
  if (!macPath) return macPath;
  // The last name is what follows the last colon, or the whole path when there is no colon. For
  // example, "Disk:Folder:" gives an empty name.
  const size_t colon = macPath->rfind(':');
  const std::string_view name =
      colon == std::string::npos ? std::string_view(*macPath)
                                 : std::string_view(*macPath).substr(colon + 1);
  // The length is measured on the converted bytes, so a 32-character name fails even if it is
  // short in UTF-8. The length check comes before the empty check.
  if (name.size() > catalog::kMaxNameLength) {
    context.UsageError(fmt::format("'{}': a Macintosh name has at most {} characters",
                                   utf8, catalog::kMaxNameLength));
    return std::nullopt;
  }
  if (name.empty()) {
    context.UsageError(fmt::format("'{}' names no item", utf8));
    return std::nullopt;
  }
  return macPath;
}

namespace {

// Codes not named here get the plain "cannot open" message.
std::string OpenFailureMessage(FileResult code, const std::string& path) {
  switch (code) {
    case FileResult::kNotFound:
      return fmt::format("no file '{}' on the volume", path);
    case FileResult::kNotAFile:
      return fmt::format("'{}' is a folder, not a file", path);
    case FileResult::kDamaged:
      return fmt::format("cannot open '{}': the volume is damaged", path);
    default:
      return fmt::format("cannot open '{}'", path);
  }
}

}  // namespace

std::unique_ptr<MacFileReader> OpenFileArgument(CliContext& context, const std::string& image,
                                                int index, const std::string& utf8Path,
                                                VolumeSession& session) {
  // The volume is mounted first because the path is converted with the mounted volume's own
  // NameEncoding.
  if (!MountImageVolume(context, image, index, session)) return nullptr;
  const std::optional<std::string> path =
      MacPathArgument(context, utf8Path, session.volume->NameEncoding());
  if (!path) return nullptr;
  // ResolvePath splits the path into the parent folder id and the last name, which OpenFile takes
  // separately.
  const MacPathParts parts = ResolvePath(*session.volume, *path);
  Result<std::unique_ptr<MacFileReader>> opened = session.volume->OpenFile(parts.parentId, parts.name);
  if (!opened.Ok()) {
    context.Fail(OpenFailureMessage(opened.Failure(), utf8Path));
    return nullptr;
  }
  // On success the reader is moved out of the Result to the caller.
  return std::move(opened.Value());
}

void AddForceOption(CLI::App& command, bool& force, const std::string& help) {
  command.add_flag("--force", force, help);
}

void AddVolumeOption(CLI::App& command, int& index) {
  // NonNegativeNumber rejects a negative entry while the arguments are parsed. When --volume is
  // absent, the bound int keeps its initial value.
  command.add_option("--volume", index, "Entry of the Volume list to open (default 0)")
      ->check(CLI::NonNegativeNumber);
}

}  // namespace tessaport

// put [-t MODE] [-r] IMAGE PCPATH... [MACFOLDER]: PC files and folders into a Macintosh
// folder through the copy engine.
#include <fmt/format.h>

#include <filesystem>

#include "cli/cli_shell.h"
#include "cli/commands.h"
#include "cli/copy_mode.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "transfer/copy_to_mac.h"
#include "transfer/volume_copy_target.h"

namespace tessaport {

namespace {

struct PutOptions {
  std::string image;
  std::vector<std::string> paths;  // PCPATH... [MACFOLDER]
  std::string mode = "auto";
  bool recursive = false;
  int volumeIndex = 0;
  bool allowDeviceWrites = false;
};

// The PC list that selects the item at `path`, in the folder that holds it. False after
// reporting why there is none.
bool SelectPcItem(CliContext& context, const std::string& path, bool recursive, ListModel& list) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
  const std::filesystem::file_status status = std::filesystem::status(absolute, error);
  if (error || !std::filesystem::exists(status)) {
    context.Fail(fmt::format("no PC file or folder '{}'", path));
    return false;
  }
  const bool folder = std::filesystem::is_directory(status);
  if (folder && !recursive) {
    context.Fail(fmt::format("'{}' is a folder: use -r to copy it", path));
    return false;
  }
  std::string name = absolute.filename().string();
  if (name.empty()) name = absolute.parent_path().filename().string();  // "dir/"
  if (name.empty()) {
    context.Fail("the file system's root cannot be copied");
    return false;
  }
  list.AddPathRow((absolute.has_filename() ? absolute : absolute.parent_path()).parent_path().string());
  list.AddRow(folder ? RowKind::kFolder : RowKind::kFile, name);
  list.Select(1);
  return true;
}

void RunPut(CliContext& context, const PutOptions& options) {
  std::vector<std::string> pcPaths = options.paths;
  std::string macFolder;
  if (pcPaths.size() >= 2) {
    macFolder = pcPaths.back();
    pcPaths.pop_back();
  }
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, options.image, options.volumeIndex,
                                  options.allowDeviceWrites, session)) {
    return;
  }
  MountedVolume& volume = session.volume;
  const std::optional<std::string> macPath = MacPathArgument(context, macFolder);
  if (!macPath) return;
  std::string folderPath = *macPath;
  if (folderPath == ":") folderPath.clear();
  if (!folderPath.empty() && folderPath.back() != ':') folderPath += ':';
  const uint32_t folderId = folderPath.empty() ? kRootFolderId : volume.FolderIdOfPath(folderPath);
  if (folderId == 0) {
    context.Fail(fmt::format("no folder '{}' on the volume", macFolder));
    return;
  }
  VolumeCopyTarget target(volume);
  CliShell shell(context.err, ErrorsGoToTerminal());
  Preferences preferences = CopyPreferences(options.mode, false);
  for (const std::string& path : pcPaths) {
    ListModel list;
    if (!SelectPcItem(context, path, options.recursive, list)) continue;
    PcToMacJob job{shell, preferences, target, list, folderId};
    if (CopyPcItemsToMac(job).failures > 0) context.exitCode = kExitFailed;
  }
}

}  // namespace

void AddPutCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("put", "Copy PC files and folders into a Macintosh folder");
  auto options = std::make_shared<PutOptions>();
  AddCopyModeOption(*command, options->mode);
  command->add_flag("-r,--recursive", options->recursive, "Copy folders with everything in them");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("PATHS", options->paths,
                      "PCPATH... then, with two or more, the Macintosh folder (\":\" is the root)")
      ->required();
  AddVolumeOption(*command, options->volumeIndex);
  AddDeviceWritesFlag(*command, options->allowDeviceWrites);
  command->callback([&context, options] { RunPut(context, *options); });
}

}  // namespace tessaport

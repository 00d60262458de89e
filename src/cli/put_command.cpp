// put [-t MODE] [-r] IMAGE PCPATH... [MACFOLDER]: PC files and folders into a Macintosh
// folder through the copy engine.
#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_shell.h"
#include "cli/commands.h"
#include "cli/copy_mode.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "pcfs/pc_file_system.h"
#include "transfer/copy_to_mac.h"
#include "transfer/volume_copy_target.h"
#include "ui/shell_copy_report.h"

namespace tessaport {

namespace {

struct PutOptions {
  std::string image;
  std::vector<std::string> paths;  // PCPATH... [MACFOLDER]
  std::string mode = "auto";
  bool recursive = false;
  int volumeIndex = 0;
  bool allowDeviceWrites = false;
  bool force = false;
};

// A PC item named on the command line: the folder that holds it and its name there.
struct PcItem {
  std::string folder;
  std::string name;
  bool isFolder = false;
};

// True when an absolute path holds no empty, "." or ".." part and no closing slash: it is
// its own lexical normal form.
bool IsPlainPath(std::string_view path) {
  return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
         path.find("/../") == std::string_view::npos && !path.ends_with("/.") &&
         !path.ends_with("/..") && (path.size() == 1 || !path.ends_with('/'));
}

// The item at `path` (relative paths start at `cwd`), or nothing after reporting why not.
std::optional<PcItem> FindPcItem(CliContext& context, const std::string& cwd,
                                 const std::string& path, bool recursive) {
  std::string absolute = path.starts_with('/') ? path : cwd + "/" + path;
  if (!IsPlainPath(absolute)) {
    absolute = std::filesystem::path(absolute).lexically_normal().string();
  }
  const bool folderNamed = absolute.size() > 1 && absolute.ends_with('/');  // "dir/"
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  PcItemInfo info;
  if (GetPcItemInfo(absolute, info) != PcStatus::kOk ||
      (info.link && info.kind == PcItemKind::kOther) ||  // a link to nothing
      (folderNamed && info.kind != PcItemKind::kFolder)) {
    context.Fail(fmt::format("no PC file or folder '{}'", path));
    return std::nullopt;
  }
  const bool folder = info.kind == PcItemKind::kFolder;
  if (folder && !recursive) {
    context.Fail(fmt::format("'{}' is a folder: use -r to copy it", path));
    return std::nullopt;
  }
  const size_t slash = absolute.rfind('/');
  if (slash == std::string::npos || slash + 1 == absolute.size()) {
    context.Fail("the file system's root cannot be copied");
    return std::nullopt;
  }
  return PcItem{slash == 0 ? "/" : absolute.substr(0, slash), absolute.substr(slash + 1), folder};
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
  MacVolume& volume = *session.volume;
  const std::optional<std::string> macPath = MacPathArgument(context, macFolder);
  if (!macPath) return;
  std::string folderPath = *macPath;
  if (folderPath == ":") folderPath.clear();
  if (!folderPath.empty() && folderPath.back() != ':') folderPath += ':';
  const uint32_t folderId = folderPath.empty() ? kRootFolderId : FolderIdOfPath(volume, folderPath);
  if (folderId == 0) {
    context.Fail(fmt::format("no folder '{}' on the volume", macFolder));
    return;
  }
  VolumeCopyTarget target(volume);
  target.SetFileLocks(ForceLocks(options.force));
  CliShell shell(context.err, ErrorsGoToTerminal(), context.interrupts);
  ShellCopyReport report(shell);
  // Items of one PC folder go in one request, so that their changes reach the disk
  // together; the requests share what they wrote, so no item replaces another's file.
  CopyToMacRequest request{{}, folderId, TranslationOfMode(options.mode), {}};
  PcSelection& items = request.sources;
  MacTargetsWritten written;
  auto copyItems = [&] {
    if (items.Empty()) return;
    if (CopyPcItemsToMac(request, target, report, &written).failures > 0) {
      context.exitCode = kExitFailed;
    }
    items = {};
  };
  std::error_code error;
  const std::string cwd = std::filesystem::current_path(error).string();
  for (const std::string& path : pcPaths) {
    if (context.Interrupted()) break;
    const std::optional<PcItem> item = FindPcItem(context, cwd, path, options.recursive);
    if (!item) continue;
    if (!items.Empty() && items.base != item->folder) copyItems();
    if (items.Empty()) items.base = item->folder;
    items.AddNamed(item->name, item->isFolder);
  }
  copyItems();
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
  AddWaitOption(*command, context);
  AddForceOption(*command, options->force, "Replace locked files all the same");
  command->callback([&context, options] { RunPut(context, *options); });
}

}  // namespace tessaport

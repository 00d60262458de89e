// get [-t MODE] [-r] [--number] [--lf] [--appledouble-dir] IMAGE MACPATH... PCDIR: Macintosh items to a PC folder
// through the copy engine.
#include <fmt/format.h>

#include <filesystem>

#include "cli/cli_shell.h"
#include "cli/commands.h"
#include "cli/copy_mode.h"
#include "cli/volume_session.h"
#include "hfs/mac_roman.h"
#include "transfer/copy_to_pc.h"
#include "transfer/volume_folder_source.h"
#include "ui/shell_copy_report.h"

namespace tessaport {

namespace {

// paths holds every positional after IMAGE: the last is the PC folder, and all the others are Mac
// paths.
struct GetOptions {
  std::string image;
  std::vector<std::string> paths;  // MACPATH... PCDIR
  std::string mode = "auto";
  bool recursive = false;
  bool number = false;
  bool lineFeeds = false;
  bool appleDoubleFolder = false;
  int volumeIndex = 0;
};

// The item `macPath` names, in the folder that holds it; the root stands for everything in
// it. False after reporting why there is none.
bool SelectMacItem(CliContext& context, MacVolume& volume, const std::string& utf8,
                   bool recursive, MacSelection& items, uint32_t& folderId,
                   std::string& folderPath) {
  // The argument is converted using the volume's own name encoding; on failure nothing is selected
  // and the caller moves on.
  std::optional<std::string> macPath = MacPathArgument(context, utf8, volume.NameEncoding());
  if (!macPath) return false;
  while (!macPath->empty() && macPath->back() == ':') macPath->pop_back();
  if (macPath->empty()) {
    if (!recursive) {
      context.Fail("the root is a folder: use -r to copy it");
      return false;
    }
    // For the root, every root entry becomes a source in one selection, under the root folder, and
    // folderPath stays empty.
    folderId = kRootFolderId;
    std::vector<MacFolderEntry> entries;
    if (ListMacFolder(volume, kRootFolderId, entries) != FileResult::kOk) {
      context.Fail("cannot list the root: the volume is damaged");
      return false;
    }
    for (const MacFolderEntry& entry : entries) {
      items.Add(entry.kind == MacEntryKind::kFolder, entry.name, entry.id);
    }
    return true;
  }
  const MacPathParts parts = ResolvePath(volume, *macPath);
  CatalogEntry entry;
  // A parentId of 0 is reported the same way as an item that is not there.
  const FileResult found = parts.parentId == 0
                               ? FileResult::kNotFound
                               : volume.GetCatalogEntry(parts.parentId, parts.name, entry);
  if (found != FileResult::kOk) {
    context.Fail(found == FileResult::kNotFound
                     ? fmt::format("no item '{}' on the volume", utf8)
                     : fmt::format("cannot read '{}': the volume is damaged", utf8));
    return false;
  }
  if (entry.IsFolder() && !recursive) {
    context.Fail(fmt::format("'{}' is a folder: use -r to copy it", utf8));
    return false;
  }
  folderId = parts.parentId;
  const size_t colon = macPath->rfind(':');
  // folderPath is the Mac path up to its last colon. E.g. "Docs:Letters:Memo" gives
  // "Docs:Letters", while "Memo" gives an empty path.
  folderPath = colon == std::string::npos ? std::string() : macPath->substr(0, colon);
  items.Add(entry.IsFolder(), entry.name, entry.id);
  return true;
}

void RunGet(CliContext& context, const GetOptions& options) {
  // PATHS needs at least two entries, one MACPATH and the PC folder.
  if (options.paths.size() < 2) {
    context.UsageError("get needs at least one MACPATH and the PC folder to copy into");
    return;
  }
  std::error_code error;
  // The PC folder is resolved and checked before the image is mounted, so a bad PCDIR fails
  // without touching the image.
  const std::filesystem::path pcFolder = std::filesystem::absolute(options.paths.back(), error);
  if (error || !std::filesystem::is_directory(pcFolder, error)) {
    context.Fail(fmt::format("'{}' is not a folder", options.paths.back()));
    return;
  }
  VolumeSession session(context.disks);
  if (!MountImageVolume(context, options.image, options.volumeIndex, session)) return;
  MacVolume& volume = *session.volume;
  VolumeFolderSource folders(volume);
  // The bar is drawn only when stderr is a terminal; Ctrl-C or SIGTERM reach the engine as the
  // shell's cancel.
  CliShell shell(context.err, ErrorsGoToTerminal(), context.interrupts);
  ShellCopyReport report(shell);
  // Files replace PC files of the same name unless --number asks for numbered names.
  CopyOptions copyOptions;
  copyOptions.pcNaming = options.number ? PcFileNaming::kNumber : PcFileNaming::kReplace;
  copyOptions.pcLineEnds = options.lineFeeds ? PcLineEnds::kLf : PcLineEnds::kCrLf;
  if (options.appleDoubleFolder) copyOptions.appleDouble = AppleDoubleLayout::kFolder;
  // Shared by the requests, so that no item replaces a file another one wrote.
  PcCopyMemory memory;
  // The check runs between MACPATHs, so an interrupt stops the remaining items from starting.
  for (size_t i = 0; i + 1 < options.paths.size() && !context.Interrupted(); ++i) {
    // A fresh request is built for each MACPATH; its translation depends only on mode, so it is
    // the same every time.
    CopyToPcRequest request{{}, 0, {}, pcFolder.string(), TranslationOfMode(options.mode), copyOptions};
    if (!SelectMacItem(context, volume, options.paths[i], options.recursive, request.sources,
                       request.sourceFolder, request.sourceFolderPath)) {
      // A bad MACPATH has already set exit code 1 through Fail and is skipped; the remaining paths
      // are still copied.
      continue;
    }
    // Any failed item sets exit code 1 without a message here, and the loop goes on with the next
    // MACPATH.
    if (CopyMacItemsToPc(request, volume, folders, report, memory).failures > 0) {
      context.exitCode = kExitFailed;
    }
  }
}

}  // namespace

void AddGetCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("get", "Copy Macintosh files and folders to a PC folder");
  auto options = std::make_shared<GetOptions>();
  AddCopyModeOption(*command, options->mode);
  command->add_flag("-r,--recursive", options->recursive, "Copy folders with everything in them");
  command->add_flag("--number", options->number,
                    "Give a file whose name is in use the first free \"NAME (N).EXT\" instead "
                    "of replacing it");
  command->add_flag("--lf", options->lineFeeds,
                    "Text (-t text, or text files under auto) ends its lines with LF alone, as "
                    "Linux writes text, instead of CR LF");
  command->add_flag("--appledouble-dir", options->appleDoubleFolder,
                    "AppleDouble (-t appledouble) puts each header file in the folder "
                    ".AppleDouble as NAME, instead of beside the data file as ._NAME");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("PATHS", options->paths,
                      "MACPATH... (colon syntax from the root; \":\" is the root) then PCDIR")
      ->required();
  AddVolumeOption(*command, options->volumeIndex);
  AddWaitOption(*command, context);
  command->callback([&context, options] { RunGet(context, *options); });
}

}  // namespace tessaport

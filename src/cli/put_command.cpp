// put -t data|rsrc IMAGE PCFILE... [MACFOLDER]: each PC file becomes one fork of a file of
// its name (cut to 31 characters) in the Macintosh folder, with type DATA and creator
// QURR; a file of that name is emptied and rewritten. The file streams through one
// buffer, so memory stays the same whatever its size. The other modes and -r come with
// the copy engine.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "cli/file_result_text.h"
#include "cli/volume_session.h"
#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

constexpr size_t kCopyBuffer = 1 << 20;
constexpr const char* kWriteError = "Error writing Macintosh file. Check disk space!";

struct PutArguments {
  std::string mode;
  bool recursive = false;
  std::string image;
  std::vector<std::string> paths;  // PCFILE... [MACFOLDER]
  int volume = 0;
  bool allowDeviceWrites = false;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PcFile = std::unique_ptr<std::FILE, FileCloser>;

// Copies one PC file into one fork of a new (or emptied) file at `macPath`. On failure the
// incomplete file is deleted again, and the message says why.
bool PutFile(CliContext& context, MountedVolume& volume, const std::string& pcPath,
             const std::string& macPath, bool resource, std::vector<uint8_t>& buffer) {
  const PcFile input(std::fopen(pcPath.c_str(), "rb"));
  if (!input) {
    context.Fail(fmt::format("cannot read '{}'", pcPath));
    return false;
  }
  MacFile file;
  const FileResult opened =
      volume.OpenMacFile(macPath, kOpenCreate | kOpenTruncate | kOpenWrite, file);
  if (opened != FileResult::kOk) {
    context.Fail(fmt::format("'{}': cannot create the Macintosh file: {}", pcPath,
                             FileResultText(opened)));
    return false;
  }
  SetFileTypeCreator(file, {'D', 'A', 'T', 'A'}, {'Q', 'U', 'R', 'R'});
  std::string failure;
  while (failure.empty()) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), input.get());
    if (got > 0) {
      const auto count = static_cast<uint32_t>(got);
      const int64_t written = resource ? volume.WriteResourceFork(file, buffer.data(), count)
                                       : volume.WriteDataFork(file, buffer.data(), count);
      if (written == static_cast<int64_t>(FileResult::kVolumeFull)) {
        failure = kWriteError;
      } else if (written != count) {
        failure = fmt::format("{} ({})", kWriteError,
                              FileResultText(static_cast<FileResult>(written)));
      }
    }
    if (got < buffer.size()) {
      if (std::ferror(input.get())) failure = fmt::format("cannot read '{}'", pcPath);
      break;
    }
  }
  const FileResult closed = volume.CloseMacFile(file);
  if (failure.empty() && closed != FileResult::kOk) {
    failure = fmt::format("{} ({})", kWriteError, FileResultText(closed));
  }
  if (failure.empty()) return true;
  // An incomplete file is not left behind.
  (void)volume.DeleteMacFile(macPath);
  context.Fail(fmt::format("'{}': {}", pcPath, failure));
  return false;
}

void RunPut(CliContext& context, const PutArguments& arguments) {
  if (arguments.recursive || (arguments.mode != "data" && arguments.mode != "rsrc")) {
    context.UsageError("put copies single files with -t data or -t rsrc; the other modes and "
                       "-r are not available yet");
    return;
  }
  std::vector<std::string> pcFiles = arguments.paths;
  std::string folder;  // Mac Roman, "" for the root
  if (pcFiles.size() >= 2) {
    const std::optional<std::string> macFolder = MacPathArgument(context, pcFiles.back());
    if (!macFolder) return;
    folder = *macFolder;
    while (!folder.empty() && folder.back() == ':') folder.pop_back();
    pcFiles.pop_back();
  }
  std::vector<std::string> names;
  for (const std::string& pcFile : pcFiles) {
    const std::string base = std::filesystem::path(pcFile).filename().string();
    std::optional<std::string> name = MacNameFromPcName(base);
    if (!name || name->empty()) {
      context.UsageError(
          fmt::format("'{}' has no Macintosh name (a character Mac Roman lacks)", pcFile));
      return;
    }
    name->resize(std::min(name->size(), catalog::kMaxNameLength));
    names.push_back(*name);
  }
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, arguments.image, arguments.volume,
                                  arguments.allowDeviceWrites, session)) {
    return;
  }
  MountedVolume& volume = session.volume;
  if (!folder.empty() && volume.FolderIdOfPath(folder) < kRootFolderId) {
    context.Fail(fmt::format("no folder '{}' on the volume", arguments.paths.back()));
    return;
  }
  std::vector<uint8_t> buffer(kCopyBuffer);
  // New files are written in groups (CommandBatch): the catalog and bitmap reach the disk
  // once per group, after its files' bytes (a failed file is deleted again inside it). A
  // file that is overwritten is not: its old blocks, once freed, may take new bytes at once,
  // so its emptying is committed alone (an uncommitted old record must never see them change).
  CommandBatch batch(context, volume, arguments.image);
  for (size_t i = 0; i < pcFiles.size(); ++i) {
    const std::string macPath = folder.empty() ? names[i] : folder + ":" + names[i];
    const MacPathParts parts = volume.SplitMacPath(macPath);
    CatalogEntry existing;
    if (volume.GetCatalogEntry(parts.parentId, parts.name, existing) == FileResult::kOk) {
      batch.Commit();
    } else {
      batch.Next();
    }
    PutFile(context, volume, pcFiles[i], macPath, arguments.mode == "rsrc", buffer);
  }
  batch.Commit();
}

}  // namespace

void AddPutCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "put", "Copy PC files into a Macintosh folder (the root, or the last argument)");
  auto arguments = std::make_shared<PutArguments>();
  command->add_option("-t,--type", arguments->mode,
                      "data or rsrc: the whole PC file becomes that fork");
  command->add_flag("-r,--recursive", arguments->recursive, "Copy folders (not available yet)");
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("PATHS", arguments->paths, "PCFILE... [MACFOLDER]")->required();
  AddVolumeOption(*command, arguments->volume);
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  command->callback([&context, arguments] { RunPut(context, *arguments); });
}

}  // namespace tessaport

// get -t data|rsrc|both IMAGE MACPATH... PCDIR: one fork of each Macintosh file (or the
// data fork followed by the resource fork) into a PC file of its name in PCDIR, replacing
// a file of that name. The forks stream through one buffer. The other modes, -r and
// --number come with the copy engine.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/file_result_text.h"
#include "cli/volume_session.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

constexpr uint32_t kCopyBuffer = 1 << 20;

struct GetArguments {
  std::string mode;
  bool recursive = false;
  std::string image;
  std::vector<std::string> paths;  // MACPATH... PCDIR
  int volume = 0;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends one fork of the open file to `output`; false when a read or write fails.
bool CopyFork(MountedVolume& volume, MacFile& file, bool resource, std::FILE* output,
              std::vector<uint8_t>& buffer) {
  while (true) {
    const int64_t got = resource ? volume.ReadResourceFork(file, buffer.data(), kCopyBuffer)
                                 : volume.ReadDataFork(file, buffer.data(), kCopyBuffer);
    if (got < 0) return false;
    if (got == 0) return true;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), output) !=
        static_cast<size_t>(got)) {
      return false;
    }
  }
}

void GetFile(CliContext& context, MountedVolume& volume, const std::string& utf8Path,
             const std::string& macPath, const std::string& pcDir, const std::string& mode,
             std::vector<uint8_t>& buffer) {
  MacFile file;
  const FileResult opened = volume.OpenMacFile(macPath, kOpenRead, file);
  if (opened != FileResult::kOk) {
    context.Fail(fmt::format("'{}': {}", utf8Path, FileResultText(opened)));
    return;
  }
  const std::string pcPath = pcDir + "/" + PcNameFromMacName(file.name);
  const std::unique_ptr<std::FILE, FileCloser> output(std::fopen(pcPath.c_str(), "wb"));
  bool copied = output != nullptr;
  if (copied && mode != "rsrc") copied = CopyFork(volume, file, false, output.get(), buffer);
  if (copied && mode != "data") copied = CopyFork(volume, file, true, output.get(), buffer);
  (void)volume.CloseMacFile(file);
  if (copied && std::fflush(output.get()) == 0) return;
  context.Fail(fmt::format("'{}': cannot copy to '{}'", utf8Path, pcPath));
}

void RunGet(CliContext& context, const GetArguments& arguments) {
  if (arguments.recursive ||
      (arguments.mode != "data" && arguments.mode != "rsrc" && arguments.mode != "both")) {
    context.UsageError("get copies single files with -t data, -t rsrc or -t both; the other "
                       "modes and -r are not available yet");
    return;
  }
  if (arguments.paths.size() < 2) {
    context.UsageError("give one or more Macintosh files and a PC folder");
    return;
  }
  const std::string& pcDir = arguments.paths.back();
  PcItemInfo info;
  if (GetPcItemInfo(pcDir, info) != PcStatus::kOk || info.kind != PcItemKind::kFolder) {
    context.Fail(fmt::format("'{}' is not a PC folder", pcDir));
    return;
  }
  std::vector<std::string> macPaths;
  for (size_t i = 0; i + 1 < arguments.paths.size(); ++i) {
    const std::optional<std::string> path = MacPathArgument(context, arguments.paths[i]);
    if (!path) return;
    macPaths.push_back(*path);
  }
  VolumeSession session(context.disks);
  if (!MountImageVolume(context, arguments.image, arguments.volume, session)) return;
  std::vector<uint8_t> buffer(kCopyBuffer);
  for (size_t i = 0; i < macPaths.size(); ++i) {
    GetFile(context, session.volume, arguments.paths[i], macPaths[i], pcDir, arguments.mode,
            buffer);
  }
}

}  // namespace

void AddGetCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("get", "Copy Macintosh files into a PC folder");
  auto arguments = std::make_shared<GetArguments>();
  command->add_option("-t,--type", arguments->mode,
                      "data, rsrc, or both (the data fork followed by the resource fork)");
  command->add_flag("-r,--recursive", arguments->recursive, "Copy folders (not available yet)");
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("PATHS", arguments->paths, "MACPATH... PCDIR")->required();
  AddVolumeOption(*command, arguments->volume);
  command->callback([&context, arguments] { RunGet(context, *arguments); });
}

}  // namespace tessaport

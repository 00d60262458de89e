// cat [--rsrc] IMAGE MACPATH: one fork of a file, raw, to standard output.
#include <fmt/format.h>

#include <vector>

#include "cli/commands.h"
#include "cli/volume_session.h"

namespace tessaport {

namespace {

constexpr uint32_t kChunkSize = 1 << 20;

struct CatOptions {
  std::string image;
  std::string path;
  int volumeIndex = 0;
  bool resource = false;
};

std::string OpenFailure(int16_t code, const std::string& path) {
  switch (code) {
    case kFileNotFound:
      return fmt::format("no file '{}' on the volume", path);
    case kNotAFile:
      return fmt::format("'{}' is a folder, not a file", path);
    case kNoMemory:
      return "cannot read files on this volume: no buffer for its allocation block size";
    default:
      return fmt::format("cannot open '{}'", path);
  }
}

void RunCat(CliContext& context, const CatOptions& options) {
  const std::optional<std::string> path = MacPathArgument(context, options.path);
  if (!path) return;
  MountedVolume volume(context.disks);
  if (!MountImageVolume(context, options.image, options.volumeIndex, volume)) return;
  MacFile file;
  const int16_t opened = volume.OpenMacFile(*path, kOpenRead, file);
  if (opened != kFileOk) {
    context.Fail(OpenFailure(opened, options.path));
    return;
  }
  std::vector<uint8_t> chunk(kChunkSize);
  while (true) {
    const int64_t got = options.resource ? volume.ReadResourceFork(file, chunk.data(), kChunkSize)
                                         : volume.ReadDataFork(file, chunk.data(), kChunkSize);
    if (got < 0) {
      context.Fail(fmt::format("cannot read '{}': the volume is damaged or unreadable",
                               options.path));
      break;
    }
    if (got == 0) break;
    context.out.write(reinterpret_cast<const char*>(chunk.data()), got);
  }
  volume.CloseMacFile(file);
}

}  // namespace

void AddCatCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("cat", "Write one fork of a file to standard output");
  auto options = std::make_shared<CatOptions>();
  command->add_flag("--rsrc", options->resource, "The resource fork (default: the data fork)");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("MACPATH", options->path, "File, in colon syntax from the root")->required();
  AddVolumeOption(*command, options->volumeIndex);
  command->callback([&context, options] { RunCat(context, *options); });
}

}  // namespace tessaport

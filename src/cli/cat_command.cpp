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

void RunCat(CliContext& context, const CatOptions& options) {
  VolumeSession session(context.disks);
  MountedVolume& volume = session.volume;
  MacFile file;
  if (!OpenFileArgument(context, options.image, options.volumeIndex, options.path, session, file)) {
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
  (void)volume.CloseMacFile(file);
}

}  // namespace

void AddCatCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("cat", "Write one fork of a file to standard output");
  auto options = std::make_shared<CatOptions>();
  command->add_flag("--rsrc", options->resource, "The resource fork (default: the data fork)");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("MACPATH", options->path, "File, in colon syntax from the root")->required();
  AddVolumeOption(*command, options->volumeIndex);
  AddWaitOption(*command, context);
  command->callback([&context, options] { RunCat(context, *options); });
}

}  // namespace tessaport

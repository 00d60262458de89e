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

// Copies the chosen fork to context.out until a read returns 0 bytes. When no file is opened it
// returns at once; a failed read reports through context.Fail and stops, and whatever was already
// written stays on the output.
void RunCat(CliContext& context, const CatOptions& options) {
  VolumeSession session(context.disks);
  const std::unique_ptr<MacFileReader> file =
      OpenFileArgument(context, options.image, options.volumeIndex, options.path, session);
  if (!file) return;
  ForkReader& fork = file->Fork(options.resource ? MacFork::kResource : MacFork::kData);
  std::vector<uint8_t> chunk(kChunkSize);
  while (true) {
    // Each read asks for up to 1 MiB, so a fork of 2.5 MiB takes at least three reads before one
    // returns 0.
    const Result<uint32_t> got = fork.Read(chunk.data(), kChunkSize);
    if (!got.Ok()) {
      context.Fail(fmt::format("cannot read '{}': the volume is damaged or unreadable",
                               options.path));
      break;
    }
    if (got.Value() == 0) break;
    // Writes only the count this read returned, which may be fewer than kChunkSize.
    context.out.write(reinterpret_cast<const char*>(chunk.data()), got.Value());
  }
}

}  // namespace

void AddCatCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("cat", "Write one fork of a file to standard output");
  // Held by shared_ptr because the callback runs after this function returns; the lambda's copy
  // keeps the options alive for the fields CLI11 fills in.
  auto options = std::make_shared<CatOptions>();
  command->add_flag("--rsrc", options->resource, "The resource fork (default: the data fork)");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("MACPATH", options->path, "File, in colon syntax from the root")->required();
  AddVolumeOption(*command, options->volumeIndex);
  AddWaitOption(*command, context);
  command->callback([&context, options] { RunCat(context, *options); });
}

}  // namespace tessaport

// mkdir IMAGE MACPATH: a new folder.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "ui/file_result_text.h"

namespace tessaport {

namespace {

// Filled by CLI11 at parse time and kept alive by the shared_ptr the callback captures.
struct MkdirArguments {
  std::string image;
  std::string path;
  int volume = 0;
  bool allowDeviceWrites = false;
};

void RunMkdir(CliContext& context, const MkdirArguments& arguments) {
  // The new path is checked before the image is mounted, so a bad name fails without opening the
  // image for writing.
  const std::optional<std::string> path = NewMacPathArgument(context, arguments.path);
  if (!path) return;
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, arguments.image, arguments.volume,
                                  arguments.allowDeviceWrites, session)) {
    return;
  }
  const MacPathParts parts = ResolvePath(*session.volume, *path);
  // kOk is the only silent outcome. kFailed is explained as a likely existing name, kNotFound as a
  // missing parent folder. Every other result gets its general text.
  const FileResult created = session.volume->CreateFolder(parts.parentId, parts.name).Failure();
  if (created == FileResult::kFailed) {
    context.Fail(fmt::format("'{}': Error creating Macintosh folder! A folder with that name may "
                             "already exist.",
                             arguments.path));
  } else if (created == FileResult::kNotFound) {
    context.Fail(fmt::format("'{}': the folder to hold it does not exist", arguments.path));
  } else if (created != FileResult::kOk) {
    context.Fail(fmt::format("'{}': {}", arguments.path, FileResultText(created)));
  }
}

}  // namespace

// Both positionals are required. The volume, device-writes and wait options are added through the
// shared helpers.
void AddMkdirCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("mkdir", "Create a Macintosh folder");
  auto arguments = std::make_shared<MkdirArguments>();
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("MACPATH", arguments->path, "The new folder (Folder:New)")->required();
  AddVolumeOption(*command, arguments->volume);
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  AddWaitOption(*command, context);
  command->callback([&context, arguments] { RunMkdir(context, *arguments); });
}

}  // namespace tessaport

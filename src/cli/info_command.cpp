// info IMAGE: the mounted volume's name, allocation block size and count, free space, its
// file and folder counts, and its file system.
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "hfs/mac_name_text.h"
#include "mount/file_systems.h"

namespace tessaport {

namespace {

// Mounts the chosen volume of the image and prints six labelled lines. The file-system line is
// added only when FindFileSystem knows the info's file system. A failed mount returns before
// anything is written to out.
void RunInfo(CliContext& context, const std::string& image, int index) {
  VolumeSession session(context.disks);
  if (!MountImageVolume(context, image, index, session)) return;
  const VolumeInfo info = session.volume->Info();
  context.out << fmt::format(
      "name: {}\nallocation block size: {}\nallocation blocks: {}\nfree bytes: {}\n"
      "files: {}\nfolders: {}\n",
      NameAsUtf8(session.volume->NameEncoding(), info.name), info.allocBlockSize, info.allocBlocks, info.freeBytes, info.files,
      info.folders);
  if (const FileSystem* system = FindFileSystem(info.fileSystem)) {
    context.out << fmt::format("file system: {}\n", system->name);
  }
}

}  // namespace

void AddInfoCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("info", "Show a volume's name, size, free space and counts");
  // Both values live in shared_ptrs that the callback copies, since CLI11 writes them after this
  // function returns.
  auto image = std::make_shared<std::string>();
  auto index = std::make_shared<int>(0);
  command->add_option("IMAGE", *image, "Disk image file")->required();
  AddVolumeOption(*command, *index);
  AddWaitOption(*command, context);
  command->callback([&context, image, index] { RunInfo(context, *image, *index); });
}

}  // namespace tessaport

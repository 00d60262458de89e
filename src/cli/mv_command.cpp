// mv IMAGE OLDPATH NEWPATH: rename or move an item. A NEWPATH that names an existing folder
// (other than the item itself), or ends with a colon, is the folder the item moves into
// under its own name.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "ui/file_result_text.h"

namespace tessaport {

namespace {

// from is the item's path, to is its new path or a destination folder. force lets a locked file be
// renamed.
struct MvArguments {
  std::string image;
  std::string from;
  std::string to;
  int volume = 0;
  bool allowDeviceWrites = false;
  bool force = false;
};

// The new path of the item: into the folder that `to` names when it names one.
std::string TargetPath(MacVolume& volume, const std::string& from, const std::string& to) {
  // The item is resolved only for its own name, which is kept when it moves into a folder.
  const MacPathParts item = ResolvePath(volume, from);
  std::string folder = to;
  // A trailing colon always means "into this folder": the colon is dropped and the item's name
  // appended. Moving "Docs:Report" to "Archive:" gives "Archive:Report". Moving it to ":" leaves
  // the folder empty, giving "Report" in the root.
  if (!folder.empty() && folder.back() == ':') {
    folder.pop_back();
  } else {
    const MacPathParts target = ResolvePath(volume, to);
    CatalogEntry entry;
    CatalogEntry self;
    // Without a trailing colon, to is kept as the new path unless it names an existing folder. A
    // to that resolves to the item itself is also kept, so it is treated as a rename rather than a
    // move of the folder into itself.
    if (target.parentId < kRootFolderId ||
        volume.GetCatalogEntry(target.parentId, target.name, entry) != FileResult::kOk ||
        !entry.IsFolder() ||
        (volume.GetCatalogEntry(item.parentId, item.name, self) == FileResult::kOk &&
         self.IsFolder() && self.id == entry.id)) {
      return to;
    }
  }
  return folder.empty() ? item.name : folder + ":" + item.name;
}

void RunMv(CliContext& context, const MvArguments& arguments) {
  const std::optional<std::string> from = MacPathArgument(context, arguments.from);
  if (!from) return;
  // A destination ending in a colon must already exist, so it is checked as an existing path. Any
  // other destination is checked as a new name.
  const bool intoFolder = !arguments.to.empty() && arguments.to.back() == ':';
  const std::optional<std::string> to = intoFolder ? MacPathArgument(context, arguments.to)
                                                   : NewMacPathArgument(context, arguments.to);
  if (!to) return;
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, arguments.image, arguments.volume,
                                  arguments.allowDeviceWrites, session)) {
    return;
  }
  MacVolume& volume = *session.volume;
  const MacPathParts item = ResolvePath(volume, *from);
  // The target is re-resolved from the computed path, so a plain rename and a move into a folder
  // both reduce to one MoveItem call.
  const MacPathParts target = ResolvePath(volume, TargetPath(volume, *from, *to));
  const FileResult renamed = volume.MoveItem(item.parentId, item.name, target.parentId,
                                             target.name, ForceLocks(arguments.force));
  // Any failure is reported against the path as typed, with the general text for the result.
  if (renamed != FileResult::kOk) {
    context.Fail(fmt::format("'{}': Error renaming Macintosh file or folder! {}", arguments.from,
                             FileResultText(renamed)));
  }
}

}  // namespace

void AddMvCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("mv", "Rename or move a Macintosh file or folder");
  auto arguments = std::make_shared<MvArguments>();
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("OLDPATH", arguments->from, "The item")->required();
  command->add_option("NEWPATH", arguments->to,
                      "Its new path, or a folder to move it into (Folder: or an existing folder)")
      ->required();
  AddVolumeOption(*command, arguments->volume);
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  AddWaitOption(*command, context);
  AddForceOption(*command, arguments->force, "Rename a locked file all the same");
  command->callback([&context, arguments] { RunMv(context, *arguments); });
}

}  // namespace tessaport

// rm [-r] IMAGE MACPATH...: delete files and empty folders; -r deletes folders with their
// contents, deepest first.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "hfs/mac_roman.h"
#include "ui/file_result_text.h"

namespace tessaport {

namespace {

// paths holds the items as typed (UTF-8). force lets locked files be deleted.
struct RmArguments {
  std::string image;
  std::vector<std::string> paths;
  bool recursive = false;
  int volume = 0;
  bool allowDeviceWrites = false;
  bool force = false;
};

// Folders nested deeper than this are not followed (a damaged catalog could loop).
constexpr int kMaxDepth = 1000;

// Joins a folder's colon path and a child name, e.g. "Docs" and "Old" give "Docs:Old".
std::string Child(const std::string& folder, const std::string& name) {
  return folder + ":" + name;
}

// Deletes the folder's contents, deepest first, then the folder. The first failure stops
// the walk and is answered with the Mac path where it happened.
FileResult DeleteTree(CliContext& context, MacVolume& volume, CommandBatch& batch,
                      FileLocks locks, const std::string& path, const MacPathParts& folder,
                      uint32_t folderId, int depth, std::string& failedAt) {
  // Past kMaxDepth the folder is not read at all. kDamaged skips the loop and the deletion, and
  // the folder's own path becomes failedAt.
  std::vector<CatalogEntry> entries;
  FileResult result = depth > kMaxDepth ? FileResult::kDamaged
                                        : volume.ReadFolder(folderId, entries);
  for (size_t i = 0; result == FileResult::kOk && i < entries.size(); ++i) {
    // Ctrl-C: what is deleted stays deleted, the rest stays.
    if (context.Interrupted()) return FileResult::kOk;
    const CatalogEntry& entry = entries[i];
    const std::string child = Child(path, entry.name);
    if (entry.IsFolder()) {
      // The child is described by its name inside this folder, so it can later delete itself from
      // here.
      result = DeleteTree(context, volume, batch, locks, child, {entry.name, folderId}, entry.id,
                          depth + 1, failedAt);
      // A nested failure has already recorded its deepest path; it is passed up unchanged.
      if (!failedAt.empty()) return result;
    } else if (entry.IsFile()) {
      // Each deletion starts its own step of the batch, so a failure takes back only that
      // deletion.
      batch.Next();
      result = volume.DeleteFile(folderId, entry.name, locks);
    }
    if (result != FileResult::kOk) failedAt = child;
  }
  // The folder is removed only once every entry went and no interrupt came. An interrupt after the
  // last child still leaves the emptied folder in place.
  if (result == FileResult::kOk && !context.Interrupted()) {
    batch.Next();
    result = volume.DeleteFolder(folder.parentId, folder.name);
  }
  // Failures at this level (the read, the depth limit or the folder's own deletion) are charged to
  // this folder's path.
  if (result != FileResult::kOk && failedAt.empty()) failedAt = path;
  return result;
}

void RunRm(CliContext& context, const RmArguments& arguments) {
  // Every path is converted before mounting. The first bad one ends the command with nothing
  // deleted.
  std::vector<std::string> paths;
  for (const std::string& utf8 : arguments.paths) {
    const std::optional<std::string> path = MacPathArgument(context, utf8);
    if (!path) return;
    paths.push_back(*path);
  }
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, arguments.image, arguments.volume,
                                  arguments.allowDeviceWrites, session)) {
    return;
  }
  MacVolume& volume = *session.volume;
  const FileLocks locks = ForceLocks(arguments.force);
  // Deletions in groups of transactions (a failed deletion takes back only itself).
  CommandBatch batch(context, volume, arguments.image);
  for (size_t i = 0; i < paths.size() && !context.Interrupted(); ++i) {
    // The typed text is kept for messages, the converted path for lookups. The two line up by
    // index because paths was filled in the same order.
    const std::string& utf8 = arguments.paths[i];
    const MacPathParts parts = ResolvePath(volume, paths[i]);
    // An empty final name means the path resolved to the root.
    if (parts.name.empty()) {
      context.Fail(fmt::format("'{}': the root folder cannot be deleted", utf8));
      continue;
    }
    CatalogEntry entry;
    // A parent below kRootFolderId means the path's folders did not resolve, which is reported as
    // not found.
    const FileResult found = parts.parentId < kRootFolderId
                                 ? FileResult::kNotFound
                                 : volume.GetCatalogEntry(parts.parentId, parts.name, entry);
    if (found != FileResult::kOk) {
      context.Fail(fmt::format("'{}': {}", utf8, FileResultText(found)));
      continue;
    }
    FileResult result = FileResult::kOk;
    std::string failedAt;
    batch.Next();
    if (entry.IsFile()) {
      result = volume.DeleteFile(parts.parentId, parts.name, locks);
    } else if (arguments.recursive) {
      // Paths below are built from the folder's own path, resolved from the root.
      result = DeleteTree(context, volume, batch, locks, paths[i], parts, entry.id, 0, failedAt);
    } else {
      result = volume.DeleteFolder(parts.parentId, parts.name);
    }
    if (result != FileResult::kOk) {
      // The wording follows the kind of the named item. A file failing deep inside a folder is
      // reported as "Unable to delete folder!" at that file's path, converted from Mac Roman since
      // it is built from catalog names.
      const char* what = entry.IsFile() ? "Unable to delete file!" : "Unable to delete folder!";
      context.Fail(fmt::format("'{}': {} {}", failedAt.empty() ? utf8 : MacRomanToUtf8(failedAt), what,
                               FileResultText(result)));
    }
  }
  // Committed once after the loop, also after failures or an interrupt, so the deletions that
  // succeeded are kept.
  batch.Commit();
}

}  // namespace

void AddRmCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("rm", "Delete Macintosh files and empty folders");
  auto arguments = std::make_shared<RmArguments>();
  command->add_flag("-r,--recursive", arguments->recursive,
                    "Delete folders with everything in them");
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("MACPATH", arguments->paths, "The items to delete")->required();
  AddVolumeOption(*command, arguments->volume);
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  AddWaitOption(*command, context);
  AddForceOption(*command, arguments->force, "Delete locked files all the same");
  command->callback([&context, arguments] { RunRm(context, *arguments); });
}

}  // namespace tessaport

// settype IMAGE MACPATH [--type T] [--creator C]: change a file's type and creator.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "cli/volume_session.h"
#include "hfs/mac_roman.h"
#include "ui/file_result_text.h"

namespace tessaport {

namespace {

// The type and creator are optional, so an option that was not given stays distinguishable from
// one that was. `volume` is the Volume list entry and defaults to the first.
struct SettypeArguments {
  std::string image;
  std::string path;
  std::optional<std::string> type;
  std::optional<std::string> creator;
  int volume = 0;
  bool allowDeviceWrites = false;
  bool force = false;
};

// A four-character code given in UTF-8: four Mac Roman characters.
std::optional<std::array<char, 4>> CodeArgument(CliContext& context, const std::string& utf8,
                                                const char* what) {
  // The length is counted after conversion, and Mac Roman has one byte per character. So "café"
  // passes, while "TEX" fails, and so does any text with a character Mac Roman lacks.
  const std::optional<std::string> code = Utf8ToMacRoman(utf8);
  if (!code || code->size() != 4) {
    context.UsageError(fmt::format("{} '{}' must be four Macintosh characters", what, utf8));
    return std::nullopt;
  }
  return std::array<char, 4>{(*code)[0], (*code)[1], (*code)[2], (*code)[3]};
}

void RunSettype(CliContext& context, const SettypeArguments& arguments) {
  // At least one of the two codes is needed, or there is nothing to change.
  if (!arguments.type && !arguments.creator) {
    context.UsageError("give --type, --creator or both");
    return;
  }
  std::optional<std::array<char, 4>> type;
  std::optional<std::array<char, 4>> creator;
  // The assignment inside the condition both stores the converted code and tests it. A bad code
  // has already been reported by CodeArgument.
  if (arguments.type && !(type = CodeArgument(context, *arguments.type, "the type"))) return;
  if (arguments.creator &&
      !(creator = CodeArgument(context, *arguments.creator, "the creator"))) {
    return;
  }
  // The path is converted with the default Mac Roman spelling before anything is attached, so a
  // bad path leaves the image untouched.
  const std::optional<std::string> path = MacPathArgument(context, arguments.path);
  if (!path) return;
  // The session must stay alive until SetFileFacts has run, because it owns the mounted volume.
  // MountImageVolumeForWriting reports its own failures.
  VolumeSession session(context.disks);
  if (!MountImageVolumeForWriting(context, arguments.image, arguments.volume,
                                  arguments.allowDeviceWrites, session)) {
    return;
  }
  const MacPathParts parts = ResolvePath(*session.volume, *path);
  // A code that was not given is passed on as an empty optional.
  FileFacts facts;
  facts.type = type;
  facts.creator = creator;
  const FileResult stored =
      session.volume->SetFileFacts(parts.parentId, parts.name, facts, ForceLocks(arguments.force));
  if (stored != FileResult::kOk) {
    context.Fail(fmt::format("'{}': Unable to modify Macintosh creator/type fields! {}",
                             arguments.path, FileResultText(stored)));
  }
}

}  // namespace

void AddSettypeCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("settype", "Change a Macintosh file's type and creator");
  // The arguments are shared so that they outlive this function. CLI11 writes each parsed value
  // straight into their fields before the callback runs.
  auto arguments = std::make_shared<SettypeArguments>();
  command->add_option("IMAGE", arguments->image, "The disk image (or drive)")->required();
  command->add_option("MACPATH", arguments->path, "The file")->required();
  // Because the field is std::optional, it stays empty when --type is absent, which is what
  // RunSettype tests.
  command->add_option("--type", arguments->type, "The new type (four characters)");
  command->add_option("--creator", arguments->creator, "The new creator (four characters)");
  AddVolumeOption(*command, arguments->volume);
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  AddWaitOption(*command, context);
  AddForceOption(*command, arguments->force, "Change a locked file all the same");
  command->callback([&context, arguments] { RunSettype(context, *arguments); });
}

}  // namespace tessaport

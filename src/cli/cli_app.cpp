#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "cli/commands.h"
#include "disk/image/image_attach.h"
#include "disk/linux/posix_device_system.h"

namespace tessaport {

namespace {

struct CommandEntry {
  std::string_view name;
  void (*add)(CLI::App& app, CliContext& context);
};

// Every command, in the order the help lists them.
constexpr CommandEntry kCommands[] = {
    {"scan", AddScanCommand},       {"devices", AddDevicesCommand}, {"info", AddInfoCommand},
    {"ls", AddLsCommand},           {"cat", AddCatCommand},         {"newimage", AddNewImageCommand},
    {"format", AddFormatCommand},   {"check", AddCheckCommand},     {"rsrc", AddRsrcCommand},
    {"mkdir", AddMkdirCommand},     {"rm", AddRmCommand},           {"mv", AddMvCommand},
    {"settype", AddSettypeCommand}, {"put", AddPutCommand},         {"get", AddGetCommand},
};

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  PosixDeviceSystem system;
  return RunCli(argc, argv, out, err, MachineDrives(system));
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const MachineDrives& machine) {
  CliContext context{out, err, machine};
  const InterruptSignals interrupts;
  context.interrupts = &interrupts;
  CLI::App app{"Reads and writes classic Macintosh HFS disks and disk images.",
               "tessaport-cli"};
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", TESSAPORT_VERSION, "Print the version and exit");
  // A run that names its command builds only that one: building every command's options
  // was most of the start-up of a short command, and scripts call the program in loops.
  // --version needs none; otherwise, without a command (help, a usage error), every
  // command is there to be listed.
  const std::string_view first = argc > 1 ? std::string_view(argv[1]) : std::string_view();
  const auto named = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [first](const CommandEntry& c) { return c.name == first; });
  for (const CommandEntry& command : kCommands) {
    if (first != "--version" && (named == std::end(kCommands) || named == &command)) {
      command.add(app, context);
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // A subcommand's --help is reported through its own parser.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e, out, err);
      return kExitOk;
    }
    context.UsageError(e.what());
  }
  // Without a command: what there is to run, one line each (a usage error all the same).
  if (context.exitCode == kExitOk && app.get_subcommands().empty()) {
    out << app.help();
    context.exitCode = kExitUsage;
  }
  DetachAllImages(context.disks);
  if (context.Interrupted()) {
    context.Note("interrupted: what was done before stays, the item in transit was taken back");
    return kExitInterrupted;
  }
  return context.exitCode;
}

}  // namespace tessaport

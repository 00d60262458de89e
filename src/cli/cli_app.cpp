#include "cli/cli_app.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "disk/image/image_attach.h"
#include "disk/linux/posix_device_system.h"

namespace tessaport {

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
  AddScanCommand(app, context);
  AddDevicesCommand(app, context);
  AddInfoCommand(app, context);
  AddLsCommand(app, context);
  AddCatCommand(app, context);
  AddNewImageCommand(app, context);
  AddFormatCommand(app, context);
  AddCheckCommand(app, context);
  AddRsrcCommand(app, context);
  AddMkdirCommand(app, context);
  AddRmCommand(app, context);
  AddMvCommand(app, context);
  AddSettypeCommand(app, context);
  AddPutCommand(app, context);
  AddGetCommand(app, context);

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

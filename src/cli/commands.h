// Each command adds its subcommand to the application; the callback runs it.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/cli_context.h"

namespace tessaport {

// Each Add*Command registers one subcommand on app. The callbacks shown keep a reference to
// context, so context must outlive app and its parse. Option values land in the context or in
// shared storage owned by the callback, and they are read when the callback runs.
void AddScanCommand(CLI::App& app, CliContext& context);
void AddDevicesCommand(CLI::App& app, CliContext& context);
void AddInfoCommand(CLI::App& app, CliContext& context);
void AddLsCommand(CLI::App& app, CliContext& context);
void AddCatCommand(CLI::App& app, CliContext& context);
void AddNewImageCommand(CLI::App& app, CliContext& context);
void AddFormatCommand(CLI::App& app, CliContext& context);
void AddCheckCommand(CLI::App& app, CliContext& context);
void AddRsrcCommand(CLI::App& app, CliContext& context);
void AddMkdirCommand(CLI::App& app, CliContext& context);
void AddRmCommand(CLI::App& app, CliContext& context);
void AddMvCommand(CLI::App& app, CliContext& context);
void AddSettypeCommand(CLI::App& app, CliContext& context);
void AddPutCommand(CLI::App& app, CliContext& context);
void AddGetCommand(CLI::App& app, CliContext& context);

}  // namespace tessaport

// Consent to write to the machine's own drives. Writing to a real disk can destroy a user's
// data, so every command that writes takes --allow-device-writes, and refuses a drive
// without it, naming the drive (its name holds the model) and its size. A writing command
// adds the flag, attaches its IMAGE with AttachImageOrDevice(context, path, allowed) and
// calls ConfirmDeviceWrite on the selected unit before its first write.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/cli_context.h"
#include "disk/block_device.h"

namespace tessaport {

void AddDeviceWritesFlag(CLI::App& command, bool& allowed);

// Checks, before the first write, the unit selected on `device` that the argument `path`
// attached: answers true for an image, or for a drive of the machine when the user
// allowed writes and the drive can be written. Otherwise reports why not (exit code 1).
bool ConfirmDeviceWrite(CliContext& context, const BlockDevice& device, const std::string& path,
                        bool allowed);

}  // namespace tessaport

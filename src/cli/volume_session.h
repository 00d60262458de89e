// What the commands that read a volume share: mounting Volume list entry N of one image,
// and Macintosh paths given in UTF-8.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

// Attaches the image (read-only when asked), scans it and selects entry `index` of the
// Volume list on `device`. Reports the failure and answers false when that cannot be done.
bool SelectImageVolume(CliContext& context, const std::string& image, int index,
                       VolumeDevice& device, bool readOnly = false);

// As SelectImageVolume, then mounts the volume on `volume`.
bool MountImageVolume(CliContext& context, const std::string& image, int index,
                      MountedVolume& volume);

// The Mac Roman bytes of a Macintosh path given in UTF-8; reports a usage error and
// answers nothing when the path holds a character that Macintosh names cannot.
std::optional<std::string> MacPathArgument(CliContext& context, const std::string& utf8);

// The --volume option every reading command takes.
void AddVolumeOption(CLI::App& command, int& index);

}  // namespace tessaport

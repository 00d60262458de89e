// tessaport-cli: parses the command line and runs one command.
#pragma once

#include <ostream>

#include "disk/linux/machine_drives.h"

namespace tessaport {

// Answers the exit code: 0 success, 1 an operation failed, 2 a usage error. The drives are
// this machine's, or those of `machine`.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const MachineDrives& machine);

}  // namespace tessaport

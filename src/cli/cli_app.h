// tessaport-cli: parses the command line and runs one command.
#pragma once

#include <ostream>

namespace tessaport {

// Answers the exit code: 0 success, 1 an operation failed, 2 a usage error.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tessaport

// The images attached at start-up: those remembered from the last run that still exist,
// then those named on the command line, each once.
#pragma once

#include <string>
#include <vector>

namespace tessaport {

std::vector<std::string> StartupImages(const std::vector<std::string>& remembered,
                                       const std::vector<std::string>& arguments);

}  // namespace tessaport

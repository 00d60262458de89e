// Why a file operation of the engine failed, in words for the messages of the command line
// and the windows.
#pragma once

#include <string>

#include "fs/volume_results.h"

namespace tessaport {

std::string FileResultText(FileResult result);

}  // namespace tessaport

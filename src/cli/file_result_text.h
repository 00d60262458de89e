// Why a file operation of the engine failed, in words for the command line's messages.
#pragma once

#include <string>

#include "hfs/engine_results.h"

namespace tessaport {

std::string FileResultText(FileResult result);

}  // namespace tessaport

// The words for the PC file layer's results.
#pragma once

#include "pcfs/pc_status.h"

namespace tessaport {

// A short sentence for the user ("permission denied").
const char* PcStatusText(PcStatus status);

}  // namespace tessaport

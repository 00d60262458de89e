// The words for the result of a format operation or of creating a blank image.
#pragma once

#include "format/format_status.h"

namespace tessaport {

// A sentence for the user ("the partitions do not fit on the disk").
const char* FormatStatusText(FormatStatus status);

}  // namespace tessaport

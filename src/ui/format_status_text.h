// The words for the result of a format operation or of creating a blank image.
#pragma once

#include <string>

#include "format/format_status.h"

namespace tessaport {

// A sentence for the user ("the partitions do not fit on the disk").
const char* FormatStatusText(FormatStatus status);
// The system's own words when the failure came with an errno (`systemError` not 0), else
// FormatStatusText.
std::string FormatFailureText(FormatStatus status, int systemError);

}  // namespace tessaport

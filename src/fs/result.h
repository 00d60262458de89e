// A value or the failure that kept it from being had: what the volume's operations answer
// in place of integers that carry a count or a negative code.
#pragma once

#include "disk/expected.h"
#include "fs/volume_results.h"

namespace tessaport {

// A failure given as FileResult::kOk is kept as kFailed.
template <typename T>
using Result = Expected<T, FileResult, FileResult::kFailed>;

}  // namespace tessaport

// What a copy command did, for front ends that report it in an exit code.
#pragma once

#include <cstdint>

namespace tessaport {

struct CopyOutcome {
  uint32_t filesCopied = 0;
  uint32_t failures = 0;  // items that showed a failure message
  bool cancelled = false;
};

}  // namespace tessaport

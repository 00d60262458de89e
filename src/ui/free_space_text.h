// The status lines' free-space text: "1,234,567 bytes free", the number grouped the way
// the user's locale groups digits.
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

struct NumberGrouping {
  std::string separator = ",";  // UTF-8; empty for no grouping
  uint32_t groupSize = 3;       // digits per group; 0 for no grouping
};

// The digits of `value`, grouped from the right.
std::string GroupDigits(uint64_t value, const NumberGrouping& grouping);

// "<grouped bytes> bytes free".
std::string FreeSpaceText(uint64_t freeBytes, const NumberGrouping& grouping);

}  // namespace tessaport

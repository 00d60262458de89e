/*
 * Groups the decimal digits of a byte count from the right for the free-space line.
 */
#include "ui/free_space_text.h"

namespace tessaport {

std::string GroupDigits(uint64_t value, const NumberGrouping& grouping) {
  const std::string digits = std::to_string(value);
  if (grouping.groupSize == 0 || grouping.separator.empty()) return digits;
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before position i when the digits from i onward make whole groups: 1234567
    // with groups of 3 gives 1,234,567.
    if (i > 0 && (digits.size() - i) % grouping.groupSize == 0) out += grouping.separator;
    out += digits[i];
  }
  return out;
}

std::string FreeSpaceText(uint64_t freeBytes, const NumberGrouping& grouping) {
  return GroupDigits(freeBytes, grouping) + " bytes free";
}

}  // namespace tessaport

/*
 * Gives sizes in decimal units.
 */
#include "ui/size_text.h"

#include <fmt/format.h>

namespace tessaport {

std::string SizeText(uint64_t bytes) {
  if (bytes >= 1000000000) return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1e9);
  if (bytes >= 1000000) return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
  // Smaller sizes show KB rounded up: 1 byte gives "1 KB", and 1001 gives "2 KB".
  return fmt::format("{} KB", (bytes + 999) / 1000);
}

}  // namespace tessaport

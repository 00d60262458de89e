// The catalog facts of a Macintosh file that the translations carry across: what the copy
// engine takes from an open file's catalog record, or gives a new one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessaport {

using FourCharCode = std::array<uint8_t, 4>;

struct MacFileFacts {
  std::string name;  // Mac Roman, 1 to 31 characters
  FourCharCode type{};
  FourCharCode creator{};
  uint16_t finderFlags = 0;
  uint32_t dataLength = 0;
  uint32_t resourceLength = 0;
  // Macintosh dates; 0 when not known (a new file then takes the date of its creation).
  uint32_t created = 0;
  uint32_t modified = 0;
};

}  // namespace tessaport

// Conversion between Macintosh names (Mac Roman bytes) and UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaport {

// Every Mac Roman byte has a Unicode character, so this never fails.
std::string MacRomanToUtf8(std::string_view macRoman);
// Empty when the text holds a character that Mac Roman lacks or is not valid UTF-8.
std::optional<std::string> Utf8ToMacRoman(std::string_view utf8);

}  // namespace tessaport

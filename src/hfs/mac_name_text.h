// A volume's names as text for the user, and back: the one place that knows whether a
// volume spells its names in Mac Roman or in UTF-8 (MacNameEncoding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fs/mac_volume.h"

namespace tessaport {

// The name (or colon-separated path) as UTF-8 text to show.
std::string NameAsUtf8(MacNameEncoding encoding, std::string_view name);
// The volume's spelling of a name (or path) the user typed in UTF-8: empty when the text is
// not valid UTF-8 or holds a character that Mac Roman lacks on a Mac Roman volume.
std::optional<std::string> NameFromUtf8(MacNameEncoding encoding, std::string_view utf8);
// The Mac Roman form of a name, as the headers of MacBinary, BinHex, AppleSingle and
// AppleDouble carry it: empty when the name holds a character that Mac Roman lacks.
std::optional<std::string> NameAsMacRoman(MacNameEncoding encoding, std::string_view name);

}  // namespace tessaport

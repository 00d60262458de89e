/*
 * Picks, by the volume's MacNameEncoding, whether a name passes through unchanged or is converted
 * between Mac Roman and UTF-8.
 */
#include "hfs/mac_name_text.h"

#include "hfs/mac_roman.h"
#include "hfs/utf8_text.h"

namespace tessaport {

std::string NameAsUtf8(MacNameEncoding encoding, std::string_view name) {
  return encoding == MacNameEncoding::kUtf8 ? std::string(name) : MacRomanToUtf8(name);
}

// On a UTF-8 volume the typed text is stored as it is, so only its validity is checked.
std::optional<std::string> NameFromUtf8(MacNameEncoding encoding, std::string_view utf8) {
  if (encoding == MacNameEncoding::kMacRoman) return Utf8ToMacRoman(utf8);
  if (!ValidUtf8(utf8)) return std::nullopt;
  return std::string(utf8);
}

std::optional<std::string> NameAsMacRoman(MacNameEncoding encoding, std::string_view name) {
  return encoding == MacNameEncoding::kUtf8 ? Utf8ToMacRoman(name) : std::string(name);
}

}  // namespace tessaport

// UTF-8 characters one at a time: the pieces every name conversion of this program is
// built from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaport {

// Appends the UTF-8 form of a Unicode code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// Decodes the character at `at` and moves past it; nullopt (and `at` unchanged) when the
// bytes there are not valid UTF-8: cut short, overlong, a surrogate or past U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& at);
// Whether the whole text is valid UTF-8.
bool ValidUtf8(std::string_view text);

}  // namespace tessaport

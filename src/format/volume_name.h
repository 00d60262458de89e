// The names the format operations give volumes and partitions.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaport {

// The most characters a name may have in the format dialog and on the command line.
inline constexpr size_t kMaxFormatNameLength = 26;

// True for a name (Macintosh characters) of 1 to 26 characters without a colon (the path
// separator, which no HFS name can hold), blanks (space, non-breaking space) or control
// characters.
bool IsValidVolumeName(std::string_view macName);

}  // namespace tessaport

// Names on the PC side. Linux names are bytes; they are shown and compared as UTF-8.
// Macintosh names (Mac Roman, ":" impossible, "/" allowed) and PC names ("/" impossible,
// ":" allowed) map onto each other with the two characters swapped, as Macintosh systems
// with a Unix layer do, so no name from either side can reach outside its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fs/mac_volume.h"

namespace tessaport {

// A name beginning with "." is hidden: PC lists and walks leave it out.
bool IsHiddenPcName(std::string_view name);

// Orders PC names without regard to case: -1, 0 or +1. Characters that Mac Roman holds
// compare by their rank in the catalog name order (so "a" sorts before "B" and "é" right
// after "e"); other characters sort after them, by code point; names that differ only in
// case are ordered by their bytes, so the order is total.
int32_t ComparePcNames(std::string_view a, std::string_view b);

// The PC name of a Macintosh name (spelt in `encoding`): UTF-8, with "/" turned into ":". A
// name the PC cannot hold as an item of a folder (empty, ".", "..") gets "_" for each dot
// (or "_" alone), and a zero byte becomes "_".
std::string PcNameFromMacName(std::string_view macName,
                              MacNameEncoding encoding = MacNameEncoding::kMacRoman);

// The Macintosh name of a PC name: Mac Roman, with ":" turned into "/". Empty when the name
// holds a character that Mac Roman lacks or is not valid UTF-8. Length is not checked.
std::optional<std::string> MacNameFromPcName(std::string_view pcName);

// A numbered form of a file path for a name already in use: "REPORT.BIN" with the counter 0
// gives "REPORT (0).BIN", a name without an extension gets " (0)" at its end. The extension
// starts at the name's last "."; a "." at the name's start (a hidden name) does not count.
std::string NumberedPcPath(std::string_view path, uint32_t counter);

// `folder` + "/" + `name`; an empty name gives the folder itself, an empty folder the name.
std::string JoinPcPath(std::string_view folder, std::string_view name);

}  // namespace tessaport

// How the copy engine names the PC file of a Macintosh file: the Macintosh name without
// its outer blanks, in its PC form, with the translation's extension; and, when that path
// is taken and duplicates are not to be replaced, a numbered form of it that is free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fs/mac_volume.h"

namespace tessaport {

// The PC name of a Macintosh file: leading and trailing blanks removed, "/" as ":" (see
// PcNameFromMacName), then "." + `extension` unless the name already ends with it (without
// regard to case). An empty extension adds nothing.
std::string PcNameOfMacFile(std::string_view macName, std::string_view extension,
                            MacNameEncoding encoding = MacNameEncoding::kMacRoman);

// `name` when nothing has it in the open folder `folderFd`; otherwise the first
// NumberedPcPath(name, n) that is free there, n counting on from `counter`. The counter
// ends just past the number used, as a program that numbers many files keeps it.
std::string FreePcName(int folderFd, const std::string& name, uint32_t& counter);

// True when something has `name` in the open folder `folderFd` (a file, a folder, a link
// even to nowhere).
bool PcNameTaken(int folderFd, const std::string& name);

}  // namespace tessaport

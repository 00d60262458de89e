// What the front ends say when a volume cannot be written for its own sake: damage that a
// change would spread, or an image cut short. One wording for the command line and the GUI.
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

inline constexpr const char* kDamagedVolumeText = "The volume is damaged: run tessaport-cli check";

// "'IMAGE' is cut short: its volume reaches 400 KB (409600 bytes) past the end of the
// image, so it is opened read-only".
std::string CutShortVolumeText(const std::string& image, uint64_t missingBytes);

}  // namespace tessaport

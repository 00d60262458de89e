// Finder flags a file brings along in a MacBinary or BinHex header. Most describe the file
// itself (hasBundle, invisible, alias, stationery, custom icon, the colour label) and go
// with it; two describe its place on the desktop of the Macintosh it came from: "inited"
// says the Finder has already placed the icon (at the location that MacBinary carries and
// this program does not), and "on desk" puts it on that desktop. Those two are cleared, as
// Macintosh decoders do, so the Finder gives the icon a place of its own and reads the
// file's bundle.
#pragma once

#include <cstdint>

namespace tessaport {

namespace finder_flag {
inline constexpr uint16_t kIsOnDesk = 0x0001;
inline constexpr uint16_t kHasBeenInited = 0x0100;
inline constexpr uint16_t kHasBundle = 0x2000;
}  // namespace finder_flag

// The Finder flags a new Macintosh file takes from those a header carries.
constexpr uint16_t FinderFlagsOfNewFile(uint16_t carried) {
  return static_cast<uint16_t>(carried & ~(finder_flag::kIsOnDesk | finder_flag::kHasBeenInited));
}

}  // namespace tessaport

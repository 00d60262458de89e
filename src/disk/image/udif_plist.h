// The XML property list of a UDIF image, read strictly and within bounds: only what a
// property list holds (dict, array, key, string, data, integer, real, date, true, false),
// nesting at most 32 deep, every tag closed by its own name, base64 data checked character
// by character. What is kept: the decoded 'Data' of every entry of the "blkx" array in
// the "resource-fork" dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "disk/image/image_defect.h"

namespace tessaport {

struct UdifPlist {
  std::vector<std::vector<uint8_t>> blkx;  // each entry's Data, in the list's order
};

// Reads `xml`; answers what is wrong with it, or nothing.
[[nodiscard]] std::optional<ImageDefect> ParseUdifPlist(std::string_view xml, UdifPlist& plist);

// Decodes base64 text (whitespace between characters allowed); false on any other
// character or bad padding.
[[nodiscard]] bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace tessaport

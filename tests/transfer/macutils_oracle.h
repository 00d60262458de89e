// macutils as an oracle: macunpack (MacBinary) and hexbin (BinHex) unpack a file into the
// .info, .data and .rsrc files of its one Macintosh file, read back here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaport::testing {

struct UnpackedFile {
  std::string type;
  std::string creator;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
};

// Runs `program -3` (macunpack or hexbin) on the bytes in a fresh folder; nothing when it
// fails or leaves no single .info file.
std::optional<UnpackedFile> UnpackWithMacutils(const std::string& program,
                                               const std::vector<uint8_t>& input);

}  // namespace tessaport::testing

// A size as a person reads it ("7.9 GB", "1.4 MB"), used where a drive is named to the user.
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

std::string SizeText(uint64_t bytes);

}  // namespace tessaport

// Where the two PC files of an AppleDouble pair lie: the data file NAME, and its header file
// "._NAME" beside it or "NAME" in the folder ".AppleDouble" beside it.
#pragma once

#include <optional>
#include <string>

#include "transfer/translator.h"

namespace tessaport {

inline constexpr std::string_view kAppleDoublePrefix = "._";
inline constexpr std::string_view kAppleDoubleFolder = ".AppleDouble";

// The header file's path for the data file at `dataPath`, in the layout given.
std::string AppleDoubleHeaderPath(const std::string& dataPath, AppleDoubleLayout layout);

// The header file of the data file at `dataPath`: the first of "._NAME" and
// ".AppleDouble/NAME" that is a plain file starting with the AppleDouble magic number.
std::optional<std::string> FindAppleDoubleHeader(const std::string& dataPath);

// The data file's path of a header file at `headerPath` ("._NAME" or ".AppleDouble/NAME"),
// whether or not it is there; nothing when the path has neither form.
std::optional<std::string> AppleDoubleDataPath(const std::string& headerPath);

}  // namespace tessaport

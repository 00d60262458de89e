// The fixed tables that tie Macintosh file types to PC extensions: for a Macintosh file,
// its PC extension, its translation under automatic choice and its description; for a PC
// file, its Macintosh type and creator, translation and description. And the names of the
// translation types.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transfer/mac_file_facts.h"

namespace tessaport {

// The translation types of the copy engine's automatic and manual choices.
enum class TranslationType : uint32_t {
  kDataFork = 0,
  kResourceFork = 1,
  kAsciiText = 2,
  kMacPaintPcx = 3,
  kDataAndResourceForks = 4,
};

// "Data Fork", "Resource Fork", "ASCII Text", "MacPaint/PCX", "Data and Resource Forks";
// empty for a value outside the five.
std::string_view TranslationName(TranslationType type);

struct MacTypeRow {
  std::string_view type;       // four characters, case significant
  std::string_view extension;  // without the dot; may be empty
  TranslationType translation;
  std::string_view description;
};

struct PcExtensionRow {
  std::string_view extension;  // without the dot, compared without regard to case
  std::string_view creator;
  std::string_view type;
  TranslationType translation;
  std::string_view description;
};

extern const std::array<MacTypeRow, 31> kMacTypeTable;
extern const std::array<PcExtensionRow, 29> kPcExtensionTable;

// The row of a Macintosh file type: the first row whose type equals it byte for byte (a
// type holding a zero byte compares as the bytes before it), else the last row ("DATA").
size_t FindMacType(const FourCharCode& type);

// The row of a PC file's extension: the text after the last "." of the file name (the part
// of a path after its last "/" or "\"), compared without regard to ASCII case; the last row
// ("DAT") when the name has no dot or no row matches.
size_t FindPcExtension(std::string_view path);

}  // namespace tessaport

// The six preference values: confirmations, the naming of PC files and the choice of
// translation. Loaded from a SettingsStore when the program starts and saved when it ends;
// the copy engine reads them, the Preferences dialog edits them.
#pragma once

#include <cstdint>
#include <string_view>

#include "transfer/settings_store.h"
#include "transfer/text_line_ends.h"

namespace tessaport {

// Names of the values in the store.
inline constexpr std::string_view kConfirmFormatsName = "ConfirmFormats";
inline constexpr std::string_view kConfirmDeletesName = "ConfirmDeletes";
inline constexpr std::string_view kAutoFileNamingName = "AutoFileNaming";
inline constexpr std::string_view kOverwriteDupFilesName = "OverwriteDupFiles";
inline constexpr std::string_view kTranslationName = "Translation";
inline constexpr std::string_view kTranslationTypeName = "TranslationType";
inline constexpr std::string_view kPcTextLineEndsName = "PcTextLineEnds";

enum class Translation : uint32_t {
  kMacBinary = 0,
  kBinHex = 1,
  kAutoDetect = 2,
  kManual = 3,
  kAppleSingle = 4,
  kAppleDouble = 5,
};
inline constexpr uint32_t kTranslationCount = 6;

// Translation types run from 0 (Data Fork) to 4 (Data and Resource Forks), as the file
// type tables number them.
inline constexpr uint32_t kTranslationTypeCount = 5;

struct Preferences {
  bool confirmFormats = true;
  bool confirmDeletes = true;     // ask before deleting each item
  bool autoFileNaming = false;    // name PC files without asking
  bool overwriteDupFiles = true;  // replace an existing PC file instead of numbering the name
  Translation translation = Translation::kAutoDetect;
  // The type for Manual, and under Auto-Detect the type detected for the last file copied.
  uint32_t translationType = 0;
  // "PC text line ends": what ASCII Text writes to the PC for each carriage return.
  PcLineEnds pcLineEnds = PcLineEnds::kCrLf;

  bool operator==(const Preferences&) const = default;
};

// Reads the preferences. A store without ConfirmFormats gives the whole default set; with
// it, each other value that is missing (or out of its range) reads as 0. A flag reads as
// on for any value but 0. PcTextLineEnds, newer than the six others, reads as CR LF when it
// is missing.
Preferences LoadPreferences(const SettingsStore& store);

// Writes the six values, ConfirmFormats first, then PcTextLineEnds.
TransferStatus SavePreferences(const Preferences& preferences, SettingsStore& store);

}  // namespace tessaport

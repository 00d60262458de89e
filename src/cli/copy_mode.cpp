#include "cli/copy_mode.h"

#include <unistd.h>

#include <map>

#include "transfer/file_type_tables.h"

namespace tessaport {

namespace {

struct Mode {
  Translation translation;
  TranslationType type;
};

const std::map<std::string, Mode>& Modes() {
  static const std::map<std::string, Mode> modes = {
      {"macbinary", {Translation::kMacBinary, TranslationType::kDataFork}},
      {"binhex", {Translation::kBinHex, TranslationType::kDataFork}},
      {"auto", {Translation::kAutoDetect, TranslationType::kDataFork}},
      {"data", {Translation::kManual, TranslationType::kDataFork}},
      {"rsrc", {Translation::kManual, TranslationType::kResourceFork}},
      {"text", {Translation::kManual, TranslationType::kAsciiText}},
      {"macpaint", {Translation::kManual, TranslationType::kMacPaintPcx}},
      {"both", {Translation::kManual, TranslationType::kDataAndResourceForks}},
  };
  return modes;
}

}  // namespace

void AddCopyModeOption(CLI::App& command, std::string& mode) {
  std::vector<std::string> names;
  for (const auto& [name, value] : Modes()) names.push_back(name);
  command.add_option("-t,--translation", mode, "macbinary, binhex, auto (the default), or data, "
                                               "rsrc, text, macpaint, both")
      ->check(CLI::IsMember(names));
}

Preferences CopyPreferences(const std::string& mode, bool number, bool lineFeeds) {
  const Mode& chosen = Modes().at(mode);
  Preferences preferences;
  preferences.autoFileNaming = true;
  preferences.overwriteDupFiles = !number;
  preferences.translation = chosen.translation;
  preferences.translationType = static_cast<uint32_t>(chosen.type);
  preferences.pcLineEnds = lineFeeds ? PcLineEnds::kLf : PcLineEnds::kCrLf;
  return preferences;
}

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace tessaport

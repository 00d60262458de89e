#include "cli/copy_mode.h"

#include <unistd.h>

#include "transfer/translator_registry.h"

namespace tessaport {

namespace {

constexpr std::string_view kAutoMode = "auto";

}  // namespace

void AddCopyModeOption(CLI::App& command, std::string& mode) {
  std::vector<std::string> names = {std::string(kAutoMode)};
  for (const Translator* translator : AllTranslators()) names.emplace_back(translator->Key());
  command.add_option("-t,--translation", mode,
                     "macbinary, binhex, applesingle, appledouble, auto (the default), or data, "
                     "rsrc, text, macpaint, both")
      ->check(CLI::IsMember(names));
}

Preferences CopyPreferences(const std::string& mode, bool number, bool lineFeeds) {
  Preferences preferences;
  preferences.autoFileNaming = true;
  preferences.overwriteDupFiles = !number;
  preferences.translation = Translation::kAutoDetect;
  preferences.translationType = 0;
  for (const Translator* translator : AllTranslators()) {
    if (translator->Key() != mode) continue;
    preferences.translation = SettingOfTranslator(*translator);
    if (!translator->IsContainer()) preferences.translationType = static_cast<uint32_t>(translator->Id());
  }
  preferences.pcLineEnds = lineFeeds ? PcLineEnds::kLf : PcLineEnds::kCrLf;
  return preferences;
}

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace tessaport

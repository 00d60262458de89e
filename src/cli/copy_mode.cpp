/*
 * Builds the -t option from the translator registry and maps a chosen key back to a
 * CopyTranslation. "auto" is accepted but matches no translator key in this lookup, so it yields a
 * default-constructed translation.
 */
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

CopyTranslation TranslationOfMode(const std::string& mode) {
  CopyTranslation translation;
  for (const Translator* translator : AllTranslators()) {
    if (translator->Key() != mode) continue;
    translation.setting = SettingOfTranslator(*translator);
    // Only a non-container translator sets manualType, its id cast to TranslationType. The loop
    // does not stop at a match, so a later translator with the same key would win.
    if (!translator->IsContainer()) translation.manualType = static_cast<TranslationType>(translator->Id());
  }
  return translation;
}

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace tessaport

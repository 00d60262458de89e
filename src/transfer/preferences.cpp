/*
 * Loads and saves the Preferences fields as numbered values of a SettingsStore. Each flag is
 * stored as 0 or 1 and each choice as its number, and loading checks the choices against their
 * ranges.
 */
#include "transfer/preferences.h"

namespace tessaport {

namespace {

bool ReadFlag(const SettingsStore& store, std::string_view name) {
  // A missing value reads as 0, so the flag is off.
  return store.ReadValue(name).value_or(0) != 0;
}

// A value within 0..count-1, or 0.
uint32_t ReadChoice(const SettingsStore& store, std::string_view name, uint32_t count) {
  const uint32_t value = store.ReadValue(name).value_or(0);
  // Translation 9 against a count of 6, for example, reads as 0.
  return value < count ? value : 0;
}

}  // namespace

Preferences LoadPreferences(const SettingsStore& store) {
  const std::optional<uint32_t> confirmFormats = store.ReadValue(kConfirmFormatsName);
  // A store where ConfirmFormats is missing has never had preferences saved, so no other value is
  // read.
  if (!confirmFormats) return Preferences{};
  Preferences preferences;
  preferences.confirmFormats = *confirmFormats != 0;
  preferences.confirmDeletes = ReadFlag(store, kConfirmDeletesName);
  preferences.autoFileNaming = ReadFlag(store, kAutoFileNamingName);
  preferences.overwriteDupFiles = ReadFlag(store, kOverwriteDupFilesName);
  preferences.translation =
      static_cast<Translation>(ReadChoice(store, kTranslationName, kTranslationCount));
  preferences.translationType = ReadChoice(store, kTranslationTypeName, kTranslationTypeCount);
  // Only 0 and 1 are accepted; any other stored number reads as 0.
  preferences.pcLineEnds = static_cast<PcLineEnds>(ReadChoice(store, kPcTextLineEndsName, 2));
  return preferences;
}

TransferStatus SavePreferences(const Preferences& preferences, SettingsStore& store) {
  const SettingsValue values[] = {
      {kConfirmFormatsName, preferences.confirmFormats ? 1u : 0u},
      {kConfirmDeletesName, preferences.confirmDeletes ? 1u : 0u},
      {kAutoFileNamingName, preferences.autoFileNaming ? 1u : 0u},
      {kOverwriteDupFilesName, preferences.overwriteDupFiles ? 1u : 0u},
      {kTranslationName, static_cast<uint32_t>(preferences.translation)},
      {kTranslationTypeName, preferences.translationType},
      {kPcTextLineEndsName, static_cast<uint32_t>(preferences.pcLineEnds)},
  };
  // All the values go to the store in one call, so a store that refuses writes refuses the whole
  // set.
  return store.WriteValues(values);
}

}  // namespace tessaport

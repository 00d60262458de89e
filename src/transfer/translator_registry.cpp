/*
 * Keeps one fixed list of nine translators, built once on first use and indexed by TranslatorId,
 * and maps the copy settings onto it. The container settings name their translator through a
 * four-row table. Auto-Detect and Manual instead pick one of the five translation types, by the
 * file type tables or the manual type. To the Macintosh, Auto-Detect first checks the file's magic
 * and looks for an AppleDouble header before falling back to the extension row.
 */
#include "transfer/translator_registry.h"

#include <array>

#include "transfer/apple_double_files.h"
#include "transfer/builtin_translators.h"

namespace tessaport {

namespace {

// The array order must match TranslatorId's order because TranslatorFor indexes it by the enum's
// value; the five translation types come first, so a TranslationType value is also their index.
const std::array<const Translator*, 9>& Registry() {
  static const std::array<const Translator*, 9> translators = {
      &DataForkTranslator(),    &ResourceForkTranslator(), &AsciiTextTranslator(),
      &MacPaintPcxTranslator(), &DataAndResourceForksTranslator(), &MacBinaryTranslator(),
      &BinHexTranslator(),      &AppleSingleTranslator(),  &AppleDoubleTranslator(),
  };
  return translators;
}

// The container translators and the settings that name them.
struct SettingRow {
  Translation setting;
  TranslatorId id;
};
constexpr std::array<SettingRow, 4> kSettings = {{
    {Translation::kMacBinary, TranslatorId::kMacBinary},
    {Translation::kBinHex, TranslatorId::kBinHex},
    {Translation::kAppleSingle, TranslatorId::kAppleSingle},
    {Translation::kAppleDouble, TranslatorId::kAppleDouble},
}};

}  // namespace

std::span<const Translator* const> AllTranslators() { return Registry(); }

// Expects one of the nine ids; the id's numeric value is the array index.
const Translator& TranslatorFor(TranslatorId id) { return *Registry()[static_cast<size_t>(id)]; }

const Translator& TranslatorForType(TranslationType type) {
  const auto index = static_cast<size_t>(type);
  // A type outside the five falls back to the data-fork translator instead of reaching a container
  // entry.
  return index < kTranslationTypeCount ? *Registry()[index] : DataForkTranslator();
}

// Only the four container settings are in kSettings, so Auto-Detect, Manual and every other
// setting give nullptr.
const Translator* TranslatorOfSetting(Translation setting) {
  for (const SettingRow& row : kSettings) {
    if (row.setting == setting) return &TranslatorFor(row.id);
  }
  return nullptr;
}

Translation SettingOfTranslator(const Translator& translator) {
  for (const SettingRow& row : kSettings) {
    if (row.id == translator.Id()) return row.setting;
  }
  // The five translation types have no row in kSettings, so they give Manual.
  return Translation::kManual;
}

const Translator& ChooseToPc(Translation setting, TranslationType manualType, const MacTypeRow& row) {
  if (const Translator* named = TranslatorOfSetting(setting)) return *named;
  // Under Auto-Detect the Macintosh type row's translation decides; under any other non-container
  // setting manualType does.
  return TranslatorForType(setting == Translation::kAutoDetect ? row.translation : manualType);
}

const Translator& ChooseToMac(Translation setting, TranslationType manualType,
                              const PcExtensionRow& row, PcFileSource& file,
                              const std::string& path) {
  if (const Translator* named = TranslatorOfSetting(setting)) return *named;
  if (setting != Translation::kAutoDetect) return TranslatorForType(manualType);
  // `kind` is read only when the magic check succeeds.
  AppleSingleKind kind = AppleSingleKind::kAppleSingle;
  // The file's own magic is checked first, so a file that is itself an AppleSingle or AppleDouble
  // header goes by that; only then is a separate AppleDouble header looked for from `path`.
  if (StartsWithAppleSingleMagic(file, kind)) {
    return kind == AppleSingleKind::kAppleSingle ? AppleSingleTranslator() : AppleDoubleTranslator();
  }
  if (FindAppleDoubleHeader(path)) return AppleDoubleTranslator();
  return TranslatorForType(row.translation);
}

}  // namespace tessaport

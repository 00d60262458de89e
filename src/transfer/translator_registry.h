// The translator registry: every translation this program has, and which one a file takes.
// The copy setting names one (MacBinary II, BinHex, AppleSingle, AppleDouble, or a
// translation type under Manual); under Auto-Detect the file type tables choose, as they
// always have: a Macintosh file's type row gives the way to the PC, a PC file's extension
// row the way in. On the way in, Auto-Detect first recognises AppleSingle files and
// AppleDouble pairs by their magic numbers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "transfer/preferences.h"
#include "transfer/translator.h"

namespace tessaport {

// Every translator, the five translation types first in their order.
std::span<const Translator* const> AllTranslators();
const Translator& TranslatorFor(TranslatorId id);
const Translator& TranslatorForType(TranslationType type);

// The translator a copy setting names; nothing for Auto-Detect and Manual.
const Translator* TranslatorOfSetting(Translation setting);
// The copy setting that names a container translator (MacBinary II, BinHex, AppleSingle,
// AppleDouble); Manual for the translation types.
Translation SettingOfTranslator(const Translator& translator);

// Macintosh to PC: the translator for a file of Macintosh type row `row`.
const Translator& ChooseToPc(Translation setting, TranslationType manualType, const MacTypeRow& row);

// PC to Macintosh: the translator for the PC file at `path`, open as `file`, whose extension
// has row `row`.
const Translator& ChooseToMac(Translation setting, TranslationType manualType,
                              const PcExtensionRow& row, PcFileSource& file,
                              const std::string& path);

}  // namespace tessaport

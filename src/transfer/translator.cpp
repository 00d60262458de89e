/*
 * Default companion list (none) for single-file translators, and the text-to-code conversion used
 * with the type tables.
 */
#include "transfer/translator.h"

namespace tessaport {

std::vector<std::string> Translator::CompanionPaths(const std::string&,
                                                    const TranslateOptions&) const {
  return {};
}

FourCharCode CodeOfText(std::string_view text) {
  FourCharCode code{' ', ' ', ' ', ' '};
  // Text "ab" gives 'a','b',' ',' '; bytes past the fourth are dropped.
  for (size_t i = 0; i < code.size() && i < text.size(); ++i) code[i] = static_cast<uint8_t>(text[i]);
  return code;
}

}  // namespace tessaport

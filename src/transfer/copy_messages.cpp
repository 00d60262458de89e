/*
 * Builds the copy's user-facing texts by putting arguments in place of the "%s" marks in message
 * patterns. The texts cover the progress line for each file and the reason a PC file was refused.
 * The patterns come from the copy_text constants.
 */
#include "transfer/copy_messages.h"

namespace tessaport::copy_text {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  // The reserve is the pattern plus all arguments, which is never less than the result, since each
  // replaced "%s" drops two characters.
  size_t size = pattern.size();
  for (const std::string_view argument : arguments) size += argument.size();
  std::string text;
  text.reserve(size);
  auto next = arguments.begin();
  size_t from = 0;
  // The loop stops at whichever runs out first. Extra "%s" marks stay as they are and extra
  // arguments are ignored, so Format("%s to %s", {"A"}) gives "A to %s".
  for (size_t at = pattern.find("%s"); at != std::string_view::npos && next != arguments.end();
       at = pattern.find("%s", from)) {
    text.append(pattern.substr(from, at - from));
    text.append(*next++);
    // The search goes on in the pattern, so a "%s" inside an argument is never replaced.
    from = at + 2;
  }
  text.append(pattern.substr(from));
  return text;
}

std::string ItemLine(CopyDirection direction, const Translator& translator, Translation translation,
                     std::string_view description, std::string_view name) {
  const bool toMac = direction == CopyDirection::kToMac;
  // Containers are checked first, whatever the setting. To the Macintosh the translator's name
  // comes first, and to the PC the file's name does.
  if (translator.IsContainer()) {
    return toMac ? Format(kToMacContainer, {translator.Name(), name})
                 : Format(kToPcContainer, {name, translator.Name()});
  }
  if (translation == Translation::kAutoDetect) {
    return Format(toMac ? kToMacAuto : kToPcAuto, {description, name});
  }
  return Format(toMac ? kToMacManual : kToPcManual, {name, translator.Name()});
}

// The statuses are grouped the same way as in CopyLog::Refused, with everything else a read error.
std::string RefusalText(TransferStatus status, const Translator& translator) {
  switch (status) {
    case TransferStatus::kNotMacBinary:
    case TransferStatus::kNotBinHex:
    case TransferStatus::kNotAppleSingle:
      return Format(kNotInFormat, {translator.Name()});
    case TransferStatus::kNotPcx:
      return std::string(kNotPcx);
    case TransferStatus::kNotMonochromePcx:
      return std::string(kNotMonochromePcx);
    default:
      return std::string(kPcReadError);
  }
}

}  // namespace tessaport::copy_text

/*
 * Builds a copy's progress lines, failure texts and save dialog request by filling the patterns
 * declared beside it with Format. Heading, FolderLine and ItemLine choose a pattern by direction.
 * ItemLine also chooses by whether the translator is a container and whether the setting is
 * Auto-Detect. OutcomeText maps each CopyError to its text, and kNone gives an empty string.
 */
#include "ui/copy_texts.h"

#include "transfer/translator_registry.h"
#include "ui/listing_failure_text.h"

namespace tessaport::copy_text {

namespace {

// Why the folder of a kPcFolderUnreadable or kMacFolderUnreadable outcome could not be read.
std::string FailureText(const CopyItemOutcome& outcome) {
  // Empty when the outcome carries no listing failure, so the pattern's second %s is then filled
  // with nothing.
  return outcome.listing ? ListingFailureText(*outcome.listing) : std::string();
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  // The pattern's length plus every argument's length. Each replaced %s removes two characters, so
  // this is never less than the result needs.
  size_t size = pattern.size();
  for (const std::string_view argument : arguments) size += argument.size();
  std::string text;
  text.reserve(size);
  auto next = arguments.begin();
  size_t from = 0;
  // Only the pattern is searched, never the inserted text, and the loop stops once the arguments
  // run out. Later %s stay as they are and extra arguments are ignored: Format("a %s b %s", {"x"})
  // gives "a x b %s".
  for (size_t at = pattern.find("%s"); at != std::string_view::npos && next != arguments.end();
       at = pattern.find("%s", from)) {
    text.append(pattern.substr(from, at - from));
    text.append(*next++);
    from = at + 2;
  }
  text.append(pattern.substr(from));
  return text;
}

std::string_view Heading(CopyDirection direction) {
  return direction == CopyDirection::kToMac ? kCopyingPcFiles : kCopyingMacFiles;
}

std::string FolderLine(CopyDirection direction, std::string_view name) {
  return Format(direction == CopyDirection::kToMac ? kCreatingMacFolder : kCreatingPcFolder, {name});
}

std::string ItemLine(const CopyFileStart& file) {
  const bool toMac = file.direction == CopyDirection::kToMac;
  // The container and manual patterns put the file name and the translator's name in opposite
  // orders for the two directions, so the arguments follow each pattern's %s order.
  if (file.translator.IsContainer()) {
    return toMac ? Format(kToMacContainer, {file.translator.Name(), file.name})
                 : Format(kToPcContainer, {file.name, file.translator.Name()});
  }
  if (file.setting == Translation::kAutoDetect) {
    return Format(toMac ? kToMacAuto : kToPcAuto, {file.description, file.name});
  }
  return Format(toMac ? kToMacManual : kToPcManual, {file.name, file.translator.Name()});
}

std::string OutcomeText(const CopyItemOutcome& outcome) {
  switch (outcome.error) {
    case CopyError::kNone:
      break;
    case CopyError::kSameTarget:
      return Format(kSameTarget, {outcome.name, outcome.detail});
    case CopyError::kNotFileOrFolder:
      return std::string(kNotFileOrFolder);
    case CopyError::kNoMacName:
      return Format(kNoMacName, {outcome.name});
    case CopyError::kNoMacRomanName:
      return Format(kNoMacRomanName, {outcome.name});
    case CopyError::kPcFolderUnreadable:
      return Format(kPcFolderUnreadable, {outcome.name, FailureText(outcome)});
    case CopyError::kFolderLink:
      return Format(kFolderLinkSkipped, {outcome.name});
    case CopyError::kPcFileNotOpened:
      return std::string(kPcFileNotOpened);
    case CopyError::kNotInFormat:
      return Format(kNotInFormat, {TranslatorFor(outcome.translator).Name()});
    case CopyError::kNotPcx:
      return std::string(kNotPcx);
    case CopyError::kNotMonochromePcx:
      return std::string(kNotMonochromePcx);
    case CopyError::kPcReadError:
      return std::string(kPcReadError);
    case CopyError::kMacFolderNotCreated:
      return std::string(kMacFolderNotCreated);
    case CopyError::kMacFileNotCreated:
      return std::string(kMacFileNotCreated);
    case CopyError::kFileLocked:
      return std::string(kFileLocked);
    case CopyError::kMacWriteError:
      return std::string(kMacWriteError);
    case CopyError::kMacFolderUnreadable:
      return Format(kMacFolderUnreadable, {outcome.name, FailureText(outcome)});
    case CopyError::kPcFolderIsLink:
      return std::string(kPcFolderIsLink);
    case CopyError::kMacFileNotOpened:
      return std::string(kMacFileNotOpened);
    case CopyError::kMacReadError:
      return std::string(kMacReadError);
    case CopyError::kPcWriteError:
      return std::string(kPcWriteError);
  }
  // Reached for kNone and for any value the switch does not list, giving an empty text.
  return {};
}

SaveFileRequest SaveRequest(std::string_view folder, std::string_view name) {
  // Arguments in SaveFileRequest's member order: the title, the folder, the proposed name, then
  // label-and-pattern filter pairs led by All Files, and a final true.
  return {std::string(kSaveTitle),
          std::string(folder),
          std::string(name),
          {{"All Files (*.*)", "*.*"},
           {"MacBinary II (*.BIN)", "*.bin"},
           {"BinHex (*.HQX)", "*.hqx"},
           {"ASCII Text (*.TXT)", "*.txt"},
           {"TIFF (*.TIF)", "*.tif"}},
          true};
}

}  // namespace tessaport::copy_text

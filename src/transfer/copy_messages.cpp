#include "transfer/copy_messages.h"

namespace tessaport::copy_text {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  size_t size = pattern.size();
  for (const std::string_view argument : arguments) size += argument.size();
  std::string text;
  text.reserve(size);
  auto next = arguments.begin();
  size_t from = 0;
  for (size_t at = pattern.find("%s"); at != std::string_view::npos && next != arguments.end();
       at = pattern.find("%s", from)) {
    text.append(pattern.substr(from, at - from));
    text.append(*next++);
    from = at + 2;
  }
  text.append(pattern.substr(from));
  return text;
}

std::string ItemLine(const ItemLines& lines, Translation translation, std::string_view description,
                     std::string_view name, TranslationType type) {
  switch (translation) {
    case Translation::kMacBinary:
      return Format(lines.macBinary, {name});
    case Translation::kBinHex:
      return Format(lines.binHex, {name});
    case Translation::kAutoDetect:
      return Format(lines.autoDetect, {description, name});
    case Translation::kManual:
      break;
  }
  return Format(lines.manual, {name, TranslationName(type)});
}

}  // namespace tessaport::copy_text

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

}  // namespace tessaport::copy_text

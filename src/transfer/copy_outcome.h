// What a copy command did, for front ends that report it in an exit code or a summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/file_type_tables.h"

namespace tessaport {

// An item a copy did not copy: what it is (a PC path, or a Macintosh path in colon syntax
// from the folder copied from; UTF-8) and the message shown about it.
struct CopyItemNote {
  std::string item;
  std::string text;
  bool failed = true;  // false for an item skipped on purpose (a pipe, a socket, a device)
};

struct CopyOutcome {
  uint32_t filesCopied = 0;
  uint32_t failures = 0;  // items that showed a failure message
  uint32_t skipped = 0;   // items left out on purpose, with a message
  bool cancelled = false;
  // Every item not copied, in the order met, with its message.
  std::vector<CopyItemNote> notCopied;
  // Under Auto-Detect, the translation type the type tables gave the last file met (the
  // desktop program keeps it as the Manual type, as its Preferences dialog shows it).
  std::optional<TranslationType> detectedType;
};

}  // namespace tessaport

// What a copy did, item by item: which item, what happened to it and, when it was not
// copied, why. The copy engine hands each item that is not copied to its CopyReport as it
// happens, and returns the whole list at the end; the front ends turn outcomes into their
// own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pcfs/listing_failure.h"
#include "transfer/file_type_tables.h"
#include "transfer/translator.h"

namespace tessaport {

enum class CopyItemResult : uint8_t {
  kCopied,
  kFailed,     // not copied, or copied and lost again (see CopyError::kMacWriteError)
  kSkipped,    // left out on purpose: neither a file nor a folder
  kCancelled,  // the item in transit when the copy was cancelled; nothing of it remains
};

// Why an item was not copied.
enum class CopyError : uint8_t {
  kNone,
  // Either way.
  kSameTarget,  // an earlier item of this copy wrote the same target (`name` from `detail`)
  kNotFileOrFolder,  // a pipe, a socket or a device (skipped)
  // Copies to the Macintosh.
  kNoMacName,             // the PC name (`name`) has no Mac Roman form
  kPcFolderUnreadable,    // the PC folder `name` could not be read, `listing` says why
  kFolderLink,            // the PC folder `name` is a link, never followed
  kPcFileNotOpened,       // also, to the PC: the PC file could not be made or named
  kNotInFormat,           // the file is not in the container format of `translator`
  kNotPcx,                // not a PCX picture
  kNotMonochromePcx,      // a PCX picture of more than one bit per pixel
  kPcReadError,           // the PC file failed or ended early, or its checksum did not match
  kMacFolderNotCreated,
  kMacFileNotCreated,     // the volume refused the new file (full, locked, damaged)
  kFileLocked,            // the file to replace is locked
  kMacWriteError,         // the volume refused the file's bytes, or the commit after them
  // Copies to the PC.
  kMacFolderUnreadable,   // the Macintosh folder `name` could not be listed, `listing` says why
  kNoMacRomanName,        // the translation carries the Macintosh name `name` (UTF-8) in
                          // Mac Roman, which lacks one of its characters
  kPcFolderIsLink,        // a link stands where a PC folder is to be made
  kMacFileNotOpened,
  kMacReadError,
  kPcWriteError,
};

struct CopyItemOutcome {
  // The item: a PC path, or a Macintosh path in colon syntax from the folder copied from
  // (UTF-8).
  std::string item;
  CopyItemResult result = CopyItemResult::kCopied;
  CopyError error = CopyError::kNone;
  // What the error names besides the item (see CopyError).
  std::string name{};
  std::string detail{};
  std::optional<ListingFailure> listing{};
  TranslatorId translator = TranslatorId::kDataFork;  // kNotInFormat
  // kMacWriteError as reported when changes failed to reach the volume: the files copied
  // since the last changes that did, lost with them (their own outcomes in the list turn to
  // failed; 0 when none were). 1 for every other outcome.
  uint32_t files = 1;
};

struct CopyOutcome {
  uint32_t filesCopied = 0;
  uint32_t failures = 0;  // items not copied because of a failure
  uint32_t skipped = 0;   // items left out on purpose
  bool cancelled = false;
  // Every item met, in order: files copied, and items not copied with why.
  std::vector<CopyItemOutcome> items;
  // Under Auto-Detect, the translation type the type tables gave the last file met (the
  // desktop program keeps it as the Manual type, as its Preferences dialog shows it).
  std::optional<TranslationType> detectedType;

  // The items not copied (failed, skipped, or cancelled in transit), in order.
  std::vector<const CopyItemOutcome*> NotCopied() const {
    std::vector<const CopyItemOutcome*> list;
    for (const CopyItemOutcome& item : items) {
      if (item.result != CopyItemResult::kCopied) list.push_back(&item);
    }
    return list;
  }
};

}  // namespace tessaport

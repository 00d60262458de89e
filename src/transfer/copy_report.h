// How a running copy reaches its front end: the progress of each item, Cancel, the items
// it does not copy as they happen, and (when the user names PC files) the path of each PC
// file. The desktop program and the command line both answer it through their Shell
// (ui/shell_copy_report.h); tests record it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/copy_outcome.h"
#include "transfer/preferences.h"
#include "transfer/translator.h"

namespace tessaport {

enum class CopyDirection : uint8_t { kToMac, kToPc };

// A file about to be copied, for the progress display.
struct CopyFileStart {
  CopyDirection direction;
  const Translator& translator;
  Translation setting;           // the copy's translation setting
  std::string_view description;  // the type table row's description of the file
  std::string_view name;         // the file's name (UTF-8)
};

class CopyReport {
 public:
  virtual ~CopyReport() = default;

  // The copy begins and ends (a progress display opens and closes).
  virtual void Started(CopyDirection direction) = 0;
  virtual void Finished() = 0;

  // The next item: a folder to make (its name, UTF-8) or a file to copy.
  virtual void FolderStarted(CopyDirection direction, std::string_view name) = 0;
  virtual void FileStarted(const CopyFileStart& file) = 0;
  // The file's progress: 0..`pieces`, then each piece written.
  virtual void SetRange(uint64_t pieces) = 0;
  virtual void SetPosition(uint64_t position) = 0;
  // True once the user asked to cancel. Asked between pieces and between items.
  [[nodiscard]] virtual bool CancelRequested() = 0;

  // An item that is not copied (failed or skipped), as it happens.
  virtual void NotCopied(const CopyItemOutcome& outcome) = 0;

  // Under PcFileNaming::kAsk: the path of the PC file to write for `name`, offered in
  // `folder`; nothing when the user declines.
  virtual std::optional<std::string> ChoosePcPath(std::string_view folder, std::string_view name) = 0;
};

}  // namespace tessaport

// The copy engine's record of what happens to each item: it keeps the outcome the copy
// returns, and hands each item not copied to the copy's report as it happens.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/copy_outcome.h"
#include "transfer/copy_report.h"
#include "transfer/transfer_status.h"

namespace tessaport {

class CopyLog {
 public:
  explicit CopyLog(CopyReport& report) : report_(report) {}

  // The item in hand, as outcomes name it.
  void SetItem(std::string item) { item_ = std::move(item); }
  const std::string& Item() const { return item_; }

  void Copied();
  // A failure of the item in hand; `name` and `detail` as the error describes them.
  void Failed(CopyError error, std::string name = {}, std::string detail = {});
  // A folder (`name`) that could not be listed, and why.
  void FolderUnreadable(CopyError error, std::string name, std::optional<ListingFailure> why);
  // A PC file a translator refused to read (a failed Prepare's status).
  void Refused(TransferStatus status, TranslatorId translator);
  void Skipped(CopyError error);
  void Cancelled();
  // Changes failed to reach the volume: the last `lost` files copied are lost with them.
  // Reported once, about the item in hand.
  void LostSince(uint32_t lost);

  // Under Auto-Detect: the type the tables gave the file in hand.
  void Detected(TranslationType type) { outcome_.detectedType = type; }
  uint32_t Failures() const { return outcome_.failures; }
  CopyOutcome Finish(bool cancelled) {
    outcome_.cancelled = cancelled;
    return std::move(outcome_);
  }

 private:
  void NotCopied(CopyItemOutcome outcome);

  CopyReport& report_;
  CopyOutcome outcome_;
  std::string item_;
};

}  // namespace tessaport

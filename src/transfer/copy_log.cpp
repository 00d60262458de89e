/*
 * Keeps the copy's counts and its list of item outcomes. Failures and skips go through NotCopied,
 * which also hands them to the report at once. Copies and cancels only enter the list. LostSince
 * turns files already recorded as copied back into failures when their changes did not reach the
 * volume.
 */
#include "transfer/copy_log.h"

namespace tessaport {

void CopyLog::Copied() {
  ++outcome_.filesCopied;
  // A copied file is not handed to the report, only added to the list.
  outcome_.items.push_back({item_, CopyItemResult::kCopied});
}

void CopyLog::NotCopied(CopyItemOutcome outcome) {
  if (outcome.result == CopyItemResult::kFailed) ++outcome_.failures;
  if (outcome.result == CopyItemResult::kSkipped) ++outcome_.skipped;
  // The report sees the outcome before it is moved into the list, which would leave it empty.
  report_.NotCopied(outcome);
  outcome_.items.push_back(std::move(outcome));
}

void CopyLog::Failed(CopyError error, std::string name, std::string detail) {
  NotCopied({item_, CopyItemResult::kFailed, error, std::move(name), std::move(detail)});
}

void CopyLog::FolderUnreadable(CopyError error, std::string name,
                               std::optional<ListingFailure> why) {
  NotCopied({item_, CopyItemResult::kFailed, error, std::move(name), {}, why});
}

void CopyLog::Refused(TransferStatus status, TranslatorId translator) {
  // Any status the switch does not name is reported as a PC read error.
  CopyItemOutcome outcome{item_, CopyItemResult::kFailed, CopyError::kPcReadError};
  switch (status) {
    case TransferStatus::kNotMacBinary:
    case TransferStatus::kNotBinHex:
    case TransferStatus::kNotAppleSingle:
      outcome.error = CopyError::kNotInFormat;
      // The translator is kept only for kNotInFormat, where the message names the format.
      outcome.translator = translator;
      break;
    case TransferStatus::kNotPcx:
      outcome.error = CopyError::kNotPcx;
      break;
    case TransferStatus::kNotMonochromePcx:
      outcome.error = CopyError::kNotMonochromePcx;
      break;
    default:
      break;
  }
  NotCopied(std::move(outcome));
}

void CopyLog::Skipped(CopyError error) {
  NotCopied({item_, CopyItemResult::kSkipped, error});
}

// A cancelled item is neither counted nor handed to the report.
void CopyLog::Cancelled() { outcome_.items.push_back({item_, CopyItemResult::kCancelled}); }

void CopyLog::LostSince(uint32_t lost) {
  CopyItemOutcome outcome{item_, CopyItemResult::kFailed, CopyError::kMacWriteError};
  outcome.files = lost;
  report_.NotCopied(outcome);
  // With nothing lost, the failure is a new entry for the item in hand.
  if (lost == 0) {
    ++outcome_.failures;
    outcome_.items.push_back(std::move(outcome));
    return;
  }
  // The files lost turn from copied to failed, the latest first.
  outcome_.filesCopied -= lost;
  outcome_.failures += lost;
  for (auto it = outcome_.items.rbegin(); it != outcome_.items.rend() && lost > 0; ++it) {
    if (it->result != CopyItemResult::kCopied) continue;
    it->result = CopyItemResult::kFailed;
    it->error = CopyError::kMacWriteError;
    --lost;
  }
}

}  // namespace tessaport

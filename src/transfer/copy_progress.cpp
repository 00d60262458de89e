#include "transfer/copy_progress.h"

#include <algorithm>

namespace tessaport {

void CopyProgress::Start(uint64_t pieces) {
  range_ = pieces;
  position_ = 0;
  report_.SetRange(range_);
  report_.SetPosition(0);
}

bool CopyProgress::Step() {
  // Translations that grow their input (BinHex, text) write more pieces than the file has:
  // the bar stays full.
  if (position_ < range_) report_.SetPosition(++position_);
  return !Cancelled();
}

bool CopyProgress::Cancelled() {
  if (!cancelled_) cancelled_ = report_.CancelRequested();
  return cancelled_;
}

}  // namespace tessaport

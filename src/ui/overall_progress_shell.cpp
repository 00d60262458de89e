#include "ui/overall_progress_shell.h"

#include <algorithm>

namespace tessaport {

void OverallProgressShell::OpenProgress(std::string_view heading) {
  shell_.OpenProgress(heading);
  shell_.SetProgressRange(std::max<uint64_t>(pieces_, 1));
}

void OverallProgressShell::SetProgressItem(std::string_view line) {
  line_ = line;
  ShowItem();
}

void OverallProgressShell::ShowItem() {
  if (files_ == 0) {
    shell_.SetProgressItem(line_);
    return;
  }
  // An item line comes before its file's bar starts: it is about the file to come.
  const uint64_t number = std::min(started_ + 1, files_);
  shell_.SetProgressItem(line_ + "\nFile " + std::to_string(number) + " of " + std::to_string(files_));
}

void OverallProgressShell::SetProgressRange(uint64_t maximum) {
  done_ += current_;
  current_ = maximum;
  ++started_;
}

void OverallProgressShell::SetProgressPosition(uint64_t position) {
  shell_.SetProgressPosition(std::min(done_ + std::min(position, current_), pieces_));
}

}  // namespace tessaport

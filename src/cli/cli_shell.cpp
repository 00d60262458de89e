/*
 * Shows the copy engine's messages and progress on standard error. ShowMessage first erases any
 * bar line and then prints one prefixed line. SetProgressItem and SetProgressPosition redraw the
 * bar in place after a carriage return, and ClearLine erases it once it has been shown.
 */
#include "cli/cli_shell.h"

#include <algorithm>

namespace tessaport {

namespace {
constexpr size_t kBarWidth = 24;
constexpr size_t kItemWidth = 50;
}  // namespace

MessageAnswer CliShell::ShowMessage(const Message& message) {
  ClearLine();
  err_ << "tessaport-cli: ";
  if (!message.item.empty()) err_ << '\'' << message.item << "': ";
  err_ << message.text << '\n';
  // No question is asked: a message with only an OK button answers kOk, and any other button set
  // answers kCancel.
  return message.buttons == MessageButtons::kOk ? MessageAnswer::kOk : MessageAnswer::kCancel;
}

void CliShell::SetProgressItem(std::string_view line) {
  item_ = std::string(line.substr(0, kItemWidth));
  SetProgressPosition(0);
}

void CliShell::SetProgressPosition(uint64_t position) {
  if (!drawProgress_) return;
  const size_t filled =
      range_ == 0 ? 0 : static_cast<size_t>(std::min(position, range_) * kBarWidth / range_);
  err_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
       << item_ << "\x1b[K" << std::flush;
  lineShown_ = true;
}

void CliShell::ClearLine() {
  if (!lineShown_) return;
  err_ << "\r\x1b[K" << std::flush;
  lineShown_ = false;
}

}  // namespace tessaport

// The copy engine's Shell on the command line: messages go to standard error as
// "tessaport-cli: <text>", or "tessaport-cli: '<item>': <text>" when about one item, a progress bar is drawn on standard error when it is a terminal
// (nothing otherwise), and no question is ever asked: the options decide.
#pragma once

#include <ostream>
#include <string>

#include "cli/interrupt_signals.h"
#include "transfer/shell.h"

namespace tessaport {

class CliShell : public Shell {
 public:
  // `drawProgress`: standard error is a terminal. `interrupts` (may be null) is the
  // command's Cancel: Ctrl-C or SIGTERM.
  CliShell(std::ostream& errors, bool drawProgress, const InterruptSignals* interrupts = nullptr)
      : err_(errors), drawProgress_(drawProgress), interrupts_(interrupts) {}

  MessageAnswer ShowMessage(const Message& message) override;
  // Never asked: the command line names its files itself.
  std::optional<std::string> AskSaveFile(const SaveFileRequest&) override { return std::nullopt; }
  void OpenProgress(std::string_view) override {}
  void SetProgressItem(std::string_view line) override;
  void SetProgressRange(uint64_t maximum) override { range_ = maximum; }
  void SetProgressPosition(uint64_t position) override;
  bool CancelRequested() override { return interrupts_ != nullptr && interrupts_->Received(); }
  void CloseProgress() override { ClearLine(); }
  void SetWaitCursor(bool) override {}

 private:
  void ClearLine();

  std::ostream& err_;
  bool drawProgress_;
  const InterruptSignals* interrupts_;
  bool lineShown_ = false;
  std::string item_;
  uint64_t range_ = 0;
};

}  // namespace tessaport

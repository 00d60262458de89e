// The desktop program names the item in every failure of a copy of several: this Shell
// passes everything on to the program's own and writes the item a message is about (see
// Message::item) under the message's text.
#pragma once

#include "transfer/shell.h"

namespace tessaport {

class ItemNamingShell : public Shell {
 public:
  explicit ItemNamingShell(Shell& shell) : shell_(shell) {}

  MessageAnswer ShowMessage(const Message& message) override;
  std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override {
    return shell_.AskSaveFile(request);
  }
  void OpenProgress(std::string_view heading) override { shell_.OpenProgress(heading); }
  void SetProgressItem(std::string_view line) override { shell_.SetProgressItem(line); }
  void SetProgressRange(uint64_t maximum) override { shell_.SetProgressRange(maximum); }
  void SetProgressPosition(uint64_t position) override { shell_.SetProgressPosition(position); }
  bool CancelRequested() override { return shell_.CancelRequested(); }
  void CloseProgress() override { shell_.CloseProgress(); }
  void SetWaitCursor(bool waiting) override { shell_.SetWaitCursor(waiting); }

 private:
  Shell& shell_;
};

}  // namespace tessaport

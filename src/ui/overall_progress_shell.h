// The progress of a copy of many files as a whole: the copy engine's bar runs over one file
// at a time; this Shell turns it into one bar over the pieces of every file of the copy
// (counted by a walk before the copy), and adds "File N of M" under the item line. Every
// other call passes on unchanged.
#pragma once

#include <string>

#include "transfer/shell.h"

namespace tessaport {

class OverallProgressShell : public Shell {
 public:
  // `files` and `pieces`: what the copy will move (pieces as the engine counts them).
  OverallProgressShell(Shell& shell, uint64_t files, uint64_t pieces)
      : shell_(shell), files_(files), pieces_(pieces) {}

  void OpenProgress(std::string_view heading) override;
  void SetProgressItem(std::string_view line) override;
  // A file starts: its bar's range.
  void SetProgressRange(uint64_t maximum) override;
  void SetProgressPosition(uint64_t position) override;

  MessageAnswer ShowMessage(const Message& message) override { return shell_.ShowMessage(message); }
  std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override {
    return shell_.AskSaveFile(request);
  }
  bool CancelRequested() override { return shell_.CancelRequested(); }
  void CloseProgress() override { shell_.CloseProgress(); }
  void SetWaitCursor(bool waiting) override { shell_.SetWaitCursor(waiting); }

 private:
  void ShowItem();

  Shell& shell_;
  uint64_t files_;
  uint64_t pieces_;
  uint64_t started_ = 0;   // files begun
  uint64_t done_ = 0;      // pieces of the files before the current one
  uint64_t current_ = 0;   // the current file's range
  std::string line_;       // the engine's item line
};

}  // namespace tessaport

// A copy's report shown through a Shell: the progress dialog (its heading, an item line per
// folder or file, the bar, Cancel), the wait cursor while the copy runs, a "Status" box for
// each item not copied (the Message names the item; the Shell decides how to show it), and
// the save dialog when the user names PC files. The desktop program and tessaport-cli both
// report copies through it, each with its own Shell.
#pragma once

#include "transfer/copy_report.h"
#include "transfer/shell.h"

namespace tessaport {

class ShellCopyReport : public CopyReport {
 public:
  explicit ShellCopyReport(Shell& shell) : shell_(shell) {}

  void Started(CopyDirection direction) override;
  void Finished() override;
  void FolderStarted(CopyDirection direction, std::string_view name) override;
  void FileStarted(const CopyFileStart& file) override;
  void SetRange(uint64_t pieces) override { shell_.SetProgressRange(pieces); }
  void SetPosition(uint64_t position) override { shell_.SetProgressPosition(position); }
  bool CancelRequested() override { return shell_.CancelRequested(); }
  void NotCopied(const CopyItemOutcome& outcome) override;
  std::optional<std::string> ChoosePcPath(std::string_view folder, std::string_view name) override;

 private:
  Shell& shell_;
};

}  // namespace tessaport

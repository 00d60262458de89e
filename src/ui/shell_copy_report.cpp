/*
 * Turns the copy engine's report calls into Shell actions. Started sets the wait cursor and opens
 * the progress dialog, and Finished undoes both in reverse. Each folder or file sets the dialog's
 * item line.
 */
#include "ui/shell_copy_report.h"

#include "ui/copy_texts.h"

namespace tessaport {

void ShellCopyReport::Started(CopyDirection direction) {
  shell_.SetWaitCursor(true);
  shell_.OpenProgress(copy_text::Heading(direction));
}

void ShellCopyReport::Finished() {
  shell_.CloseProgress();
  shell_.SetWaitCursor(false);
}

void ShellCopyReport::FolderStarted(CopyDirection direction, std::string_view name) {
  shell_.SetProgressItem(copy_text::FolderLine(direction, name));
}

void ShellCopyReport::FileStarted(const CopyFileStart& file) {
  shell_.SetProgressItem(copy_text::ItemLine(file));
}

void ShellCopyReport::NotCopied(const CopyItemOutcome& outcome) {
  // The box's answer is not used, so it is discarded.
  static_cast<void>(
      shell_.ShowMessage(copy_text::StatusMessage(copy_text::OutcomeText(outcome), outcome.item)));
}

std::optional<std::string> ShellCopyReport::ChoosePcPath(std::string_view folder,
                                                         std::string_view name) {
  // The wait cursor is lifted while the user works the save dialog, then restored for the rest of
  // the copy.
  shell_.SetWaitCursor(false);
  std::optional<std::string> chosen = shell_.AskSaveFile(copy_text::SaveRequest(folder, name));
  shell_.SetWaitCursor(true);
  return chosen;
}

}  // namespace tessaport

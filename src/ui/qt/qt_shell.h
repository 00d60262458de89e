// The Shell of the desktop program: message boxes, the save dialog, the progress dialog
// and the wait cursor. Calls may come from a worker thread (a long operation runs off the
// UI thread); they are carried out on the UI thread, the caller waiting for the answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <functional>

#include "transfer/shell.h"

namespace tessaport {

// Runs `task` on the thread of `context` (the UI thread) and waits for it to end.
void RunOnUiThread(QObject* context, const std::function<void()>& task);
// Runs `work` on a thread of its own while the UI thread goes on handling events (the
// windows keep painting), and returns when it has ended. Called on the UI thread.
void RunBesideUiThread(const std::function<void()>& work);

class QtShell : public QObject, public Shell {
  Q_OBJECT

 public:
  explicit QtShell(QWidget* owner);

  MessageAnswer ShowMessage(const Message& message) override;
  std::optional<std::string> AskSaveFile(const SaveFileRequest& request) override;
  void OpenProgress(std::string_view heading) override;
  void SetProgressItem(std::string_view line) override;
  void SetProgressRange(uint64_t maximum) override;
  void SetProgressPosition(uint64_t position) override;
  bool CancelRequested() override { return cancelled_.load(); }
  void CloseProgress() override;
  void SetWaitCursor(bool waiting) override;

  // The progress dialog while it is open (for tests and screenshots), else null.
  QProgressDialog* Progress() const { return progress_; }

 signals:
  // The progress dialog's item line or bar changed (on the UI thread).
  void ProgressUpdated();

 private:
  void OnUiThread(const std::function<void()>& task) { RunOnUiThread(this, task); }

  QWidget* owner_;
  QPointer<QProgressDialog> progress_;
  std::atomic<bool> cancelled_{false};
  uint64_t progressMaximum_ = 1;
  int waitCursors_ = 0;
};

}  // namespace tessaport

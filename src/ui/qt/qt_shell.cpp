/*
 * Carries out the Shell's message boxes, save dialog, progress dialog and wait cursor with Qt
 * widgets, running each request through RunOnUiThread on the thread that owns the QtShell. A
 * worker thread started by RunBesideUiThread is blocked until the UI thread has run the request,
 * so values captured by reference stay valid. OpenProgress creates the dialog when none is open,
 * and CloseProgress clears progress_, after which item, range and position calls do nothing. The
 * Cancel button only sets cancelled_, which the worker polls through CancelRequested. waitCursors_
 * counts nested wait cursors, and ShowMessage reads it.
 */
#include "ui/qt/qt_shell.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <climits>
#include <thread>

namespace tessaport {

namespace {

QString FromUtf8(std::string_view text) {
  // The length is passed explicitly, so a view that is not null-terminated is converted only
  // within its bounds.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kStop: return QMessageBox::Critical;
    case MessageIcon::kExclamation: return QMessageBox::Warning;
    case MessageIcon::kQuestion: return QMessageBox::Question;
    case MessageIcon::kInformation: return QMessageBox::Information;
    case MessageIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk: return QMessageBox::Ok;
    case MessageButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// Every result other than Yes, No and Ok, such as Cancel, becomes kCancel.
MessageAnswer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Yes: return MessageAnswer::kYes;
    case QMessageBox::No: return MessageAnswer::kNo;
    case QMessageBox::Ok: return MessageAnswer::kOk;
    default: return MessageAnswer::kCancel;
  }
}

// The bar counts in int: larger counts are scaled down.
int BarValue(uint64_t value, uint64_t maximum) {
  if (maximum <= static_cast<uint64_t>(INT_MAX)) return static_cast<int>(value);
  // Example: maximum 5,000,000,000 gives a divisor of 5,000,000,000 / 2,147,483,647 + 1 = 3, so
  // the bar's maximum becomes 1,666,666,666, and each position is divided by the same 3.
  return static_cast<int>(value / (maximum / INT_MAX + 1));
}

}  // namespace

void RunOnUiThread(QObject* context, const std::function<void()>& task) {
  // On the owning thread the task runs directly, because a blocking queued call to one's own
  // thread would wait on itself forever.
  if (QThread::currentThread() == context->thread()) {
    task();
  } else {
    // Blocks the caller until the UI thread has run the task.
    QMetaObject::invokeMethod(context, task, Qt::BlockingQueuedConnection);
  }
}

void RunBesideUiThread(const std::function<void()>& work) {
  QEventLoop loop;
  // While the UI thread sits in loop.exec, this nested loop serves the worker's blocking
  // RunOnUiThread calls.
  std::thread worker([&] {
    work();
    // The quit is queued to the loop's thread, so the loop ends only after the work has finished;
    // join then returns at once.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
}

// Parented to the owner widget, so it is destroyed with it.
QtShell::QtShell(QWidget* owner) : QObject(owner), owner_(owner) {}

MessageAnswer QtShell::ShowMessage(const Message& message) {
  MessageAnswer answer = MessageAnswer::kCancel;
  OnUiThread([&] {
    QMessageBox box(BoxIcon(message.icon), FromUtf8(message.caption), FromUtf8(message.text),
                    BoxButtons(message.buttons), owner_);
    if (message.buttons == MessageButtons::kYesNoCancel) box.setDefaultButton(QMessageBox::Yes);
    // The wait cursor of a running operation must not hide the arrow over the question.
    const bool waiting = waitCursors_ > 0;
    // Pushes an arrow over the wait cursor for the life of the box; the restore below pops exactly
    // this one override.
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    answer = AnswerOf(box.exec());
    if (waiting) QApplication::restoreOverrideCursor();
  });
  return answer;
}

std::optional<std::string> QtShell::AskSaveFile(const SaveFileRequest& request) {
  std::optional<std::string> path;
  OnUiThread([&] {
    QStringList filters;
    // Only the labels are handed to Qt, which takes the patterns from the parentheses in each
    // label.
    for (const FileFilter& filter : request.filters) filters << FromUtf8(filter.label);
    QFileDialog dialog(owner_, FromUtf8(request.title), FromUtf8(request.initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.selectFile(FromUtf8(request.initialName));
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // nullopt when the dialog is cancelled or nothing is selected.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      path = dialog.selectedFiles().front().toStdString();
    }
  });
  return path;
}

void QtShell::OpenProgress(std::string_view heading) {
  // Reset on the calling thread before the dialog appears, so a Cancel from an earlier operation
  // cannot stop this one.
  cancelled_ = false;
  OnUiThread([this, title = FromUtf8(heading)] {
    if (progress_ == nullptr) {
      progress_ = new QProgressDialog(owner_);
      progress_->setWindowTitle("Tessaport");
      progress_->setWindowModality(Qt::WindowModal);
      // With auto-close and auto-reset off, reaching the maximum neither hides nor rewinds the
      // dialog; it stays until CloseProgress.
      progress_->setAutoClose(false);
      progress_->setAutoReset(false);
      progress_->setMinimumDuration(0);
      progress_->setMinimumWidth(420);
      connect(progress_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    }
    progress_->setLabelText(title + "\n\n");
    // The heading is kept on the dialog so SetProgressItem can rebuild the label as heading plus
    // item line.
    progress_->setProperty("heading", title);
    // A range of 0 to 1 stands until SetProgressRange gives the real maximum.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progressMaximum_ = 1;
    progress_->show();
  });
}

void QtShell::SetProgressItem(std::string_view line) {
  OnUiThread([this, item = FromUtf8(line)] {
    if (progress_ != nullptr) {
      progress_->setLabelText(progress_->property("heading").toString() + "\n" + item);
      emit ProgressUpdated();
    }
  });
}

void QtShell::SetProgressRange(uint64_t maximum) {
  OnUiThread([this, maximum] {
    progressMaximum_ = maximum;
    if (progress_ != nullptr) {
      // The maximum is scaled by BarValue exactly as positions will be, so the last position fills
      // the bar.
      progress_->setRange(0, BarValue(maximum, maximum));
      progress_->setValue(0);
    }
  });
}

void QtShell::SetProgressPosition(uint64_t position) {
  OnUiThread([this, position] {
    if (progress_ != nullptr) {
      progress_->setValue(BarValue(position, progressMaximum_));
      emit ProgressUpdated();
    }
  });
}

void QtShell::CloseProgress() {
  OnUiThread([this] {
    // Deletion waits for the event loop; the pointer is cleared now so later progress calls skip
    // the dialog.
    if (progress_ != nullptr) progress_->deleteLater();
    progress_ = nullptr;
  });
}

void QtShell::SetWaitCursor(bool waiting) {
  OnUiThread([this, waiting] {
    if (waiting) {
      ++waitCursors_;
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitCursors_ > 0) {
      --waitCursors_;
      QApplication::restoreOverrideCursor();
    }
  });
}

}  // namespace tessaport

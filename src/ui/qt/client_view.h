// The client window on screen: the Macintosh list on the left and the PC list on the right,
// each under its caption and over its status line, with the two copy buttons between them.
// It shows a ClientWindow and hands the user's clicks to it through `run`, which carries
// out long operations off the UI thread.
#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "ui/client_window.h"
#include "ui/qt/file_list_view.h"

namespace tessaport {

class ClientView : public QWidget {
  Q_OBJECT

 public:
  // Runs an action and answers true, or answers false when another is still running.
  using Runner = std::function<bool(std::function<void()>)>;

  ClientView(ClientWindow& client, Runner run, QWidget* parent);

  // Shows the client window's lists, selections, status lines and buttons again.
  void Refresh();

  FileListView* MacView() const { return macView_; }
  FileListView* PcView() const { return pcView_; }
  QToolButton* CopyToMacButton() const { return copyToMac_; }
  QToolButton* CopyToPcButton() const { return copyToPc_; }

 signals:
  // The command state flags may have changed.
  void StateChanged();

 private:
  void Run(const std::function<void()>& action);
  void SelectionEdited(ListSide side);

  ClientWindow& client_;
  Runner run_;
  FileListView* macView_;
  FileListView* pcView_;
  QLabel* macStatus_;
  QLabel* pcStatus_;
  QToolButton* copyToMac_;
  QToolButton* copyToPc_;
};

}  // namespace tessaport

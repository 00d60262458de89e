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
#include "ui/main_commands.h"
#include "ui/qt/file_list_view.h"
#include "ui/qt/pc_folder_watcher.h"

namespace tessaport {

class ClientView : public QWidget {
  Q_OBJECT

 public:
  // Runs an action and answers true, or answers false when another is still running.
  using Runner = std::function<bool(std::function<void()>)>;

  ClientView(ClientWindow& client, Runner run, QWidget* parent);

  // Shows the client window's lists, selections, status lines and buttons again.
  void Refresh();
  // The Refresh command: both lists read again, selections and scroll positions kept.
  void RefreshLists();
  PcFolderWatcher* Watcher() const { return watcher_; }
  // Both lists as names alone or in the details view.
  void SetDetailsView(bool details);

  FileListView* MacView() const { return macView_; }
  FileListView* PcView() const { return pcView_; }
  QToolButton* CopyToMacButton() const { return copyToMac_; }
  QToolButton* CopyToPcButton() const { return copyToPc_; }

 signals:
  // The command state flags may have changed.
  void StateChanged();
  // A key of a list asks for a command of the main window.
  void CommandRequested(CommandId id);
  // The context menu of a list, at `global` on the screen.
  void ContextMenuRequested(ListSide side, QPoint global);

 private:
  void Run(const std::function<void()>& action);
  void SelectionEdited(ListSide side);
  // Runs `refill` and shows the lists again where they were scrolled to.
  void RefillInPlace(const std::function<void()>& refill, bool retryLater);

  ClientWindow& client_;
  Runner run_;
  FileListView* macView_;
  FileListView* pcView_;
  QLabel* macStatus_;
  QLabel* pcStatus_;
  QToolButton* copyToMac_;
  QToolButton* copyToPc_;
  PcFolderWatcher* watcher_;
};

}  // namespace tessaport

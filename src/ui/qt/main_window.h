// The main window: title "Tessaport", the toolbar, the client window, and the dialogs of
// the commands. Long operations (a scan, opening a volume, a copy, a delete) run on a
// worker thread while the window keeps painting; input to the window waits until they end,
// and the progress dialog's Cancel reaches them.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <map>

#include "ui/client_window.h"
#include "ui/main_commands.h"
#include "ui/qt/client_view.h"
#include "ui/qt/dialogs.h"
#include "ui/qt/qt_settings_store.h"
#include "ui/qt/qt_shell.h"
#include "ui/session_copy_engine.h"
#include "ui/volume_mac_writer.h"

namespace tessaport {

class MainWindow : public QMainWindow, public UiDialogs {
  Q_OBJECT

 public:
  MainWindow(QtSettingsStore& settings, MacVolumeSession& session);
  ~MainWindow() override;

  // Start-up: attaches `images`, shows the Volume list and the PC folder `pcFolder`. False
  // when the program cannot run.
  bool Start(const std::vector<std::string>& images, const std::string& pcFolder);
  // Opens the first volume on the first of `images` that holds one (images opened from a
  // file manager).
  void OpenFirstVolumeOf(const std::vector<std::string>& images);

  // Carries out a command as its button does.
  void RunCommandId(CommandId id);
  // Runs `action` on the client window as a long operation, then shows the lists again.
  void RunOnClient(const std::function<void(ClientWindow&)>& action);
  void AttachImagesCommand();
  void NewImageCommand();
  // Runs `work` on a worker thread and returns when it has ended; false (nothing run) while
  // another operation runs.
  bool RunBusy(const std::function<void()>& work);
  bool Busy() const { return busy_; }

  ClientWindow& Client() { return client_; }
  ClientView* View() const { return view_; }
  QtShell& Shell() { return shell_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QAction* Action(CommandId id) const;

  // UiDialogs: called from the worker, shown on the UI thread.
  std::optional<std::string> AskNewFolderName(const NewFolderRequest& request) override;
  bool EditPreferences(PreferencesForm& form) override;
  bool EditMacInfo(MacInfoForm& form) override;
  bool EditPcInfo(PcInfoForm& form) override;
  void InspectResources(ResourceBrowser& inspector) override;
  void EditFormat(FormatEditor& editor, const std::function<void()>& format) override;
  void ShowAbout() override;
  void ShowHelp() override;
  void CloseMainWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildToolBar();
  QAction* AddCommand(CommandId id, const QString& icon);
  void UpdateCommandState();
  void Shutdown();
  // The Details View switch of the toolbar, as stored.
  void AddDetailsViewSwitch();

  QtSettingsStore& settings_;
  MacVolumeSession& session_;
  // The copies and the Macintosh list's writes, on the session's volume.
  SessionCopyEngine copyEngine_;
  VolumeMacWriter macWriter_;
  QtShell shell_;
  ClientWindow client_;
  ClientView* view_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::map<CommandId, QAction*> actions_;
  QPointer<HelpWindow> help_;
  bool busy_ = false;
  bool closeRequested_ = false;
  bool shutDown_ = false;
  QTimer* geometrySaver_ = nullptr;  // stores the window's geometry once it stops changing
};

}  // namespace tessaport

/*
 * Runs the program's main window. It wires the client window to the settings store, the copy
 * engine and the Macintosh writer, builds the toolbar from kToolbarLayout, and keeps each action's
 * enabled state in step with the client's command flags. Commands from the toolbar, the context
 * menu and the view go through RunBusy, which runs the work beside the UI thread while busy_ is
 * set. Meanwhile the application-wide event filter drops user input to this window. Dialogs
 * requested by the worker are shown through RunOnUiThread and their result is passed back.
 * Geometry is saved once moves settle and again at the single shutdown.
 */
#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "ui/new_disk_image.h"
#include "ui/qt/format_dialog.h"
#include "ui/qt/icons.h"
#include "ui/qt/list_context_menu.h"
#include "ui/qt/item_dialogs.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The user's digit grouping, from the locale.
NumberGrouping LocaleGrouping() {
  const QLocale locale;
  NumberGrouping grouping;
  // The separator is left empty when the locale's number options omit group separators; otherwise
  // it is the locale's own group separator.
  grouping.separator = locale.numberOptions() & QLocale::OmitGroupSeparator
                           ? std::string()
                           : locale.groupSeparator().toStdString();
  return grouping;
}

const char* IconName(CommandId id) {
  switch (id) {
    case CommandId::kDelete: return "delete";
    case CommandId::kProperties: return "properties";
    case CommandId::kFormat: return "format";
    case CommandId::kHelp: return "help";
    case CommandId::kScan: return "scan";
    case CommandId::kNewFolder: return "new-folder";
    case CommandId::kPreferences: return "preferences";
    case CommandId::kExit: return "exit";
    case CommandId::kInspector: return "resource-viewer";
    // Commands without an icon of their own, such as the copies, fall back to the "file" icon.
    default: return "file";
  }
}

// The event types swallowed while an operation runs; paint, resize and timer events are not
// listed, so the window keeps drawing.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// Shows a dialog made of `args` and the window modally on the UI thread; true when it was
// accepted.
template <typename Dialog, typename... Args>
bool ExecOnUiThread(QWidget* window, Args&&... args) {
  // `args` are passed on as lvalues, not forwarded, so the reference parameters of the dialogs
  // bind to the caller's own form, shell and inspector.
  bool accepted = false;
  RunOnUiThread(window, [&] {
    Dialog dialog(args..., window);
    accepted = dialog.exec() == QDialog::Accepted;
  });
  return accepted;
}

}  // namespace

MainWindow::MainWindow(QtSettingsStore& settings, MacVolumeSession& session)
    : settings_(settings),
      session_(session),
      macWriter_(session),
      shell_(this),
      client_(shell_, session_, settings_) {
  client_.SetCopyEngine(&copyEngine_);
  client_.SetImagesChanged([this](const std::vector<std::string>& paths) { settings_.WriteImages(paths); });
  session_.SetWriter(&macWriter_);
  setWindowTitle("Tessaport");
  setWindowIcon(ProgramIcon("tessaport"));
  setObjectName("mainWindow");
  client_.SetNumberGrouping(LocaleGrouping());
  // The view's long work is routed through RunBusy as well, so it shares busy_ with the commands
  // and cannot overlap them.
  view_ = new ClientView(client_, [this](std::function<void()> work) { return RunBusy(work); }, this);
  setCentralWidget(view_);
  BuildToolBar();
  connect(view_, &ClientView::StateChanged, this, &MainWindow::UpdateCommandState);
  connect(view_, &ClientView::CommandRequested, this, &MainWindow::RunCommandId);
  connect(view_, &ClientView::ContextMenuRequested, this, [this](ListSide side, QPoint at) {
    // No context menu while an operation runs, in line with the input that the event filter
    // blocks.
    if (busy_) return;
    QMenu menu(this);
    FillListMenu(menu, *this, side);
    menu.exec(at);
  });
  // The filter sees every widget's events; eventFilter keeps only those whose window() is this
  // one, so dialogs and the progress window, which are their own windows, pass untouched.
  qApp->installEventFilter(this);
  // Default size used when no geometry is stored; restoreGeometry with an empty array changes
  // nothing.
  resize(960, 600);
  restoreGeometry(settings_.ReadWindowGeometry());  // where the user left it
  // The timer is created only after restoreGeometry, so move and resize events before this point
  // see a null timer and save nothing.
  geometrySaver_ = new QTimer(this);
  geometrySaver_->setSingleShot(true);
  // Each move or resize restarts the 500 ms single shot, so a drag writes the geometry once, half
  // a second after it stops.
  geometrySaver_->setInterval(500);
  connect(geometrySaver_, &QTimer::timeout, this, [this] { settings_.WriteWindowGeometry(saveGeometry()); });
  UpdateCommandState();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  Shutdown();
}

// The object name is "command" plus the enum's number; actions_ keeps the action so that
// UpdateCommandState and the event filter can reach it by id.
QAction* MainWindow::AddCommand(CommandId id, const QString& icon) {
  auto* action = new QAction(ProgramIcon(icon), Text(ToolTipText(id)), this);
  action->setToolTip(Text(ToolTipText(id)));
  action->setObjectName(QString("command%1").arg(static_cast<int>(id)));
  connect(action, &QAction::triggered, this, [this, id] { RunCommandId(id); });
  actions_[id] = action;
  return action;
}

void MainWindow::BuildToolBar() {
  toolBar_ = addToolBar("Commands");
  toolBar_->setObjectName("toolBar");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

  // Disk images first: attaching and making them.
  auto* attach = new QAction(ProgramIcon("attach-image"), "Attach Disk Image...", this);
  // Attach, Detach and New are plain actions outside actions_, so UpdateCommandState never
  // disables them; the context menu finds Detach by its object name.
  attach->setObjectName("attachImage");
  attach->setShortcut(QKeySequence::Open);
  connect(attach, &QAction::triggered, this, &MainWindow::AttachImagesCommand);
  auto* create = new QAction(ProgramIcon("new-image"), "New Disk Image...", this);
  create->setObjectName("newImage");
  create->setShortcut(QKeySequence::New);
  connect(create, &QAction::triggered, this, &MainWindow::NewImageCommand);
  auto* detach = new QAction(ProgramIcon("detach-image"), "Detach Disk Image", this);
  detach->setObjectName("detachImage");
  connect(detach, &QAction::triggered, this, [this] {
    // The view is refreshed only when RunBusy actually ran the detach; the detach result itself is
    // dropped.
    if (RunBusy([this] { static_cast<void>(client_.DetachImage()); })) view_->Refresh();
  });
  toolBar_->addAction(attach);
  toolBar_->addAction(detach);
  toolBar_->addAction(create);
  AddDetailsViewSwitch();

  // The commands in their order; a run of separators becomes one wider gap.
  size_t pendingSeparators = 0;
  // Null entries are counted and flushed just before the next command: one null gives a separator,
  // and two give a separator plus a 12-pixel gap widget. Nulls after the last command add nothing.
  for (const std::optional<CommandId>& entry : kToolbarLayout) {
    if (!entry) {
      ++pendingSeparators;
      continue;
    }
    if (pendingSeparators > 0) {
      toolBar_->addSeparator();
      if (pendingSeparators > 1) {
        auto* gap = new QWidget(toolBar_);
        gap->setFixedWidth(static_cast<int>(pendingSeparators) * 6);
        toolBar_->addWidget(gap);
      }
      pendingSeparators = 0;
    }
    toolBar_->addAction(AddCommand(*entry, IconName(*entry)));
  }
  // Shortcuts are set after the loop because these actions exist only once AddCommand has made
  // them.
  actions_[CommandId::kDelete]->setShortcut(QKeySequence::Delete);
  actions_[CommandId::kHelp]->setShortcut(QKeySequence::HelpContents);
  actions_[CommandId::kExit]->setShortcut(QKeySequence::Quit);
  // Refresh reads both lists again (F5 with it, as file managers have it).
  auto* refresh = new QAction("Refresh", this);
  refresh->setObjectName("refresh");
  refresh->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5)});
  connect(refresh, &QAction::triggered, view_, &ClientView::RefreshLists);
  // Added to the window rather than the toolbar, so its shortcuts work without a button; the
  // context menu looks it up by object name.
  addAction(refresh);

  // The About box hangs off the Help button's menu.
  auto* about = AddCommand(CommandId::kAbout, "tessaport");
  auto* helpMenu = new QMenu(this);
  helpMenu->addAction(actions_[CommandId::kHelp]);
  helpMenu->addAction(about);
  // About is registered through AddCommand, so it follows command state, but it is placed only in
  // this menu. The menu is attached only if the toolbar gives back a QToolButton for Help.
  if (auto* helpButton = qobject_cast<QToolButton*>(toolBar_->widgetForAction(actions_[CommandId::kHelp]))) {
    helpButton->setMenu(helpMenu);
    helpButton->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

void MainWindow::AddDetailsViewSwitch() {
  static constexpr std::string_view kDetailsViewName = "DetailsView";
  auto* details = new QAction(ProgramIcon("details-view"), "Details View", this);
  details->setObjectName("detailsView");
  details->setCheckable(true);
  // A missing setting reads as 0 (off); any nonzero stored value turns the details view on.
  const bool stored = settings_.ReadValue(kDetailsViewName).value_or(0) != 0;
  details->setChecked(stored);
  view_->SetDetailsView(stored);
  connect(details, &QAction::toggled, this, [this](bool on) {
    view_->SetDetailsView(on);
    const SettingsValue value{kDetailsViewName, on ? 1u : 0u};
    static_cast<void>(settings_.WriteValues({&value, 1}));
  });
  toolBar_->addAction(details);
}

QAction* MainWindow::Action(CommandId id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::UpdateCommandState() {
  const CommandState state = client_.State();
  for (const auto& [id, action] : actions_) {
    const std::optional<CommandFlag> flag = CommandFlagOf(id);
    // Actions without a flag stay enabled; the others follow their flag.
    action->setEnabled(!flag || state.Has(*flag));
  }
  // The copy buttons belong to the view, not to actions_, so they are set here from their own
  // flags.
  view_->CopyToMacButton()->setEnabled(state.Has(CommandFlag::kCopyToMac));
  view_->CopyToPcButton()->setEnabled(state.Has(CommandFlag::kCopyToPc));
}

bool MainWindow::Start(const std::vector<std::string>& images, const std::string& pcFolder) {
  bool started = false;
  RunBusy([&] { started = client_.Start(images, pcFolder); });
  // The lists are refreshed whatever Start returned, so they show the state it left.
  view_->Refresh();
  return started;
}

void MainWindow::OpenFirstVolumeOf(const std::vector<std::string>& images) {
  if (RunBusy([&] { static_cast<void>(client_.OpenFirstVolumeOf(images)); })) view_->Refresh();
}

void MainWindow::RunCommandId(CommandId id) {
  if (RunBusy([this, id] { static_cast<void>(RunCommand(id, client_, shell_, *this)); })) {
    view_->Refresh();
  }
}

void MainWindow::RunOnClient(const std::function<void(ClientWindow&)>& action) {
  if (RunBusy([this, action] { action(client_); })) view_->Refresh();
}

bool MainWindow::RunBusy(const std::function<void()>& work) {
  // A call made while work runs returns false at once without running anything; busy_ is cleared
  // only after RunBesideUiThread has returned.
  if (busy_) return false;
  busy_ = true;
  RunBesideUiThread(work);
  busy_ = false;
  // A close asked for during the work is posted as a queued close. It is handled after the
  // caller's refresh, once busy_ is already false, so closeEvent goes ahead.
  if (closeRequested_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  return true;
}

void MainWindow::AttachImagesCommand() {
  // Checked before the file dialog opens, so no paths are gathered that RunBusy would then drop.
  if (busy_) return;
  const QStringList paths = QFileDialog::getOpenFileNames(
      this, "Attach Disk Image", QString::fromStdString(client_.PcFolder()),
      "Disk images (*.img *.image *.dsk *.hda *.hfs *.iso *.toast *.cdr *.dc42 *.dmg *.smi *.bin);;"
      "All files (*)");
  if (paths.isEmpty()) return;
  std::vector<std::string> images;
  for (const QString& path : paths) images.push_back(path.toStdString());
  if (RunBusy([this, images] { client_.AttachImages(images); })) view_->Refresh();
}

void MainWindow::NewImageCommand() {
  if (busy_) return;
  NewImageDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString path = QFileDialog::getSaveFileName(
      this, "New Disk Image", QString::fromStdString(client_.PcFolder()) + "/" + dialog.VolumeName() + ".img",
      "Disk images (*.img *.dsk *.hda)");
  if (path.isEmpty()) return;
  const std::string image = path.toStdString();
  // SizeIndex is clamped to the table, so an index beyond its end picks the last size.
  const DiskImageSize& size = kDiskImageSizes[std::min(dialog.SizeIndex(), kDiskImageSizes.size() - 1)];
  const std::string name = dialog.VolumeName().toStdString();
  RunBusy([this, image, size, name] {
    std::string error;
    if (CreateDiskImage(image, size, name, session_.ImagePaths(), error) != kFormatOk) {
      shell_.ShowMessage(ui_text::Status("Cannot make the disk image: " + error + "."));
      return;
    }
    client_.AttachImages({image});
  });
  view_->Refresh();  // nothing else runs while the dialogs above are up
}

std::optional<std::string> MainWindow::AskNewFolderName(const NewFolderRequest& request) {
  std::optional<std::string> name;
  // Called from the worker: the dialog is built and shown on the UI thread, and the name comes
  // back through the captured local.
  RunOnUiThread(this, [&] {
    NewFolderDialog dialog(request, this);
    if (dialog.exec() == QDialog::Accepted) name = dialog.Name().toStdString();
  });
  return name;
}

bool MainWindow::EditPreferences(PreferencesForm& form) {
  bool accepted = false;
  RunOnUiThread(this, [&] {
    PreferencesDialog dialog(form, this);
    accepted = dialog.exec() == QDialog::Accepted;
  });
  return accepted;
}

bool MainWindow::EditMacInfo(MacInfoForm& form) {
  // ExecOnUiThread builds the dialog as Dialog(args..., this), here MacInfoDialog(form, shell_,
  // this).
  return ExecOnUiThread<MacInfoDialog>(this, form, shell_);
}

bool MainWindow::EditPcInfo(PcInfoForm& form) { return ExecOnUiThread<PcInfoDialog>(this, form, shell_); }

void MainWindow::InspectResources(ResourceBrowser& inspector) {
  // The PC folder is read on the calling thread and copied into the dialog's by-value pcFolder
  // parameter.
  static_cast<void>(ExecOnUiThread<ResourceBrowserDialog>(this, inspector, shell_, client_.PcFolder()));
}

void MainWindow::EditFormat(FormatEditor& editor, const std::function<void()>& format) {
  static_cast<void>(ExecOnUiThread<FormatDialog>(this, editor, shell_, format));
}

void MainWindow::ShowAbout() {
  RunOnUiThread(this, [this] {
    AboutDialog about(this);
    // A missing picture is reported, but the About box still opens.
    if (!about.PictureLoaded()) {
      shell_.ShowMessage(ui_text::ErrorBox(ui_text::kCannotLoadBitmap, "about.svg", MessageIcon::kInformation));
    }
    about.exec();
  });
}

void MainWindow::ShowHelp() {
  RunOnUiThread(this, [this] {
    // One help window is made and reused; help_ is a QPointer, so it reads null again once that
    // window is deleted, and a new one is made.
    if (help_ == nullptr) help_ = new HelpWindow(this);
    help_->Browser()->setSource(QUrl("qrc:/help/index.html"));
    help_->show();
    help_->raise();
  });
}

// Only sets the flag; RunBusy posts the actual close once the current work has ended.
void MainWindow::CloseMainWindow() { closeRequested_ = true; }

void MainWindow::Shutdown() {
  // Both closeEvent and the destructor call Shutdown, so this guard makes the client shutdown and
  // the settings writes happen once.
  if (shutDown_) return;
  shutDown_ = true;
  client_.Shutdown();
  settings_.WriteImages(session_.ImagePaths());
  settings_.WriteWindowGeometry(saveGeometry());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // An operation is running: it ends first (Cancel in its progress dialog stops a copy).
    closeRequested_ = true;
    event->ignore();
    return;
  }
  Shutdown();
  if (help_ != nullptr) help_->close();
  event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Skipped while the window is hidden, so geometry changes before it is shown are not stored.
  if (geometrySaver_ != nullptr && isVisible()) geometrySaver_->start();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (geometrySaver_ != nullptr && isVisible()) geometrySaver_->start();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only widgets inside this main window are handled; everything else passes untouched.
  if (widget == nullptr || widget->window() != this) return false;
  // Returning true swallows the event, so no second operation can start and the lists cannot be
  // edited while the worker uses them.
  if (busy_ && IsUserInput(event->type())) return true;
  // A click on a disabled command still runs it: the command explains what it needs.
  if (event->type() == QEvent::MouseButtonRelease && !widget->isEnabled()) {
    // The copy buttons are matched first because they are view widgets without an entry in
    // actions_. Other disabled buttons are matched through their defaultAction to an id in
    // actions_, which is then run.
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
      if (button == view_->CopyToMacButton()) {
        RunCommandId(CommandId::kCopyToMac);
        return true;
      }
      if (button == view_->CopyToPcButton()) {
        RunCommandId(CommandId::kCopyToPc);
        return true;
      }
      if (QAction* action = button->defaultAction()) {
        for (const auto& [id, candidate] : actions_) {
          if (candidate == action) {
            RunCommandId(id);
            return true;
          }
        }
      }
    }
  }
  return false;
}

}  // namespace tessaport

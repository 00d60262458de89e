/*
 * Builds the client window's widgets in a three-column grid and connects them to the ClientWindow.
 * Each user action goes through run_, and when it ran, Refresh copies the client window's lists,
 * selections and status lines back into the views. The row numbers handed to the ClientWindow are
 * its own rows, as FileListView reports them, not the rows as sorted on screen. A PcFolderWatcher
 * follows the PC folder shown and refills both lists when other programs change it, keeping their
 * scroll positions.
 */
#include "ui/qt/client_view.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/main_commands.h"
#include "ui/qt/icons.h"

namespace tessaport {

namespace {

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The tooltip text is looked up by the command's id, and the icon by its name among the program's
// icons.
QToolButton* CopyButton(CommandId id, const QString& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  const std::string_view tip = ToolTipText(id);
  button->setToolTip(QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())));
  button->setIcon(ProgramIcon(icon));
  button->setIconSize(QSize(40, 28));
  button->setAutoRaise(false);
  return button;
}

}  // namespace

ClientView::ClientView(ClientWindow& client, Runner run, QWidget* parent)
    : QWidget(parent),
      client_(client),
      run_(std::move(run)),
      macView_(new FileListView(ListSide::kMac, this)),
      pcView_(new FileListView(ListSide::kPc, this)),
      macStatus_(new QLabel(this)),
      pcStatus_(new QLabel(this)),
      copyToMac_(CopyButton(CommandId::kCopyToMac, "copy-to-mac", this)),
      copyToPc_(CopyButton(CommandId::kCopyToPc, "copy-to-pc", this)),
      watcher_(new PcFolderWatcher(this)) {
  setObjectName("client");
  macStatus_->setObjectName("macStatus");
  pcStatus_->setObjectName("pcStatus");
  copyToMac_->setObjectName("copyToMac");
  copyToPc_->setObjectName("copyToPc");

  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copyToMac_);
  buttons->addSpacing(12);
  buttons->addWidget(copyToPc_);
  buttons->addStretch();

  // Column 1 holds the copy buttons; columns 0 and 2, the lists, share the spare width equally
  // through their stretch of 1.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->addWidget(Caption("Macintosh", this), 0, 0);
  grid->addWidget(Caption("PC", this), 0, 2);
  grid->addWidget(macView_, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(pcView_, 1, 2);
  grid->addWidget(macStatus_, 2, 0);
  grid->addWidget(pcStatus_, 2, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(macView_, &FileListView::SelectionEdited, this, [this] { SelectionEdited(ListSide::kMac); });
  connect(pcView_, &FileListView::SelectionEdited, this, [this] { SelectionEdited(ListSide::kPc); });
  // The row is already the client window's row, mapped back by the view from the sorted screen
  // order.
  connect(macView_, &FileListView::RowDoubleClicked, this, [this](int row) {
    Run([this, row] { client_.DoubleClickMac(static_cast<size_t>(row)); });
  });
  connect(pcView_, &FileListView::RowDoubleClicked, this, [this](int row) {
    Run([this, row] { client_.DoubleClickPc(static_cast<size_t>(row)); });
  });
  connect(copyToMac_, &QToolButton::clicked, this, [this] { Run([this] { client_.CopyToMacintosh(); }); });
  connect(copyToPc_, &QToolButton::clicked, this, [this] { Run([this] { client_.CopyToPc(); }); });
  // A drop outside any folder row arrives as -1 and becomes no target folder; any other row passes
  // through unchanged.
  const auto dropRow = [](int row) { return row < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(row)); };
  connect(macView_, &FileListView::PcPathsDropped, this, [this, dropRow](const QStringList& paths, int row) {
    std::vector<std::string> dropped;
    for (const QString& path : paths) dropped.push_back(path.toStdString());
    // The paths are copied into the action by value, so it holds its own list rather than the
    // handler's locals.
    Run([this, dropped, into = dropRow(row)] { client_.DropOnMac(dropped, into); });
  });
  connect(pcView_, &FileListView::MacItemsDropped, this,
          [this, dropRow](int row) { Run([this, into = dropRow(row)] { client_.CopyToPc(into); }); });
  for (FileListView* view : {macView_, pcView_}) {
    const ListSide side = view == macView_ ? ListSide::kMac : ListSide::kPc;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, side](const QPoint& at) {
      // customContextMenuRequested gives the point in the viewport's coordinates, so it is mapped
      // from the viewport, not from the view.
      emit ContextMenuRequested(side, view->viewport()->mapToGlobal(at));
    });
    connect(view, &FileListView::KeyCommand, this, [this, side](ListKeyAction action) {
      switch (action) {
        // Going up runs in the client window. The other keys are commands of the main window, so
        // they go out as signals.
        case ListKeyAction::kParent: Run([this, side] { client_.GoUp(side); }); break;
        case ListKeyAction::kNewFolder: emit CommandRequested(CommandId::kNewFolder); break;
        case ListKeyAction::kDelete: emit CommandRequested(CommandId::kDelete); break;
        case ListKeyAction::kProperties: emit CommandRequested(CommandId::kProperties); break;
        case ListKeyAction::kOpen: break;  // the list opens its current row itself
      }
    });
  }
  // Other programs changed the PC folder shown.
  connect(watcher_, &PcFolderWatcher::Changed, this,
          [this] { RefillInPlace([this] { client_.RefreshPcList(); }, true); });
}

void ClientView::SetDetailsView(bool details) {
  macView_->SetDetailsView(details);
  pcView_->SetDetailsView(details);
}

void ClientView::RefreshLists() {
  // retryLater is false here: only the watcher's refills are tried again when another operation
  // keeps them from running.
  RefillInPlace([this] { client_.RefreshLists(); }, false);
}

void ClientView::RefillInPlace(const std::function<void()>& refill, bool retryLater) {
  // The scroll positions are read before the refill, since Refresh resets both models and the
  // views lose their place.
  const int macScroll = macView_->verticalScrollBar()->value();
  const int pcScroll = pcView_->verticalScrollBar()->value();
  if (!run_(refill)) {
    // An operation is running; it refills what it writes, and the rest comes after it.
    if (retryLater) watcher_->Retry();
    return;
  }
  Refresh();
  macView_->verticalScrollBar()->setValue(macScroll);
  pcView_->verticalScrollBar()->setValue(pcScroll);
}

void ClientView::Run(const std::function<void()>& action) {
  // The views are refreshed only when the action ran; a refused one leaves them as they were.
  if (run_(action)) Refresh();
}

void ClientView::SelectionEdited(ListSide side) {
  FileListView* view = side == ListSide::kMac ? macView_ : pcView_;
  FileListView* other = side == ListSide::kMac ? pcView_ : macView_;
  // When SetSelection answers true, the other list's selection is cleared on screen. ShowSelection
  // does this quietly, so that list reports no edit of its own.
  if (client_.SetSelection(side, view->SelectedRows())) other->ShowSelection({});
  // StateChanged goes out in either case.
  emit StateChanged();
}

void ClientView::Refresh() {
  // Both models are refilled before the selections are shown, since ShowSelection maps client rows
  // through the refilled view order. The current row is placed last, after the selection it looks
  // for.
  macView_->Model()->Refill(client_);
  pcView_->Model()->Refill(client_);
  macView_->ShowSelection(client_.MacList().SelectedIndices());
  pcView_->ShowSelection(client_.PcList().SelectedIndices());
  macView_->PlaceCurrentRow();
  pcView_->PlaceCurrentRow();
  macStatus_->setText(QString::fromStdString(client_.MacStatusLine()));
  pcStatus_->setText(QString::fromStdString(client_.PcStatusLine()));
  // The folder is watched again on every refresh, so the watcher follows the user into whichever
  // PC folder is now shown.
  watcher_->Watch(QString::fromStdString(client_.PcFolder()));
  emit StateChanged();
}

}  // namespace tessaport

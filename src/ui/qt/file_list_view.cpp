/*
 * Shows one side's ListModel in a Qt tree view, with optional detail columns, sorting, drag and
 * drop, and type-ahead search. On each Refill, FileListModel copies every row of the client window
 * into a ShownRow that keeps its source index. It then sorts the content rows, while viewOfSource_
 * maps each source row back to its view row. FileListView and ClientView pass source rows between
 * them through SourceRow and ViewRow. RowDelegate draws the name column with each row's indent,
 * note and drop outline. FileListView turns drags, drops, keys and selection changes into signals,
 * and quiet_ keeps selections set by the program from being reported as the user's.
 */
#include "ui/qt/file_list_view.h"

#include <QApplication>
#include <algorithm>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "pcfs/pc_name.h"
#include "ui/qt/icons.h"

namespace tessaport {

namespace {

// An unknown kind falls through to the computer icon, as the file-system kind does.
QString RootIconName(uint32_t kind) {
  switch (static_cast<PcRootKind>(kind)) {
    case PcRootKind::kHome: return "home";
    case PcRootKind::kRemovable: return "removable";
    case PcRootKind::kFileSystem: break;
  }
  return "computer";
}

}  // namespace

FileListModel::FileListModel(ListSide side, QObject* parent) : QAbstractTableModel(parent), side_(side) {}

// beginResetModel and endResetModel bracket the whole rebuild, so the view drops its old indexes
// and reads the rows afresh.
void FileListModel::Refill(const ClientWindow& client) {
  beginResetModel();
  const ListModel& list = side_ == ListSide::kMac ? client.MacList() : client.PcList();
  const int depth = static_cast<int>(side_ == ListSide::kMac ? client.MacDepth() : client.PcDepth());
  // The PC folder is kept so that full paths can be built for PC rows dragged out of the list.
  pcFolder_ = QString::fromStdString(client.PcFolder());
  rows_.clear();
  rows_.reserve(list.RowCount());
  // FirstContentRow is the first row after the path rows. Only folders and files from there on are
  // marked as content, and only content can be dragged.
  const size_t pathRows = list.FirstContentRow();
  for (size_t i = 0; i < list.RowCount(); ++i) {
    const ListRow& row = list.Rows()[i];
    ShownRow shown;
    shown.text = QString::fromStdString(client.RowText(side_, i));
    switch (row.kind) {
      case RowKind::kVolume:
        shown.icon = ProgramIcon(side_ == ListSide::kMac ? "disk" : RootIconName(row.id));
        if (side_ == ListSide::kMac) {
          shown.note = QString::fromStdString(client.VolumeNote(i));
          shown.toolTip = QString::fromStdString(client.VolumeDescription(i));
        }
        break;
      case RowKind::kPath:
        shown.path = true;
        // A path row's indent is its own index, so each folder of the path stands one step right
        // of the one before. The first row shows the disk or the computer.
        shown.level = static_cast<int>(i);
        shown.icon = ProgramIcon(i > 0 ? "folder-open" : side_ == ListSide::kMac ? "disk" : "computer");
        break;
      case RowKind::kFolder:
      case RowKind::kFile:
        // Content rows are indented by the client window's depth for this side.
        shown.level = depth;
        shown.folder = row.kind == RowKind::kFolder;
        shown.content = i >= pathRows;
        shown.icon = ProgramIcon(shown.folder ? "folder" : "file");
        break;
    }
    shown.dropTarget = client.IsDropFolder(side_, i);
    // source keeps the client window's row number, which survives sorting and is what the view's
    // signals report.
    shown.source = static_cast<int>(i);
    if (const RowDetails* details = client.Details(side_, i)) {
      shown.details = *details;
      // columns hold Size, Kind, Modified, Type and Creator, so table column c reads columns[c -
      // 1].
      shown.columns = {QString::fromStdString(SizeColumnText(*details, client.Grouping())),
                       QString::fromStdString(details->kind),
                       QString::fromStdString(DateColumnText(*details)),
                       QString::fromStdString(details->type), QString::fromStdString(details->creator)};
    }
    rows_.push_back(std::move(shown));
  }
  // The rows arrive in the client window's order and are put into the chosen sort before the reset
  // ends.
  ApplySort();
  endResetModel();
}

int FileListModel::SourceRow(int viewRow) const {
  // A view row outside the model gives -1, meaning no source row.
  return viewRow >= 0 && viewRow < rowCount() ? Row(viewRow).source : -1;
}

int FileListModel::ViewRow(int sourceRow) const {
  // A source row that is negative or past the end gives -1, which index() turns into an invalid
  // index.
  return sourceRow >= 0 && static_cast<size_t>(sourceRow) < viewOfSource_.size()
             ? viewOfSource_[static_cast<size_t>(sourceRow)]
             : -1;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The Mac list has all six columns; the PC list stops at Modified and has no Type or Creator.
  return side_ == ListSide::kMac ? kCreator + 1 : kModified + 1;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kTitles[] = {"Name", "Size", "Kind", "Modified", "Type", "Creator"};
  // Only the horizontal header has titles; any other request gets an empty QVariant.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > kCreator) return {};
  return QString(kTitles[section]);
}

void FileListModel::sort(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged();
  // The view's persistent indexes, such as its current row and selection, point at view rows. Each
  // is turned into its source row before sorting and back afterwards, so it stays on the same
  // item.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> sources;
  for (const QModelIndex& index : before) sources.push_back(SourceRow(index.row()));
  sortColumn_ = column;
  sortOrder_ = order;
  ApplySort();
  QModelIndexList after;
  for (size_t i = 0; i < sources.size(); ++i) after << index(ViewRow(sources[i]), before[static_cast<int>(i)].column());
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void FileListModel::ApplySort() {
  // The path rows at the top are never moved, because sorting starts at the first row that is not
  // a path row.
  const auto firstContent = std::find_if(rows_.begin(), rows_.end(), [](const ShownRow& row) { return !row.path; });
  if (sortColumn_ < 0) {
    // A column of -1 puts the content rows back in the client window's order.
    std::sort(firstContent, rows_.end(), [](const ShownRow& a, const ShownRow& b) { return a.source < b.source; });
  } else {
    const int column = sortColumn_;
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    std::stable_sort(firstContent, rows_.end(), [column, descending](const ShownRow& a, const ShownRow& b) {
      if (a.folder != b.folder) return a.folder;  // folders first, whichever the order
      int order = 0;
      switch (column) {
        // Sizes and dates compare by value, and a missing one counts as 0, so rows without a size
        // sort among the empty ones.
        case kSize: order = a.details.size.value_or(0) < b.details.size.value_or(0) ? -1
                            : a.details.size.value_or(0) > b.details.size.value_or(0) ? 1 : 0; break;
        case kModified: order = a.details.modified.value_or(0) < b.details.modified.value_or(0) ? -1
                                : a.details.modified.value_or(0) > b.details.modified.value_or(0) ? 1 : 0; break;
        case kKind: case kType: case kCreator:
          // Kind, Type and Creator compare their shown text, ignoring case.
          order = QString::compare(a.columns[static_cast<size_t>(column - 1)], b.columns[static_cast<size_t>(column - 1)],
                                   Qt::CaseInsensitive);
          break;
        default: break;
      }
      // Ties fall to the name and then to the source row, so no two rows compare equal and the
      // order is fixed.
      if (order == 0) order = QString::compare(a.text, b.text, Qt::CaseInsensitive);
      if (order == 0) order = a.source < b.source ? -1 : a.source > b.source ? 1 : 0;
      // Descending reverses the comparison but not the folder rule above, so a folder and a file
      // put the folder first in either order.
      return descending ? order > 0 : order < 0;
    });
  }
  // viewOfSource_ is rebuilt as the inverse of the sorted order: if source row 4 now stands at
  // view row 1, viewOfSource_[4] is 1.
  viewOfSource_.assign(rows_.size(), -1);
  for (size_t i = 0; i < rows_.size(); ++i) viewOfSource_[static_cast<size_t>(rows_[i].source)] = static_cast<int>(i);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ShownRow& row = Row(index.row());
  // Columns after the name show only text, and Size is right-aligned so its digits line up.
  if (index.column() > kName) {
    if (role == Qt::DisplayRole) return row.columns[static_cast<size_t>(index.column() - 1)];
    if (role == Qt::TextAlignmentRole && index.column() == kSize) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return row.text;
    case Qt::ToolTipRole:
      // A row without a tooltip of its own shows its full name, which the column may have cut
      // short.
      return row.toolTip.isEmpty() ? row.text : row.toolTip;
    case RowDelegate::kNoteRole:
      return row.note;
    case Qt::DecorationRole:
      return row.icon;
    case Qt::UserRole:
      // Qt::UserRole carries the indent level that RowDelegate reads.
      return row.level;
    default:
      return {};
  }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only rows marked as content, those after the path rows, can be dragged.
  if (index.isValid() && Row(index.row()).content) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QStringList FileListModel::mimeTypes() const {
  // Each list offers the format the other list accepts: Mac items in the program's own format, PC
  // files as file URLs.
  return side_ == ListSide::kMac ? QStringList{kMacItemsMime} : QStringList{"text/uri-list"};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
  auto* mime = new QMimeData;
  if (side_ == ListSide::kMac) {
    // With whole rows selected, each row gives one index per column, so counting the name column
    // counts rows: three rows of six columns give 18 indexes and the number 3.
    const auto names = std::count_if(indexes.begin(), indexes.end(),
                                     [](const QModelIndex& index) { return index.column() == kName; });
    mime->setData(kMacItemsMime, QByteArray::number(static_cast<qsizetype>(names)));
    return mime;
  }
  QList<QUrl> urls;
  for (const QModelIndex& index : indexes) {
    // Only content rows become URLs, each built from the PC folder shown and the row's name.
    if (index.column() != kName || !Row(index.row()).content) continue;
    urls << QUrl::fromLocalFile(QString::fromStdString(
        JoinPcPath(pcFolder_.toStdString(), Row(index.row()).text.toStdString())));
  }
  mime->setUrls(urls);
  return mime;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  // Only the name column is drawn here; the other columns use the default painting.
  if (index.column() > 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
  // The selection fills the whole row; the icon and text stand right of the indent.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
  // The folder a drag would drop into.
  if (const auto* view = qobject_cast<const FileListView*>(item.widget); view != nullptr && view->DropRow() == index.row()) {
    // The outline uses the highlight color at full strength and the fill uses it at alpha 60 of
    // 255, so the row's text stays readable.
    painter->save();
    QColor fill = item.palette.color(QPalette::Highlight);
    painter->setPen(QPen(fill, 2));
    fill.setAlpha(60);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(item.rect).adjusted(1, 1, -1, -1), 3, 3);
    painter->restore();
  }
  // The indent is applied after the background is drawn, so the selection still spans the whole
  // row while the icon and text move right by level times kLevelIndent.
  item.rect.setLeft(item.rect.left() + index.data(Qt::UserRole).toInt() * kLevelIndent);
  const QString note = index.data(kNoteRole).toString();
  QRect noteRect;
  if (!note.isEmpty()) {
    // The note keeps its room at the right; the name gives way first.
    const int width = std::min(item.fontMetrics.horizontalAdvance(note) + 8, item.rect.width() / 2);
    noteRect = QRect(item.rect.right() - width, item.rect.top(), width, item.rect.height());
    item.rect.setRight(noteRect.left() - 4);
  }
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  if (!note.isEmpty()) {
    painter->save();
    // On a selected row the note takes the highlighted text color so it stays readable; otherwise
    // it takes the dimmer placeholder color.
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(noteRect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(note, Qt::ElideMiddle, noteRect.width() - 4));
    painter->restore();
  }
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The width asked for includes the indent, plus the note with 12 pixels to spare, so the row
  // asks for room for both.
  size.setWidth(size.width() + index.data(Qt::UserRole).toInt() * kLevelIndent);
  if (const QString note = index.data(kNoteRole).toString(); !note.isEmpty()) {
    size.setWidth(size.width() + option.fontMetrics.horizontalAdvance(note) + 12);
  }
  // Rows are at least 8 pixels taller than the font.
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
  return size;
}

FileListView::FileListView(ListSide side, QWidget* parent)
    : QTreeView(parent), side_(side), model_(new FileListModel(side, this)) {
  // Full-row extended selection without tree decorations makes the tree view serve as a
  // multi-column list.
  setModel(model_);
  setItemDelegate(new RowDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setSortIndicatorShown(true);
  header()->setStretchLastSection(false);
  SetDetailsView(false);
  setIconSize(QSize(18, 18));
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  // Qt's drop indicator is off; the delegate's outline of the drop row takes its place.
  setDropIndicatorShown(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setObjectName(side == ListSide::kMac ? "macList" : "pcList");
  // quiet_ is set while the program sets the selection itself, so only the user's changes are
  // reported.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!quiet_) emit SelectionEdited();
  });
  connect(this, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { emit RowDoubleClicked(model_->SourceRow(index.row())); });
}

void FileListView::SetDetailsView(bool details) {
  details_ = details;
  setHeaderHidden(!details);
  // Every column after the name is hidden in the names-only view.
  for (int column = FileListModel::kSize; column < model_->columnCount(); ++column) {
    setColumnHidden(column, !details);
  }
  if (details) {
    // The name keeps room enough to read; the other columns take what they need, and the
    // list scrolls sideways when the window is narrow.
    const QFontMetrics metrics = fontMetrics();
    header()->setStretchLastSection(true);
    for (int column = FileListModel::kName; column < model_->columnCount(); ++column) {
      header()->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    // The name column takes sixteen M widths or two fifths of the visible width, whichever is
    // wider; sample strings size the other columns.
    header()->resizeSection(FileListModel::kName, std::max(metrics.horizontalAdvance("M") * 16, viewport()->width() * 2 / 5));
    header()->resizeSection(FileListModel::kSize, metrics.horizontalAdvance("00,000,000") + 12);
    header()->resizeSection(FileListModel::kKind, metrics.horizontalAdvance("ASCII Text Files") + 12);
    header()->resizeSection(FileListModel::kModified, metrics.horizontalAdvance("0000-00-00 00:00") + 16);
    // Type and Creator exist only in the Mac list's model.
    if (model_->columnCount() > FileListModel::kType) {
      header()->resizeSection(FileListModel::kType, metrics.horizontalAdvance("Type") + 16);
      header()->resizeSection(FileListModel::kCreator, metrics.horizontalAdvance("Creator") + 12);
    }
    // By name at first; then by the column the user last chose.
    if (!sortChosen_) header()->setSortIndicator(FileListModel::kName, Qt::AscendingOrder);
    sortChosen_ = true;
    // Turning sorting on makes the view sort by the current indicator at once.
    setSortingEnabled(true);
  } else {
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(FileListModel::kName, QHeaderView::Stretch);
    model_->sort(-1);  // the client window's order
  }
}

std::vector<size_t> FileListView::SelectedRows() const {
  std::vector<size_t> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    // View rows are mapped to source rows and then sorted, since the sorted view may list them in
    // any order.
    rows.push_back(static_cast<size_t>(model_->SourceRow(index.row())));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void FileListView::ShowSelection(const std::vector<size_t>& rows) {
  // quiet_ keeps selectionChanged from emitting SelectionEdited while the program sets the
  // selection.
  quiet_ = true;
  QItemSelection selection;
  for (const size_t row : rows) {
    const QModelIndex index = model_->index(model_->ViewRow(static_cast<int>(row)));
    // A source row that is not in the model maps to -1, gives an invalid index and is skipped.
    if (index.isValid()) selection.select(index, index);
  }
  // ClearAndSelect replaces the old selection, so an empty list of rows clears it.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  quiet_ = false;
}

bool FileListView::Accepts(const QMimeData* mime) const {
  // The Mac list takes only drops whose URLs are all local files; the PC list takes only data in
  // the Mac items format.
  if (side_ == ListSide::kMac) {
    if (!mime->hasUrls()) return false;
    for (const QUrl& url : mime->urls()) {
      if (!url.isLocalFile()) return false;
    }
    return true;
  }
  return mime->hasFormat(FileListModel::kMacItemsMime);
}

void FileListView::AnswerDrag(QDragMoveEvent* event) {
  // Drags from the same list are refused, so an item cannot be copied onto its own list.
  if (event->source() != this && Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QModelIndex under = indexAt(event->position().toPoint());
    // Only rows marked as drop targets are outlined; anywhere else the drop is still accepted,
    // with no row.
    SetDropRow(under.isValid() && model_->Row(under.row()).dropTarget ? under.row() : -1);
  } else {
    event->ignore();
    SetDropRow(-1);
  }
}

void FileListView::SetDropRow(int row) {
  // The viewport is repainted only when the outlined row changes, not on every move of the drag.
  if (row == dropRow_) return;
  dropRow_ = row;
  viewport()->update();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(event); }
void FileListView::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }
void FileListView::dragLeaveEvent(QDragLeaveEvent* event) {
  // Leaving the list clears the outline.
  SetDropRow(-1);
  QTreeView::dragLeaveEvent(event);
}

void FileListView::dropEvent(QDropEvent* event) {
  if (event->source() == this || !Accepts(event->mimeData())) {
    event->ignore();
    SetDropRow(-1);
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  const QModelIndex under = indexAt(event->position().toPoint());
  // The row is read before the outline is cleared. A -1 passes through SourceRow as -1, which
  // ClientView turns into no target folder.
  const int row = under.isValid() && model_->Row(under.row()).dropTarget ? under.row() : -1;
  SetDropRow(-1);
  if (side_ == ListSide::kMac) {
    QStringList paths;
    // Each URL, already checked to be a local file, becomes its local path.
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    emit PcPathsDropped(paths, model_->SourceRow(row));
  } else {
    // This drop carries no list of items; only the target row is passed on.
    emit MacItemsDropped(model_->SourceRow(row));
  }
}

bool FileListView::event(QEvent* event) {
  // The lists' own keys win over the window's shortcuts while a list has the focus, so
  // that a command whose button is disabled still explains itself.
  if (event->type() == QEvent::ShortcutOverride && ListKeyActionOf(*static_cast<QKeyEvent*>(event))) {
    // Accepting the ShortcutOverride makes Qt deliver the key to keyPressEvent instead of firing
    // the window's shortcut.
    event->accept();
    return true;
  }
  return QTreeView::event(event);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  if (const std::optional<ListKeyAction> action = ListKeyActionOf(*event)) {
    // Enter with no current row does nothing; every other list key goes out as KeyCommand.
    if (*action != ListKeyAction::kOpen) {
      emit KeyCommand(*action);
    } else if (currentIndex().isValid()) {
      emit RowDoubleClicked(model_->SourceRow(currentIndex().row()));  // Enter opens as a double-click does
    }
    // List keys never reach QTreeView, so its own handling of them is skipped.
    return;
  }
  QTreeView::keyPressEvent(event);
}

void FileListView::PlaceCurrentRow() {
  // The first selected row wins wherever it is; without one, the first row after the path rows
  // does. With path rows 0 and 1, row 5 selected makes row 5 current; with nothing selected, row 2
  // becomes current.
  int row = -1;
  for (int i = 0; i < model_->rowCount(); ++i) {
    if (selectionModel()->isRowSelected(i, {})) {
      row = i;
      break;
    }
    if (row < 0 && !model_->Row(i).path) row = i;
  }
  // NoUpdate moves the current row without touching the selection.
  if (row >= 0) selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
}

void FileListView::selectAll() {
  QItemSelection selection;
  for (int i = 0; i < model_->rowCount(); ++i) {
    // Path rows are left out, so Select All selects only the folder's contents.
    if (!model_->Row(i).path) selection.select(model_->index(i), model_->index(i));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::keyboardSearch(const QString& search) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Keys typed within the application's keyboard input interval extend the search; a longer pause
  // starts a new one.
  const bool goOn = now - typedAt_ <= QApplication::keyboardInputInterval();
  typedAt_ = now;
  typed_ = goOn ? typed_ + search : search;
  const int count = model_->rowCount();
  if (count == 0 || typed_.isEmpty()) return;
  // A new search starts after the current row; a longer one may stay on it.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int start = goOn && current >= 0 ? current : current + 1;
  for (int step = 0; step < count; ++step) {
    // Rows are tried from start and wrap round to the top, so with current row 7 of 10, a new
    // search tries 8, 9, 0 and on up to 7.
    const int row = (start + step) % count;
    const ShownRow& shown = model_->Row(row);
    // Path rows are skipped, and names match by their start, ignoring case.
    if (!shown.path && shown.text.startsWith(typed_, Qt::CaseInsensitive)) {
      const QModelIndex index = model_->index(row);
      // The match becomes the only selected row as well as the current one.
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      scrollTo(index);
      return;
    }
  }
}

}  // namespace tessaport

#include "ui/qt/file_list_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "pcfs/pc_name.h"
#include "ui/qt/icons.h"

namespace tessaport {

namespace {

QString RootIconName(uint32_t kind) {
  switch (static_cast<PcRootKind>(kind)) {
    case PcRootKind::kHome: return "home";
    case PcRootKind::kRemovable: return "removable";
    case PcRootKind::kFileSystem: break;
  }
  return "computer";
}

}  // namespace

FileListModel::FileListModel(ListSide side, QObject* parent) : QAbstractListModel(parent), side_(side) {}

void FileListModel::Refill(const ClientWindow& client) {
  beginResetModel();
  const ListModel& list = side_ == ListSide::kMac ? client.MacList() : client.PcList();
  const int depth = static_cast<int>(side_ == ListSide::kMac ? client.MacDepth() : client.PcDepth());
  pcFolder_ = QString::fromStdString(client.PcFolder());
  rows_.clear();
  rows_.reserve(list.RowCount());
  const size_t pathRows = list.FirstContentRow();
  for (size_t i = 0; i < list.RowCount(); ++i) {
    const ListRow& row = list.Rows()[i];
    ShownRow shown;
    shown.text = QString::fromStdString(client.RowText(side_, i));
    switch (row.kind) {
      case RowKind::kVolume:
        shown.icon = ProgramIcon(side_ == ListSide::kMac ? "disk" : RootIconName(row.id));
        break;
      case RowKind::kPath:
        shown.level = static_cast<int>(i);
        shown.icon = ProgramIcon(i > 0 ? "folder-open" : side_ == ListSide::kMac ? "disk" : "computer");
        break;
      case RowKind::kFolder:
      case RowKind::kFile:
        shown.level = depth;
        shown.folder = row.kind == RowKind::kFolder;
        shown.content = i >= pathRows;
        shown.icon = ProgramIcon(shown.folder ? "folder" : "file");
        break;
    }
    rows_.push_back(std::move(shown));
  }
  endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ShownRow& row = Row(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return row.text;
    case Qt::DecorationRole:
      return row.icon;
    case Qt::UserRole:
      return row.level;
    default:
      return {};
  }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (index.isValid() && Row(index.row()).content) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QStringList FileListModel::mimeTypes() const {
  return side_ == ListSide::kMac ? QStringList{kMacItemsMime} : QStringList{"text/uri-list"};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
  auto* mime = new QMimeData;
  if (side_ == ListSide::kMac) {
    mime->setData(kMacItemsMime, QByteArray::number(indexes.size()));
    return mime;
  }
  QList<QUrl> urls;
  for (const QModelIndex& index : indexes) {
    if (!Row(index.row()).content) continue;
    urls << QUrl::fromLocalFile(QString::fromStdString(
        JoinPcPath(pcFolder_.toStdString(), Row(index.row()).text.toStdString())));
  }
  mime->setUrls(urls);
  return mime;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
  // The selection fills the whole row; the icon and text stand right of the indent.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
  item.rect.setLeft(item.rect.left() + index.data(Qt::UserRole).toInt() * kLevelIndent);
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setWidth(size.width() + index.data(Qt::UserRole).toInt() * kLevelIndent);
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
  return size;
}

FileListView::FileListView(ListSide side, QWidget* parent)
    : QListView(parent), side_(side), model_(new FileListModel(side, this)) {
  setModel(model_);
  setItemDelegate(new RowDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setIconSize(QSize(18, 18));
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setDropIndicatorShown(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setObjectName(side == ListSide::kMac ? "macList" : "pcList");
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!quiet_) emit SelectionEdited();
  });
  connect(this, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { emit RowDoubleClicked(index.row()); });
}

std::vector<size_t> FileListView::SelectedRows() const {
  std::vector<size_t> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    rows.push_back(static_cast<size_t>(index.row()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void FileListView::ShowSelection(const std::vector<size_t>& rows) {
  quiet_ = true;
  QItemSelection selection;
  for (const size_t row : rows) {
    const QModelIndex index = model_->index(static_cast<int>(row));
    selection.select(index, index);
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  quiet_ = false;
}

bool FileListView::Accepts(const QMimeData* mime) const {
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
  if (event->source() != this && Accepts(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(event); }
void FileListView::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void FileListView::dropEvent(QDropEvent* event) {
  if (event->source() == this || !Accepts(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (side_ == ListSide::kMac) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    emit PcPathsDropped(paths);
  } else {
    emit MacItemsDropped();
  }
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  // Return opens the current row as a double-click does.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit RowDoubleClicked(currentIndex().row());
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace tessaport

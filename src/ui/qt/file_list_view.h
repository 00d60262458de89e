// One of the two file lists: a view of the client window's list model with its icons and
// indents, extended selection, double-click navigation, and dragging and dropping. It shows
// the names alone, or in the details view also each row's size, kind and date (and a
// Macintosh file's type and creator), sortable by column with folders first.
//
// The view's rows may stand in another order than the client window's (a sorted details
// view): everything the view reports (selection, double-clicks, drops) is in the client
// window's rows.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <array>
#include <vector>

#include "ui/client_window.h"
#include "ui/qt/list_keys.h"

namespace tessaport {

// What a row shows: its text, its icon and how far it is indented (in levels).
struct ShownRow {
  QString text;
  QString note;     // shown in grey at the row's right end (a volume's image)
  QString toolTip;  // when it says more than the text
  QIcon icon;
  int level = 0;
  bool folder = false;
  bool content = false;  // a folder or file of the folder shown
  bool path = false;        // a path row: the folder shown or one above it
  bool dropTarget = false;  // a folder (or path row) that dropped items can go into
  int source = 0;           // the client window's row
  RowDetails details;
  std::array<QString, 5> columns;  // size, kind, date, type, creator as shown
};

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr const char* kMacItemsMime = "application/x-tessaport-mac-items";

  FileListModel(ListSide side, QObject* parent);

  enum Column { kName, kSize, kKind, kModified, kType, kCreator };

  // Takes the rows of the client window's list.
  void Refill(const ClientWindow& client);
  const ShownRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The client window's row of a view row, and back (-1 when there is none).
  int SourceRow(int viewRow) const;
  using QAbstractTableModel::index;
  QModelIndex index(int viewRow) const { return index(viewRow, kName); }
  int ViewRow(int sourceRow) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Path rows stay on top and folders before files; -1 puts the rows back in the client
  // window's order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  void ApplySort();

  ListSide side_;
  std::vector<ShownRow> rows_;
  std::vector<int> viewOfSource_;
  QString pcFolder_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Indents each row by its level.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int kLevelIndent = 12;  // pixels per level
  static constexpr int kNoteRole = Qt::UserRole + 1;
};

class FileListView : public QTreeView {
  Q_OBJECT

 public:
  FileListView(ListSide side, QWidget* parent);
  FileListModel* Model() const { return model_; }
  // The selected rows (the client window's), ascending.
  std::vector<size_t> SelectedRows() const;
  // The names alone, or the details view's columns with their header.
  void SetDetailsView(bool details);
  bool DetailsView() const { return details_; }
  // Selects exactly `rows` without reporting it as the user's change.
  void ShowSelection(const std::vector<size_t>& rows);
  // The folder row under a drag in progress (highlighted), or -1.
  int DropRow() const { return dropRow_; }
  // Makes the first selected row, else the first content row, the current one (after the
  // list was filled anew).
  void PlaceCurrentRow();

  // Ctrl+A: the content rows only, never the path rows.
  void selectAll() override;
  // Type-ahead among the content rows only.
  void keyboardSearch(const QString& search) override;

 signals:
  void SelectionEdited();
  void RowDoubleClicked(int row);
  // A key of the lists' keyboard map other than Enter.
  void KeyCommand(ListKeyAction action);
  // PC files or folders dropped here (the Macintosh list), on folder row `row` or -1.
  void PcPathsDropped(QStringList paths, int row);
  // Macintosh items dropped here (the PC list), on folder row `row` or -1.
  void MacItemsDropped(int row);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool Accepts(const QMimeData* mime) const;
  // Takes a drag of what this list accepts from elsewhere, as a copy.
  void AnswerDrag(QDragMoveEvent* event);
  void SetDropRow(int row);

  ListSide side_;
  FileListModel* model_;
  bool quiet_ = false;
  int dropRow_ = -1;  // a view row
  bool details_ = false;
  bool sortChosen_ = false;
  QString typed_;        // type-ahead so far
  qint64 typedAt_ = 0;   // when its last key came, in ms
};

}  // namespace tessaport

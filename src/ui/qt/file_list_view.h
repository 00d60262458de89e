// One of the two file lists: a view of the client window's list model with its icons and
// indents, extended selection, double-click navigation, and dragging and dropping.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "ui/client_window.h"

namespace tessaport {

// What a row shows: its text, its icon and how far it is indented (in levels).
struct ShownRow {
  QString text;
  QIcon icon;
  int level = 0;
  bool folder = false;
  bool content = false;  // a folder or file of the folder shown
};

class FileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr const char* kMacItemsMime = "application/x-tessaport-mac-items";

  FileListModel(ListSide side, QObject* parent);

  // Takes the rows of the client window's list.
  void Refill(const ClientWindow& client);
  const ShownRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  ListSide side_;
  std::vector<ShownRow> rows_;
  QString pcFolder_;
};

// Indents each row by its level.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int kLevelIndent = 12;  // pixels per level
};

class FileListView : public QListView {
  Q_OBJECT

 public:
  FileListView(ListSide side, QWidget* parent);
  FileListModel* Model() const { return model_; }
  // The selected rows, ascending.
  std::vector<size_t> SelectedRows() const;
  // Selects exactly `rows` without reporting it as the user's change.
  void ShowSelection(const std::vector<size_t>& rows);

 signals:
  void SelectionEdited();
  void RowDoubleClicked(int row);
  // PC files or folders dropped here (the Macintosh list).
  void PcPathsDropped(QStringList paths);
  // Macintosh items dropped here (the PC list).
  void MacItemsDropped();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Accepts(const QMimeData* mime) const;
  // Takes a drag of what this list accepts from elsewhere, as a copy.
  void AnswerDrag(QDragMoveEvent* event);

  ListSide side_;
  FileListModel* model_;
  bool quiet_ = false;
};

}  // namespace tessaport

/*
 * Keeps a list's rows in one vector. The path rows form its prefix, and pathRows_ counts them; the
 * selection is a flag on each row.
 */
#include "ui/list_model.h"

#include <algorithm>

namespace tessaport {

void ListModel::AddPathRow(std::string name, uint32_t id) {
  // Inserting at index pathRows_ puts the new path row after the earlier ones and ahead of every
  // content row. With 2 path rows and 3 content rows, it lands at index 2 and the content rows
  // move to 3 through 5.
  rows_.insert(rows_.begin() + static_cast<ptrdiff_t>(pathRows_),
               ListRow{RowKind::kPath, std::move(name), id, false});
  ++pathRows_;
}

void ListModel::AddRow(RowKind kind, std::string name, uint32_t id) {
  // Sent through AddPathRow so that pathRows_ counts this row too; a pushed-back path row would
  // sit among the content rows.
  if (kind == RowKind::kPath) {
    AddPathRow(std::move(name), id);
    return;
  }
  rows_.push_back(ListRow{kind, std::move(name), id, false});
}

void ListModel::Select(size_t index, bool selected) {
  if (index < rows_.size()) rows_[index].selected = selected;
}

void ListModel::ClearSelection() {
  for (ListRow& row : rows_) row.selected = false;
}

size_t ListModel::SelectedCount() const {
  return static_cast<size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const ListRow& row) { return row.selected; }));
}

std::vector<size_t> ListModel::SelectedIndices() const {
  std::vector<size_t> indices;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].selected) indices.push_back(i);
  }
  return indices;
}

}  // namespace tessaport

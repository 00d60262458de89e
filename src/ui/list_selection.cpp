/*
 * Turns a list's selected rows into walk selections. The PC side joins its path rows into the base
 * folder that the selected names are relative to; the Macintosh side collects the selected names
 * with their catalog IDs.
 */
#include "ui/list_selection.h"

#include <algorithm>

#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

// Joins the first count names with JoinPcPath, starting from an empty path; a count of 0 gives the
// empty string.
std::string JoinRowNames(std::span<const ListRow> rows, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path = JoinPcPath(path, rows[i].name);
  return path;
}

}  // namespace

PcSelection PcSelectionOf(const ListModel& pcList) {
  const std::span<const ListRow> rows = pcList.Rows();
  const size_t pathRows = pcList.FirstContentRow();
  PcSelection selection;
  selection.base = JoinRowNames(rows, pathRows);
  selection.chosenRow = pathRows;
  // Indices are ascending and path rows come first, so a selected path row is met before any
  // content row and ends the walk.
  for (const size_t index : pcList.SelectedIndices()) {
    const ListRow& row = rows[index];
    if (index < pathRows) {
      // A selected path row: that one folder, from its parent; the root row is the root.
      PcSelection one;
      one.chosenRow = index;
      // The base is the row's parent: index 2 joins rows 0 and 1, while indices 0 and 1 both take
      // row 0 alone. Index 0's empty name makes the root itself the item.
      one.base = JoinRowNames(rows, std::max<size_t>(index, 1));
      one.AddNamed(index == 0 ? std::string() : row.name, true);
      return one;
    }
    // Volume rows, empty names, "." and ".." are left out of the selection.
    if ((row.kind == RowKind::kFolder || row.kind == RowKind::kFile) && !row.name.empty() &&
        row.name != "." && row.name != "..") {
      selection.AddNamed(row.name, row.kind == RowKind::kFolder);
    }
  }
  return selection;
}

MacSelection MacSelectionOf(const ListModel& macList) {
  MacSelection selection;
  const std::span<const ListRow> rows = macList.Rows();
  for (size_t i = macList.FirstContentRow(); i < rows.size(); ++i) {
    if (rows[i].selected && (rows[i].kind == RowKind::kFolder || rows[i].kind == RowKind::kFile)) {
      selection.Add(rows[i].kind == RowKind::kFolder, rows[i].name, rows[i].id);
    }
  }
  return selection;
}

}  // namespace tessaport

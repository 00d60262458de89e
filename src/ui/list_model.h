// The rows of a file list (the Macintosh list or the PC list), apart from any toolkit: the
// client window fills a model, the list control shows it, the selection lives in it, and
// the selection walks read it.
//
// A list shows the path rows first (one per level of the folder shown: the volume or root,
// then each folder entered below it), then the content rows: the folder's folders and
// files, or, at depth 0, the volumes (Macintosh) or roots (PC).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaport {

enum class RowKind : uint8_t {
  kPath,    // a level of the folder shown
  kVolume,  // a Macintosh volume of the Volume list, or a PC root
  kFolder,
  kFile,
};

struct ListRow {
  RowKind kind = RowKind::kFile;
  // The item's name in its side's own bytes: Mac Roman on the Macintosh side, the system's
  // bytes on the PC side. A PC root row holds the root's path.
  std::string name;
  // Macintosh rows: the folder's or file's catalog ID (a path row: its folder's ID);
  // volume rows: the Volume list index. 0 where it has no meaning.
  uint32_t id = 0;
  bool selected = false;
};

class ListModel {
 public:
  void Clear() {
    rows_.clear();
    pathRows_ = 0;
  }
  // Path rows stay in front of the content rows, in the order added.
  void AddPathRow(std::string name, uint32_t id = 0);
  void AddRow(RowKind kind, std::string name, uint32_t id = 0);

  std::span<const ListRow> Rows() const { return rows_; }
  size_t RowCount() const { return rows_.size(); }
  // The index of the first content row: the number of path rows.
  size_t FirstContentRow() const { return pathRows_; }

  // Out-of-range indices are ignored.
  void Select(size_t index, bool selected = true);
  void ClearSelection();
  size_t SelectedCount() const;
  std::vector<size_t> SelectedIndices() const;  // ascending

 private:
  std::vector<ListRow> rows_;
  size_t pathRows_ = 0;
};

}  // namespace tessaport

// The rows of a list: path rows first, then content rows; the selection by index.
#include <gtest/gtest.h>

#include "ui/list_model.h"

namespace tessaport::testing {
namespace {

TEST(ListModel, PathRowsStayInFrontAndSelectionIsByIndex) {
  ListModel list;
  list.AddRow(RowKind::kFolder, "Docs", 20);
  list.AddPathRow("Volume", 2);
  list.AddRow(RowKind::kFile, "Letter", 21);
  list.AddRow(RowKind::kPath, "Inner", 16);
  ASSERT_EQ(list.RowCount(), 4u);
  EXPECT_EQ(list.FirstContentRow(), 2u);
  const char* names[] = {"Volume", "Inner", "Docs", "Letter"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list.Rows()[i].name, names[i]);
  EXPECT_EQ(list.Rows()[1].kind, RowKind::kPath);
  EXPECT_EQ(list.Rows()[3].id, 21u);

  list.Select(3);
  list.Select(0);
  list.Select(9);  // no such row
  EXPECT_EQ(list.SelectedIndices(), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(list.SelectedCount(), 2u);
  list.Select(0, false);
  EXPECT_EQ(list.SelectedIndices(), std::vector<size_t>{3});
  list.ClearSelection();
  EXPECT_EQ(list.SelectedCount(), 0u);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_EQ(list.FirstContentRow(), 0u);
}

}  // namespace
}  // namespace tessaport::testing

// New tables and nested tables: the widths a new grid starts from and the
// ones its first layout settles on, and a one-cell nested table refused.
#include <gtest/gtest.h>

#include "tablefixture.h"
#include "text/tableinsert.h"
#include "text/tablelayout.h"

namespace {

using tablefixture::TableSession;

// Two columns over 1,001 units: cells of 500 (the remainder is not used),
// the grid as wide as asked until its first whole layout makes it as wide
// as its widest row.
TEST(NewTableWidths, GridWidthFollowsTheWidestRowAfterTheFirstLayout) {
  TableSession t;
  const RECT rect{400, 400, 1401, 760};
  auto* table = static_cast<TABLEOBJSTR*>(txtCreateTableObject(t.d, &t.s.v, &rect, 0, 0, nullptr, 1, 1, 2));
  ASSERT_TRUE(table && table->grid);
  TABLEGRIDSTR* g = table->grid;
  EXPECT_EQ(g->rowArray[0].firstCell[0].width, 500);
  EXPECT_EQ(g->rowArray[0].firstCell[1].width, 500);
  EXPECT_EQ(g->width, 1001);
  table->page = 0;
  ASSERT_EQ(txtRelayoutTable(t.d, table, 0), 1);
  EXPECT_EQ(g->width, 1000);
  EXPECT_EQ(g->rowArray[0].firstCell[0].width, 500);
  EXPECT_EQ(g->rowArray[0].firstCell[1].width, 500);
  t.CheckSaved(table, "after the first layout");
  objFree(t.d, table);
}

}  // namespace

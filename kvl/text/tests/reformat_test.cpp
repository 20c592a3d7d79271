// Re-formatting objects by type: frame stores, table cells, group members.
#include "doc/objtypes.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/tablegrid.h"
#include "textdoc.h"

namespace {

struct Frame {
  TXTFIXTURE* fx = nullptr;
  TEXTFRAMESTR frame{};
  explicit Frame(int32_t width) {
    std::string error;
    fx = txtFixtureLoad("area 1000 1000\npara : some text\n", &error);
    EXPECT_NE(fx, nullptr) << error;
    frame.type = OBJ_TEXTFRAME;
    frame.width = width;
    frame.store = txtFixtureStore(fx);
    txtInvalidateFrom(frame.store, nullptr, 0);  // pending
  }
  ~Frame() { txtFixtureFree(fx); }
  int32_t Lines() const {
    int32_t n = 0;
    for (PARAGRAPHSTR* p = frame.store->first; p; p = p->next) n += p->runCount;
    return n;
  }
};

TEST(Reformat, FramesFinishOrRelayTheirText) {
  {
    Frame f(0);  // no room: left alone
    EXPECT_EQ(txtReformatObject(nullptr, &f.frame, 1), 1);
    EXPECT_GT(f.frame.store->formatState, 2);
    EXPECT_EQ(f.Lines(), 0);
  }
  {
    Frame f(1000);  // pending layout is finished
    EXPECT_EQ(txtReformatObject(nullptr, &f.frame, 0), 1);
    EXPECT_EQ(f.frame.store->formatState, 1);
    EXPECT_GT(f.Lines(), 0);
    // Flag 1 lays the text out again from the top: every line is new.
    f.frame.store->first->runs[0].width = 1;
    EXPECT_EQ(txtReformatObject(nullptr, &f.frame, 1), 1);
    EXPECT_EQ(f.frame.store->formatState, 1);
    EXPECT_NE(f.frame.store->first->runs[0].width, 1);
  }
  {
    Frame f(1000);  // a member of a group
    GROUPSTR group{};
    group.type = OBJ_GROUP;
    OBJECTSTR shape{};
    shape.type = OBJ_RECTANGLE;
    group.firstMember = &shape;
    shape.next = &f.frame;
    EXPECT_EQ(txtReformatObject(nullptr, &group, 0), 1);
    EXPECT_EQ(f.frame.store->formatState, 1);
  }
}

// A row of a store cell and an empty cell with insets 10 above and 5 below:
// the store is laid out, the empty cell takes the test face's 100 units of
// text height plus its insets, and flag 4 resets the row's mark.
TEST(Reformat, TableCellsAreLaidOutAndEmptyCellsMeasured) {
  Frame f(1000);
  DOCUMENTSTR* d = txtFixtureDocument(f.fx);
  TABLEGRIDSTR* grid = txtAllocTableGrid(d, 1, 2);
  ASSERT_NE(grid, nullptr);
  TABLEOBJSTR table{};
  table.type = OBJ_TABLE;
  table.grid = grid;
  grid->ownerKind = TG_OWNER_TABLE;
  grid->owner = &table;
  grid->rowArray[0].cellCount = 2;
  TABLECELLSTR& text = grid->cellArray[0];
  text.width = 1000;  // the store's own width: placing the row keeps its lines
  text.flags = TCF_STORE;
  text.content = f.frame.store;
  TABLECELLSTR& empty = grid->cellArray[1];
  empty.flags = TCF_EMPTY;
  empty.margins[1] = 10;
  empty.margins[3] = 5;
  EXPECT_EQ(txtReformatObject(nullptr, &table, 1 | 4), 1);
  EXPECT_EQ(f.frame.store->formatState, 1);
  EXPECT_EQ(empty.contentHeight, 115);
  EXPECT_EQ(grid->rowArray[0].spare, -1);
  text.content = nullptr;  // the fixture frees the store
  text.flags = TCF_EMPTY;
  txtFreeTableGrid(grid);
}

}  // namespace

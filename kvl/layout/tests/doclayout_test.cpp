// The layout of a whole document for its purposes, on a page with a table
// in its main flow, a text frame and a table placed on the page, each left
// as a file's writer might leave them: the frame moved without its text
// area, the placed table moved without its rows, the main flow's table
// rows anywhere, the frame's paragraph not broken into lines. Positions are
// worked out from the records: the test face at size 100 makes every line
// 100 high, the page's margin is 200, and a row of an empty cell is its
// least height 360 with the single line of 20 of its border box above it
// (the last row also below it).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "layout/doclayout.h"
#include "text/framefit.h"
#include "text/framestore.h"
#include "text/tests/tablefixture.h"

namespace {

struct Expected {
  const char* name;
  LAYPURPOSE purpose;
  RECT frameText;                    // the frame's text area
  std::array<int32_t, 3> placedRows;  // tops of the placed table's rows
  std::array<int32_t, 2> flowRows;    // tops of the main flow's table rows
};

// The frame stands at (3000, 1000)-(5000, 2000) when made and is moved by
// (500, 300); the placed table stands at y 400 and is moved to 1400.
constexpr RECT kMade{3000, 1000, 5000, 2000}, kMoved{3500, 1300, 5500, 2300};
constexpr std::array<int32_t, 3> kRowsAsMade{400, 760, 1120}, kRowsMoved{1400, 1780, 2160};
constexpr std::array<int32_t, 2> kFlowLeft{7, 7};
// Below the first paragraph's line: 200 + 100, then a row of 380.
constexpr std::array<int32_t, 2> kFlowLaidOut{300, 680};

TEST(DocLayout, EachPurposePlacesWhatItHandsOn) {
  const Expected cases[] = {
      // An opening places every frame's text area in its frame and every
      // placed table's rows under it; the main flow waits for the view.
      {"open", LAY_OPEN, kMoved, kRowsMoved, kFlowLeft},
      // A print lays the frames' text out where the opening placed it;
      // each label lays out its own tables as the sheet loop meets it.
      {"print", LAY_PRINT, kMade, kRowsAsMade, kFlowLeft},
      // An image lays out the main flow with its table and the placed
      // tables; the frames' text stays where the opening placed it.
      {"render", LAY_RENDER, kMade, kRowsMoved, kFlowLaidOut},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    tablefixture::TableSession t("pages 6000 8000 200\nsize 100\npara : x\npara : y\npara : z\n");
    DOCUMENTSTR* d = t.d;
    TABLEOBJSTR* flow = t.InlineTable({2, 2});
    TABLEOBJSTR* placed = t.FreeTable({1, 1, 1});
    const int16_t none[4] = {0, 0, 0, 0};
    TEXTFRAMESTR* frame = txtCreateFrameObject(d, &t.s.v, &kMade, none, none, 0, 0, 0);
    ASSERT_TRUE(flow && placed && frame && frame->store && frame->store->first);
    frame->next = placed;
    placed->previous = frame;
    d->pages[0].firstObject = frame;
    ASSERT_TRUE(txtFormatStoreFully(d->mainText, nullptr, 1));
    ASSERT_EQ(flow->grid->rowArray[0].top, kFlowLaidOut[0]);
    ASSERT_EQ(flow->grid->rowArray[1].top, kFlowLaidOut[1]);

    frame->x += 500;
    frame->y += 300;
    placed->y = 1400;
    for (int32_t r = 0; r < flow->grid->rows; ++r) flow->grid->rowArray[r].top = 7;
    frame->store->first->flags |= PF_REBREAK;

    EXPECT_EQ(layLayOutDocument(d, &t.s.v, c.purpose), 1);
    const LAYOUTENTRYSTR& e = frame->store->layout[0];
    EXPECT_EQ(e.left, c.frameText.left);
    EXPECT_EQ(e.top, c.frameText.top);
    EXPECT_EQ(e.right, c.frameText.right);
    EXPECT_EQ(e.bottom, c.frameText.bottom);
    EXPECT_EQ(frame->store->first->flags & PF_REBREAK, 0u) << "every purpose lays the frame's text out";
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(placed->grid->rowArray[r].top, c.placedRows[r]) << "placed row " << r;
    for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(flow->grid->rowArray[r].top, c.flowRows[r]) << "main-flow row " << r;

    d->pages[0].firstObject = nullptr;
    txtFreeStore(frame->store);
  }
}

// Without a document nothing is laid out; an export needs its design cell.
TEST(DocLayout, RefusesWhatItCannotLayOut) {
  EXPECT_EQ(layLayOutDocument(nullptr, nullptr, LAY_RENDER), 0);
  tablefixture::TableSession t;
  EXPECT_EQ(layLayOutDocument(t.d, &t.s.v, LAY_EXPORT), 0);
  const LAYCELLSTR noSet{nullptr, 0, 0, 0, 0};
  EXPECT_EQ(layLayOutDocument(t.d, &t.s.v, LAY_EXPORT, 0, &noSet), 0);
}

}  // namespace

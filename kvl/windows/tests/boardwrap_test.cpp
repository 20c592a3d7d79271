// The board over a design whose text wraps to its label: on screen, with
// the safe-margin outlines shown, after the page's objects, the outline the
// text wraps inside (the disc inset by the wrap margin) is drawn in grey
// while the row wraps, and not once the row stops wrapping or the outlines
// are hidden.
#include <gtest/gtest.h>

#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "newdocfixture.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "windows/docwin.h"

namespace {

class BoardWrap : public NewDocWindowTest {
 protected:
  BoardWrap() : NewDocWindowTest(u"KVBOARDWRAPTEST", u"#2001,0") {}
};

TEST_F(BoardWrap, TheWrapOutlineShowsOverAWrappingDesign) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(stkBlockFlags(set, 0, 0) & 0x2000) << "block 0 of the sheet is a disc";
  BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_GT(block->designCount, 0);
  LABELDESIGNSTR& row = block->rows[0];
  // The current label alone on its design page; its row wraps to it.
  set->viewMode = 2;
  view_->layout = 0;
  view_->block = 0;
  view_->design = 0;
  RECT label{};
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 4, 0, &label, nullptr, 0));
  ASSERT_GT(label.right - label.left, 2000);
  row.flags = static_cast<uint16_t>(row.flags | MFROW_WRAP);
  const int32_t margin = mfWrapMargin(&row);
  ASSERT_GT(margin, 30);

  // A frame of the design asks for the outline, as its layout does: it is
  // built and cached in the block.
  TEXTFRAMESTR frame{};
  frame.type = OBJ_TEXTFRAME;
  frame.layout = 0;
  frame.block = 0;
  frame.design = 0;
  TEXTSTORESTR store{};
  store.flags = TS_KIND_FRAME;
  store.owner = &frame;
  store.document = d;
  mfLabelShapeOutline(d, view_, &store);
  ASSERT_NE(txtWrapObstacles()->lists[WRAP_LABEL_OUTLINE], nullptr);

  // 10 units a pixel, the label's corner 200 units in.
  const int32_t span = label.right - label.left + 400;
  const int32_t midRow = (200 + (label.bottom - label.top) / 2) / 10;
  auto greyAt = [&](int32_t inset) {
    HDC dc = gxGetDIBDC(span / 10, span / 10);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, span, span, nullptr);
    gxSetViewportExt(dc, span / 10, span / 10, nullptr);
    gxSetWindowOrg(dc, label.left - 200, label.top - 200, nullptr);
    HDC used = dc;
    stkRenderBoard(BOARD_SCREEN_BEFORE, d, view_, &used, 0, 1, 0, -2, nullptr);
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    const RECT all{label.left - 200, label.top - 200, label.left - 200 + span, label.top - 200 + span};
    gxFillRect(used, &all, white);
    gxDeleteBrush(white);
    stkRenderBoard(BOARD_SCREEN_AFTER, d, view_, &used, 0, 1, 0, -2, nullptr);
    // Pixels not white on the label's middle row around the x inset.
    const int32_t x = (200 + inset) / 10;
    int32_t grey = 0;
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if ((gxGetPixel(used, x + dx, midRow + dy) & 0xFFFFFF) != 0xFFFFFF) ++grey;
    gxDeleteDC(dc);
    return grey;
  };
  const uint32_t display = stkBoardDisplayFlags;
  stkBoardDisplayFlags = display & ~static_cast<uint32_t>(BOARD_SAFE_MARGINS);
  EXPECT_EQ(greyAt(margin), 0) << "the outlines hidden";
  stkBoardDisplayFlags = display | BOARD_SAFE_MARGINS;
  EXPECT_GT(greyAt(margin), 0) << "the outline at the wrap margin";
  EXPECT_EQ(greyAt(margin * 3 / 2 + 40), 0) << "nothing inside it";
  row.flags = static_cast<uint16_t>(row.flags & ~MFROW_WRAP);
  EXPECT_EQ(greyAt(margin), 0) << "the row no longer wraps";
  stkBoardDisplayFlags = display;
}

}  // namespace

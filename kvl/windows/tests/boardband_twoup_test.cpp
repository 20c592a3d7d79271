// The unprintable band of the board: a disc label whose labels are to be
// printed beyond their edge (label offsets, the negative bleed) shows, on
// screen after the page's objects, a white ring blended over the design
// between its bleed circle and the circle the offsets leave inside it; the
// rest of the design keeps its colour.
#include <gtest/gtest.h>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "newdocfixture.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "windows/docwin.h"

namespace {

class BoardBandTwoUp : public NewDocWindowTest {
 protected:
  BoardBandTwoUp() : NewDocWindowTest(u"KVBOARDBANDTWOUPTEST", u"#2001,0") {}
};

// Red channel of a pixel (the design is drawn black, the band white).
int32_t Red(HDC dc, int32_t x, int32_t y) { return static_cast<int32_t>(gxGetPixel(dc, x, y) & 0xFF); }

TEST_F(BoardBandTwoUp, ADiscPrintedPastItsEdgeShowsAWhiteRing) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(record_->marginsButton) << "the band shows only in a window with its Safe Margins button";
  ASSERT_TRUE(stkBlockFlags(set, 0, 0) & 0x2000) << "block 0 of the two-up sheet is a disc";
  LABELPARTSTR* g = stkBlockGeometry(set, 0, 0);
  ASSERT_NE(g, nullptr);
  constexpr int16_t kOffset = 600;  // half an inch beyond the label's edge
  g->offsetX = g->offsetY = kOffset;
  SIZE label{0, 0}, margin{0, 0};
  stkBlockExtent(set, 0, &label, 0x4 | 0x8, 0);
  stkBlockExtent(set, 0, &margin, 0x2 | 0x8, 0);
  ASSERT_GT(label.cx, 2000);
  ASSERT_LT(margin.cx, kOffset - 200) << "the ring lies between the label's outline and the offset";

  // The label alone on its design page, 10 units a pixel, its bleed's
  // corner 200 units in.
  set->viewMode = 2;
  view_->block = 0;
  view_->design = 0;
  const int32_t left = STK_DESIGN_ORIGIN - margin.cx, top = STK_DESIGN_ORIGIN - margin.cy;
  const int32_t span = label.cx + 2 * margin.cx + 400;
  HDC dc = gxGetDIBDC(span / 10, span / 10);
  ASSERT_TRUE(dc);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, span, span, nullptr);
  gxSetViewportExt(dc, span / 10, span / 10, nullptr);
  gxSetWindowOrg(dc, left - 200, top - 200, nullptr);
  HDC used = dc;
  stkRenderBoard(BOARD_SCREEN_BEFORE, d, view_, &used, 0, 1, 0, -2, nullptr);
  // The page's objects: black over the whole page.
  HBRUSH black = gxCreateSolidBrush(0);
  const RECT page{0, 0, STK_DESIGN_PAGE, STK_DESIGN_PAGE};
  gxFillRect(used, &page, black);
  gxDeleteBrush(black);
  stkRenderBoard(BOARD_SCREEN_AFTER, d, view_, &used, 0, 1, 0, -2, nullptr);
  EXPECT_EQ(used, dc);

  // Pixels on the disc's middle row: between the label's outline and the
  // offset from the bleed's left edge (in the ring), and a quarter of the
  // label in (inside it).
  const int32_t row = (200 + margin.cy + label.cy / 2) / 10;
  const int32_t inRing = (200 + (margin.cx + kOffset) / 2) / 10;
  const int32_t inside = (200 + margin.cx + label.cx / 4) / 10;
  EXPECT_LT(Red(dc, inside, row), 40) << "the design inside the ring keeps its colour";
  EXPECT_GT(Red(dc, inRing, row), 150) << "no white band between the bleed and the printable circle";
  gxDeleteDC(dc);
}

}  // namespace

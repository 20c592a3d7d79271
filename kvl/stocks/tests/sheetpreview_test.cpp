// Sheet previews and the label hit test, checked by pixels of small image
// contexts (one device unit per pixel): the sheet and its labels scaled
// into the rectangle, sheet bands, the feed caption and arrows, the drawing
// turned for a sideways feed, and the hit test's exact and 2-unit passes,
// which must find the label that was drawn under the point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/sheetpreview.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGrey = 0x808080;

HDC Surface(int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetMapMode(dc, GX_MM_TEXT);
  return dc;
}

// A sheet of 2400 x 4800 units (2 x 4 inches) with one part of two square
// labels of 800 units in a row, at (200, 400) and (1400, 400).
struct Layout {
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR parts[2] = {};
  explicit Layout(uint32_t sheets = 1, uint16_t sheetFlags = 0, uint16_t partFlags = 0) {
    sheet.pageWidth = 2400;
    sheet.pageHeight = 4800;
    sheet.blocks = sheet.items = 1;
    sheet.sides = 1;
    sheet.sheets = sheets;
    sheet.flags = sheetFlags;
    LABELPARTSTR& p = parts[0];
    p.flags = partFlags;
    p.columns = 2;
    p.rows = 1;
    p.originX = 200;
    p.originY = 400;
    p.width = p.height = 800;
    p.stepX = 400;  // the gap between the labels
  }
};

class SheetPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    savedOrientation_ = docServices.sheetOrientation;
    docServices.sheetOrientation = nullptr;  // no printer: the stock's landscape flag decides
    GXFONTSPEC spec{};
    spec.height = 10;
    gxCopyString(spec.face, u"KV Test Fixed", GX_FACE_UNITS);
    font_ = gxCreateFont(nullptr, &spec);
    ASSERT_TRUE(font_);
    stkSetPreviewFont(font_);
  }
  void TearDown() override {
    stkSetPreviewFont(nullptr);
    gxDeleteFont(font_);
    docServices.sheetOrientation = savedOrientation_;
    for (HBRUSH b : brushes_) gxDeleteBrush(b);
  }
  SHEETPREVIEWSTR Preview(HDC dc, RECT rect) {
    SHEETPREVIEWSTR p{};
    p.dc = dc;
    p.rect = rect;
    return p;
  }
  // Writes the drawing beside the test's other files, for a look by eye.
  static void Keep(HDC dc, const char* name) {
    const char* tmp = getenv("TMPDIR");
    EXPECT_TRUE(gxSaveDCToPng(dc, (std::string(tmp ? tmp : "/tmp") + "/" + name).c_str()));
  }
  int32_t (*savedOrientation_)(int32_t, int32_t, int32_t) = nullptr;
  HFONT font_ = nullptr;
  std::vector<HBRUSH> brushes_;
};

// A pixel of a red line: slanted lines are drawn smoothed, so their
// pixels are mostly, not wholly, red.
bool Reddish(COLORREF c) { return (c & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; }

// Columns of x in [from, to) with a pixel of colour (any red one for kRed)
// between rows top and bottom.
int32_t InkColumns(HDC dc, int32_t from, int32_t to, int32_t top, int32_t bottom, COLORREF colour) {
  int32_t n = 0;
  for (int32_t x = from; x < to; ++x)
    for (int32_t y = top; y < bottom; ++y) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if (colour == kRed ? Reddish(c) : c == colour) {
        ++n;
        break;
      }
    }
  return n;
}

TEST(SheetPreviewScale, FitsTheExtentCentred) {
  struct Case {
    RECT rect;
    SIZE extent;
    int32_t scale;
    RECT fitted;
  };
  const Case cases[] = {
      {{0, 0, 120, 240}, {2400, 4800}, 640, {0, 0, 120, 240}},
      {{0, 0, 240, 240}, {2400, 4800}, 640, {60, 0, 180, 240}},   // centred across
      {{10, 10, 130, 70}, {2400, 4800}, 2560, {55, 10, 85, 70}},  // the height decides
      {{0, 0, 0, 10}, {2400, 4800}, 1, {0, 0, 0, 10}},            // nothing to fit into
  };
  for (const Case& c : cases) {
    RECT r = c.rect;
    EXPECT_EQ(stkFitPreviewScale(&r, c.extent), c.scale);
    EXPECT_EQ(r.left, c.fitted.left);
    EXPECT_EQ(r.top, c.fitted.top);
    EXPECT_EQ(r.right, c.fitted.right);
    EXPECT_EQ(r.bottom, c.fitted.bottom);
  }
}

TEST_F(SheetPreview, LabelsAndSheetBandsScaledIntoTheRectangle) {
  // Three sheets per stock: three bands of 240 pixels, each with both
  // labels framed at 20 units per pixel.
  Layout l(3);
  HDC dc = Surface(140, 740);
  SHEETPREVIEWSTR p = Preview(dc, RECT{0, 0, 140, 740});
  p.background = gxGetStockBrush(11);
  p.marginX = p.marginY = 10;
  EXPECT_EQ(stkDrawSheetPreview(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), 0), 0);
  Keep(dc, "sheetpreview_bands.png");
  EXPECT_EQ(gxGetPixel(dc, 5, 5), kGrey);  // the background in the margins
  for (int32_t band = 0; band < 3; ++band) {
    const int32_t top = 10 + 240 * band;
    EXPECT_EQ(gxGetPixel(dc, 60, top), kBlack) << band;       // the band's frame
    EXPECT_EQ(gxGetPixel(dc, 60, top + 5), kWhite) << band;   // its paper
    EXPECT_EQ(gxGetPixel(dc, 20, top + 20), kBlack) << band;  // label 0's corner
    EXPECT_EQ(gxGetPixel(dc, 40, top + 40), kWhite) << band;  // inside, unfilled without a stock
    EXPECT_EQ(gxGetPixel(dc, 80, top + 20), kBlack) << band;  // label 1's corner
    EXPECT_EQ(gxGetPixel(dc, 119, top + 59), kBlack) << band;
    EXPECT_EQ(gxGetPixel(dc, 65, top + 40), kWhite) << band;  // between the labels
  }
  EXPECT_EQ(p.drawn.left, 10);
  EXPECT_EQ(p.drawn.top, 10 + 480);
  EXPECT_EQ(p.drawn.bottom, 730);
  gxDeleteDC(dc);
}

// The caption under a sideways sheet: "Landscape" for orientation 1,
// "Reverse Landscape" for 2, each character of the test face one box of
// ink, so the caption's width tells which text was drawn.
TEST_F(SheetPreview, SidewaysFeedCaptionAndTurn) {
  struct Case {
    int32_t orientation;
    uint32_t options;
    int32_t characters;  // 0: no caption
    bool turned;
    const char* png;
  };
  const Case cases[] = {
      {1, PREVIEW_FEED_TURN, 9, true, "sheetpreview_landscape.png"},
      {2, PREVIEW_FEED_TURN, 17, true, "sheetpreview_reverse.png"},
      {1, PREVIEW_FEED_CAPTION, 9, false, "sheetpreview_caption_only.png"},
      {0, PREVIEW_FEED_TURN, 0, false, "sheetpreview_portrait.png"},
  };
  static int32_t orientation = 0;
  docServices.sheetOrientation = [](int32_t, int32_t, int32_t) { return orientation; };
  int32_t ink[4] = {};
  for (const Case& c : cases) {
    orientation = c.orientation;
    Layout l;
    HDC dc = Surface(300, 300);
    // The drawing keeps a quarter inch of the screen (24 pixels) free above
    // and below: 240 x 240 pixels remain.
    SHEETPREVIEWSTR p = Preview(dc, RECT{0, 0, 300, 288});
    p.marginX = 30;
    p.marginY = 0;
    stkDrawSheetPreview(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), c.options);
    Keep(dc, c.png);
    // Caption: centred at x = 150, an eighth of an inch (12 pixels) below
    // the drawing's bottom (264); nothing between the two.
    ink[&c - cases] = InkColumns(dc, 0, 300, 276, 288, kBlack);
    EXPECT_EQ(InkColumns(dc, 0, 300, 266, 276, kBlack), 0) << c.png;
    if (c.characters) {
      EXPECT_GT(ink[&c - cases], 0) << c.png;
      EXPECT_NEAR(InkColumns(dc, 0, 150, 276, 288, kBlack), ink[&c - cases] / 2, 3) << c.png;
    } else {
      EXPECT_EQ(ink[&c - cases], 0) << c.png;
    }
    // Upright the sheet is 120 x 240 pixels (20 units per pixel) centred
    // at x = 90..210; turned, it is 240 wide and 120 high, at y = 84..204,
    // its first label's square at x = 210..250, y = 94..134.
    if (c.turned) {
      EXPECT_EQ(gxGetPixel(dc, 30, 150), kBlack) << c.png;    // the turned sheet's left edge
      EXPECT_EQ(gxGetPixel(dc, 100, 60), kWhite) << c.png;    // above it: nothing drawn
      EXPECT_EQ(gxGetPixel(dc, 249, 110), kBlack) << c.png;  // label 0's outline
    } else {
      EXPECT_EQ(gxGetPixel(dc, 90, 150), kBlack) << c.png;
      EXPECT_EQ(gxGetPixel(dc, 40, 150), kWhite) << c.png;
      EXPECT_EQ(gxGetPixel(dc, 100, 44), kBlack) << c.png;  // label 0's corner
    }
    gxDeleteDC(dc);
  }
  // The same face draws both: the caption's ink grows with its characters.
  EXPECT_NEAR(ink[1] * 9.0 / (ink[0] * 17.0), 1.0, 0.15);
  EXPECT_EQ(ink[2], ink[0]);
}

// Three feed arrows at a quarter, a half and three quarters of the sheet,
// pointing where the sheet goes in: up for a portrait feed, to the left
// edge or the right edge of the turned drawing for a sideways one.
TEST_F(SheetPreview, FeedArrows) {
  static int32_t orientation = 0;
  docServices.sheetOrientation = [](int32_t, int32_t, int32_t) { return orientation; };
  HPEN red = gxCreatePen(0, 1, kRed);
  for (int32_t o : {0, 1, 2}) {
    orientation = o;
    Layout l;
    HDC dc = Surface(240, 240);
    SHEETPREVIEWSTR p = Preview(dc, RECT{0, 0, 240, 240});
    p.arrowPen = red;
    stkDrawSheetPreview(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), PREVIEW_FEED_ARROWS);
    Keep(dc, ("sheetpreview_arrows" + std::to_string(o) + ".png").c_str());
    // The arrows' shafts are 6 pixels long, their heads 3 pixels to each
    // side of the tip.
    int32_t redPixels = 0;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 240; ++x) redPixels += Reddish(gxGetPixel(dc, x, y));
    EXPECT_GE(redPixels, 3 * 10) << o;
    EXPECT_LE(redPixels, 3 * 14) << o;
    if (o == 0) {
      // Upright sheet at x = 60..180: tips at y = 1 on x = 90, 120, 150.
      for (int32_t x : {90, 120, 150}) {
        EXPECT_EQ(gxGetPixel(dc, x, 3), kRed) << x;
        EXPECT_TRUE(Reddish(gxGetPixel(dc, x - 2, 3))) << x;  // the head widens downwards
        EXPECT_TRUE(Reddish(gxGetPixel(dc, x + 2, 3))) << x;
        EXPECT_FALSE(Reddish(gxGetPixel(dc, x - 2, 6))) << x;
      }
    } else {
      // Turned: the sheet lies at y = 60..180, 240 wide. Orientation 1
      // points at the sheet's first edge, which the turn puts at the top;
      // orientation 2 at the other one, at the bottom.
      int32_t top = 0, bottom = 0;
      for (int32_t x = 0; x < 240; ++x)
        for (int32_t y = 0; y < 240; ++y)
          if (Reddish(gxGetPixel(dc, x, y))) (y < 120 ? top : bottom)++;
      EXPECT_EQ(o == 1 ? bottom : top, 0) << o;
      for (int32_t x : {60, 120, 180}) EXPECT_EQ(InkColumns(dc, x - 1, x + 2, 0, 240, kRed), 3) << o << " " << x;
    }
    gxDeleteDC(dc);
  }
  gxDeletePen(red);
}

// The hit test finds the label drawn under a point: each label is filled
// in a colour of its own through the callback, and every pixel of such a
// colour, its edges included, must hit that label, upright and turned.
TEST_F(SheetPreview, HitTestFindsTheLabelDrawnUnderThePoint) {
  static int32_t orientation = 0;
  docServices.sheetOrientation = [](int32_t, int32_t, int32_t) { return orientation; };
  struct Ctx {
    std::vector<HBRUSH>* brushes;
  };
  for (int32_t o : {0, 1}) {
    orientation = o;
    Layout l(2);
    HDC dc = Surface(300, 300);
    SHEETPREVIEWSTR p = Preview(dc, RECT{7, 3, 297, 291});
    p.marginX = p.marginY = 4;
    static std::vector<HBRUSH>* brushes = nullptr;
    brushes = &brushes_;
    p.callback = [](SHEETPREVIEWSTR* pv, int32_t event, intptr_t) -> int32_t {
      if (event == PREVIEW_EVENT_FILL) {
        const COLORREF c = static_cast<COLORREF>(0x100000 * (pv->sheet + 1) + 0x40 * (pv->label + 1));
        pv->labelBrush = gxCreateSolidBrush(c);
        brushes->push_back(pv->labelBrush);
      }
      return 1;
    };
    stkDrawSheetPreview(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), PREVIEW_FEED_TURN);
    int32_t checked = 0;
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 300; ++x) {
        const COLORREF c = gxGetPixel(dc, x, y);
        const int32_t sheet = static_cast<int32_t>(c / 0x100000) - 1, label = static_cast<int32_t>((c & 0xFFFF) / 0x40) - 1;
        if (c == kWhite || c == kBlack || sheet < 0 || sheet > 1 || label < 0 || label > 1) continue;
        ++checked;
        ASSERT_EQ(stkHitSheetLabels(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), PREVIEW_FEED_TURN, POINT{x, y}), 1)
            << o << " " << x << "," << y;
        EXPECT_EQ(p.sheet, sheet) << o << " " << x << "," << y;
        EXPECT_EQ(p.label, label) << o << " " << x << "," << y;
        EXPECT_EQ(p.part, 0);
      }
    EXPECT_GT(checked, 4 * 15 * 15) << o;  // four labels of 17 pixels or more
    gxDeleteDC(dc);
  }
}

// Upright, 20 units per pixel: label 0 covers x 10..50, y 20..60; label 1
// x 70..110. A point up to 2 units outside an edge is a hit in the second
// pass; a disc is hit within its circle grown by 2 units only.
TEST_F(SheetPreview, HitTestToleranceAndDiscs) {
  struct Case {
    uint16_t partFlags;
    POINT point;
    int32_t hit, label;
  };
  const Case cases[] = {
      {0, {30, 40}, 1, 0},   {0, {49, 59}, 1, 0},  {0, {50, 40}, 1, 0},  // last column, and 1 past: second pass
      {0, {68, 40}, 1, 1},   {0, {67, 40}, 0, 0},  {0, {112, 40}, 0, 0},
      {0, {111, 40}, 1, 1},  {0, {30, 18}, 1, 0},  {0, {30, 17}, 0, 0},
      {0, {60, 40}, 0, 0},  // between the labels, beyond both tolerances
      // Discs of radius 20 centred at (30, 40) and (90, 40).
      {GEO_DISC, {30, 40}, 1, 0},  {GEO_DISC, {12, 22}, 0, 0},  // in the square's corner, off the circle
      {GEO_DISC, {8, 40}, 1, 0},   // 2 outside the circle's left point
      {GEO_DISC, {7, 40}, 0, 0},  {GEO_DISC, {90, 61}, 1, 1},  // the last row the grown square holds
  };
  for (const Case& c : cases) {
    Layout l(1, 0, c.partFlags);
    HDC dc = Surface(120, 240);
    SHEETPREVIEWSTR p = Preview(dc, RECT{0, 0, 120, 240});
    p.label = -1;
    EXPECT_EQ(stkHitSheetLabels(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), 0, c.point), c.hit)
        << c.partFlags << " " << c.point.x << "," << c.point.y;
    if (c.hit) {
      EXPECT_EQ(p.label, c.label) << c.point.x << "," << c.point.y;
    }
    gxDeleteDC(dc);
  }
  // A part the callback skips is never hit.
  Layout l;
  HDC dc = Surface(120, 240);
  SHEETPREVIEWSTR p = Preview(dc, RECT{0, 0, 120, 240});
  p.callback = [](SHEETPREVIEWSTR*, int32_t event, intptr_t) -> int32_t { return event == PREVIEW_EVENT_PART ? 0 : 1; };
  EXPECT_EQ(stkHitSheetLabels(&p, &l.sheet, l.parts, sizeof(LABELPARTSTR), 0, POINT{30, 40}), 0);
  // No layout and no location: nothing to hit; a layout without parts too.
  p.callback = nullptr;
  EXPECT_EQ(stkHitSheetLabels(&p, nullptr, nullptr, 0, 0, POINT{30, 40}), 0);
  EXPECT_EQ(stkHitSheetLabels(&p, &l.sheet, nullptr, 0, 0, POINT{30, 40}), 0);
  gxDeleteDC(dc);
}

}  // namespace

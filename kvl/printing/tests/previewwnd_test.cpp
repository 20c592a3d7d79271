// The print preview's page area: where the page stands at each zoom level
// in a window of a given size, how far it scrolls, and what stays in view
// when the zoom changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/preview.h"
#include "printing/printing.h"
#include "stockbuild.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr const char16_t* kHolderClass = u"KVTestPreviewHolder";

// A job on a stock of the given sheet (1/1200 inch), shown in a window of
// the test whose client the page area fills.
class PreviewPage : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    folder_ = kvtest::NewTempDir();
    if (!gxClassExists(kHolderClass)) {
      GXWNDCLASS c{0, DefWindowProc, 0, nullptr, kHolderClass};
      ASSERT_TRUE(gxRegisterClass(&c));
    }
  }
  void TearDown() override {
    if (holder_ && IsWindow(holder_)) DestroyWindow(holder_);
    if (job_) prnReleaseJobStock(&job_->settings);
    stkResetStockFilesForTest();
  }
  void Open(int32_t width, int32_t height, const std::string& sheetLines, int32_t clientWidth, int32_t clientHeight) {
    static int32_t id = 7600;
    ++id;
    stockbuild::Description d;
    std::string error;
    const std::string text = "stock Preview\n  id " + std::to_string(id) + "\n  page " + std::to_string(width) + " " +
                             std::to_string(height) + "\n" + sheetLines +
                             "part Card\n  type Card\n  origin 600 600\n  size 3000 2000\n";
    ASSERT_TRUE(stockbuild::Parse(text, &d, &error)) << error;
    std::vector<uint8_t> bytes;
    stockbuild::Layout layout;
    ASSERT_TRUE(stockbuild::Write(d, &bytes, &error, &layout)) << error;
    ASSERT_TRUE(kvtest::WriteFile(folder_ + "/p" + std::to_string(id) + ".dbx", std::string(bytes.begin(), bytes.end())));
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(folder_ + "/").c_str()), 1);
    job_ = std::make_unique<PRINTJOBSTR>();
    int32_t map[PRN_MAX_BLOCKS];
    for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = b == 0 ? ~0 : 0;
    ASSERT_EQ(prnSetJobStock(&job_->settings, nullptr, 0, kvos::ToUtf16("#" + std::to_string(id) + ",0").c_str(), map), 1);
    const RECT place{0, 0, clientWidth, clientHeight};
    holder_ = gxCreateWindow(kHolderClass, u"", WS_VISIBLE, &place, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(holder_);
    ASSERT_EQ(prnOpenPreview(job_.get(), holder_), 1);
    ASSERT_TRUE(job_->previewPane);
    EXPECT_EQ(job_->previewWindow, holder_);
  }
  PRNPREVIEWGEOMETRY Geometry() {
    RECT client{};
    GetClientRect(job_->previewPane, &client);
    PRNPREVIEWGEOMETRY g{};
    EXPECT_EQ(prnPreviewGeometry(job_.get(), client, job_->previewZoom, &g), 1);
    return g;
  }
  std::string folder_;
  HWND holder_ = HWND();
  std::unique_ptr<PRINTJOBSTR> job_;
};

WPARAM ScrollCode(int32_t code, int32_t position = 0) {
  return static_cast<WPARAM>(static_cast<uint32_t>(code) | (static_cast<uint32_t>(position) << 16));
}

// A letter page in an 800 x 600 window: fitted to the height and centred
// across at level 0; each zoom level scales it and lets it scroll by what
// no longer fits.
TEST_F(PreviewPage, ZoomLevelsScaleAPageThatFitsTheWidth) {
  Open(10200, 13200, "", 800, 600);
  const struct {
    int32_t zoom, height, rangeX, rangeY;
  } cases[] = {
      {0, 600, 0, 0},           // 463 x 600
      {1, 900, 0, 300},         // 695 x 900
      {2, 1200, 127, 600},      // 927 x 1200
      {3, 1800, 590, 1200},     // 1390 x 1800
      {4, 2400, 1054, 1800},    // 1854 x 2400
      {9, 2400, 1054, 1800},    // above the top level: the top level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    prnPreviewRelayout(job_.get(), c.zoom);
    const PRNPREVIEWGEOMETRY g = Geometry();
    EXPECT_EQ(g.pagePixels.cy, c.height);
    EXPECT_EQ(g.pagePixels.cx, c.height * 10200 / 13200);
    EXPECT_EQ(job_->previewScrollRange.cx, c.rangeX);
    EXPECT_EQ(job_->previewScrollRange.cy, c.rangeY);
    // Narrower than the window: centred across, else at the scroll.
    EXPECT_EQ(g.origin.x, g.pagePixels.cx < 800 ? (800 - g.pagePixels.cx) / 2 : -job_->previewScroll.x);
    EXPECT_EQ(g.origin.y, -job_->previewScroll.y);
  }
}

// A landscape sheet wider than the window at level 0 keeps its fit however
// the zoom is set, and scrolls across by lines, pages and the thumb within
// its range.
TEST_F(PreviewPage, AWidePageIgnoresTheZoomAndScrollsAcross) {
  Open(13200, 10200, "  landscape\n", 400, 600);
  prnPreviewRelayout(job_.get(), 4);
  const PRNPREVIEWGEOMETRY g = Geometry();
  EXPECT_EQ(g.pagePixels.cy, 600);
  EXPECT_EQ(g.pagePixels.cx, 600 * 13200 / 10200);
  EXPECT_EQ(job_->previewScrollRange.cx, g.pagePixels.cx - 400);
  EXPECT_EQ(job_->previewScrollRange.cy, 0);
  ASSERT_EQ(job_->previewScrollRange.cx, 376);
  const struct {
    uint32_t message;
    int32_t code, thumb, x;
  } steps[] = {
      {WM_HSCROLL, 1, 0, 10},       // a line on
      {WM_HSCROLL, 3, 0, 376},      // a page on (the client's width), held at the end
      {WM_HSCROLL, 0, 0, 366},      // a line back
      {WM_HSCROLL, 2, 0, 0},        // a page back, held at the start
      {WM_HSCROLL, 5, 123, 123},    // the thumb dragged
      {WM_HSCROLL, 4, 30000, 376},  // the thumb let go past the end
      {WM_VSCROLL, 1, 0, 376},      // nothing to scroll downwards
      {WM_HSCROLL, 8, 0, 376},      // another code: no change
  };
  for (const auto& s : steps) {
    SendMessage(job_->previewPane, s.message, ScrollCode(s.code, s.thumb), 0);
    EXPECT_EQ(job_->previewScroll.x, s.x) << s.code;
    EXPECT_EQ(job_->previewScroll.y, 0) << s.code;
  }
}

// Two sheets of one stock are one page twice as high.
TEST_F(PreviewPage, TwoSheetsPerStockMakeOnePageTwiceAsHigh) {
  Open(10200, 6600, "  sheets 2\n", 800, 600);
  const PRNPREVIEWGEOMETRY g = Geometry();
  EXPECT_EQ(g.page.cx, 10200);
  EXPECT_EQ(g.page.cy, 13200);
  EXPECT_EQ(g.pagePixels.cy, 600);
}

// Zooming keeps the page's point at the window's top-left corner, as far
// as the new range allows.
TEST_F(PreviewPage, ZoomKeepsThePointAtTheTopLeft) {
  Open(10200, 13200, "", 800, 600);
  prnPreviewRelayout(job_.get(), 2);  // 1200 pixels high: 11 units a pixel
  SendMessage(job_->previewPane, WM_VSCROLL, ScrollCode(4, 300), 0);
  ASSERT_EQ(job_->previewScroll.y, 300);  // 3300 units down
  prnPreviewRelayout(job_.get(), 3);      // 1800 pixels high
  EXPECT_EQ(job_->previewScroll.y, 450);
  prnPreviewRelayout(job_.get(), 0);      // fits: nothing to scroll
  EXPECT_EQ(job_->previewScroll.y, 0);
  EXPECT_EQ(job_->previewScrollRange.cy, 0);
}

// The feed icons stand inside the page against the edge the sheet enters
// the printer by, at a quarter, a half and three quarters of it, whatever
// the context's mapping: the ink of each drawing lies in the three spots
// and nowhere else.
TEST(PreviewFeedIcons, ThreeIconsAlongTheEdgeTheSheetEntersBy) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    const char* what;
    int32_t orientation;
    int32_t scale;      // logical units a pixel
    POINT origin;       // of the page, in pixels
    POINT spots[3];     // the icons' centres, in pixels
  };
  // A page of 400 x 300 pixels.
  const Case cases[] = {
      {"top edge", 0, 1, {0, 0}, {{100, 8}, {200, 8}, {300, 8}}},
      {"left edge", 1, 1, {0, 0}, {{8, 75}, {8, 150}, {8, 225}}},
      {"right edge", 2, 1, {0, 0}, {{392, 75}, {392, 150}, {392, 225}}},
      {"top edge, page mapped and moved", 0, 10, {20, 30}, {{120, 38}, {220, 38}, {320, 38}}},
      {"right edge, page mapped and moved", 2, 10, {20, 30}, {{412, 105}, {412, 180}, {412, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = gxGetDIBDC(460, 360);
    ASSERT_TRUE(dc);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT all{0, 0, 460, 360};
    gxFillRect(dc, &all, gxGetStockBrush(4));  // white
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, c.scale, c.scale, nullptr);
    gxSetViewportExt(dc, 1, 1, nullptr);
    gxSetViewportOrg(dc, c.origin.x, c.origin.y, nullptr);
    EXPECT_EQ(prnPaintFeedIcons(dc, SIZE{400 * c.scale, 300 * c.scale}, c.orientation), 1);
    gxSetMapMode(dc, GX_MM_TEXT);
    gxSetViewportOrg(dc, 0, 0, nullptr);
    int32_t inSpots[3] = {0, 0, 0}, elsewhere = 0;
    for (int32_t y = 0; y < 360; ++y)
      for (int32_t x = 0; x < 460; ++x) {
        if ((gxGetPixel(dc, x, y) & 0xFFFFFF) != 0) continue;
        bool counted = false;
        for (int32_t i = 0; i < 3 && !counted; ++i)
          if (std::abs(x - c.spots[i].x) <= 8 && std::abs(y - c.spots[i].y) <= 8) {
            ++inSpots[i];
            counted = true;
          }
        if (!counted) ++elsewhere;
      }
    for (int32_t n : inSpots) EXPECT_GT(n, 20);
    EXPECT_EQ(inSpots[0], inSpots[1]);
    EXPECT_EQ(inSpots[1], inSpots[2]);
    EXPECT_EQ(elsewhere, 0);
    gxDeleteDC(dc);
  }
  // No such orientation: nothing is drawn.
  HDC dc = gxGetDIBDC(8, 8);
  EXPECT_EQ(prnPaintFeedIcons(dc, SIZE{8, 8}, 3), 0);
  gxDeleteDC(dc);
}

}  // namespace

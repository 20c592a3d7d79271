// The paint pass: update areas, UpdateWindow reaching a window and its
// shown children, BeginPaint's context drawing where the window lies in the
// target; the library's button asking its parent to draw it; the default
// theme's drawing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/winregion.h"
#include "../driver.h"

namespace {

constexpr const char16_t* kClass = u"PaintTestWindow";

// Each window fills its paint area with the colour in its slot 0 and logs
// what it was asked.
std::vector<std::string> g_log;

LRESULT Painter(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      g_log.push_back("paint " + std::to_string(gxGetWindowId(w)) + " " + std::to_string(ps.rcPaint.left) + "," +
                      std::to_string(ps.rcPaint.top) + "," + std::to_string(ps.rcPaint.right) + "," +
                      std::to_string(ps.rcPaint.bottom) + (ps.fErase ? " erase" : ""));
      if (HBRUSH b = gxCreateSolidBrush(static_cast<COLORREF>(gxGetWindowData(w, 0)))) {
        RECT all{-1000, -1000, 1000, 1000};  // clipped to the update area
        gxFillRect(dc, &all, b);
        gxDeleteBrush(b);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case 1289: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      g_log.push_back("draw " + std::to_string(item->CtlID) + " state " + std::to_string(item->itemState) + " " +
                      std::to_string(item->rcItem.right) + "x" + std::to_string(item->rcItem.bottom));
      if (HBRUSH b = gxCreateSolidBrush(0x0000FF)) {
        gxFillRect(item->hDC, &item->rcItem, b);
        gxDeleteBrush(b);
      }
      return 1;
    }
    default:
      return DefWindowProc(w, msg, wp, lp);
  }
}

HWND Make(HWND parent, int32_t id, const RECT& r, COLORREF colour, bool shown = true) {
  if (!gxClassExists(kClass)) {
    GXWNDCLASS cls{0, Painter, 1, nullptr, kClass};
    gxRegisterClass(&cls);
  }
  HWND w = gxCreateWindow(kClass, u"", (parent ? WS_CHILD : 0) | (shown ? WS_VISIBLE : 0), &r, parent, id, nullptr,
                          nullptr);
  gxSetWindowData(w, 0, static_cast<intptr_t>(colour));
  return w;
}

HDC Image(int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  return dc;
}

COLORREF At(HDC dc, int32_t x, int32_t y) { return gxGetPixel(dc, x, y) & 0xFFFFFF; }

TEST(PaintPass, ParentsPaintFirstAndEachChildWhereItLies) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 100, 80}, 0x00FF00);
  HWND child = Make(top, 2, RECT{10, 20, 50, 60}, 0xFF0000);
  HWND grandchild = Make(child, 3, RECT{5, 5, 15, 15}, 0x00FFFF);
  HWND hidden = Make(top, 4, RECT{60, 10, 90, 30}, 0x808080, false);
  HDC dc = Image(100, 80);
  g_log.clear();
  gxTestPaintInto(top, dc);
  const std::vector<std::string> want = {"paint 1 0,0,100,80 erase", "paint 2 0,0,40,40 erase",
                                         "paint 3 0,0,10,10 erase"};
  EXPECT_EQ(g_log, want);
  const struct {
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {0, 0, 0x00FF00},    {99, 79, 0x00FF00}, {10, 20, 0xFF0000}, {49, 59, 0xFF0000}, {50, 60, 0x00FF00},
      {15, 25, 0x00FFFF},  {24, 34, 0x00FFFF}, {25, 35, 0xFF0000}, {70, 20, 0x00FF00},  // the hidden child
  };
  for (const auto& c : cases) EXPECT_EQ(At(dc, c.x, c.y), c.colour) << c.x << "," << c.y;
  // Nothing is left to paint.
  RECT r{};
  EXPECT_FALSE(GetUpdateRect(top, &r, 0));
  g_log.clear();
  UpdateWindow(top);
  EXPECT_TRUE(g_log.empty());
  gxDeleteDC(dc);
  (void)hidden;
  (void)grandchild;
  DestroyWindow(top);
}

// A window with a region of its own paints only inside it, where it lies
// in the target; the parent shows through the rest. A region set anew
// replaces the first, and none (null) gives the window all of itself.
TEST(PaintPass, AWindowPaintsOnlyInsideItsRegion) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 100, 80}, 0x00FF00);
  HWND child = Make(top, 2, RECT{10, 20, 60, 70}, 0xFF0000);
  // The child keeps its left 20 pixels and a 10-pixel square at (30,30).
  HRGN region = gxCreateRectRgn(0, 0, 20, 50);
  HRGN square = gxCreateRectRgn(30, 30, 40, 40);
  gxCombineRgn(region, region, square, GX_RGN_OR);
  gxDeleteRgn(square);
  ASSERT_TRUE(gxSetWindowRgn(child, region, 0));
  struct Probe {
    int32_t x, y;
    COLORREF colour;
  };
  auto check = [&](const char* what, std::initializer_list<Probe> probes) {
    HDC dc = Image(100, 80);
    gxTestPaintInto(top, dc);
    for (const Probe& p : probes) EXPECT_EQ(At(dc, p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    gxDeleteDC(dc);
  };
  check("region", {{10, 20, 0xFF0000},
                   {29, 69, 0xFF0000},
                   {30, 20, 0x00FF00},   // right of the column
                   {55, 45, 0x00FF00},   // inside the window, outside its region
                   {40, 50, 0xFF0000},   // the square, moved with the window
                   {49, 59, 0xFF0000},
                   {50, 60, 0x00FF00},
                   {5, 5, 0x00FF00}});
  ASSERT_TRUE(gxSetWindowRgn(child, gxCreateRectRgn(40, 0, 50, 50), 1));
  check("new region", {{10, 20, 0x00FF00}, {40, 50, 0x00FF00}, {50, 20, 0xFF0000}, {59, 69, 0xFF0000}});
  ASSERT_TRUE(gxSetWindowRgn(child, nullptr, 1));
  check("no region", {{10, 20, 0xFF0000}, {40, 50, 0xFF0000}, {59, 69, 0xFF0000}, {60, 70, 0x00FF00}});
  DestroyWindow(top);
}

TEST(PaintPass, UpdateAreasGrowClipAndReachTheChildrenTheyCover) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 100, 80}, 0x00FF00);
  HWND child = Make(top, 2, RECT{10, 20, 50, 60}, 0xFF0000);
  RECT r{};
  EXPECT_FALSE(GetUpdateRect(top, &r, 0));
  const RECT a{60, 0, 70, 10}, b{80, 70, 200, 200};
  InvalidateRect(top, &a, 0);
  InvalidateRect(top, &b, 0);
  ASSERT_TRUE(GetUpdateRect(top, &r, 0));
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.bottom, 80);  // clipped to the client
  EXPECT_EQ(r.right, 100);
  EXPECT_FALSE(GetUpdateRect(child, &r, 0));  // not covered
  const RECT c{0, 30, 20, 40};
  InvalidateRect(top, &c, 1);
  ASSERT_TRUE(GetUpdateRect(child, &r, 0));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 20);
  // Without a target the context draws nowhere, and the area still empties.
  g_log.clear();
  UpdateWindow(top);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0], "paint 1 0,0,100,80 erase");
  EXPECT_EQ(g_log[1], "paint 2 0,10,10,20 erase");
  EXPECT_FALSE(GetUpdateRect(child, &r, 0));
  EXPECT_EQ(gxTestLiveWindowDCs(top), 0);
  // Bad input: no window, an empty area.
  EXPECT_FALSE(InvalidateRect(HWND(), nullptr, 0));
  const RECT empty{5, 5, 5, 9};
  InvalidateRect(top, &empty, 0);
  EXPECT_FALSE(GetUpdateRect(top, &r, 0));
  EXPECT_FALSE(UpdateWindow(HWND()));
  DestroyWindow(top);
}

// What a paint may touch: each probe rectangle the context shows.
std::vector<std::string> g_visible;
const RECT kProbes[] = {{2, 2, 4, 4}, {50, 30, 52, 32}, {92, 72, 94, 74}};
LRESULT Prober(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    std::string seen;
    for (const RECT& r : kProbes) seen += gxRectVisible(dc, &r) ? '1' : '0';
    g_visible.push_back(seen);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

// Two far-apart invalidations make an area of two parts, not their box:
// the paint touches only them, and validating one leaves the other.
TEST(PaintPass, TheUpdateAreaIsTheUnionOfWhatWasInvalidated) {
  GXWNDCLASS cls{0, Prober, 0, nullptr, u"PaintTestProber"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT frame{0, 0, 100, 80};
  HWND w = gxCreateWindow(cls.className, u"", WS_VISIBLE, &frame, HWND(), 0, nullptr, nullptr);
  HDC dc = Image(100, 80);
  gxTestPaintInto(w, dc);
  const RECT a{0, 0, 10, 10}, b{90, 70, 100, 80};
  InvalidateRect(w, &a, 0);
  InvalidateRect(w, &b, 0);
  HRGN area = gxCreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(gxGetUpdateRgn(w, area, 0), GX_COMPLEXREGION);
  EXPECT_TRUE(gxPtInRegion(area, 95, 75));
  EXPECT_FALSE(gxPtInRegion(area, 50, 30));
  RECT box{};
  ASSERT_TRUE(GetUpdateRect(w, &box, 0));
  EXPECT_EQ(box.right, 100);  // the bounds span both
  EXPECT_EQ(box.left, 0);
  ValidateRect(w, &a);
  EXPECT_EQ(gxGetUpdateRgn(w, area, 0), GX_SIMPLEREGION);
  EXPECT_FALSE(gxPtInRegion(area, 5, 5));
  EXPECT_TRUE(gxPtInRegion(area, 95, 75));
  InvalidateRect(w, &a, 0);
  // A paint through the driver's backing (what the desktop does) clips to
  // the two parts.
  g_visible.clear();
  const RECT parts[] = {a, b};
  gxw::PaintTopLevel(w, dc, parts, 2);
  EXPECT_EQ(g_visible, std::vector<std::string>{"101"});
  EXPECT_EQ(gxGetUpdateRgn(w, area, 0), GX_NULLREGION);
  EXPECT_EQ(gxGetUpdateRgn(HWND(), area, 0), GX_RGN_ERROR);
  gxDeleteRgn(area);
  gxDeleteDC(dc);
  DestroyWindow(w);
}

// A window destroyed by its own paint leaves the pass without touching it.
LRESULT SelfDestroying(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    DestroyWindow(w);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

TEST(PaintPass, AWindowDestroyedWhilePaintingEndsThePass) {
  GXWNDCLASS cls{0, SelfDestroying, 0, nullptr, u"PaintTestSelfDestroying"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 30, 30};
  HWND w = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  Make(w, 2, RECT{0, 0, 10, 10}, 0);
  HDC dc = Image(30, 30);
  gxTestPaintInto(w, dc);
  EXPECT_FALSE(IsWindow(w));
  gxDeleteDC(dc);
}

// A window that takes its paint context and is destroyed before handing it
// back (or never hands it back) must not leave the context behind: not a
// window context of its own, and not the target's clip and origin for the
// windows painted after it.
LRESULT DestroyedAfterBegin(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    BeginPaint(w, &ps);
    DestroyWindow(w);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

TEST(PaintPass, AContextNotHandedBackIsEndedWithThePaint) {
  GXWNDCLASS cls{0, DestroyedAfterBegin, 0, nullptr, u"PaintTestDestroyedAfterBegin"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  // Into a target: the sibling painted after it still paints where it lies.
  HWND top = Make(HWND(), 1, RECT{0, 0, 60, 40}, 0x00FF00);
  const RECT r{0, 0, 20, 20};
  HWND gone = gxCreateWindow(cls.className, u"", WS_CHILD | WS_VISIBLE, &r, top, 2, nullptr, nullptr);
  ASSERT_TRUE(gone);
  Make(top, 3, RECT{30, 0, 50, 20}, 0xFF0000);
  HDC dc = Image(60, 40);
  gxTestPaintInto(top, dc);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(At(dc, 40, 10), 0xFF0000u);
  EXPECT_EQ(At(dc, 55, 30), 0x00FF00u);
  gxDeleteDC(dc);
  DestroyWindow(top);
  // Without a target: the window context it was given is released.
  HWND alone = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(alone);
  InvalidateRect(alone, nullptr, 0);
  UpdateWindow(alone);
  EXPECT_FALSE(IsWindow(alone));
  EXPECT_EQ(gxTestLiveWindowDCs(alone), 0);
}

// The button asks its parent to draw it, with its state: disabled,
// pressed, hot (0x40).
TEST(PaintPass, TheLibrarysButtonIsDrawnByItsParent) {
  ASSERT_TRUE(gxRegisterButtonClass());
  HWND top = Make(HWND(), 1, RECT{0, 0, 60, 40}, 0x00FF00);
  const RECT r{10, 10, 30, 22};
  HWND b = gxCreateWindow(u"BCBUTTON", u"", WS_VISIBLE, &r, top, 7, nullptr, nullptr);
  ASSERT_TRUE(b);
  HDC dc = Image(60, 40);
  const struct {
    void (*act)(HWND);
    uint32_t state;
  } cases[] = {
      {[](HWND) {}, 0},
      {[](HWND w) { SendMessage(w, WM_MOUSEMOVE, 0, 0); }, 0x40},
      {[](HWND w) { SendMessage(w, WM_LBUTTONDOWN, 0, 0); }, 0x40 | ODS_SELECTED},
      {[](HWND w) {
         SendMessage(w, WM_LBUTTONUP, 0, 0);
         SendMessage(w, 0x02A3, 0, 0);  // the mouse left
       },
       0},
      {[](HWND w) { EnableWindow(w, 0); }, ODS_DISABLED},
  };
  for (const auto& c : cases) {
    c.act(b);
    g_log.clear();
    gxTestPaintInto(top, dc);
    std::vector<std::string> draws;
    for (const std::string& line : g_log)
      if (line.rfind("draw", 0) == 0) draws.push_back(line);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "draw 7 state " + std::to_string(c.state) + " 20x12");
  }
  EXPECT_EQ(At(dc, 10, 10), 0x0000FFu);
  EXPECT_EQ(At(dc, 29, 21), 0x0000FFu);
  EXPECT_EQ(At(dc, 30, 22), 0x00FF00u);
  gxDeleteDC(dc);
  DestroyWindow(top);
}

// The default theme draws the controls it has a look for, shaded by state,
// and answers 0 for any other (and while its drawing is off).
TEST(Theme, DrawsItsControlsInSolidColoursByState) {
  HDC dc = Image(40, 40);
  const RECT r{0, 0, 40, 40};
  EXPECT_EQ(gxThemeDrawControl(HWND(), dc, u"No-Such-Control", 1, &r), 0);
  std::vector<COLORREF> faces;
  for (int32_t state = GX_THEME_NORMAL; state <= GX_THEME_DISABLED; ++state) {
    ASSERT_EQ(gxThemeDrawControl(HWND(), dc, u"Korvaline-DesignBar-ButtonAdd", state, &r), 1);
    faces.push_back(At(dc, 20, 20));
    EXPECT_NE(At(dc, 0, 20), At(dc, 20, 20)) << "an edge";
  }
  for (size_t i = 0; i < faces.size(); ++i)
    for (size_t j = i + 1; j < faces.size(); ++j) EXPECT_NE(faces[i], faces[j]) << i << " " << j;
  ASSERT_EQ(gxThemeDrawControl(HWND(), dc, u"korvaline-board", 1, &r), 1);  // names without case
  EXPECT_EQ(At(dc, 0, 0), 0xD8CCC0u);
  gxTestThemeDrawing(0);
  EXPECT_EQ(gxThemeDrawControl(HWND(), dc, u"Korvaline-Board", 1, &r), 0);
  gxTestThemeDrawing(1);
  // Named states: one number per name; a digit state draws its figure, any
  // other state draws no digit.
  const int32_t eight = gxThemeAddState(u"Digit8");
  EXPECT_EQ(gxThemeAddState(u"digit8"), eight);
  EXPECT_GT(eight, GX_THEME_DISABLED);
  EXPECT_EQ(gxThemeAddState(u""), 0);
  const RECT digit{10, 0, 17, 20};
  EXPECT_EQ(gxThemeDrawControl(HWND(), dc, u"Korvaline-DesignBar-Digits", 1, &digit), 0);
  ASSERT_EQ(gxThemeDrawControl(HWND(), dc, u"Korvaline-DesignBar-Digits", eight, &digit), 1);
  EXPECT_EQ(At(dc, 13, 4), 0x202020u);   // top bar
  EXPECT_EQ(At(dc, 13, 10), 0x202020u);  // middle bar
  EXPECT_EQ(At(dc, 13, 15), 0x202020u);  // bottom bar
  EXPECT_EQ(At(dc, 13, 7), 0xD8CCC0u);   // open between the bars
  gxDeleteDC(dc);
}

}  // namespace

// Painting a design view as the designer does: a document with a turned
// text frame selected and a text selection in its main flow is shown in a
// view window, painted by the window's WM_PAINT twice; the frame's handles
// and rotation knob stand where the frame's geometry and turn put them,
// and the selected text shows inverted, after the first paint and after
// the second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas/objtypes.h"
#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "render.h"
#include "text/layout.h"

namespace {

constexpr uint32_t kWmPaint = 0x000F;
VIEWSTR* g_view = nullptr;

// The design view's window procedure as far as painting goes: WM_PAINT
// paints the view (the design shell's view procedure makes the same call).
LRESULT ViewProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmPaint && g_view) {
    viewOnPaint(g_view->document, g_view);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

bool Dark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80; }

// Dark pixels in the square of half-size `half` about a point.
int32_t DarkAround(HDC dc, POINT p, int32_t half) {
  int32_t n = 0;
  for (int32_t y = p.y - half; y <= p.y + half; ++y)
    for (int32_t x = p.x - half; x <= p.x + half; ++x)
      if (Dark(gxGetPixel(dc, x, y))) ++n;
  return n;
}

TEST(RenderJourney, TurnedSelectionAndTextSelectionSurviveRepaints) {
  // A one-page document of the program's text fixture form: a page 1 x 2
  // inches with one line of the built-in test face.
  const std::string path = kvtest::NewTempDir("render-journey") + "/page.fx";
  kvtest::WriteFile(path, "pages 1200 2400 100\npara : SELECT ME\n");
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(path, true, &error);
  ASSERT_NE(loaded, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(loaded);
  ASSERT_NE(d->mainText, nullptr);
  ASSERT_GT(d->pageCount, 0);

  // A text frame placed turned by 30 degrees about its content's top-left
  // corner (300, 600), content 500 x 250 units, and selected.
  auto* frame = objAllocate(d, OBJ_TEXTFRAME);
  ASSERT_NE(frame, nullptr);
  frame->page = 0;
  frame->design = -1;
  frame->next = d->pages[0].firstObject;
  if (frame->next) frame->next->previous = frame;
  d->pages[0].firstObject = frame;
  constexpr int32_t kAngle = 3000;
  const RECT content{300, 600, 800, 850};
  objSetRotation(frame, kAngle);
  objSetRotatedRect(frame, &content, POINT{content.left, content.top});
  frame->state |= OS_SELECTED;

  // The view: 200 % on a 96 dpi screen (zoom 600: 0.16 pixel a unit), the
  // object tool with the frame selected, and the first six characters of
  // the main flow ("SELECT") selected.
  static const bool registered = [] {
    GXWNDCLASS cls{0, ViewProc, 0, nullptr, u"RenderJourneyView"};
    return gxRegisterClass(&cls) != 0;
  }();
  ASSERT_TRUE(registered);
  constexpr int32_t kW = 240, kH = 400;
  RECT place{0, 0, kW, kH};
  HWND window = gxCreateWindow(u"RenderJourneyView", u"view", 0, &place, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(window);
  HDC dc = gxGetDIBDC(kW, kH);
  VIEWSTR view{};
  view.document = d;
  view.window = window;
  view.dc = dc;
  view.zoom = 600;
  view.design = -1;
  view.block = -1;
  view.currentPage = 0;
  view.toolMode = 5;
  view.selectedCount = 1;
  view.selectionShown = 1;  // an active view shows its selection
  view.selectionMode = 1;
  view.caretAllowed = 1;
  view.editStore = d->mainText;
  PARAGRAPHSTR* para = d->mainText->first;
  ASSERT_NE(para, nullptr);
  view.selEnds[SELEND_CARET].position = TEXTPOSSTR{para, para->sequence, 0, 0, 0, 0, 0};
  view.selEnds[SELEND_ANCHOR].position = TEXTPOSSTR{para, para->sequence, 6, 0, 0, 6, 0};
  g_view = &view;

  // Expected places, worked out here. A point of the frame at offset
  // (dx, dy) from its corner shows at (dx cos a - dy sin a, dx sin a +
  // dy cos a) from it (clockwise on the screen); units become pixels at
  // 96 / 600. Handles are 8 pixels square, the knob 12 pixels across and
  // 32 pixels right of the right edge's middle.
  const double a = kAngle / 100.0 * 3.14159265358979323846 / 180.0;
  const double px = 96.0 / 600.0;
  auto screen = [&](double dx, double dy) {
    const double x = content.left + dx * std::cos(a) - dy * std::sin(a);
    const double y = content.top + dx * std::sin(a) + dy * std::cos(a);
    return POINT{static_cast<int32_t>(std::lround(x * px)), static_cast<int32_t>(std::lround(y * px))};
  };
  const double w = content.right - content.left, h = content.bottom - content.top;
  const double knobUnits = 32 / px;
  struct Mark {
    const char* what;
    POINT at;
    int32_t half;  // half the mark's size in pixels
  } marks[] = {
      {"top-left handle", screen(0, 0), 4},
      {"bottom-right handle", screen(w, h), 4},
      {"bottom-left handle", screen(0, h), 4},
      {"top middle handle", screen(w / 2, 0), 4},
      {"rotation knob", screen(w + knobUnits, h / 2), 6},
  };
  // Turned about the content's centre instead, the knob would stand here,
  // clear of every mark drawn about the corner.
  const double cx = w / 2, cy = h / 2, kx = w + knobUnits - cx, ky = h / 2 - cy;
  const POINT wrong{
      static_cast<int32_t>(std::lround((content.left + cx + kx * std::cos(a) - ky * std::sin(a)) * px)),
      static_cast<int32_t>(std::lround((content.top + cy + kx * std::sin(a) + ky * std::cos(a)) * px))};

  // The selected text: the line's cell in device pixels, from the line's
  // place in the layout and the page's mapping.
  const TEXTRUNSTR& run = para->runs[0];
  const int32_t selectedEnd = txtPieceTextWidth(d, para, 0, 6, -1);
  POINT cells[3] = {{run.x, run.top}, {run.x + selectedEnd, run.top}, {run.x + run.width, run.top}};
  gxSaveDC(dc);
  ASSERT_NE(viewSetupPageDC(d->mainText, &view, 0, dc), 0);
  gxLPtoDP(dc, cells, 3);
  gxRestoreDC(dc, -1);
  ASSERT_GT(cells[1].x - cells[0].x, 4);

  for (int32_t paint = 1; paint <= 2; ++paint) {
    SCOPED_TRACE("paint " + std::to_string(paint));
    SendMessage(window, kWmPaint, 0, 0);
    for (const Mark& m : marks) {
      // A dark rim all round (the marks are inverted and hollow: the
      // dotted outline runs through the corner handles).
      EXPECT_GE(DarkAround(dc, m.at, m.half + 1), 2 * m.half) << m.what << " at " << m.at.x << "," << m.at.y;
    }
    EXPECT_EQ(DarkAround(dc, wrong, 7), 0) << "a knob turned about the centre";
    // Inverted paper at the top of the selected characters' cell; the
    // paper after the selection stays white.
    EXPECT_EQ(gxGetPixel(dc, cells[0].x + 1, cells[0].y), 0u);
    EXPECT_EQ(gxGetPixel(dc, cells[1].x - 1, cells[1].y), 0u);
    EXPECT_EQ(gxGetPixel(dc, cells[1].x + 2, cells[1].y), 0xFFFFFFu);
  }

  g_view = nullptr;
  viewSetBlinkTimer(&view, 0);
  view.window = HWND();
  DestroyWindow(window);
  gxDeleteDC(dc);
  kvrender::FreeDocument(loaded);
}

}  // namespace

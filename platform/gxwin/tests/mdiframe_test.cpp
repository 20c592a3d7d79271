// The frames of MDI children: drawn around each child in the client (the
// active one in the active colours, a child above covering the frames
// below), their buttons, the caption and the borders operated by the mouse,
// maximise and restore, and a maximised child following the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/mdiframe.h"
#include "gxwin/scrollbar.h"

namespace {

std::vector<std::string> g_told;

LRESULT ChildProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  const std::string name = std::to_string(gxGetWindowId(w) - 10000);
  switch (msg) {
    case WM_SIZE:
      g_told.push_back(name + " size " + std::to_string(LOWORD(lp)) + "x" + std::to_string(HIWORD(lp)) +
                       (wp == 2 ? " maximised" : ""));
      break;
    case WM_MOVE:
      g_told.push_back(name + " move " + std::to_string(LOWORD(lp)) + "," + std::to_string(HIWORD(lp)));
      break;
    case WM_SYSCOMMAND:
      g_told.push_back(name + " syscommand " + std::to_string(wp));
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      RECT all{0, 0, 2000, 2000};
      if (HBRUSH b = gxCreateSolidBrush(static_cast<COLORREF>(gxGetWindowData(w, 0)))) {
        gxFillRect(dc, &all, b);
        gxDeleteBrush(b);
      }
      EndPaint(w, &ps);
      return 0;
    }
    default:
      break;
  }
  return gxDefMDIChildProc(w, msg, wp, lp);
}

LRESULT PlainProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT all{0, 0, 2000, 2000};
    if (HBRUSH b = gxCreateSolidBrush(0x404040)) {
      gxFillRect(dc, &all, b);
      gxDeleteBrush(b);
    }
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

constexpr COLORREF kA = 0x00FF00, kB = 0xFF0000;
constexpr COLORREF kActiveCaption = 0xD1B499, kInactiveCaption = 0xDBCDBF;
constexpr COLORREF kActiveBorder = 0xB4B4B4, kInactiveBorder = 0xFCF7F4, kFace = 0xF0F0F0;
constexpr int32_t kB4 = GXMDI_FRAME_BORDER, kCap = GXMDI_FRAME_CAPTION;

class MdiFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_told.clear();
    if (!gxClassExists(u"FrameTestChild")) {
      GXWNDCLASS child{0, ChildProc, 1, nullptr, u"FrameTestChild"};
      GXWNDCLASS plain{0, PlainProc, 0, nullptr, u"FrameTestPlain"};
      ASSERT_TRUE(gxRegisterClass(&child));
      ASSERT_TRUE(gxRegisterClass(&plain));
    }
    RECT r{0, 0, 400, 300};
    root_ = gxCreateWindow(u"FrameTestPlain", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    client_ = gxTestCreateMdiClient(root_, &r);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    if (gxGetCapture() == client_) gxReleaseCapture();
    DestroyWindow(root_);
  }
  // A child with the whole frame (caption, system menu, sizing border,
  // both boxes) and no text: its pixels depend on no font.
  HWND Make(const RECT& r, COLORREF colour) {
    MDICREATESTRUCT mdi{u"FrameTestChild", u"",   nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0};
    HWND w(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
    gxSetWindowData(w, 0, colour);
    return w;
  }
  HWND Active() { return HWND(static_cast<uint32_t>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0))); }
  LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
  void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    SendMessage(client_, WM_LBUTTONDOWN, 1, At(x0, y0));
    SendMessage(client_, WM_MOUSEMOVE, 1, At(x1, y1));
    SendMessage(client_, WM_LBUTTONUP, 0, At(x1, y1));
  }
  RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  HWND root_, client_;
};

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(MdiFrameTest, FramesAreDrawnAroundTheChildrenTheActiveOneInItsColours) {
  HWND a = Make(RECT{50, 60, 250, 160}, kA);
  HWND b = Make(RECT{120, 100, 320, 200}, kB);  // made last: the active one, above a
  ASSERT_EQ(Active(), b);
  HDC dc = gxGetDIBDC(400, 300);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(root_, dc);
  // b's close button: the caption's right end less the gap, centred in
  // the caption's height.
  const int32_t closeRight = 320 - GXMDI_FRAME_GAP, buttonTop = 100 - kCap + (kCap - GXMDI_FRAME_BUTTON_H) / 2;
  const struct {
    const char* what;
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {"a's client", 60, 70, kA},
      {"a's caption, inactive", 60, 60 - kCap + 2, kInactiveCaption},
      {"a's left border, inactive", 50 - kB4, 100, kInactiveBorder},
      {"a's top border", 60, 60 - kCap - kB4, kInactiveBorder},
      {"b's caption over a's client", 130, 100 - kCap + 2, kActiveCaption},
      {"b's right border, active", 320 + kB4 - 1, 150, kActiveBorder},
      {"b's client over a's bottom border", 150, 161, kB},
      {"b's close button", closeRight - GXMDI_FRAME_BUTTON_W + 2, buttonTop + 2, kFace},
      {"outside every frame", 10, 250, 0x404040},
      {"just outside b's frame", 320 + kB4, 150, 0x404040},
  };
  for (const auto& c : cases) EXPECT_EQ(gxGetPixel(dc, c.x, c.y) & 0xFFFFFF, c.colour) << c.what;
  // A maximised child fills the client with no frame.
  SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  gxTestPaintInto(root_, dc);
  EXPECT_EQ(gxGetPixel(dc, 60, 60 - kCap + 2) & 0xFFFFFF, kA);
  EXPECT_EQ(gxGetPixel(dc, 0, 0) & 0xFFFFFF, kA);
  // Minimised, it is only its caption bar at the client's bottom.
  SendMessage(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  gxTestPaintInto(root_, dc);
  EXPECT_EQ(gxGetPixel(dc, kB4 + 10, 300 - kB4 - kCap + 2) & 0xFFFFFF, kInactiveCaption);
  EXPECT_EQ(gxGetPixel(dc, 60, 70) & 0xFFFFFF, 0x404040u);
  gxDeleteDC(dc);
}

TEST_F(MdiFrameTest, TheButtonsActWhenLetGoOverThemAndMaximiseRestores) {
  HWND a = Make(RECT{50, 60, 250, 160}, kA);
  const int32_t top = 60 - kCap + (kCap - GXMDI_FRAME_BUTTON_H) / 2 + 2;
  const int32_t close = 250 - GXMDI_FRAME_GAP - 3;
  const int32_t maximize = close - GXMDI_FRAME_BUTTON_W - GXMDI_FRAME_GAP;
  const int32_t minimize = maximize - GXMDI_FRAME_BUTTON_W - GXMDI_FRAME_GAP;
  // Let go away from the button: nothing.
  Drag(maximize, top, maximize, top + 40);
  EXPECT_TRUE(g_told.empty());
  EXPECT_NE(gxGetCapture(), client_);
  // Maximise: the whole client, then restore to where it stood.
  Drag(maximize, top, maximize, top);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_EQ(Text(RectOf(a)), "0,0,400,300");
  SendMessage(a, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(Text(RectOf(a)), "50,60,250,160");
  const std::vector<std::string> want = {"0 syscommand 61488", "0 move 0,0",   "0 size 400x300 maximised",
                                         "0 syscommand 61728", "0 move 50,60", "0 size 200x100"};
  EXPECT_EQ(g_told, want);
  // Minimised it is its caption bar along the client's bottom, whose
  // restore button (where minimise was) puts it back.
  Drag(minimize, top, minimize, top);
  EXPECT_TRUE(IsIconic(a));
  const int32_t bar = 300 - kB4;
  EXPECT_EQ(Text(RectOf(a)), Text(RECT{kB4, bar, kB4 + GXMDI_FRAME_ICON_W, bar}));
  const int32_t iconTop = bar - kCap + (kCap - GXMDI_FRAME_BUTTON_H) / 2 + 2;
  const int32_t restore = kB4 + GXMDI_FRAME_ICON_W - GXMDI_FRAME_GAP - 3 - 2 * (GXMDI_FRAME_BUTTON_W + GXMDI_FRAME_GAP);
  Drag(restore, iconTop, restore, iconTop);
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(Text(RectOf(a)), "50,60,250,160");
  Drag(close, top, close, top);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(MdiFrameTest, APressOnAFrameOrInsideAChildBringsItForward) {
  HWND a = Make(RECT{50, 60, 250, 160}, kA);
  HWND b = Make(RECT{260, 60, 380, 160}, kB);
  ASSERT_EQ(Active(), b);
  SendMessage(client_, WM_LBUTTONDOWN, 1, At(100, 50));  // a's caption
  SendMessage(client_, WM_LBUTTONUP, 0, At(100, 50));
  EXPECT_EQ(Active(), a);
  // A press in a window inside b asks its way up to b.
  RECT inner{5, 5, 50, 50};
  HWND control = gxCreateWindow(u"FrameTestPlain", u"", WS_CHILD | WS_VISIBLE, &inner, b, 1, nullptr, nullptr);
  EXPECT_EQ(SendMessage(control, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATE);
  EXPECT_EQ(Active(), b);
  // A press in no frame is the client's own.
  SendMessage(client_, WM_LBUTTONDOWN, 1, At(10, 250));
  EXPECT_NE(gxGetCapture(), client_);
}

TEST_F(MdiFrameTest, TheCaptionMovesAndTheBordersSize) {
  const RECT start{50, 60, 250, 160};
  HWND a = Make(start, kA);
  const int32_t left = 50 - 2, right = 250 + 1, top = 60 - kCap - 2, bottom = 160 + 1, mx = 150, my = 110;
  const struct {
    const char* what;
    int32_t x, y, dx, dy;
    RECT want;
  } cases[] = {
      {"caption", 100, 60 - kCap / 2, 30, 20, RECT{80, 80, 280, 180}},
      {"left", left, my, 10, 7, RECT{60, 60, 250, 160}},
      {"right", right, my, 10, 7, RECT{50, 60, 260, 160}},
      {"top", mx, top, 10, 7, RECT{50, 67, 250, 160}},
      {"bottom", mx, bottom, 10, 7, RECT{50, 60, 250, 167}},
      {"top left", left, top, 10, 7, RECT{60, 67, 250, 160}},
      {"top right", right, top, 10, 7, RECT{50, 67, 260, 160}},
      {"bottom left", left, bottom, 10, 7, RECT{60, 60, 250, 167}},
      {"bottom right", right, bottom, 10, 7, RECT{50, 60, 260, 167}},
      {"right, held at the least width", right, my, -500, 0, RECT{50, 60, 50 + GXMDI_FRAME_MIN_W, 160}},
      {"bottom, held at no height", mx, bottom, 0, -500, RECT{50, 60, 250, 60}},
  };
  for (const auto& c : cases) {
    MoveWindow(a, start.left, start.top, start.right - start.left, start.bottom - start.top, 1);
    g_told.clear();
    Drag(c.x, c.y, c.x + c.dx, c.y + c.dy);
    EXPECT_EQ(Text(RectOf(a)), Text(c.want)) << c.what;
    // Each change is told: a move as WM_MOVE, a new size as WM_SIZE.
    const bool moved = c.want.left != start.left || c.want.top != start.top;
    const bool sized = c.want.right - c.want.left != 200 || c.want.bottom - c.want.top != 100;
    EXPECT_EQ(g_told.size(), static_cast<size_t>(moved) + static_cast<size_t>(sized)) << c.what;
    EXPECT_NE(gxGetCapture(), client_) << c.what;
  }
  // The pointer over a border shows the sizing cursor of its edge.
  MoveWindow(a, start.left, start.top, start.right - start.left, start.bottom - start.top, 1);
  SendMessage(client_, WM_MOUSEMOVE, 0, At(left, my));
  EXPECT_EQ(gxCursorId(gxGetCursor()), 32644u);
  SendMessage(client_, WM_MOUSEMOVE, 0, At(right, bottom));
  EXPECT_EQ(gxCursorId(gxGetCursor()), 32642u);
}

TEST_F(MdiFrameTest, AMaximisedChildFollowsTheClientAndARestoreComesInside) {
  // Made to the client's whole area, as a document window is: restored, its
  // frame comes just inside the client.
  HWND a = Make(RECT{0, 0, 400, 300}, kA);
  SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  const HWND frameBefore = mnhWndFrame;
  mnhWndFrame = root_;
  MoveWindow(root_, 0, 0, 500, 350, 1);
  g_told.clear();
  mnSizeMDIRect();
  EXPECT_EQ(Text(RectOf(a)), "0,0,500,350");
  EXPECT_EQ(g_told, std::vector<std::string>{"0 size 500x350 maximised"});
  mnhWndFrame = frameBefore;
  SendMessage(a, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Text(RectOf(a)), Text(RECT{kB4, kB4 + kCap, 500 - kB4, 350 - kB4}));
}

}  // namespace

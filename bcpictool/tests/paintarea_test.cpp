// The editor inside its parent: the view and the side panel follow the part
// of the client area the parent leaves the editor (message 1421), and a
// themed child asking what lies behind it (message 1141) gets, pixel for
// pixel, what the editor itself paints at the child's place.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"

namespace {

using namespace pictool;

// What the host heard and how it answers message 1421.
struct HostLog {
  bool answer = false;
  RECT area{};
  int32_t areaAsked = 0;
  PaintAreaQuery areaSeen{};
  WPARAM areaId = 0;
  int32_t backgroundAsked = 0;
  HWND backgroundChild{};
  int32_t backgroundKind = 0;
  RECT backgroundRect{};
};
HostLog g_host;

LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == kMsgPaintArea) {
    auto* q = reinterpret_cast<PaintAreaQuery*>(lp);
    ++g_host.areaAsked;
    g_host.areaSeen = *q;
    g_host.areaId = wp;
    if (g_host.answer) q->rect = g_host.area;
    return 0;
  }
  if (m == kMsgParentBackground && wp == 1002) {
    const auto* r = reinterpret_cast<const ParentBackgroundRequest*>(lp);
    // The editor's own background notice carries a context, not a child.
    if (r->kind == 14 && IsWindow(r->child) && GetParent(r->child) != HWND()) {
      ++g_host.backgroundAsked;
      g_host.backgroundChild = r->child;
      g_host.backgroundKind = r->kind;
      g_host.backgroundRect = *r->rect;
    }
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// A child that paints nothing itself, so that the editor's own painting
// shows through it in a painted window tree.
LRESULT ChildProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps{};
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
uint32_t Gradient(int32_t x, int32_t y) { return uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x40; }

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class PaintArea : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = HostLog{};
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    using Class = std::pair<const char16_t*, WNDPROC>;
    for (const Class& k : {Class{u"PaintAreaHost", HostProc}, Class{u"PaintAreaChild", ChildProc}}) {
      const auto& [name, proc] = k;
      if (gxClassExists(name)) continue;
      GXWNDCLASS c{};
      c.proc = proc;
      c.className = name;
      gxRegisterClass(&c);
    }
  }
  void Open() {
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"PaintAreaHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 2};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
  }
  void TearDown() override {
    if (host_) DestroyWindow(host_);
  }
  void Load(const std::u16string& path) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
};

// The parent keeps a band of 20 pixels at the top, 30 at the left, 100 at
// the right and 50 at the bottom of the editor's 800 x 520 client area.
TEST_F(PaintArea, TheParentsAnswerPlacesTheViewAndTheSidePanel) {
  g_host.answer = true;
  g_host.area = RECT{30, 20, 700, 470};
  Open();
  Load(bctest::WritePicture("pa_layout.png", 60, 40, Gradient));

  // The question: the editor's id, type 4098, 1, a context and the client
  // rectangle to change.
  ASSERT_GT(g_host.areaAsked, 0);
  EXPECT_EQ(g_host.areaId, 1002u);
  EXPECT_EQ(g_host.areaSeen.type, 4098u);
  EXPECT_EQ(g_host.areaSeen.id, 1002u);
  EXPECT_EQ(g_host.areaSeen.one, 1u);
  EXPECT_NE(g_host.areaSeen.dc, HDC());
  EXPECT_TRUE(Same(g_host.areaSeen.rect, RECT{0, 0, 800, 520})) << Text(g_host.areaSeen.rect);

  // Margins 10 around the view and 40 under it (a caption row would take 14
  // more with the move tool); the side panel 211 wide from the area's right
  // edge, the view giving up 216 beside it; the effect panel at the area's
  // right edge less 211 (three quarters of the width, 600, would leave it
  // only 100) with 20 more under the view.
  // (A panel's bottom is the bottom bar's top, taken once the mode is set.)
  struct {
    const char* what;
    int32_t command;
    RECT view, panel;
  } cases[] = {
      {"move", 1, {40, 30, 690, 470 - 40}, {}},
      {"crop", 4, {40, 30, 700 - 10 - 216, 470 - 40}, {489, 0, 800, 0}},
      {"red eye", 5, {40, 30, 700 - 10 - 216, 470 - 40}, {489, 0, 800, 0}},
      {"effects", 10, {40, 30, 489 - 10, 470 - 60}, {489, 20, 700, 0}},
  };
  for (auto& c : cases) {
    SendMessage(window_, kMsgCommand, 0, c.command);
    c.panel.bottom = c.panel.right ? 520 - e_->bottomBar_ : 0;
    EXPECT_TRUE(Same(e_->pictureArea_, c.view)) << c.what << ": " << Text(e_->pictureArea_);
    if (c.panel.right) EXPECT_TRUE(Same(e_->PanelRect(), c.panel)) << c.what << ": " << Text(e_->PanelRect());
  }
}

TEST_F(PaintArea, WithoutAnAnswerTheEditorUsesItsClientArea) {
  Open();
  EXPECT_TRUE(Same(e_->QueryPaintArea(HDC()), RECT{0, 0, 800, 520}));
  SendMessage(window_, kMsgCommand, 0, 4);
  EXPECT_TRUE(Same(e_->PanelRect(), RECT{589, 0, 800, 520 - e_->bottomBar_})) << Text(e_->PanelRect());
}

// A child of the editor with a "BACKGROUND" property asks for what lies
// behind it; the answer drawn into the child's context matches, pixel for
// pixel, the editor's own painting at the child's place.
TEST_F(PaintArea, AChildGetsWhatTheEditorPaintsBehindIt) {
  Open();
  Load(bctest::WritePicture("pa_behind.png", 100, 80, Gradient));
  ASSERT_DOUBLE_EQ(e_->scale_, 1.0);
  const RECT picture{e_->pictureArea_.left + e_->destination_.left, e_->pictureArea_.top + e_->destination_.top,
                     e_->pictureArea_.left + e_->destination_.right, e_->pictureArea_.top + e_->destination_.bottom};
  const struct {
    const char* what;
    int32_t command;  // the tool command before the child asks
    intptr_t property;
    RECT place;  // the child in the editor's client area
  } cases[] = {
      // Over the picture, straddling its left edge: the picture and the
      // area around it.
      {"picture", 1, 0, {picture.left - 8, picture.top + 5, picture.left + 40, picture.top + 30}},
      {"picture (crop view)", 4, 7, {picture.left + 10, picture.top + 10, picture.left + 50, picture.top + 40}},
      // Over the bottom bar, right of its buttons.
      {"bottom bar", 1, 1, {700, 520 - 12, 790, 520}},
      // Over the crop panel's title with its text.
      {"panel title", 4, 3, {592, 2, 700, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessage(window_, kMsgCommand, 0, c.command);
    const int32_t w = c.place.right - c.place.left, h = c.place.bottom - c.place.top;
    const HWND child = gxCreateWindow(u"PaintAreaChild", u"", 0x50000000u, &c.place, window_, 900, HINSTANCE(), nullptr);
    ASSERT_TRUE(child);
    SetProp(child, u"BACKGROUND", c.property);
    HDC whole = gxGetDIBDC(800, 520);
    gxTestPaintInto(window_, whole);
    // The child's context, as a window's: a pixel a unit.
    HDC own = gxGetDIBDC(w, h);
    gxSetMapMode(own, GX_MM_TEXT);
    ChildBackgroundRequest request{own, child, 0, 0};
    EXPECT_EQ(SendMessage(window_, kMsgChildBackground, 0, reinterpret_cast<LPARAM>(&request)), 0);
    int32_t differ = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (Rgb(gxGetPixel(own, x, y)) != Rgb(gxGetPixel(whole, c.place.left + x, c.place.top + y)) && differ++ < 3)
          ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << Rgb(gxGetPixel(own, x, y)) << " behind "
                        << Rgb(gxGetPixel(whole, c.place.left + x, c.place.top + y));
    EXPECT_EQ(differ, 0);
    gxDeleteDC(own);
    gxDeleteDC(whole);
    DestroyWindow(child);
  }
}

// Property 2: the parent is told the editor's rectangle in the child's
// coordinates (moved by the request's point), then the child's context is
// filled with the editor's background brush.
TEST_F(PaintArea, APlainChildIsFilledWithTheBackgroundAfterTheParentIsAsked) {
  Open();
  const RECT place{120, 200, 180, 230};
  const HWND child = gxCreateWindow(u"PaintAreaChild", u"", 0x50000000u, &place, window_, 900, HINSTANCE(), nullptr);
  ASSERT_TRUE(child);
  SetProp(child, u"BACKGROUND", 2);
  HDC own = gxGetDIBDC(60, 30);
  gxSetMapMode(own, GX_MM_TEXT);
  RECT all{0, 0, 60, 30};
  gxFillRect(own, &all, gxGetStockBrush(16));
  const uint32_t before = Rgb(gxGetPixel(own, 0, 0));
  ChildBackgroundRequest request{own, child, 5, 7};
  SendMessage(window_, kMsgChildBackground, 0, reinterpret_cast<LPARAM>(&request));
  EXPECT_EQ(g_host.backgroundAsked, 1);
  EXPECT_EQ(g_host.backgroundChild, child);
  EXPECT_EQ(g_host.backgroundKind, 14);
  EXPECT_TRUE(Same(g_host.backgroundRect, RECT{-120 + 5, -200 + 7, 800 - 120 + 5, 520 - 200 + 7}))
      << Text(g_host.backgroundRect);
  HDC brush = gxGetDIBDC(1, 1);
  gxSetMapMode(brush, GX_MM_TEXT);
  RECT one{0, 0, 1, 1};
  gxFillRect(brush, &one, e_->BackgroundBrush());
  const uint32_t background = Rgb(gxGetPixel(brush, 0, 0));
  ASSERT_NE(background, before);
  for (POINT p : {POINT{0, 0}, POINT{59, 0}, POINT{30, 15}, POINT{59, 29}})
    EXPECT_EQ(Rgb(gxGetPixel(own, p.x, p.y)), background) << p.x << "," << p.y;
  gxDeleteDC(brush);
  gxDeleteDC(own);
  // No request, or one without a context, draws nothing and asks nothing.
  EXPECT_EQ(SendMessage(window_, kMsgChildBackground, 0, 0), 0);
  ChildBackgroundRequest empty{HDC(), child, 0, 0};
  EXPECT_EQ(SendMessage(window_, kMsgChildBackground, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(g_host.backgroundAsked, 1);
}

}  // namespace

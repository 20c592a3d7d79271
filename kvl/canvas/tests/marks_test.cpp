// Selection marks: which handles, icons and lines an object shows for the
// tool and its state, where they land on the page, and their erasing:
// inverted marks drawn again are gone with nothing to repaint (the window
// library traces each invalidation); the opaque ones invalidate their area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "doc/services.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

namespace {

using namespace painttest;

constexpr COLORREF kTeal = 0x7F7F00;

// A page at 1200 pixels per inch (a design unit a pixel) whose view has a
// window, so that erasing has somewhere to invalidate.
struct MarksPage {
  Page page{"pages 1200 600 100\npara : \n"};
  HWND window;
  MarksPage() {
    static const bool registered = [] {
      GXWNDCLASS v{0, DefWindowProc, 0, nullptr, u"MarksTestView"};
      return gxRegisterClass(&v) != 0;
    }();
    EXPECT_TRUE(registered);
    RECT r{0, 0, 1200, 600};
    window = gxCreateWindow(u"MarksTestView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    page.view.window = window;
    page.view.toolMode = 5;
    page.view.selectedCount = 1;
    page.view.currentPage = 0;
    page.view.selectionShown = 1;
    viewSetBlinkPhase(0);
    gxSetMapMode(page.dc, GX_MM_TEXT);
  }
  ~MarksPage() {
    gxTraceCapture(false);
    page.view.window = HWND();
    DestroyWindow(window);
  }
  template <typename T>
  T* Selected(uint8_t type, int32_t x, int32_t y, int32_t w, int32_t h) {
    T* o = page.Add<T>(type, x, y, w, h);
    o->state |= OS_SELECTED;
    return o;
  }
  // The invalidations traced while erasing the object's marks.
  std::vector<std::string> Erase(OBJECTSTR* o) {
    gxTraceCapture(true);
    viewDrawObjectMarks(&page.view, o, page.dc, 0, 0, 0);
    std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("invalidate", 0) == 0) out.push_back(l);
    return out;
  }
  // Whether some non-white pixel lies in the box.
  bool Ink(int32_t l, int32_t t, int32_t r, int32_t b) const {
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        if (page.At(x, y) != kWhite) return true;
    return false;
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The icon at a corner turns with the object in steps of 45 degrees; a
// negative angle counts as the same turn made clockwise.
TEST(SelectionMarks, RotationIconFollowsTheAngle) {
  struct Case {
    int32_t handle, angle, icon;
  } cases[] = {{0, 0, 0},    {2, 0, 2},      {6, 2249, 6},   {6, 2250, 7},  {0, 4500, 1},
               {6, 4500, 7}, {4, 9000, 6},   {0, -9000, 6},  {0, 27000, 6}, {2, 36000 * 3 + 4500, 3},
               {0, -2251, 7}};
  for (const Case& c : cases) EXPECT_EQ(objRotationIconIndex(c.handle, c.angle), c.icon) << c.handle << " " << c.angle;
}

// With the rotate tool a rectangle shows its outline but no handles, and a
// picture shows icons outside its four corners and no knob; with the
// pointer a picture shows sizing handles and the knob.
TEST(SelectionMarks, RotateToolIconsAndPointerHandles) {
  MarksPage m;
  auto* box = m.Selected<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 200, 100);
  m.page.view.toolMode = 18;
  viewDrawObjectMarks(&m.page.view, box, m.page.dc, 0, 0, 1);
  EXPECT_TRUE(m.Ink(99, 99, 300, 100));        // the dotted top
  EXPECT_FALSE(m.Ink(200 - 4, 94, 200 + 4, 98));  // no top-middle handle above it
  EXPECT_EQ(box->marksShown, 0);

  MarksPage p;
  auto* pic = p.Selected<PICTURESTR>(OBJ_PICTURE, 400, 200, 300, 200);
  p.page.view.toolMode = 18;
  viewDrawObjectMarks(&p.page.view, pic, p.page.dc, 0, 0, 1);
  EXPECT_EQ(pic->marksShown, 3);
  // The icon of the top-left corner lies up and left of it; the knob's
  // place right of the right edge stays empty.
  EXPECT_TRUE(p.Ink(400 - 4 - 3, 200 - 4 - 3, 400 - 4 - 3 + 11, 200 - 4 - 3 + 11));
  EXPECT_TRUE(p.Ink(700, 400, 700 + 12, 400 + 12));
  EXPECT_FALSE(p.Ink(700 + 26, 300 - 6, 700 + 38, 300 + 6));
  p.page.view.toolMode = 5;
  viewDrawObjectMarks(&p.page.view, pic, p.page.dc, 0, 0, 1);
  EXPECT_EQ(pic->marksShown, 1);
  EXPECT_EQ(p.page.At(700 + 32, 300), kWhite);  // the knob's inside
  EXPECT_TRUE(p.Ink(700 + 26, 300 - 7, 700 + 38, 300 - 5));  // its rim
  EXPECT_EQ(p.page.At(700 + 10, 300), kBlack);  // the line to the knob
}

// Erasing removes the handles of the kind the object was drawn with even
// when the tool now asks for another kind: the page is blank again and
// nothing waits for a repaint.
TEST(SelectionMarks, ErasingRemovesTheKindLastDrawn) {
  MarksPage m;
  auto* pic = m.Selected<PICTURESTR>(OBJ_PICTURE, 400, 200, 300, 200);
  m.page.view.toolMode = 18;
  viewDrawObjectMarks(&m.page.view, pic, m.page.dc, 0, 0, 1);
  ASSERT_TRUE(m.Ink(393, 193, 404, 204));  // the top-left icon
  m.page.view.toolMode = 5;
  EXPECT_TRUE(m.Erase(pic).empty());
  EXPECT_FALSE(m.Ink(0, 0, 1200, 600));
  EXPECT_EQ(pic->marksShown, 3);  // the kind last drawn
  // Drawn with the pointer's kind and erased again: blank.
  viewDrawObjectMarks(&m.page.view, pic, m.page.dc, 0, 0, 1);
  EXPECT_EQ(pic->marksShown, 1);
  EXPECT_TRUE(m.Ink(700 + 26, 300 - 7, 700 + 38, 300 - 5));  // the knob's rim
  EXPECT_TRUE(m.Erase(pic).empty());
  EXPECT_FALSE(m.Ink(0, 0, 1200, 600));
}

// A selected line shows an inverted line over itself and no dotted
// outline; erasing inverts it back.
TEST(SelectionMarks, LinesShowAnInvertedLine) {
  MarksPage m;
  auto* line = m.Selected<LINEOBJSTR>(OBJ_LINE, 100, 300, 400, 0);
  POINT ends[2];
  objGetLineEndpoints(line, ends);
  viewDrawObjectMarks(&m.page.view, line, m.page.dc, 0, 0, 1);
  const int32_t y = ends[0].y;
  EXPECT_EQ(m.page.At((ends[0].x + ends[1].x) / 2, y), kBlack);
  EXPECT_FALSE(m.Ink(ends[0].x, y - 3, ends[1].x, y - 1));
  EXPECT_TRUE(m.Erase(line).empty());
  EXPECT_FALSE(m.Ink(0, 0, 1200, 600));
}

// Group members in the relation tool show only their anchor marks: the
// pressed part in red, the reference part in teal.
TEST(SelectionMarks, AnchorMarksOfGroupMembers) {
  struct Case {
    uint8_t state;
    POINT red, teal;  // a point expected in each colour (x < 0: none)
  } cases[] = {
      {1 << 1, {100, 150}, {-1, 0}},            // pressed left edge
      {(3 << 1) | (2 << 4), {299, 150}, {200, 100}},  // pressed right, reference top
      {4 << 4, {-1, 0}, {200, 199}},            // reference bottom
      {5 << 1, {150, 150}, {-1, 0}},            // pressed horizontal middle
  };
  for (const Case& c : cases) {
    MarksPage m;
    m.page.view.toolMode = 17;
    auto* member = m.page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 200, 100);
    member->flags |= OF_GROUP_MEMBER;
    member->state = c.state;
    viewDrawObjectMarks(&m.page.view, member, m.page.dc, 0, 0, 1);
    if (c.red.x >= 0) { EXPECT_EQ(m.page.At(c.red.x, c.red.y), kRed) << int(c.state); }
    if (c.teal.x >= 0) { EXPECT_EQ(m.page.At(c.teal.x, c.teal.y), kTeal) << int(c.state); }
    EXPECT_FALSE(m.Ink(96, 96, 100, 98)) << "no handle, " << int(c.state);
  }
}

// The page marks go to the view's context set up for its current page and
// clipped to the page; nothing happens without a current page or with all
// marks hidden.
TEST(SelectionMarks, CurrentPageMarksInTheViewContext) {
  struct Case {
    int32_t page;
    uint16_t flags;
    bool drawn;
  } cases[] = {{0, 0, true}, {-1, 0, false}, {0, 0x200, false}};
  for (const Case& c : cases) {
    MarksPage m;
    HDC viewDC = gxGetDIBDC(200, 100);  // 96 pixels per inch: 12.5 units a pixel
    m.page.view.dc = viewDC;
    m.page.view.currentPage = c.page;
    m.page.view.optionFlags = c.flags;
    m.Selected<SHAPEOBJSTR>(OBJ_RECTANGLE, 600, 300, 800, 300);  // beyond the page's right edge
    viewDrawPageSelectionMarks(&m.page.view, 1);
    EXPECT_EQ(gxGetPixel(viewDC, 48 - 4, 24), c.drawn ? kBlack : kWhite) << c.page << " " << c.flags;
    // The right-hand handles lie past the page (96 pixels wide) and are cut.
    EXPECT_EQ(gxGetPixel(viewDC, 112, 36), kWhite);
    m.page.view.dc = nullptr;
    gxDeleteDC(viewDC);
  }
}

// The frame of the object whose text is edited goes to the outermost group
// holding it; a store without an owner draws nothing.
TEST(SelectionMarks, StoreOwnerFrameOnTheOutermostGroup) {
  MarksPage m;
  auto* group = m.page.Add<GROUPSTR>(OBJ_GROUP, 100, 100, 600, 300);
  auto* frame = m.page.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 200, 150, 300, 100);
  frame->flags |= OF_GROUP_MEMBER;
  frame->previous = group;
  TEXTSTORESTR frameStore{};
  frameStore.flags = TS_KIND_FRAME;
  frameStore.owner = frame;
  EXPECT_EQ(viewDrawStoreOwnerHandles(&m.page.view, m.page.store, m.page.dc, 0, 1), 0);  // the main flow
  EXPECT_FALSE(m.Ink(0, 0, 1200, 600));
  EXPECT_EQ(viewDrawStoreOwnerHandles(&m.page.view, &frameStore, m.page.dc, 0, 1), 1);
  // The hatched frame straddles the group's edges, not the frame's.
  EXPECT_TRUE(m.Ink(98, 250, 103, 260));
  EXPECT_FALSE(m.Ink(196, 195, 199, 205));
  EXPECT_EQ(group->marksShown, 0);  // a group has no handles
}

// A blink step flips the phase and draws the outline again at once in the
// other colours; with the selection display off it only flips the phase.
TEST(SelectionMarks, BlinkStepSwapsTheOutlineColours) {
  MarksPage m;
  HDC viewDC = gxGetDIBDC(200, 100);
  m.page.view.dc = viewDC;
  m.Selected<SHAPEOBJSTR>(OBJ_RECTANGLE, 600, 300, 1200, 300);
  viewDrawPageSelectionMarks(&m.page.view, 1);
  // The outline one pixel outside the box's top edge (device row 23),
  // between the corner handle and the top-middle one.
  std::vector<COLORREF> before;
  for (int32_t x = 56; x < 76; ++x) before.push_back(gxGetPixel(viewDC, x, 23));
  viewBlinkSelection(&m.page.view);
  EXPECT_EQ(viewBlinkPhase(), 1);
  for (int32_t x = 56; x < 76; ++x) {
    const COLORREF was = before[static_cast<size_t>(x - 56)];
    ASSERT_TRUE(was == kBlack || was == kWhite) << x;
    EXPECT_EQ(gxGetPixel(viewDC, x, 23), was == kBlack ? kWhite : kBlack) << x;
  }
  viewBlinkSelection(&m.page.view);
  EXPECT_EQ(viewBlinkPhase(), 0);
  for (int32_t x = 56; x < 76; ++x) EXPECT_EQ(gxGetPixel(viewDC, x, 23), before[static_cast<size_t>(x - 56)]) << x;
  m.page.view.selectionShown = 0;
  viewBlinkSelection(&m.page.view);
  EXPECT_EQ(viewBlinkPhase(), 1);
  for (int32_t x = 56; x < 76; ++x) EXPECT_EQ(gxGetPixel(viewDC, x, 23), before[static_cast<size_t>(x - 56)]) << x;
  m.page.view.dc = nullptr;
  gxDeleteDC(viewDC);
}

// The marks area of a text effect: the handles half a handle beyond the
// rectangle on every side and the knob beyond its right edge, in device
// pixels of the context given.
TEST(SelectionMarks, EffectMarksArea) {
  MarksPage m;
  gxTraceCapture(true);
  RECT r{100, 50, 300, 150};
  viewInvalidateEffectMarks(m.window, nullptr, &r);
  HDC dc = gxGetDIBDC(100, 100);  // design units: 12.5 to a pixel
  RECT logical{1200, 600, 2400, 1200};
  viewInvalidateEffectMarks(m.window, dc, &logical);
  gxDeleteDC(dc);
  const std::vector<std::string> lines = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_TRUE(Has(lines, "invalidate 92,42,344,158 erase"));
  EXPECT_TRUE(Has(lines, "invalidate 88,40,236,104 erase"));
}

// With "ShowWrap" on, an object outside any group shows its wrap outline
// (its outer rectangle, margins included) besides its marks.
TEST(SelectionMarks, WrapOutlineWithShowWrap) {
  ASSERT_TRUE(gxCfgOpen(u"KvlMarksTest"));
  for (int32_t show = 0; show < 2; ++show) {
    ASSERT_TRUE(gxWriteCfgInt(appSettingsKey, u"ShowWrap", show));
    MarksPage m;
    auto* box = m.Selected<SHAPEOBJSTR>(OBJ_RECTANGLE, 100, 100, 400, 200);
    box->marginLeft = box->marginTop = box->marginRight = box->marginBottom = 40;
    viewDrawObjectMarks(&m.page.view, box, m.page.dc, 0, 0, 1);
    // The content's outline lies at 139; the wrap outline on the outer
    // rectangle's edge.
    EXPECT_EQ(m.Ink(150, 99, 250, 101), show == 1) << show;
    EXPECT_TRUE(m.Ink(150, 138, 250, 140));
  }
  gxCfgClose(0);
}

// A text range inverts on the entry given, on every entry the view shows
// (-1), or on the entries of one page (-(page + 2)); other pages and
// entries below the window invert nothing.
TEST(SelectionMarks, InvertTextRangeBySelector) {
  Page page("pages 1200 600 100\npara : ABCDEFGH\n");
  HWND window;
  {
    static const bool registered = [] {
      GXWNDCLASS v{0, DefWindowProc, 0, nullptr, u"InvertTestView"};
      return gxRegisterClass(&v) != 0;
    }();
    ASSERT_TRUE(registered);
    RECT r{0, 0, 1200, 600};
    window = gxCreateWindow(u"InvertTestView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
  }
  page.view.window = window;
  ASSERT_EQ(page.Paint(), PAINT_DONE);
  PARAGRAPHSTR* p = Para(page.store, 0);
  const TEXTPOSSTR a{p, p->sequence, 2, 0, 0, 2, 0}, b{p, p->sequence, 5, 0, 0, 5, 0};
  int32_t stride = 0, w = 0, h = 0;
  auto image = [&] {
    const uint8_t* px = gxGetDCImage(page.dc, &w, &h, &stride);
    return std::vector<uint8_t>(px, px + static_cast<size_t>(stride) * h);
  };
  const std::vector<uint8_t> painted = image();
  auto inverted = [&](int32_t selector, int32_t scrollY) {
    page.view.scrollY = scrollY;
    HDC dc = page.dc;
    gxSaveDC(dc);
    viewSetupPageDC(page.store, &page.view, 0, dc);
    viewInvertTextRange(dc, page.store, &page.view, selector, &a, &b);
    gxRestoreDC(dc, -1);
    std::vector<uint8_t> out = image();
    // Invert back, so the next case starts from the painted page.
    gxSaveDC(dc);
    viewSetupPageDC(page.store, &page.view, 0, dc);
    viewInvertTextRange(dc, page.store, &page.view, selector, &a, &b);
    gxRestoreDC(dc, -1);
    EXPECT_EQ(image(), painted) << selector;
    page.view.scrollY = 0;
    return out;
  };
  const std::vector<uint8_t> byEntry = inverted(0, 0);
  EXPECT_NE(byEntry, painted);
  EXPECT_EQ(inverted(-2, 0), byEntry);       // page 0
  EXPECT_EQ(inverted(-1, 0), byEntry);       // every entry shown
  EXPECT_EQ(inverted(-3, 0), painted);       // page 1: none of this text
  EXPECT_EQ(inverted(-1, -100000), painted);  // the page lies below the window
  page.view.window = HWND();
  DestroyWindow(window);
}

}  // namespace

namespace {

// A picture turned a quarter clockwise shows its handles and knob where
// the object lies on screen: turned about its content's top-left corner,
// the point the picture is drawn and hit tested about; a click on each
// drawn mark hits that mark. The places are worked out here from the
// geometry: a quarter turn clockwise takes the offset (dx, dy) from the
// corner to (-dy, dx).
TEST(SelectionMarks, TurnedHandlesLieWhereClicksFindThem) {
  MarksPage m;
  auto* pic = m.Selected<PICTURESTR>(OBJ_PICTURE, 400, 200, 300, 200);
  pic->rotation = 9000;
  m.page.view.dc = m.page.dc;  // hit tests measure handles on the same context
  viewDrawObjectMarks(&m.page.view, pic, m.page.dc, 0, 0, 1);
  ASSERT_EQ(pic->marksShown, 1);
  const POINT corner{400, 200};
  auto turned = [&](int32_t x, int32_t y) { return POINT{corner.x - (y - corner.y), corner.y + (x - corner.x)}; };
  struct Mark {
    const char* what;
    POINT at;   // unturned centre of the mark
    int32_t part;
  } marks[] = {
      {"bottom-right handle", {700, 400}, 6},
      {"top-right handle", {700, 200}, 4},
      {"bottom-left handle", {400, 400}, 8},
      {"right middle handle", {700, 300}, 5},
      {"knob", {700 + 32, 300}, HIT_ROTATE},
  };
  for (const Mark& k : marks) {
    const POINT p = turned(k.at.x, k.at.y);
    // Every mark is a white inside framed in black: its rim lies within
    // half a handle (or half the knob) of its centre.
    const int32_t half = k.part == HIT_ROTATE ? 6 : 4;
    EXPECT_TRUE(m.Ink(p.x - half - 1, p.y - half - 1, p.x + half + 2, p.y - half + 2)) << k.what;
    EXPECT_EQ(m.page.At(p.x + 2, p.y + 2), kWhite) << k.what;
    EXPECT_EQ(objHitTest(m.page.d, &m.page.view, pic, p.x, p.y, 0), k.part) << k.what;
  }
  // The knob's line runs from the middle of the turned right edge.
  const POINT edge = turned(700, 300), knob = turned(700 + 32, 300);
  EXPECT_EQ(m.page.At(edge.x, (edge.y + knob.y) / 2), kBlack);
  // Turned about the content's centre instead, the bottom-right handle
  // would stand at (450, 450): nothing is drawn there.
  EXPECT_FALSE(m.Ink(450 - 6, 450 - 6, 450 + 6, 450 + 6));
  m.page.view.dc = nullptr;
}

}  // namespace

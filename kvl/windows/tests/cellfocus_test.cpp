// A cell change on the sheet view of the sample project in its board
// window tree, read from the pixels of the design view: the frame a paint
// drew round the current label is taken away (the pixels are those of a
// paint without any frame) and the new current label gets its frame, two
// pixels outside it, inverted; a paint afterwards shows the same board.
// The guide lines of the design area are invalidated one pixel across the
// area where they were and where they come, only while the area's page is
// in the window; which pages count as in the window; and when the design
// panel follows the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objects.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/paneldlg.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/tests/shellboard.h"
#include "doc/objtypes.h"
#include "text/textenter.h"
#include "text/layout.h"

namespace {

constexpr uint16_t kNoFocus = 0x0100;
constexpr uint32_t kCmdSheetView = 137;

RECT Grown(RECT r, int32_t by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }
bool Inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class CellFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("cellfocus");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVCELLFOCUSTEST", &tree_));
    view_ = tree_.view;
    set_ = tree_.set;
    d_ = view_->document;
    ASSERT_GE(mfBlock(set_, 0, 0)->designCount, 2) << "the sample's first block has two designs";
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }

  // Sheet view at the sheet's corner, at a zoom that shows the first two
  // designs' labels in the window.
  void ShowSheet() {
    SendMessage(tree_.window, WM_COMMAND, kCmdSheetView, 0);
    ASSERT_EQ(set_->viewMode, 1);
    view_->scrollX = view_->scrollY = 0;
  }

  // A rectangle of a page in the view window's pixels.
  RECT Device(int32_t page, RECT r) {
    HDC dc = gxGetDIBDC(8, 8);
    winSetupViewDC(dc, view_);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, page, dc), 1);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    gxLPtoDP(dc, p, 2);
    txtReleaseDCFonts(dc);
    gxDeleteDC(dc);
    return RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                std::max(p[0].y, p[1].y)};
  }
  // The label of a design's front side in the window's pixels.
  RECT Label(int32_t design) {
    RECT r{};
    int32_t angle = 0;
    EXPECT_TRUE(stkLabelRect(set_, 0, design, 5, 0, &r, &angle, 0));
    return Device(stkDesignPageIndex(set_, 0, design, 5, 0), r);
  }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  VIEWSTR* view_ = nullptr;
  LAYOUTSETSTR* set_ = nullptr;
  DOCUMENTSTR* d_ = nullptr;
};

// The pixels of `after` that differ from `before`: each must be inverted
// and lie in one of the frames' boxes; per box, how many lie in it.
struct Difference {
  int32_t stray = 0;     // changed outside every box
  int32_t notXor = 0;    // changed to another colour than the inverse
  std::vector<int32_t> inBox;
};
Difference Compare(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int32_t width,
                   const std::vector<RECT>& boxes) {
  Difference out;
  out.inBox.assign(boxes.size(), 0);
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width));
    const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(width));
    if (after[i] != (before[i] ^ 0xFFFFFFu)) ++out.notXor;
    bool any = false;
    for (size_t b = 0; b < boxes.size(); ++b)
      if (Inside(boxes[b], x, y)) {
        ++out.inBox[b];
        any = true;
      }
    if (!any) ++out.stray;
  }
  return out;
}

// The frame of a paint goes with the cell. The sample's designs lie on
// pages of their own, so the window shows one of the two labels at a time:
// after a change to a label out of the window the board is as a paint
// without any frame left it; a change to a label in the window gives the
// pixels a paint gives (one frame, inverted, round that label only).
TEST_F(CellFocus, TheFrameOfTheOldCellGoesAndTheNewCellGetsOne) {
  ShowSheet();
  kvtest::ViewSurface screen(view_);
  ASSERT_TRUE(screen.ok());
  const RECT client{0, 0, screen.width(), screen.height()};
  auto shown = [&](const RECT& r) {
    return Inside(client, r.left - 3, r.top - 3) && Inside(client, r.right + 2, r.bottom + 2);
  };
  // The band round a label: its perimeter two pixels wide, less a little
  // for rounding.
  auto band = [](const RECT& r) { return 2 * ((r.right - r.left) + (r.bottom - r.top)); };
  auto paint = [&](bool focus) {
    if (!focus) view_->optionFlags |= kNoFocus;
    screen.Paint();
    view_->optionFlags &= static_cast<uint16_t>(~kNoFocus);
    return screen.Pixels();
  };
  const int32_t pageB = stkDesignPageIndex(set_, 0, 1, 5, 0);
  ASSERT_GT(pageB, 0);
  struct Step {
    const char* what;
    int32_t scrollPage;  // the page at the window's top
    int32_t from, to;    // designs
  } steps[] = {
      {"design 0's page in the window", 0, 0, 1},
      {"design 1's page in the window", pageB, 1, 0},
  };
  for (const Step& st : steps) {
    view_->scrollY = d_->pages[st.scrollPage].top;
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, st.from, 0, 0, 0, 1, 0, 0), 1);
    const RECT a = Label(st.from), b = Label(st.to);
    ASSERT_TRUE(shown(a)) << st.what;
    ASSERT_FALSE(shown(b)) << st.what;
    const std::vector<uint32_t> bare = paint(false), framed = paint(true);
    Difference first = Compare(bare, framed, screen.width(), {Grown(a, 3)});
    EXPECT_EQ(first.stray, 0) << st.what;
    EXPECT_EQ(first.notXor, 0) << st.what;
    EXPECT_GE(first.inBox[0], band(a)) << st.what << ": the paint framed the current label";
    // Inside the label nothing changes; a pixel left of it is inverted.
    const int32_t w = screen.width(), cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    EXPECT_EQ(framed[static_cast<size_t>(cy * w + cx)], bare[static_cast<size_t>(cy * w + cx)]) << st.what;
    EXPECT_EQ(framed[static_cast<size_t>(cy * w + a.left - 1)], bare[static_cast<size_t>(cy * w + a.left - 1)] ^ 0xFFFFFFu)
        << st.what;
    // Away to the label out of the window: no frame is left.
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, st.to, 0, 0, 0, 1, 0, 0), 1);
    EXPECT_TRUE(screen.Pixels() == bare) << st.what << ": the old frame is gone";
    // And back: the change draws the frame a paint draws.
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, st.from, 0, 0, 0, 1, 0, 0), 1);
    EXPECT_TRUE(screen.Pixels() == framed) << st.what << ": one frame, as a paint draws it";
    screen.Paint();
    EXPECT_TRUE(screen.Pixels() == framed) << st.what << ": a paint after the change shows the same board";
  }
  view_->scrollY = 0;
}

// On the sheet a paint draws the objects of the current design only, so
// a cell change must have both labels repainted: once the window repaints
// what the change left in its update area, the board is what a full paint
// shows. (The sample's second design is empty: its label looks the same
// current or not, so design 0's label is the one in the window.)
TEST_F(CellFocus, BothLabelsOfAChangeAreRepainted) {
  ShowSheet();
  kvtest::ViewSurface screen(view_);
  ASSERT_TRUE(screen.ok());
  // What the window repaints: its client area, clipped to the update area.
  auto repaint = [&](RECT r) {
    HDC dc = view_->dc;
    const int32_t saved = gxSaveDC(dc);
    gxRotateDC(dc, 0, 0, 0, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    gxSetViewportOrg(dc, 0, 0, nullptr);
    gxIntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    screen.Paint();
    gxRestoreDC(dc, saved);
  };
  struct Step {
    const char* what;
    int32_t from, to;
  } steps[] = {
      {"away from the label in the window", 0, 1},
      {"onto the label in the window", 1, 0},
  };
  view_->scrollY = d_->pages[stkDesignPageIndex(set_, 0, 0, 5, 0)].top;
  for (const Step& st : steps) {
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, st.from, 0, 0, 0, 1, 0, 0), 1);
    screen.Paint();
    ValidateRect(view_->window, nullptr);
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, st.to, 0, 0, 0, 1, 0, 0), 1);
    const std::vector<uint32_t> stale = screen.Pixels();
    RECT update{};
    if (GetUpdateRect(view_->window, &update, 0)) repaint(update);
    const std::vector<uint32_t> repainted = screen.Pixels();
    screen.Paint();
    const std::vector<uint32_t> fresh = screen.Pixels();
    ASSERT_FALSE(stale == fresh) << st.what << ": the label looks otherwise once the cell moved";
    EXPECT_TRUE(repainted == fresh) << st.what << ": the repaint of the update area is a full paint";
  }
  view_->scrollY = 0;
}

// Undoing and redoing a design step shows the touched design again: its
// label (and the board around the page) is invalidated, while a label of
// a design the step left alone is not. The text of an object the step
// took away is no longer edited.
TEST_F(CellFocus, UndoOfADesignStepRepaintsTheDesignItTouched) {
  ShowSheet();
  view_->scrollY = d_->pages[stkDesignPageIndex(set_, 0, 0, 5, 0)].top;
  ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 0, 0, 0, 0, 1, 0, 0), 1);
  HWND frame = GetParent(view_->window);
  ASSERT_TRUE(frame);
  // Editing a text frame of the first design's front.
  TEXTSTORESTR* edited = nullptr;
  const int32_t page = stkDesignPageIndex(set_, 0, 0, 5, 0);
  for (OBJECTSTR* o = d_->pages[page].firstObject; o && !edited; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == 0 && o->layout == 0 && o->block == 0 && static_cast<TEXTFRAMESTR*>(o)->store)
      edited = static_cast<TEXTFRAMESTR*>(o)->store;
  ASSERT_NE(edited, nullptr) << "the sample's first design has a text frame";
  gxClearUndo(nullptr);
  ASSERT_EQ(mfRecordDesignUndo(set_, 12, 0, 0, 0, nullptr), 1);
  const RECT touched = Label(0);
  for (const char* step : {"undo", "redo"}) {
    if (std::string(step) == "undo") {
      ASSERT_EQ(txtActivateStore(edited, view_), 1);
      view_->currentObject = txtStoreOwner(edited);
    }
    ValidateRect(view_->window, nullptr);
    ValidateRect(frame, nullptr);
    ASSERT_EQ(gxUndo(nullptr), 0) << step;
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(view_->window, &update, 0)) << step << ": nothing to repaint";
    const bool meets = update.left < touched.right && touched.left < update.right && update.top < touched.bottom &&
                       touched.top < update.bottom;
    EXPECT_TRUE(meets) << step << ": the touched label is not repainted";
    EXPECT_TRUE(GetUpdateRect(frame, &update, 0)) << step << ": the board is not repainted";
    if (std::string(step) == "undo") {
      EXPECT_NE(view_->editStore, edited) << "the frame the step took away is still edited";
    }
  }
  gxClearUndo(nullptr);
  view_->scrollY = 0;
}

// Arguments that name nothing, a view without its cell, a design area on
// no page and a guide list that counts none: nothing is drawn or
// invalidated, and nothing is read outside what exists.
TEST_F(CellFocus, ArgumentsThatNameNothingDrawAndInvalidateNothing) {
  ShowSheet();
  kvtest::ViewSurface screen(view_);
  ASSERT_TRUE(screen.ok());
  screen.Paint();
  const std::vector<uint32_t> before = screen.Pixels();
  const int32_t count = mfBlock(set_, 0, 0)->designCount;
  EXPECT_EQ(mfDrawCellFocusAll(nullptr, view_), 0);
  EXPECT_EQ(mfDrawCellFocusAll(set_, nullptr), 0);
  for (int32_t page : {-1, d_->pageCount, INT32_MAX, INT32_MIN}) EXPECT_EQ(mfPageVisible(view_, page), 0) << page;
  EXPECT_EQ(mfPageVisible(nullptr, 0), 0);
  mfInvalidateCellGuides(nullptr);
  mfInvalidateGuideLines(nullptr, nullptr, 0, 0, 0, 1);
  const int16_t none[] = {0}, negative[] = {-5, 1};
  mfInvalidateGuideLines(view_, none, 0, 0, 100, 1);
  mfInvalidateGuideLines(view_, negative, 0, 0, 100, 0);
  ValidateRect(view_->window, nullptr);
  for (int32_t design : {count + 40, INT32_MAX, -2, INT32_MIN}) mfInvalidateCellLabels(set_, view_, design);
  mfInvalidateCellLabels(nullptr, view_, 0);
  mfInvalidateCellLabels(set_, nullptr, 0);
  const int32_t cellPage = d_->cellPage;
  for (int32_t page : {-1, d_->pageCount, INT32_MAX}) {
    d_->cellPage = page;
    mfInvalidateCellGuides(d_);
  }
  d_->cellPage = cellPage;
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(view_->window, &update, 0)) << update.left << "," << update.top;
  // A view whose block or design names nothing draws no frame.
  const int32_t block = view_->block, design = view_->design;
  for (auto [b, k] : {std::pair{-1, 0}, std::pair{99, 0}, std::pair{0, -1}, std::pair{0, count + 40}}) {
    view_->block = b;
    view_->design = k;
    mfDrawCellFocusAll(set_, view_);
  }
  view_->block = block;
  view_->design = design;
  EXPECT_TRUE(screen.Pixels() == before);
}

// A view that does not track its cell, and label view, get no frame: the
// change draws nothing on the board.
TEST_F(CellFocus, NoFrameWithoutTrackingOrInLabelView) {
  ShowSheet();
  kvtest::ViewSurface screen(view_);
  ASSERT_TRUE(screen.ok());
  struct Case {
    const char* what;
    uint16_t flags;
    int32_t mode;
  } cases[] = {{"no tracking", kNoFocus, 1}, {"label view", 0, 2}};
  for (const Case& c : cases) {
    view_->optionFlags = static_cast<uint16_t>((view_->optionFlags & ~kNoFocus) | c.flags);
    set_->viewMode = c.mode;
    screen.Paint();
    const std::vector<uint32_t> before = screen.Pixels();
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 1, 0, 0, 0, 1, 0, 0), 1);
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 0, 0, 0, 0, 1, 0, 0), 1);
    EXPECT_TRUE(screen.Pixels() == before) << c.what;
  }
  view_->optionFlags &= static_cast<uint16_t>(~kNoFocus);
  set_->viewMode = 1;
}

// Pages of the document as the window sees them at its scroll position:
// one above the window, the one at its top, one below it, and indexes that
// name no page.
TEST_F(CellFocus, PageVisibleFollowsTheScrollPosition) {
  ShowSheet();
  ASSERT_GE(d_->pageCount, 2);
  RECT client{};
  GetClientRect(view_->window, &client);
  const int32_t height = viewClientHeightUnits(view_);
  ASSERT_GT(height, 0);
  auto bottomOf = [&](int32_t page) { return d_->pages[page].top + d_->mainText->layout[page].bottom; };
  // The window's top a little inside page 1: page 0 lies above it.
  view_->scrollY = d_->pages[1].top + 120;
  int32_t below = -1;
  for (int32_t p = 1; p < d_->pageCount; ++p)
    if (d_->pages[p].top >= view_->scrollY + height) {
      below = p;
      break;
    }
  struct Case {
    const char* what;
    int32_t page, visible;
  } cases[] = {
      {"above the window", 0, bottomOf(0) < view_->scrollY ? 0 : 1},
      {"at the window's top", 1, 1},
      {"past the page count", d_->pageCount, 0},
      {"negative", -1, 0},
  };
  ASSERT_LT(bottomOf(0), view_->scrollY) << "page 0 ends above the window";
  for (const Case& c : cases) EXPECT_EQ(mfPageVisible(view_, c.page), c.visible) << c.what;
  if (below >= 0) {
    EXPECT_EQ(mfPageVisible(view_, below), 0) << "below the window";
  }
  // Scrolled back to the top, page 0 is in the window.
  view_->scrollY = 0;
  EXPECT_EQ(mfPageVisible(view_, 0), 1);
}

// The guide lines of the design area are invalidated where they were and
// where they come, each one pixel high (horizontal guides) or wide
// (vertical guides) across the area with its bleed, from the label's
// corner; none while the area's page is out of the window.
TEST_F(CellFocus, TheGuideLinesAreInvalidatedAtTheOldAndTheNewArea) {
  ShowSheet();
  kvtest::ViewSurface screen(view_);
  ASSERT_TRUE(screen.ok());
  ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 0, 0, 0, 0, 1, 0, 0), 1);
  const int32_t page0 = stkDesignPageIndex(set_, 0, 0, 5, 0), page1 = stkDesignPageIndex(set_, 0, 1, 5, 0);
  // A horizontal and a vertical guide on each design's page (the page
  // record's own lists).
  int16_t across[] = {1, 600}, down[] = {1, 360};
  PAGESTR* r0 = objPageRecord(d_, page0);
  PAGESTR* r1 = objPageRecord(d_, page1);
  ASSERT_TRUE(r0 && r1);
  int16_t* kept[4] = {r0->horizontalGuides, r0->verticalGuides, r1->horizontalGuides, r1->verticalGuides};
  r0->horizontalGuides = across;
  r0->verticalGuides = down;
  if (r1 != r0) {
    r1->horizontalGuides = across;
    r1->verticalGuides = down;
  }
  // The expected lines of a design's area.
  auto lines = [&](int32_t design) {
    RECT label{}, grown{};
    int32_t angle = 0;
    EXPECT_TRUE(stkLabelRect(set_, 0, design, 5, 0x8, &label, &angle, 0));
    EXPECT_TRUE(stkLabelRect(set_, 0, design, 5, 0x2 | 0x8, &grown, &angle, 0));
    const int32_t page = stkDesignPageIndex(set_, 0, design, 5, 0);
    RECT h = Device(page, RECT{grown.left, label.top + 600, grown.right, label.top + 600});
    h.bottom = h.top + 1;
    RECT v = Device(page, RECT{label.left + 360, grown.top, label.left + 360, grown.bottom});
    v.right = v.left + 1;
    return std::vector<RECT>{h, v};
  };
  auto invalidated = [&](std::vector<std::string> trace) {
    std::vector<RECT> out;
    for (const std::string& l : trace) {
      RECT r{};
      if (std::sscanf(l.c_str(), "invalidate %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
        out.push_back(r);
    }
    return out;
  };
  auto has = [](const std::vector<RECT>& all, const RECT& r) {
    return std::any_of(all.begin(), all.end(), [&](const RECT& x) {
      return x.left == r.left && x.top == r.top && x.right == r.right && x.bottom == r.bottom;
    });
  };
  // Each design's area in the window in turn: moving away from it
  // invalidates its lines, moving onto it too.
  const int32_t pages[2] = {page0, page1};
  for (int32_t shown = 0; shown < 2; ++shown) {
    view_->scrollY = d_->pages[pages[shown]].top;
    for (int32_t to : {1, 0}) {
      gxTraceCapture(true);
      ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, to, 0, 0, 0, 1, 0, 0), 1);
      const std::vector<RECT> moved = invalidated(gxTraceLines());
      gxTraceCapture(false);
      for (const RECT& r : lines(shown))
        EXPECT_TRUE(has(moved, r)) << (to == shown ? "onto" : "away from") << " design " << shown << ": line "
                                   << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  }

  // Scrolled far below the sheet, no page of the area is in the window:
  // no line is invalidated.
  view_->scrollY = d_->pages[d_->pageCount - 1].top + 10 * 1200 * 1200;
  ASSERT_EQ(mfPageVisible(view_, page0), 0);
  gxTraceCapture(true);
  ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 0, 0, 0, 0, 1, 0, 0), 1);
  const std::vector<RECT> away = invalidated(gxTraceLines());
  gxTraceCapture(false);
  for (const RECT& r : away) EXPECT_FALSE(r.bottom - r.top == 1 || r.right - r.left == 1) << "a guide line";
  view_->scrollY = 0;
  r0->horizontalGuides = kept[0];
  r0->verticalGuides = kept[1];
  r1->horizontalGuides = kept[2];
  r1->verticalGuides = kept[3];
}

// The design panel follows a cell change when the caller asks for it, or
// leaves the selection alone, or keeps the scroll limits; never while the
// change scrolls without keeping them (the caller refills it then). The
// panel's counter shows which design it was last filled for.
TEST_F(CellFocus, TheDesignPanelFollowsTheCellUnderItsFlags) {
  DOCWINSTR* r = tree_.record;
  ASSERT_NE(r->designPanelData, nullptr) << "the board shows its design panel";
  HWND counter = gxGetDlgCtrl(r->designPanelData, 235)->window;
  auto text = [&] {
    char16_t buffer[32] = {};
    GetWindowText(counter, buffer, 32);
    return kvos::ToUtf8(buffer);
  };
  const int32_t count = mfBlock(set_, 0, 0)->designCount;
  struct Case {
    int32_t panel, select, keepLimits, scroll;
    bool fills;
  } cases[] = {
      {1, 1, 0, 0, true},  {0, 0, 0, 0, true},  {0, 1, 1, 0, true},  {0, 1, 1, 1, true},
      {0, 1, 0, 0, false}, {0, 1, 0, 1, false}, {1, 1, 0, 1, false}, {0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    const std::string what = "panel " + std::to_string(c.panel) + " select " + std::to_string(c.select) +
                             " keep " + std::to_string(c.keepLimits) + " scroll " + std::to_string(c.scroll);
    // Start on design 0 with the panel showing it.
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 0, 0, 1, 0, 1, 0, 0), 1);
    ASSERT_EQ(text(), "1 of " + std::to_string(count)) << what;
    ASSERT_EQ(mfSetCurrentCell(set_, view_, 0, 0, 1, 0, c.panel, c.select, c.keepLimits, c.scroll, 0), 1);
    EXPECT_EQ(text(), (c.fills ? "2 of " : "1 of ") + std::to_string(count)) << what;
  }
}

}  // namespace

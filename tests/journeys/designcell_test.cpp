// The current design cell as a user moves through the sample project in its
// board window tree: the text tool, a click into a frame of the first
// design and typing go into that frame; a save; Next Design on the design
// bar, after which the text tool works on the new design's own first
// frame and nothing of the first design stays selected; a zoom in, after
// which both rulers count from the new label's corner at the new zoom and
// the vertical ruler's zero stands at the window's top page; a save again.
// Both files reopen without windows with the typed text in the frame.
// In label view the caret stays inside its frame through each fixed zoom.
// On the sheet, Next Design and Previous Design on the design bar move the
// focus frame: the design view's pixels show one frame, at the current
// design, after each move and after each paint; the project saved after
// the moves reopens with its designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "windows/designbar.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdTextTool = 496, kCmdNextDesign = 173, kCmdZoomIn = 145, kCmdActualSize = 480;
constexpr uint32_t kCmdSheetView = 137;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

// The front-most text frame of a design on a page.
TEXTFRAMESTR* FrameOf(DOCUMENTSTR* d, int32_t page, int32_t design) {
  if (page < 0 || page >= d->pageCount) return nullptr;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == design && static_cast<TEXTFRAMESTR*>(o)->store)
      return static_cast<TEXTFRAMESTR*>(o);
  return nullptr;
}

std::u16string StoryText(const TEXTSTORESTR* store) {
  std::u16string text;
  for (const PARAGRAPHSTR* p = store ? store->first : nullptr; p; p = p->next) text.append(p->text, p->length);
  return text;
}

// Selected objects of a design on a page.
int32_t SelectedOf(DOCUMENTSTR* d, int32_t page, int32_t design) {
  int32_t n = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if ((o->state & OS_SELECTED) && o->design == design) ++n;
  return n;
}

// A design position snapped to a screen pixel at a zoom, towards zero.
int32_t Snap(int32_t value, int32_t zoom) { return value * 96 / zoom * zoom / 96; }

RULERSTATE Ruler(HWND ruler) {
  RULERSTATE s{};
  EXPECT_EQ(rulerGetState(ruler, &s), 1);
  return s;
}

}  // namespace

TEST(DesignCellJourney, TypeInAFrameMoveToTheNextDesignZoomAndSaveTwice) {
  const std::string dir = kvtest::NewTempDir("designcell");
  const std::string original = dir + "/summer.kvd", first = dir + "/first.kvd", second = dir + "/second.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDESIGNCELLJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  HWND window = tree.window;

  // The text tool, a click into the first design's frame and typing.
  SendMessage(window, WM_COMMAND, kCmdTextTool, 0);
  ASSERT_EQ(view->toolMode, 1);
  // The text tool in a label document works in the cell: its first object
  // is taken as the target.
  ASSERT_NE(view->currentObject, nullptr);
  EXPECT_EQ(view->currentObject->design, 0);
  EXPECT_EQ(view->currentObject->page, tree.page);
  EXPECT_EQ(view->selectedCount, 1);
  TEXTFRAMESTR* frame = FrameOf(d, tree.page, 0);
  ASSERT_NE(frame, nullptr) << "the sample's first design has a text frame";
  const std::u16string before = StoryText(frame->store);
  const POINT inside = tree.Device(POINT{frame->x + frame->width / 2, frame->y + frame->height / 2});
  // The pointer passes over the board first: moves that reach the view
  // must not take the frame the user is about to click away.
  SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x - 5, inside.y - 5}));
  SendMessage(window, WM_MOUSEMOVE, 0, Point(inside));
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(inside));
  SendMessage(window, WM_LBUTTONUP, 0, Point(inside));
  ASSERT_EQ(view->editStore, frame->store) << "the click puts the caret into the frame";
  ASSERT_EQ(view->toolMode, 1);
  // More moves between the keys do not take the caret out of the frame.
  for (const char16_t c : std::u16string(u"Hi!")) {
    SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x + 3, inside.y + 1}));
    SendMessage(window, WM_CHAR, c, 0);
  }
  EXPECT_EQ(view->editStore, frame->store);
  const std::u16string typed = StoryText(frame->store);
  EXPECT_EQ(typed.size(), before.size() + 3);
  EXPECT_NE(typed.find(u"Hi!"), std::u16string::npos);
  // More moves keep the caret in the frame and the view where it was.
  const int32_t scrolled = view->scrollY;
  for (int32_t i = 0; i < 3; ++i) SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x + 7 * i, inside.y}));
  EXPECT_EQ(view->scrollY, scrolled);
  EXPECT_EQ(view->editStore, frame->store);
  EXPECT_EQ(view->design, 0);
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(first).c_str(), 0, nullptr, 0), 1);

  // Next Design: the cell moves to design 1 and the selection with it.
  // The sample's design 1 offers nothing to edit, so the text tool gives
  // way to the pointer with nothing selected and the main story current.
  ASSERT_GE(mfBlock(tree.set, 0, 0)->designCount, 2);
  SendMessage(window, WM_COMMAND, kCmdNextDesign, 0);
  ASSERT_EQ(view->design, 1);
  const int32_t page1 = stkDesignPageIndex(tree.set, 0, 1, 5, 0);
  ASSERT_GE(page1, 0);
  EXPECT_EQ(view->currentPage, page1);
  EXPECT_EQ(SelectedOf(d, tree.page, 0), 0);
  EXPECT_EQ(view->currentObject, nullptr);
  EXPECT_EQ(view->selectedCount, 0);
  EXPECT_EQ(view->toolMode, 5);
  EXPECT_EQ(view->editStore, d->mainText);
  // Moves leave the view on design 1 with nothing selected.
  for (int32_t i = 0; i < 3; ++i) SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x - 9 * i, inside.y}));
  EXPECT_EQ(view->design, 1);
  EXPECT_EQ(view->currentPage, page1);
  EXPECT_EQ(view->selectedCount, 0);
  // The document's design area is the new label's.
  RECT label{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(tree.set, 0, 1, 5, 0, &label, &angle, 0));
  EXPECT_EQ(d->cellPage, page1);
  EXPECT_EQ(d->cellOrigin[0], label.left);
  EXPECT_EQ(d->cellOrigin[1], label.top);

  // Zoom: 100 %, then in to 150 %. Both rulers count from the label's
  // corner snapped to a screen pixel; the vertical one shows the label's
  // page and has its zero at the top of the window's top page.
  SendMessage(window, WM_COMMAND, kCmdActualSize, 0);
  SendMessage(window, WM_COMMAND, kCmdZoomIn, 0);
  ASSERT_EQ(view->zoom, 800);
  const RULERSTATE h = Ruler(view->horizontalRuler), v = Ruler(view->verticalRuler);
  EXPECT_EQ(h.zoom, 800);
  EXPECT_EQ(v.zoom, 800);
  if (tree.set->viewMode == 2) {
    EXPECT_EQ(h.objectZero, Snap(label.left, 800));
    EXPECT_EQ(v.objectZero, Snap(label.top, 800));
    EXPECT_EQ(v.designPage, page1);
  }
  // Below the horizontal ruler: its thickness (0 when the settings hide it).
  EXPECT_EQ(v.topOffset, rulerHorzCommand(view->horizontalRuler, RULER_SIZE, 0, 0));
  // The top page: the first whose top plus its area's height reaches the
  // window's top.
  int32_t top = d->pageCount - 1;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (d->pages[i].top + d->mainText->layout[i].bottom >= view->scrollY) {
      top = i;
      break;
    }
  EXPECT_EQ(v.topPage, top);
  EXPECT_EQ(v.origin, d->pages[top].top - view->scrollY);
  EXPECT_EQ(v.pageHeight, d->mainText->layout[top].bottom);
  // More moves leave the view where it stands, on design 1 (no message
  // brings a target back into view or takes another cell). The label view
  // holds this label inside its scroll limits, so a scroll asked for here
  // stays where it is too.
  viewScrollTo(view, view->scrollX, view->scrollY - 600, 0);
  const int32_t there = view->scrollY;
  for (int32_t i = 0; i < 3; ++i) SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x + 11 * i, inside.y}));
  EXPECT_EQ(view->scrollY, there);
  EXPECT_EQ(view->design, 1);
  EXPECT_EQ(view->currentPage, page1);
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(second).c_str(), 0, nullptr, 0), 1);
  const int32_t page0 = tree.page;
  kvtest::CloseShellBoard(&tree);

  // Both saves hold the typed text in the frame of design 0.
  for (const std::string& saved : {first, second}) {
    VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
    ASSERT_NE(reopened, nullptr) << saved;
    TEXTFRAMESTR* again = FrameOf(reopened->document, page0, 0);
    ASSERT_NE(again, nullptr) << saved;
    EXPECT_EQ(StoryText(again->store), typed) << saved;
    winFreeLoadedDocument(reopened);
  }
}

// Two frames of the same design in the text tool: each click puts the
// caret where the user clicked, and neither the moves in between nor the
// keys take it back to the design's first frame.
TEST(DesignCellJourney, TheCaretStaysInTheFrameClickedWithinOneDesign) {
  const std::string dir = kvtest::NewTempDir("designcell2");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDESIGNCELLJOURNEY2", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  HWND window = tree.window;
  std::vector<TEXTFRAMESTR*> frames;
  for (OBJECTSTR* o = d->pages[tree.page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == 0 && static_cast<TEXTFRAMESTR*>(o)->store)
      frames.push_back(static_cast<TEXTFRAMESTR*>(o));
  ASSERT_GE(frames.size(), 2u) << "the sample's first design has two text frames";
  SendMessage(window, WM_COMMAND, kCmdTextTool, 0);
  ASSERT_EQ(view->toolMode, 1);
  // The second frame first, then the front-most one (the design's first
  // target), each clicked at its centre, where no frame lies in front.
  for (TEXTFRAMESTR* frame : {frames[1], frames[0]}) {
    const POINT inside = tree.Device(POINT{frame->x + frame->width / 2, frame->y + frame->height / 2});
    SendMessage(window, WM_MOUSEMOVE, 0, Point(inside));
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(inside));
    SendMessage(window, WM_LBUTTONUP, 0, Point(inside));
    ASSERT_EQ(view->editStore, frame->store);
    const size_t before = StoryText(frame->store).size();
    for (int32_t i = 0; i < 3; ++i) {
      SendMessage(window, WM_MOUSEMOVE, 0, Point(POINT{inside.x + i, inside.y + 1}));
      SendMessage(window, WM_CHAR, u'x', 0);
    }
    EXPECT_EQ(view->editStore, frame->store);
    EXPECT_EQ(view->currentObject, frame);
    EXPECT_EQ(StoryText(frame->store).size(), before + 3);
    EXPECT_EQ(view->design, 0);
  }
  kvtest::CloseShellBoard(&tree);
}

// In label view each fixed zoom (actual size, the fixed steps and back)
// places the label again; the caret of the frame clicked into follows it
// and stands inside that frame in the window's pixels.
TEST(DesignCellJourney, TheCaretFollowsEachFixedZoomInLabelView) {
  const std::string dir = kvtest::NewTempDir("designcell3");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDESIGNCELLJOURNEY3", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  HWND window = tree.window;
  if (tree.set->viewMode != 2) SendMessage(window, WM_COMMAND, kCmdSheetView, 0);
  ASSERT_EQ(tree.set->viewMode, 2) << "label view";
  SendMessage(window, WM_COMMAND, kCmdTextTool, 0);
  TEXTFRAMESTR* frame = FrameOf(d, tree.page, 0);
  ASSERT_NE(frame, nullptr);
  const POINT inside = tree.Device(POINT{frame->x + frame->width / 2, frame->y + frame->height / 2});
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(inside));
  SendMessage(window, WM_LBUTTONUP, 0, Point(inside));
  ASSERT_EQ(view->editStore, frame->store);
  const struct {
    uint32_t command;
    int32_t zoom;
  } zooms[] = {{kCmdActualSize, 1200}, {483, 600}, {485, 2400}, {484, 1600}, {kCmdActualSize, 1200}};
  for (const auto& z : zooms) {
    SendMessage(window, WM_COMMAND, z.command, 0);
    ASSERT_EQ(view->zoom, z.zoom) << z.command;
    ASSERT_EQ(tree.set->viewMode, 2);
    const GXTESTCARET caret = gxTestCaret();
    const POINT a = tree.Device(POINT{frame->x, frame->y});
    const POINT b = tree.Device(POINT{frame->x + frame->width, frame->y + frame->height});
    EXPECT_TRUE(caret.exists) << z.zoom;
    EXPECT_GE(caret.x, a.x - 2) << z.zoom;
    EXPECT_LE(caret.x, b.x + 2) << z.zoom;
    EXPECT_GE(caret.y, a.y - 2) << z.zoom;
    EXPECT_LE(caret.y + caret.height, b.y + 2) << z.zoom;
  }
  d->modified = 0;
  kvtest::CloseShellBoard(&tree);
}

namespace {

// The design view painted afresh on an image of its own, with or without
// the focus frame: what a screen shows after a full paint.
std::vector<uint32_t> FreshPaint(VIEWSTR* view, bool focus) {
  RECT client{};
  GetClientRect(view->window, &client);
  HDC image = gxGetDIBDC(client.right, client.bottom);
  EXPECT_TRUE(image);
  winSetupViewDC(image, view);
  HDC held = view->dc;
  const int32_t holds = view->dcHolds;
  const uint16_t flags = view->optionFlags;
  view->dc = image;
  view->dcHolds = 1;
  if (!focus) view->optionFlags |= 0x0100;
  viewOnPaint(view->document, view);
  view->optionFlags = flags;
  view->dc = held;
  view->dcHolds = holds;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* data = gxGetDCImage(image, &w, &h, &stride);
  std::vector<uint32_t> out;
  for (int32_t y = 0; data && y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  txtReleaseDCFonts(image);
  gxDeleteDC(image);
  return out;
}

// The front label of a design in the design view's pixels.
RECT DeviceLabel(VIEWSTR* view, LAYOUTSETSTR* set, int32_t design) {
  RECT r{};
  int32_t angle = 0;
  EXPECT_TRUE(stkLabelRect(set, 0, design, 5, 0, &r, &angle, 0));
  HDC dc = gxGetDIBDC(8, 8);
  winSetupViewDC(dc, view);
  EXPECT_EQ(viewSetupPageDC(nullptr, view, stkDesignPageIndex(set, 0, design, 5, 0), dc), 1);
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  gxLPtoDP(dc, p, 2);
  txtReleaseDCFonts(dc);
  gxDeleteDC(dc);
  return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

}  // namespace

TEST(DesignCellJourney, TheDesignBarMovesTheOneFocusFrameOnTheSheet) {
  const std::string dir = kvtest::NewTempDir("designcell3");
  const std::string original = dir + "/summer.kvd", saved = dir + "/moved.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDESIGNCELLJOURNEY3", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  const int32_t designs = mfBlock(tree.set, 0, 0)->designCount;
  ASSERT_GE(designs, 2);
  // The sheet, from its corner.
  SendMessage(tree.window, WM_COMMAND, kCmdSheetView, 0);
  ASSERT_EQ(tree.set->viewMode, 1);
  view->scrollX = view->scrollY = 0;
  NAVBARSTR* bar = winNavBarOf(tree.record->designBar);
  ASSERT_NE(bar, nullptr);
  auto click = [&](int32_t id) {
    ASSERT_TRUE(bar->buttons[id]);
    SendMessage(bar->buttons[id], WM_LBUTTONDOWN, 0, 0);
    SendMessage(bar->buttons[id], WM_LBUTTONUP, 0, 0);
  };
  // The surface goes before the board does.
  auto surface = std::make_unique<kvtest::ViewSurface>(view);
  kvtest::ViewSurface& screen = *surface;
  ASSERT_TRUE(screen.ok());
  // The screen shows exactly what a full paint with the frame shows, and
  // differs from one without it only by inverted pixels round the current
  // design's label.
  // (The sample's designs lie on pages of their own: a label out of the
  // window shows no frame at all.)
  auto oneFrameAt = [&](int32_t design, const char* when) {
    std::vector<uint32_t> now = screen.Pixels(), framed = FreshPaint(view, true), bare = FreshPaint(view, false);
    // What a label shows inside is the design's, drawn again only where
    // the board is invalidated: the frames lie outside the labels, so the
    // labels' insides are left out.
    // (A disc label's inside is its circle, to half a pixel past its edge,
    // where the design's edge is smoothed into the board.)
    const bool disc = (stkBlockFlags(tree.set, 0, 0) & GEO_DISC) != 0;
    const RECT labels[2] = {DeviceLabel(view, tree.set, 0), DeviceLabel(view, tree.set, 1)};
    auto within = [&](const RECT& l, int32_t x, int32_t y) {
      if (!disc) return x >= l.left && x < l.right && y >= l.top && y < l.bottom;
      const double rx = (l.right - l.left) / 2.0 + 0.5, ry = (l.bottom - l.top) / 2.0 + 0.5;
      const double dx = (x + 0.5 - (l.left + l.right) / 2.0) / rx, dy = (y + 0.5 - (l.top + l.bottom) / 2.0) / ry;
      return dx * dx + dy * dy < 1.0;
    };
    for (size_t i = 0; i < now.size() && i < framed.size() && i < bare.size(); ++i) {
      const int32_t x = static_cast<int32_t>(i) % screen.width(), y = static_cast<int32_t>(i) / screen.width();
      for (const RECT& l : labels)
        if (within(l, x, y)) now[i] = framed[i] = bare[i] = 0;
    }
    EXPECT_TRUE(now == framed) << when << ": the screen is a paint with one frame";
    const RECT label = DeviceLabel(view, tree.set, design);
    const bool inWindow = label.top - 3 >= 0 && label.bottom + 3 <= screen.height();
    const RECT box{label.left - 3, label.top - 3, label.right + 3, label.bottom + 3};
    int32_t inside = 0, stray = 0, other = 0;
    for (size_t i = 0; i < now.size() && i < bare.size(); ++i) {
      if (now[i] == bare[i]) continue;
      const int32_t x = static_cast<int32_t>(i) % screen.width(), y = static_cast<int32_t>(i) / screen.width();
      if (now[i] != (bare[i] ^ 0xFFFFFFu)) ++other;
      if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) ++inside;
      else ++stray;
    }
    EXPECT_EQ(stray, 0) << when << ": no frame elsewhere";
    EXPECT_EQ(other, 0) << when << ": the frame inverts the board";
    if (inWindow) EXPECT_GE(inside, (label.right - label.left) + (label.bottom - label.top)) << when;
    else EXPECT_EQ(inside, 0) << when;
  };
  const int32_t page1 = stkDesignPageIndex(tree.set, 0, 1, 5, 0);
  ASSERT_GT(page1, 0);

  screen.Paint();
  oneFrameAt(0, "opened");
  click(WIN_BAR_NEXT);
  ASSERT_EQ(view->design, 1);
  // (Not read here: design 0's label, still in the window, waits in the
  // view's update area for the repaint that draws it as a label not
  // current.)
  // The user scrolls down to the next design's page.
  view->scrollY = d->pages[page1].top;
  screen.Paint();
  oneFrameAt(1, "painted at design 1's page");
  click(WIN_BAR_PREV);
  ASSERT_EQ(view->design, 0);
  oneFrameAt(0, "after Previous Design");
  screen.Paint();
  oneFrameAt(0, "painted after Previous Design");
  click(WIN_BAR_NEXT);
  ASSERT_EQ(view->design, 1);
  oneFrameAt(1, "after Next Design in its page");
  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  screen.Paint();
  oneFrameAt(1, "painted after the save");
  surface.reset();
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened->document->layoutSet, nullptr);
  EXPECT_EQ(mfBlock(reopened->document->layoutSet, 0, 0)->designCount, designs);
  winFreeLoadedDocument(reopened);
}

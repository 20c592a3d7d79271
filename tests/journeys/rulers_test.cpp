// The rulers of a design view used with the mouse, the way a desktop
// delivers it, on the sample project's board window tree: guides dragged
// out of both rulers into the label (one released over the ruler itself
// makes none), the guides dialog on a double click and the ruler's pop-up
// menu on the right button; and a tab stop of a typed paragraph dragged
// along the ruler. Each project is saved, opened again without windows,
// and the saved guides and stops are read back; the paragraph with the
// stop is painted by kvrender, where the text after the tab starts at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/country.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr int32_t kDpi = 100;
constexpr uint32_t kCmdTextTool = 496, kCmdPointerTool = 497, kCmdFrameTool = 545;
constexpr uint32_t kCmdRulers = 488, kCmdPrint = 122;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

// A window's place in the frame that holds the view and the rulers.
POINT Offset(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{r.left, r.top};
}

// A point of the design view's client area in a ruler's client area.
POINT ViewToRuler(HWND view, HWND ruler, POINT p) {
  const POINT v = Offset(view), r = Offset(ruler);
  return POINT{p.x + v.x - r.x, p.y + v.y - r.y};
}

// A press on a ruler, moves through the points and the release at the
// last (points in the ruler's client coordinates).
void RulerDrag(HWND ruler, POINT from, const std::vector<POINT>& path) {
  SendMessage(ruler, WM_LBUTTONDOWN, 1, Point(from));
  for (const POINT& p : path) SendMessage(ruler, WM_MOUSEMOVE, 1, Point(p));
  SendMessage(ruler, WM_LBUTTONUP, 0, Point(path.empty() ? from : path.back()));
}

std::vector<int32_t> Guides(const int16_t* list) {
  std::vector<int32_t> v;
  for (int32_t i = 0; list && i < list[0]; ++i) v.push_back(list[1 + i]);
  return v;
}

// Where a design unit of the label's page lands in kvrender's picture of
// the first layout's first sheet.
POINT Pixel(LAYOUTSETSTR* set, const VIEWSTR* view, int32_t x, int32_t y) {
  RECT onSheet{}, onPage{};
  int32_t angle = 0;
  stkLabelRect(set, view->block, view->design, 1, 0, &onSheet, &angle, view->layout);
  stkLabelRect(set, view->block, view->design, 5, 0, &onPage, &angle, view->layout);
  const int64_t sx = int64_t{x} + onSheet.left - onPage.left, sy = int64_t{y} + onSheet.top - onPage.top;
  return POINT{static_cast<int32_t>(sx * kDpi / 1200), static_cast<int32_t>(sy * kDpi / 1200)};
}

TEST(RulerJourney, GuidesDraggedOutOfTheRulersAreSavedAndReopened) {
  const std::string dir = kvtest::NewTempDir("rulerguides");
  const std::string original = dir + "/summer.kvd", saved = dir + "/guides.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVRULERGUIDESJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  DOCUMENTSTR* d = view->document;
  HWND horz = view->horizontalRuler, vert = view->verticalRuler;
  ASSERT_TRUE(horz);
  ASSERT_TRUE(vert);
  SendMessage(tree.window, WM_COMMAND, kCmdPointerTool, 0);
  RULERSTATE state{};
  ASSERT_EQ(rulerGetState(horz, &state), 1);
  ASSERT_EQ(state.objectMode, 1);
  PAGESTR* master = winGetPageRecord(d, tree.page, 1);
  ASSERT_NE(master, nullptr);
  const std::vector<int32_t> horzBefore = Guides(master->horizontalGuides),
                             vertBefore = Guides(master->verticalGuides);

  // Guides count from the design cell's origin; the grid is turned off
  // so that they land where the pointer leaves them (to a pixel).
  d->gridSnap = 0;
  const int32_t slack = tree.UnitsPerPixel();
  const POINT at = tree.At(50, 40);
  const POINT device = tree.Device(at);

  // Out of the horizontal ruler, down to the point: a horizontal guide.
  const POINT start = ViewToRuler(tree.window, horz, POINT{device.x, 0});
  RulerDrag(horz, POINT{start.x, 12},
            {ViewToRuler(tree.window, horz, POINT{device.x, device.y / 2}), ViewToRuler(tree.window, horz, device)});
  EXPECT_FALSE(gxGetCapture());
  std::vector<int32_t> h = Guides(master->horizontalGuides);
  ASSERT_EQ(h.size(), horzBefore.size() + 1);
  int32_t made = 0;
  for (int32_t g : h)
    if (std::find(horzBefore.begin(), horzBefore.end(), g) == horzBefore.end()) made = g;
  EXPECT_NEAR(made, at.y - d->cellOrigin[1], slack);

  // Out of the vertical ruler to the right: a vertical guide.
  const POINT vstart = ViewToRuler(tree.window, vert, POINT{0, device.y});
  RulerDrag(vert, POINT{10, vstart.y}, {ViewToRuler(tree.window, vert, device)});
  std::vector<int32_t> v = Guides(master->verticalGuides);
  ASSERT_EQ(v.size(), vertBefore.size() + 1);
  int32_t madeV = 0;
  for (int32_t g : v)
    if (std::find(vertBefore.begin(), vertBefore.end(), g) == vertBefore.end()) madeV = g;
  EXPECT_NEAR(madeV, at.x - d->cellOrigin[0], slack);

  // Dragged down and back into the ruler: nothing is made.
  RulerDrag(horz, POINT{start.x, 12},
            {ViewToRuler(tree.window, horz, device), POINT{start.x, 10}});
  EXPECT_EQ(Guides(master->horizontalGuides), h);
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);

  // A double click opens the horizontal guides dialog (2033) on the page;
  // the right button the ruler's object pop-up, Horz. Guides first.
  ASSERT_TRUE(gxScriptAdd("dialog 2033: ok"));
  SendMessage(horz, WM_LBUTTONDBLCLK, 1, Point(POINT{start.x, 12}));
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_TRUE(gxScriptAdd("dialog 2034: ok"));
  SendMessage(vert, WM_LBUTTONDBLCLK, 1, Point(POINT{10, vstart.y}));
  EXPECT_EQ(gxScriptPending(), 0u);
  const struct {
    HWND ruler;
    uint32_t firstText, firstObject;
  } popups[] = {{horz, 514, 562}, {vert, 498, 563}};
  for (const auto& p : popups) {
    for (int32_t objectMode : {1, 0}) {
      SendMessage(tree.window, WM_COMMAND, objectMode ? kCmdPointerTool : kCmdTextTool, 0);
      const int32_t before = gxTestLastPopup().count;
      SendMessage(p.ruler, WM_RBUTTONDOWN, 2, Point(POINT{5, 5}));
      const GXTESTPOPUP shown = gxTestLastPopup();
      EXPECT_EQ(shown.count, before + 1);
      ASSERT_NE(shown.menu, nullptr);
      EXPECT_EQ(GetMenuItemID(shown.menu, 0), objectMode ? p.firstObject : p.firstText);
    }
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);

  ASSERT_EQ(docSaveFile(nullptr, d, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  const int32_t page = tree.page;
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  PAGESTR* again = winGetPageRecord(reopened->document, page, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Guides(again->horizontalGuides), h);
  EXPECT_EQ(Guides(again->verticalGuides), v);
  winFreeLoadedDocument(reopened);
}

// A frame drawn with the frame tool and "MM", a tab and "MM" typed into
// it; the paragraph's ruler shows its (empty) stops once the program is
// idle. A new stop is set 3000 units in by pressing on the ruler and
// dragging it there; a second one, set at 1500, is dragged below the
// ruler and so taken away again. Saved and reopened, the paragraph holds
// one stop at 3000; kvrender paints the second "MM" from there on.
TEST(RulerJourney, ATabStopDraggedOnTheRulerIsSavedAndPainted) {
  const std::string dir = kvtest::NewTempDir("rulertabs");
  const std::string original = dir + "/summer.kvd", saved = dir + "/tabs.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  // Inches: the markers snap to sixteenths.
  gxSetCountryFlags(0);
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVRULERTABSJOURNEY", &tree));
  // 100 %%, whatever the fit at open gave.
  SendMessage(tree.window, WM_COMMAND, 480, 0);
  ASSERT_EQ(tree.view->zoom, 1200);
  VIEWSTR* view = tree.view;
  HWND window = tree.window, horz = view->horizontalRuler;
  ASSERT_TRUE(horz);
  const POINT a0 = tree.At(10, 15), a1 = tree.At(90, 40);
  SendMessage(window, WM_COMMAND, kCmdTextTool, 0);
  SendMessage(window, WM_COMMAND, kCmdFrameTool, 0);
  const POINT a = tree.Device(a0), b = tree.Device(a1);
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(a));
  SendMessage(window, WM_MOUSEMOVE, 1, Point(b));
  SendMessage(window, WM_LBUTTONUP, 0, Point(b));
  ASSERT_EQ(view->toolMode, 1);
  ASSERT_NE(view->editStore, nullptr);
  SendMessage(window, WM_CHAR, u'M', 0);
  SendMessage(window, WM_CHAR, u'M', 0);
  SendMessage(window, WM_CHAR, u'\t', 0);
  SendMessage(window, WM_CHAR, u'M', 0);
  SendMessage(window, WM_CHAR, u'M', 0);
  ASSERT_EQ(std::u16string(view->editStore->first->text, view->editStore->first->length), u"MM\tMM");
  // The idle procedure refreshes one strip a turn: the character controls,
  // then the paragraph controls and the ruler.
  auto idle = [] {
    for (int32_t turn = 0; turn < 4; ++turn) gxPump();
  };
  idle();
  RULERSTATE ruler{};
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  ASSERT_EQ(ruler.objectMode, 0);
  ASSERT_NE(ruler.tabs, nullptr) << "the paragraph's stops reach the ruler when the program is idle";
  EXPECT_EQ(ruler.tabs->count, 0);

  // The frame's text starts at the ruler's zero point.
  const auto* frame = static_cast<const TEXTFRAMESTR*>(view->editStore->owner);
  ASSERT_NE(frame, nullptr);
  const LAYOUTENTRYSTR entry = view->editStore->layout[0];
  const int32_t textLeft = entry.left + entry.marginLeft;
  const int32_t ppi = 96;
  auto rulerX = [&](int32_t position) {
    RULERSTATE s{};
    rulerGetState(horz, &s);
    return rulerHorzDeviceX(&s, ppi, position);
  };
  const POINT zero = ViewToRuler(window, horz, tree.Device(POINT{textLeft, a0.y}));
  EXPECT_NEAR(rulerX(0), zero.x, 1);

  // A new stop: pressed on an empty stretch of the ruler at 1200, dragged
  // to 3000.
  RulerDrag(horz, POINT{rulerX(1200), 12}, {POINT{rulerX(2100), 12}, POINT{rulerX(3000), 12}});
  idle();
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  ASSERT_NE(ruler.tabs, nullptr);
  ASSERT_EQ(ruler.tabs->count, 1);
  EXPECT_EQ(ruler.tabs->stops[0].position, 3000);
  // Another at 1500, then pressed within half a snap step of it and
  // dragged off the ruler: gone again.
  RulerDrag(horz, POINT{rulerX(1500), 12}, {});
  idle();
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  ASSERT_EQ(ruler.tabs->count, 2);
  RulerDrag(horz, POINT{rulerX(1520), 12}, {POINT{rulerX(1520), 40}});
  idle();
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  ASSERT_EQ(ruler.tabs->count, 1);
  EXPECT_EQ(ruler.tabs->stops[0].position, 3000);
  EXPECT_FALSE(gxGetCapture());

  // The first line's band on the page (the text before the tab stands
  // where the disc's round edge lets it start).
  const TEXTRUNSTR& line = view->editStore->first->runs[0];
  const int32_t bandTop = entry.top + line.y, bandBottom = bandTop + line.height;
  LAYOUTSETSTR* set = tree.set;
  const VIEWSTR cell = *view;
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  // Then the right indent dragged an inch to the left and saved again:
  // the paragraph takes the place the marker snapped to (a sixteenth of an
  // inch), measured from the text's width.
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  const int32_t width = ruler.textWidth;
  ASSERT_EQ(ruler.right, 0);
  const int32_t dropX = rulerX(width - 1200);
  const int32_t dropped = static_cast<int32_t>(std::lround((dropX - ruler.origin) * 1200.0 / ppi));
  const int32_t snapped = static_cast<int32_t>(std::lround(std::lround(dropped * 16.0 / 1200) * 1200.0 / 16));
  const int32_t expectedRight = width - snapped;
  RulerDrag(horz, POINT{rulerX(width), 12}, {POINT{dropX, 12}});
  idle();
  ASSERT_EQ(rulerGetState(horz, &ruler), 1);
  EXPECT_EQ(ruler.right, expectedRight);
  EXPECT_EQ(ruler.focusLine, -1);
  {
    const DOCUMENTSTR* doc = view->document;
    const PARAGRAPHSTR* p = view->editStore->first;
    EXPECT_EQ(doc->paraFormats.entries[p->paraFormat].values[1], expectedRight);
  }

  const std::string indented = dir + "/indent.kvd";
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(indented).c_str(), 0, nullptr, 0), 1);
  const int32_t page = tree.page;
  kvtest::CloseShellBoard(&tree);
  {
    VIEWSTR* again = winLoadDocument(kvos::ToUtf16(indented).c_str());
    ASSERT_NE(again, nullptr);
    const DOCUMENTSTR* doc = again->document;
    const OBJECTSTR* first = doc->pages[page].firstObject;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->type, OBJ_TEXTFRAME);
    const PARAGRAPHSTR* p = static_cast<const TEXTFRAMESTR*>(first)->store->first;
    EXPECT_EQ(doc->paraFormats.entries[p->paraFormat].values[1], expectedRight);
    winFreeLoadedDocument(again);
  }

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  OBJECTSTR* o = d->pages[page].firstObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_TEXTFRAME);
  const PARAGRAPHSTR* para = static_cast<TEXTFRAMESTR*>(o)->store->first;
  ASSERT_NE(para, nullptr);
  ASSERT_LT(para->paraFormat, d->paraFormats.count);
  const uint16_t tabs = d->paraFormats.entries[para->paraFormat].tabList;
  ASSERT_LT(tabs, d->tabLists.count);
  const TABLISTSTR& list = d->tabLists.entries[tabs];
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.stops[0].position, 3000);
  EXPECT_EQ(list.stops[0].kind, 0);

  // Painted: the first line has glyphs before the tab and from the stop
  // on, and none between (the default stops, every 600 units, would have
  // put the second "MM" there).
  set = d->layoutSet;
  const std::string png = dir + "/tabs.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  auto darkIn = [&](int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t y = bandTop; y < bandBottom; y += 12)
      for (int32_t x = textLeft + from; x < textLeft + to; x += 12) {
        const POINT p = Pixel(set, &cell, x, y);
        n += Dark(gxGetPixel(image, p.x, p.y)) ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(darkIn(0, 1000), 0);
  EXPECT_EQ(darkIn(1060, 2940), 0);
  EXPECT_GT(darkIn(3000, 3360), 0);
  gxDeleteDC(image);
  winFreeLoadedDocument(reopened);
  gxSetCountryFlags(-1);
}

// The rulers shown and hidden again keep the program's settings: the print
// that follows still finds the layout's stock in the stock catalogue and
// gets as far as the printer (there is none in a test run).
TEST(RulerJourney, PrintingAfterTheRulersAreToggledStillFindsTheStock) {
  // The stock catalogue and the chosen printer belong to the program run,
  // not to a project, so a project opened earlier in this process may have
  // left them set. The catalogue is forgotten here, so that the print reads
  // the stock folder from the settings as the toggles left them (a catalogue
  // read before the toggles would hide a blanked folder); and the printer is
  // the system's default, of which a test run has none.
  stkResetStockFilesForTest();
  gxSetCurrentPrinter(nullptr);
  const std::string dir = kvtest::NewTempDir("rulerprint");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVRULERPRINTJOURNEY", &tree));
  for (int i = 0; i < 2; ++i) {
    SendMessage(tree.window, WM_COMMAND, MAKEWPARAM(kCmdRulers, 5), 0);
    gxPump();
  }
  gxTraceCapture(true);
  SendMessage(tree.window, WM_COMMAND, MAKEWPARAM(kCmdPrint, 5), 0);
  gxPump();
  const std::vector<std::string> lines = gxTraceLines();
  gxTraceCapture(false);
  std::string told;
  for (const std::string& line : lines)
    if (line.find("print: ") != std::string::npos) told += line + "\n";
  EXPECT_EQ(told.find("stock of the layout cannot be read"), std::string::npos) << told;
  EXPECT_NE(told.find("print: there is no printer to print on"), std::string::npos) << told;
  kvtest::CloseShellBoard(&tree);
}

}  // namespace

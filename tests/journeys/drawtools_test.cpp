// Drawing a rectangle and an ellipse on a label of the sample project with
// the drawing tools, the way a desktop delivers the mouse: the project is
// opened into its board window tree, the tools are chosen by their menu
// commands and each shape is dragged out by button and move messages to
// the design view. The project is saved, opened again without windows, and
// painted by kvrender: the shapes are there with the rectangles dragged,
// and the picture shows the rectangle's fill across its whole area and the
// ellipse's fill at its centre but not in the corners of its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/viewroute.h"
#include "windows/tests/shellboard.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDpi = 100;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }

struct Cell {
  int32_t layout, block, design, page;
};

// A rectangle of design units of a label's page.
struct Area {
  int32_t left, top, right, bottom;
};

// Where a design unit of a label's page lands in kvrender's picture of
// every layout's first sheet side by side, 600 units apart.
POINT Pixel(LAYOUTSETSTR* set, const Cell& c, int32_t x, int32_t y) {
  int32_t left = 0;
  for (int32_t n = 0; n < c.layout; ++n) {
    SIZE s{0, 0};
    stkLayoutPageSize(set, &s, 0x4, n);
    left += s.cx + 600;
  }
  RECT onSheet{}, onPage{};
  int32_t angle = 0;
  stkLabelRect(set, c.block, c.design, 1, 0, &onSheet, &angle, c.layout);
  stkLabelRect(set, c.block, c.design, 5, 0, &onPage, &angle, c.layout);
  const int64_t sx = int64_t{left} + x + onSheet.left - onPage.left, sy = int64_t{y} + onSheet.top - onPage.top;
  return POINT{static_cast<int32_t>(sx * kDpi / 1200), static_cast<int32_t>(sy * kDpi / 1200)};
}

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

TEST(DrawToolsJourney, ShapesDrawnInTheViewAreSavedAndPainted) {
  const std::string dir = kvtest::NewTempDir("drawtools");
  const std::string original = dir + "/summer.kvd", saved = dir + "/drawn.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));

  // The board window tree of the project, the first design of the first
  // block current.
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVDRAWTOOLSJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  LAYOUTSETSTR* set = tree.set;
  const Cell cell{view->layout, view->block, view->design, tree.page};
  // Two areas of the label, one above the other, on whole multiples of 120
  // units so that they land on whole pixels of the render.
  const POINT r0 = tree.At(20, 15), r1 = tree.At(60, 40), e0 = tree.At(30, 55), e1 = tree.At(70, 85);
  const Area rectArea{r0.x, r0.y, r1.x, r1.y}, ellipseArea{e0.x, e0.y, e1.x, e1.y};

  auto device = [&](POINT p) { return tree.Device(p); };
  const int32_t slack = tree.UnitsPerPixel();
  struct Drag {
    uint32_t command;  // the tool's menu command
    POINT from, to;
  };
  // The ellipse is dragged from its bottom right corner.
  const Drag drags[] = {{553, r0, r1}, {555, e1, e0}};
  // The pointer first: each drawing tool returns to it after its shape.
  SendMessage(window, WM_COMMAND, 497, 0);
  for (const Drag& g : drags) {
    SendMessage(window, WM_COMMAND, g.command, 0);
    const POINT a = device(g.from), b = device(g.to);
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
    SendMessage(window, WM_LBUTTONUP, 0, Point(b.x, b.y));
    EXPECT_EQ(view->toolMode, 5) << g.command;
  }
  ASSERT_EQ(view->selectedCount, 1) << "the ellipse, the last shape drawn";
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  // Opened again: the two shapes head their page, front first, with the
  // areas dragged inside margins of 120 units.
  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  ASSERT_LT(cell.page, d->pageCount);
  OBJECTSTR* ellipse = d->pages[cell.page].firstObject;
  ASSERT_NE(ellipse, nullptr);
  OBJECTSTR* rectangle = ellipse->next;
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(ellipse->type, OBJ_ELLIPSE);
  EXPECT_EQ(rectangle->type, OBJ_RECTANGLE);
  const struct {
    OBJECTSTR* object;
    Area area;
  } shapes[] = {{rectangle, rectArea}, {ellipse, ellipseArea}};
  for (const auto& s : shapes) {
    EXPECT_NEAR(s.object->x, s.area.left - 120, slack);
    EXPECT_NEAR(s.object->y, s.area.top - 120, slack);
    EXPECT_NEAR(s.object->x + s.object->width, s.area.right + 120, slack);
    EXPECT_NEAR(s.object->y + s.object->height, s.area.bottom + 120, slack);
    EXPECT_EQ(s.object->layout, cell.layout);
    EXPECT_EQ(s.object->block, cell.block);
    EXPECT_EQ(s.object->design, cell.design);
  }

  // Painted: solid fill of colour 0 (black) over the rectangle and at the
  // ellipse's centre; the ellipse's box corners show what the project had
  // there before.
  set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  const std::string before = dir + "/before.png", after = dir + "/after.png";
  for (const auto& [file, png] : {std::pair{original, before}, std::pair{saved, after}})
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + file + "' '" + png +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
  HDC was = LoadPngImage(before), now = LoadPngImage(after);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // Inset by two pixels of the render (24 units) and the slack of the drag.
  const int32_t inset = 24 + slack;
  auto pixel = [&](HDC image, int32_t x, int32_t y) {
    const POINT p = Pixel(set, cell, x, y);
    return gxGetPixel(image, p.x, p.y);
  };
  for (int32_t fy = 0; fy <= 4; ++fy)
    for (int32_t fx = 0; fx <= 4; ++fx) {
      const int32_t x = rectArea.left + inset + (rectArea.right - rectArea.left - 2 * inset) * fx / 4;
      const int32_t y = rectArea.top + inset + (rectArea.bottom - rectArea.top - 2 * inset) * fy / 4;
      EXPECT_TRUE(Dark(pixel(now, x, y))) << "rectangle at " << x << ", " << y;
    }
  const int32_t cx = (ellipseArea.left + ellipseArea.right) / 2, cy = (ellipseArea.top + ellipseArea.bottom) / 2;
  EXPECT_TRUE(Dark(pixel(now, cx, cy))) << "the ellipse's centre";
  const POINT corners[] = {{ellipseArea.left + inset, ellipseArea.top + inset},
                           {ellipseArea.right - inset, ellipseArea.top + inset},
                           {ellipseArea.left + inset, ellipseArea.bottom - inset},
                           {ellipseArea.right - inset, ellipseArea.bottom - inset}};
  for (const POINT& c : corners)
    EXPECT_EQ(pixel(now, c.x, c.y), pixel(was, c.x, c.y)) << "the ellipse's box corner " << c.x << ", " << c.y;
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// The text-frame tool on the same label: a frame is dragged out, the
// caret is in it at once and typed keys fill it. Saved, opened again
// without windows and painted by kvrender: the frame holds the typed text
// and its area shows dark glyph pixels where the project had none.
TEST(DrawToolsJourney, AFrameDrawnWithTheFrameToolHoldsWhatIsTyped) {
  const std::string dir = kvtest::NewTempDir("frametool");
  const std::string original = dir + "/summer.kvd", saved = dir + "/typed.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVFRAMETOOLJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  LAYOUTSETSTR* set = tree.set;
  const Cell cell{view->layout, view->block, view->design, tree.page};
  const POINT a0 = tree.At(20, 15), a1 = tree.At(80, 40);
  auto device = [&](POINT p) { return tree.Device(p); };
  SendMessage(window, WM_COMMAND, 496, 0);
  SendMessage(window, WM_COMMAND, 545, 0);
  const POINT a = device(a0), b = device(a1);
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  EXPECT_EQ(view->toolMode, 1);
  // Characters come as WM_CHAR; the space as the view's key message 1125
  // (the virtual key in bits 16 to 23), as the window library passes it on.
  for (char16_t c : std::u16string(u"MMMM MMMM")) {
    if (c == u' ') SendMessage(window, 1125, 0, static_cast<LPARAM>(0x20) << 16);
    else SendMessage(window, WM_CHAR, c, 0);
  }
  ASSERT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  ASSERT_LT(cell.page, d->pageCount);
  OBJECTSTR* o = d->pages[cell.page].firstObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_TEXTFRAME);
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  ASSERT_NE(f->store, nullptr);
  ASSERT_NE(f->store->first, nullptr);
  EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), u"MMMM MMMM");
  EXPECT_EQ(o->layout, cell.layout);
  EXPECT_EQ(o->design, cell.design);

  set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  const std::string before = dir + "/before.png", after = dir + "/after.png";
  for (const auto& [file, png] : {std::pair{original, before}, std::pair{saved, after}})
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + file + "' '" + png +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
  HDC was = LoadPngImage(before), now = LoadPngImage(after);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // The first line of the frame: its top band, as wide as the frame.
  int32_t darkBefore = 0, darkAfter = 0;
  for (int32_t y = a0.y; y < a0.y + 360; y += 12)
    for (int32_t x = a0.x; x < a1.x; x += 12) {
      const POINT p = Pixel(set, cell, x, y);
      darkBefore += Dark(gxGetPixel(was, p.x, p.y)) ? 1 : 0;
      darkAfter += Dark(gxGetPixel(now, p.x, p.y)) ? 1 : 0;
    }
  EXPECT_GT(darkAfter, darkBefore + 10) << darkBefore << " " << darkAfter;
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// The widest run of columns without a dark pixel between two that have one,
// over a band of a rendered label (design units of the page, every 12).
int32_t WidestGap(HDC image, LAYOUTSETSTR* set, const Cell& cell, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
  int32_t widest = 0, run = 0;
  bool seen = false;
  for (int32_t x = left; x < right; x += 12) {
    bool dark = false;
    for (int32_t y = top; y < bottom && !dark; y += 12) {
      const POINT p = Pixel(set, cell, x, y);
      dark = Dark(gxGetPixel(image, p.x, p.y));
    }
    if (dark) {
      if (seen) widest = std::max(widest, run);
      seen = true;
      run = 0;
    } else {
      run += 12;
    }
  }
  return widest;
}

// A text frame dragged out with the frame tool on the first label of the
// sample project, in the board window tree, with words typed into it: the
// set-up of the journeys that format it through the design view's commands
// and then save, open again and paint it.
struct TypedFrame {
  std::string dir, original;
  HWND client{}, window{};
  VIEWSTR* view = nullptr;
  Cell cell{};
  POINT a0{}, a1{};

  void Open(const char* name, const char16_t* words) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir = kvtest::NewTempDir(name);
    original = dir + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    ASSERT_TRUE(gxCfgOpen(u"KVTYPEDFRAMEJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client);
    HWND board = winNewDocWindow(nullptr, kvos::ToUtf16(original).c_str(), nullptr, 0);
    ASSERT_TRUE(board);
    MoveWindow(board, 0, 0, 1200, 1000, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_NE(record, nullptr);
    view = record->view;
    window = record->designView;
    ASSERT_NE(view, nullptr);
    LAYOUTSETSTR* set = view->document->layoutSet;
    ASSERT_NE(set, nullptr);
    txtFormatStoreFully(view->document->mainText, view, 0);
    view->layout = 0;
    view->block = 0;
    view->design = 0;
    view->side = 0;
    view->currentPage = stkDesignPageIndex(set, 0, 0, 5, 0);
    cell = Cell{view->layout, view->block, view->design, view->currentPage};
    RECT label{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set, cell.block, cell.design, 5, 0, &label, &angle, cell.layout));
    const int32_t w = label.right - label.left, h = label.bottom - label.top;
    auto at = [&](int32_t fx, int32_t fy) {
      return POINT{(label.left + w * fx / 100) / 120 * 120, (label.top + h * fy / 100) / 120 * 120};
    };
    // Above the label's centre hole.
    a0 = at(20, 15);
    a1 = at(80, 40);
    auto device = [&](POINT p) {
      HDC dc = winGetViewDC(view);
      EXPECT_EQ(viewSetupPageDC(nullptr, view, cell.page, dc), 1);
      gxLPtoDP(dc, &p, 1);
      winReleaseViewDC(view);
      return p;
    };
    SendMessage(window, WM_COMMAND, 496, 0);
    SendMessage(window, WM_COMMAND, 545, 0);
    const POINT a = device(a0), b = device(a1);
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
    SendMessage(window, WM_LBUTTONUP, 0, Point(b.x, b.y));
    // A space comes as the view's key message 1125, as the window library
    // passes it on.
    for (const char16_t* c = words; *c; ++c) {
      if (*c == u' ') SendMessage(window, 1125, 0, static_cast<LPARAM>(0x20) << 16);
      else SendMessage(window, WM_CHAR, *c, 0);
    }
  }
  // Sends the command to the design view with its dialog answered by the
  // script; every answer must be used and nothing asked unscripted.
  void Command(const char* script, uint32_t command) {
    ASSERT_TRUE(gxScriptAdd(script));
    SendMessage(window, WM_COMMAND, command, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  void Save(const std::string& path) {
    ASSERT_EQ(docSaveFile(nullptr, view->document, view->document->layoutSet, kvos::ToUtf16(path).c_str(), 0,
                          nullptr, 0),
              1);
  }
  void Close() {
    viewResetTracking();
    DestroyWindow(client);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
  }
  // The typed frame of a saved project opened again without windows.
  TEXTFRAMESTR* Reopen(const std::string& path, VIEWSTR** opened) {
    *opened = winLoadDocument(kvos::ToUtf16(path).c_str());
    if (!*opened) return nullptr;
    DOCUMENTSTR* d = (*opened)->document;
    if (cell.page >= d->pageCount) return nullptr;
    OBJECTSTR* o = d->pages[cell.page].firstObject;
    if (!o || o->type != OBJ_TEXTFRAME) return nullptr;
    auto* f = static_cast<TEXTFRAMESTR*>(o);
    return f->store && f->store->first ? f : nullptr;
  }
  HDC Render(const std::string& file) {
    const std::string png = file + ".png";
    if (std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + file + "' '" + png +
                     "' > /dev/null 2>&1")
                        .c_str()) != 0)
      return nullptr;
    return LoadPngImage(png);
  }
};

// A bullet put on typed text through the Bullets dialog (command 520, the
// 7-point dot preset 600 units out): saved and opened again, the paragraph
// has the dot bullet and the indent; painted, the first line shows the dot
// and then a gap before the text, which the line without the bullet does
// not have.
TEST(DrawToolsJourney, ABulletChosenInTheDialogIsSavedAndPainted) {
  TypedFrame t;
  ASSERT_NO_FATAL_FAILURE(t.Open("bullets", u"MMMMMM"));
  const std::string typed = t.dir + "/typed.kvd", saved = t.dir + "/bulleted.kvd";
  ASSERT_NO_FATAL_FAILURE(t.Save(typed));
  // Format > Bullets: the 7-point dot, 600 units out.
  ASSERT_NO_FATAL_FAILURE(t.Command("dialog 2004: set 16 1; set 3 600; ok", 520));
  ASSERT_NO_FATAL_FAILURE(t.Save(saved));
  t.Close();

  VIEWSTR* reopened = nullptr;
  TEXTFRAMESTR* f = t.Reopen(saved, &reopened);
  ASSERT_NE(f, nullptr);
  DOCUMENTSTR* d = reopened->document;
  EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), u"MMMMMM");
  ASSERT_LT(f->store->first->paraFormat, d->paraFormats.count);
  const PARAFMTSTR& format = d->paraFormats.entries[f->store->first->paraFormat];
  EXPECT_EQ(format.values[0], 600) << "the left indent moves out with the bullet";
  ASSERT_LT(format.bullet, d->bullets.count);
  const BULLETSTR& bullet = d->bullets.entries[format.bullet];
  EXPECT_EQ(bullet.kind, 2);
  EXPECT_EQ(bullet.value2, 117);
  EXPECT_EQ(bullet.value4, 600);

  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  HDC was = t.Render(typed), now = t.Render(saved);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // The first line's band: the dot, then about 480 units (600 less the
  // dot's 117) of nothing, then the text; the text alone has no such gap.
  const int32_t gapBefore = WidestGap(was, set, t.cell, t.a0.x, t.a0.y, t.a1.x, t.a0.y + 360);
  const int32_t gapAfter = WidestGap(now, set, t.cell, t.a0.x, t.a0.y, t.a1.x, t.a0.y + 360);
  EXPECT_LT(gapBefore, 120);
  EXPECT_GT(gapAfter, 360);
  EXPECT_LT(gapAfter, 600);
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// Two columns set on the column page of the frame's properties dialog
// (Object Properties, command 548): saved, the frame's text starts a
// section format of two columns with the gap given; opened again and
// painted, the lines stand in two columns with the gap between them,
// where the one column's lines ran across it.
TEST(DrawToolsJourney, TwoColumnsSetInTheFrameDialogAreSavedAndPainted) {
  TypedFrame t;
  std::u16string words;
  for (int i = 0; i < 8; ++i) words += u"one two three four five six seven eight nine ten ";
  ASSERT_NO_FATAL_FAILURE(t.Open("framecolumns", words.c_str()));
  const std::string typed = t.dir + "/typed.kvd", saved = t.dir + "/columns.kvd";
  ASSERT_NO_FATAL_FAILURE(t.Save(typed));
  ASSERT_NO_FATAL_FAILURE(t.Command("dialog 2014: set 108 2; set 109 240; ok", 548));
  ASSERT_NO_FATAL_FAILURE(t.Save(saved));
  t.Close();

  VIEWSTR* reopened = nullptr;
  TEXTFRAMESTR* f = t.Reopen(saved, &reopened);
  ASSERT_NE(f, nullptr);
  DOCUMENTSTR* d = reopened->document;
  const PARAGRAPHSTR* first = f->store->first;
  EXPECT_TRUE(first->flags & PF_SECTION);
  ASSERT_LT(first->sectionFormat, d->sectionFormats.count);
  const SECTIONFMTSTR& section = d->sectionFormats.entries[first->sectionFormat];
  EXPECT_EQ(section.columns, 2);
  EXPECT_EQ(section.gap, 240);
  // Laid out on opening: some line stands in the second column.
  int32_t lastColumn = 0;
  for (const PARAGRAPHSTR* p = first; p; p = p->next)
    for (int32_t i = 0; i < p->runCount; ++i) lastColumn = std::max(lastColumn, p->runs[i].entry >> TR_COLUMN_SHIFT);
  EXPECT_EQ(lastColumn, 1);

  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  HDC was = t.Render(typed), now = t.Render(saved);
  ASSERT_NE(was, nullptr);
  ASSERT_NE(now, nullptr);
  // Over the frame's first lines (the column gap is 240 units wide).
  const int32_t gapBefore = WidestGap(was, set, t.cell, t.a0.x, t.a0.y, t.a1.x, t.a0.y + 720);
  const int32_t gapAfter = WidestGap(now, set, t.cell, t.a0.x, t.a0.y, t.a1.x, t.a0.y + 720);
  EXPECT_LT(gapBefore, 120) << gapBefore << " " << gapAfter;
  EXPECT_GE(gapAfter, 216) << gapBefore << " " << gapAfter;
  gxDeleteDC(was);
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

}  // namespace

namespace {

// A PNG of 200 x 100 pixels, the left half yellow and the right half blue
// (the sample's disc under it is red, its label texts black).
bool WriteHalvesPng(const std::string& path) {
  HDC dc = gxGetDIBDC(200, 100);
  if (!dc) return false;
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH yellow = gxCreateSolidBrush(0x00FFFF), blue = gxCreateSolidBrush(0xFF0000);
  const RECT left{0, 0, 100, 100}, right{100, 0, 200, 100};
  gxFillRect(dc, &left, yellow);
  gxFillRect(dc, &right, blue);
  const bool ok = gxSaveDCToPng(dc, path.c_str());
  gxDeleteBrush(yellow);
  gxDeleteBrush(blue);
  gxDeleteDC(dc);
  return ok;
}

uint32_t Red(COLORREF c) { return c & 0xFF; }
uint32_t Green(COLORREF c) { return (c >> 8) & 0xFF; }
uint32_t Blue(COLORREF c) { return (c >> 16) & 0xFF; }
bool Yellowish(COLORREF c) { return Red(c) > 0xC0 && Green(c) > 0xC0 && Blue(c) < 0x40; }
bool Bluish(COLORREF c) { return Blue(c) > 0xC0 && Red(c) < 0x40 && Green(c) < 0x40; }

}  // namespace

// The picture tool: a box dragged on the label asks for the file, the
// picture chosen (saved with the document) fills the box's width at its own
// proportions inside margins of 120 units. Saved, the file deleted, opened
// again and painted: the picture's halves show where they were placed.
TEST(DrawToolsJourney, APictureDrawnWithThePictureToolIsSavedWithTheDocumentAndPainted) {
  const std::string dir = kvtest::NewTempDir("picturetool");
  const std::string original = dir + "/summer.kvd", saved = dir + "/pictured.kvd", image = dir + "/halves.png";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  ASSERT_TRUE(WriteHalvesPng(image));

  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVPICTURETOOLJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  const Cell cell{view->layout, view->block, view->design, tree.page};
  // A square box: the picture, twice as wide as high, takes the box's width
  // and half its height.
  const POINT from = tree.At(15, 15);
  const POINT to{from.x + (tree.At(55, 15).x - from.x), from.y + (tree.At(55, 15).x - from.x)};
  const int32_t slack = tree.UnitsPerPixel();
  gxScriptClear();
  // A folder is refused and the dialog asked again; the file is taken with
  // Save with Document on.
  gxScriptAdd(("dialog 2117: text 0 " + dir + "; ok").c_str());
  gxScriptAdd(("dialog 2117: text 0 " + image + "; set 1 1; ok").c_str());
  SendMessage(tree.window, WM_COMMAND, 497, 0);
  SendMessage(tree.window, WM_COMMAND, 546, 0);
  ASSERT_EQ(view->toolMode, 8);
  const POINT a = tree.Device(from), b = tree.Device(to);
  SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
  SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  OBJECTSTR* made = view->document->pages[cell.page].firstObject;
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->type, OBJ_PICTURE);
  EXPECT_EQ(view->selectedCount, 1);
  EXPECT_EQ(view->document->modified, 1);
  ASSERT_EQ(docSaveFile(nullptr, view->document, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  kvtest::CloseShellBoard(&tree);
  ASSERT_EQ(std::remove(image.c_str()), 0);  // the document holds the picture

  VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(reopened, nullptr);
  DOCUMENTSTR* d = reopened->document;
  ASSERT_LT(cell.page, d->pageCount);
  auto* picture = static_cast<PICTURESTR*>(d->pages[cell.page].firstObject);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->type, OBJ_PICTURE);
  EXPECT_TRUE(picture->flags & 0x2000) << "saved with the document";
  EXPECT_TRUE(picture->flags & 0x8000) << "keeps its proportions";
  const int32_t width = to.x - from.x;
  const Area content{picture->x + picture->pictureX, picture->y + picture->pictureY,
                     picture->x + picture->pictureX + picture->pictureWidth,
                     picture->y + picture->pictureY + picture->pictureHeight};
  EXPECT_NEAR(content.left, from.x, slack);
  EXPECT_NEAR(content.top, from.y, slack);
  EXPECT_NEAR(content.right - content.left, width, 2 * slack);
  EXPECT_NEAR(content.bottom - content.top, width / 2, 2 * slack);
  EXPECT_EQ(picture->x, content.left - 120);
  EXPECT_EQ(picture->y, content.top - 120);
  EXPECT_EQ(picture->layout, cell.layout);
  EXPECT_EQ(picture->block, cell.block);
  EXPECT_EQ(picture->design, cell.design);
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);

  const std::string png = dir + "/pictured.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC now = LoadPngImage(png);
  ASSERT_NE(now, nullptr);
  const int32_t w = content.right - content.left, h = content.bottom - content.top;
  for (int32_t fy : {1, 2, 3})
    for (int32_t fx : {1, 3}) {
      const int32_t y = content.top + h * fy / 4;
      const POINT yellowAt = Pixel(set, cell, content.left + w * fx / 8, y);
      const POINT blueAt = Pixel(set, cell, content.right - w * fx / 8, y);
      EXPECT_TRUE(Yellowish(gxGetPixel(now, yellowAt.x, yellowAt.y)))
          << "left half, " << fx << "/8 across, " << fy << "/4 down";
      EXPECT_TRUE(Bluish(gxGetPixel(now, blueAt.x, blueAt.y))) << "right half, " << fx << "/8 in, " << fy << "/4 down";
    }
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// Insert > Picture into Text (589) in a typed frame: the file chosen in the
// picture dialog (saved with the document) goes in at the caret, after the
// words, as an inline picture at its natural size (200 x 100 pixels at 300
// per inch: 800 x 400 units). Saved, the file deleted and opened again, the
// frame's text holds the picture's element after the words; painted, the
// picture's halves show below the words' top, left of its right edge.
TEST(DrawToolsJourney, APictureInsertedIntoTextIsSavedInTheTextAndPainted) {
  TypedFrame t;
  ASSERT_NO_FATAL_FAILURE(t.Open("pictureintext", u"MM"));
  const std::string saved = t.dir + "/inline.kvd", image = t.dir + "/halves.png";
  ASSERT_TRUE(WriteHalvesPng(image));
  ASSERT_NO_FATAL_FAILURE(t.Command(("dialog 2117: text 0 " + image + "; set 1 1; ok").c_str(), 589));
  EXPECT_EQ(t.view->document->modified, 1);
  ASSERT_NO_FATAL_FAILURE(t.Save(saved));
  t.Close();
  ASSERT_EQ(std::remove(image.c_str()), 0);  // the document holds the picture

  VIEWSTR* reopened = nullptr;
  TEXTFRAMESTR* f = t.Reopen(saved, &reopened);
  ASSERT_NE(f, nullptr);
  DOCUMENTSTR* d = reopened->document;
  const PARAGRAPHSTR* para = f->store->first;
  ASSERT_EQ(para->length, 8) << "two letters and the six-unit element";
  EXPECT_EQ(std::u16string(para->text, 2), u"MM");
  OBJECTSTR* o = objInlineObject(d, para->text + 2);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_PICTURE);
  EXPECT_TRUE(o->flags & OF_INLINE);
  EXPECT_TRUE(o->flags & 0x2000) << "saved with the document";
  auto* picture = static_cast<PICTURESTR*>(o);
  EXPECT_EQ(picture->pictureWidth, 800);
  EXPECT_EQ(picture->pictureHeight, 400);

  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  HDC now = t.Render(saved);
  ASSERT_NE(now, nullptr);
  // Somewhere in the frame's first 1200 units down, the picture's yellow
  // half and then its blue half stand side by side on one row.
  bool found = false;
  for (int32_t y = t.a0.y; y < t.a0.y + 1200 && !found; y += 20) {
    int32_t yellowX = -1;
    for (int32_t x = t.a0.x; x < t.a1.x && !found; x += 20) {
      const POINT at = Pixel(set, t.cell, x, y);
      const COLORREF c = gxGetPixel(now, at.x, at.y);
      if (Yellowish(c) && yellowX < 0) yellowX = x;
      if (Bluish(c) && yellowX >= 0) found = x - yellowX >= 300 && x - yellowX <= 500;
    }
  }
  EXPECT_TRUE(found) << "the picture's halves are painted in the frame";
  gxDeleteDC(now);
  winFreeLoadedDocument(reopened);
}

// The board window tree, headless: an MDI client with a design window opened
// from a new-document request (one layout set up in code from a shipped
// stock), sized by WM_SIZE, and the rectangles, block list, buttons and
// rulers of the board checked against the board geometry; then bad input:
// odd sizes and message parameters, a window destroyed during its own
// message, and closing with nothing left behind (the sanitizer build's
// leak checker sees any record, bar or view a board leaves).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/mditabs.h"
#include "gxwin/paneldlg.h"
#include "gxwin/webbrowser.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampleproject.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stripdraw.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

RECT Rect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

void ExpectRect(const RECT& got, const RECT& want, const std::string& what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVBOARDTEST"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    flags_ = winViewFlags();
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();  // the design bars' posted closes
    winSetViewFlags(flags_);
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // A design window on the shipped two-up disc sheet, set up from a
  // request as the new-document chooser makes it.
  HWND Open(uint16_t viewFlags = VIEWF_HRULER | VIEWF_VRULER) {
    winSetViewFlags(viewFlags);
    const std::u16string ref = sampleproject::ShippedRef("KV-FF2-A4");
    EXPECT_FALSE(ref.empty());
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, ref.c_str(), NEWDOC_REF_CHARS);
    return winNewDocWindow(nullptr, nullptr, &request, 0);
  }
  static void Size(HWND board, int32_t w, int32_t h) {
    MoveWindow(board, 0, 0, w, h, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(static_cast<uint16_t>(w), static_cast<uint16_t>(h)));
  }
  HWND client_;
  uint16_t flags_ = 0;
};

// The board's rectangles for a roomy client and for one below the smallest
// size (laid out as 560 x 355), with both rulers shown and with none.
TEST_F(Board, PlacesTheFolderViewFrameRulersAndDesignBar) {
  struct Case {
    int32_t width, height;
    uint16_t viewFlags;
    RECT designFrame;  // the view frame, in the board
    int32_t rulerTop, rulerLeft;
    RECT barStrip;
  } cases[] = {
      // client inset 8 (main part); the left panel 220 wide (its part's
      // margins 10 and 10 around the width 200); board area 5 down and up
      // (board part); the design bar (22 high) and its part's bottom
      // margin 3 above the board area's bottom; the block tab's margins
      // 30, 8, 30; the block list's tab row (20 pixels) above its inner
      // frame; the folder margins 24 top and bottom; the design frame 3
      // inside the folder. The design property panel (one row: its part's
      // margins 2 and 12 around a 20-pixel item) takes 34 pixels at the
      // area's bottom, below the design bar.
      {800, 600, VIEWF_HRULER | VIEWF_VRULER, {261, 68, 759, 501}, 25, 23, {258, 528, 762, 550}},
      {800, 600, 0, {261, 68, 759, 501}, 0, 0, {258, 528, 762, 550}},
      {300, 200, VIEWF_HRULER | VIEWF_VRULER, {261, 68, 519, 256}, 25, 23, {258, 283, 522, 305}},
      {0, 0, VIEWF_HRULER, {261, 68, 519, 256}, 25, 0, {258, 283, 522, 305}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " flags " +
                             std::to_string(c.viewFlags);
    HWND board = Open(c.viewFlags);
    ASSERT_TRUE(board) << what;
    Size(board, c.width, c.height);
    DOCWINSTR* r = winGetDocWin(board);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->viewFrame && r->designView && r->horzRuler && r->vertRuler) << what;
    EXPECT_EQ(r->layoutHold, 0) << what;
    EXPECT_EQ(r->laidOut, 1) << what;
    RECT client{};
    winGetBoardClientRect(board, &client);
    EXPECT_GE(client.right - client.left + 16, WIN_BOARD_MIN_WIDTH) << what;
    EXPECT_GE(client.bottom - client.top + 16, WIN_BOARD_MIN_HEIGHT) << what;
    RECT design{};
    winGetDesignFrameRect(board, &design);
    ExpectRect(design, c.designFrame, what + " design frame");
    ExpectRect(Rect(r->viewFrame), c.designFrame, what + " view frame");
    const int32_t w = c.designFrame.right - c.designFrame.left, h = c.designFrame.bottom - c.designFrame.top;
    EXPECT_EQ(rulerHorzCommand(r->horzRuler, RULER_SIZE, 0, 0), c.rulerTop) << what;
    EXPECT_EQ(rulerVertCommand(r->vertRuler, RULER_SIZE, 0, 0), c.rulerLeft) << what;
    if (c.rulerTop) ExpectRect(Rect(r->horzRuler), RECT{c.rulerLeft, 0, w, c.rulerTop}, what + " top ruler");
    if (c.rulerLeft) ExpectRect(Rect(r->vertRuler), RECT{0, 0, c.rulerLeft, h}, what + " left ruler");
    ExpectRect(Rect(r->designView), RECT{c.rulerLeft, c.rulerTop, w, h}, what + " design view");
    RECT strip{};
    winGetDesignBarStrip(board, &strip);
    ExpectRect(strip, c.barStrip, what + " bar strip");
    ExpectRect(Rect(r->designBar), c.barStrip, what + " bar");
    // The folder frame is the view frame's frame grown by 3.
    ExpectRect(r->sheetFrame,
               RECT{c.designFrame.left - 3, c.designFrame.top - 3, c.designFrame.right + 3, c.designFrame.bottom + 3},
               what + " folder frame");
    // The options button sits in the top right corner of the block area
    // below the tab row.
    RECT area{};
    winGetBlockArea(board, &area);
    ExpectRect(Rect(r->optionsButton), RECT{area.right - 18, area.top + 22, area.right - 2, area.top + 38},
               what + " options");
    SendMessage(board, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(board)) << what;
  }
}

// The left panel as a design window carries it: the tab host at the
// panel's place with a tab per panel kind, the board area beside it; a tab
// the user opens stays open for the next window; a tab's page notification
// travels the board's command route to the panel, which fits the tab to
// its page.
TEST_F(Board, CarriesTheLeftPanelAndKeepsItsTabsOpen) {
  ASSERT_TRUE(gxWriteCfgInt(u"LeftPanel\\Window1", u"Open", 0));
  HWND board = Open();
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  HWND host = r->tabHost;
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(GetParent(host), board);
  EXPECT_EQ(gxGetWindowId(host), 3844);
  EXPECT_EQ(r->panelWidth, 220);
  // The tab host takes the column above the design panel's band of three
  // rows of 24-pixel buttons (84 pixels with the gaps).
  ExpectRect(Rect(host), RECT{18, 18, 218, 498}, "tab host");
  ASSERT_NE(r->designPanelData, nullptr);
  struct Control {
    int32_t id;
    RECT at;
    bool enabled;  // a new document has one design; with nothing to edit
                   // the view opens in the pointer, so no field button; the
                   // Background offers the shipped library's pictures
  } controls[] = {
      {256, {18, 502, 42, 526}, false},  {257, {46, 502, 70, 526}, false}, {235, {74, 502, 162, 526}, true},
      {258, {166, 502, 190, 526}, true}, {259, {194, 502, 218, 526}, false},
      {264, {18, 530, 42, 554}, true},   {263, {46, 530, 70, 554}, false}, {254, {74, 530, 98, 554}, true},
      {255, {102, 530, 126, 554}, true}, {261, {130, 530, 154, 554}, true}, {262, {158, 530, 182, 554}, false},
      {236, {186, 530, 210, 554}, true},
      {237, {18, 558, 42, 582}, false},  {289, {46, 558, 70, 582}, true}, {238, {74, 558, 98, 582}, false},
      {242, {186, 558, 210, 582}, false},
  };
  for (const Control& c : controls) {
    GXDLGCTRL* control = gxGetDlgCtrl(r->designPanelData, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(GetParent(control->window), board) << c.id;
    ExpectRect(Rect(control->window), c.at, "design panel " + std::to_string(c.id));
    EXPECT_EQ(IsWindowEnabled(control->window) != 0, c.enabled) << c.id;
  }
  char16_t counter[32] = {};
  GetWindowText(gxGetDlgCtrl(r->designPanelData, 235)->window, counter, 32);
  EXPECT_EQ(std::u16string(counter), u"1 of 1");
  // The field button (262) is on only while the active view edits text.
  ASSERT_NE(r->view, nullptr);
  r->view->active = 1;
  HWND field = gxGetDlgCtrl(r->designPanelData, 262)->window;
  // This design has nothing to edit as text: the text tool is refused and
  // the button stays off.
  winSetToolMode(r->view, WIN_TOOL_POINTER, 0);
  winSetToolMode(r->view, WIN_TOOL_TEXT, 0);
  EXPECT_EQ(r->view->toolMode, WIN_TOOL_POINTER);
  EXPECT_FALSE(IsWindowEnabled(field));
  // With the cell's check held off (as while design choices are applied)
  // the tool switches and the button follows it.
  r->layoutSet->applyingChoices = 1;
  for (int32_t tool : {WIN_TOOL_POINTER, WIN_TOOL_TEXT, WIN_TOOL_POINTER}) {
    winSetToolMode(r->view, tool, 0);
    EXPECT_EQ(IsWindowEnabled(field) != 0, tool == WIN_TOOL_TEXT) << tool;
  }
  r->layoutSet->applyingChoices = 0;
  ASSERT_EQ(gxMdiTabCount(host), 7);
  GXMDITABINFO tab{};
  ASSERT_TRUE(gxMdiTabInfo(host, 0, &tab));
  EXPECT_TRUE(tab.open);
  EXPECT_EQ(gxGetWindowId(tab.content), 3845);
  ASSERT_TRUE(gxMdiTabInfo(host, 1, &tab));
  EXPECT_FALSE(tab.open);
  // The user opens the second tab: the board keeps the state.
  ASSERT_TRUE(gxMdiSetTabOpen(host, tab.frame, 1));
  EXPECT_EQ(gxGetCfgInt(u"LeftPanel\\Window1", u"Open", 0), 1);
  HWND second = Open();
  ASSERT_TRUE(second);
  ASSERT_TRUE(gxMdiTabInfo(winGetDocWin(second)->tabHost, 1, &tab));
  EXPECT_TRUE(tab.open);
  SendMessage(second, WM_CLOSE, 0, 0);
  // The first tab's page reports it is loaded: the tab takes its page's
  // height.
  ASSERT_TRUE(gxMdiTabInfo(host, 0, &tab));
  const int32_t page = static_cast<int32_t>(SendMessage(tab.content, GXWB_PAGEHEIGHT, 0, 0));
  ASSERT_GT(page, 0);
  const int32_t small[2] = {page + 7, page + 7};
  SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(tab.frame.id), reinterpret_cast<LPARAM>(small));
  ASSERT_TRUE(gxMdiTabInfo(host, 0, &tab));
  ASSERT_EQ(tab.height, page + 7);
  SendMessage(board, WM_COMMAND, MAKEWPARAM(3845, 107), 0);
  ASSERT_TRUE(gxMdiTabInfo(host, 0, &tab));
  EXPECT_EQ(tab.height, page);
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
  gxWriteCfgInt(u"LeftPanel\\Window1", u"Open", 0);
}

// One entry per printable side of every block, in block order, the view's
// cell selected; a layout built in code: a two-sided sheet whose first
// block prints on both sides and whose second prints on its front only,
// neither named by the stock.
TEST_F(Board, ListsEachPrintableSideOfEveryBlock) {
  winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
  LABELPARTSTR parts[2] = {
      {GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED, 1, 1, 600, 600, 4800, 4800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {GEO_FRONT_USED, 1, 1, 600, 6000, 4800, 4800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  request.layouts[0].ownGeometry = 1;
  request.layouts[0].sheet = SHEETLAYOUTSTR{0, nullptr, 0, 10200, 13200, 2, 2, 2, 1};
  request.layouts[0].parts = parts;
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  LAYOUTSETSTR* set = r->layoutSet;
  ASSERT_NE(set, nullptr);
  std::vector<std::u16string> entries;
  for (int32_t i = 0; i < winBlockListCount(r); ++i) entries.push_back(winBlockListText(r, i));
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], u"Block 1 - Front Side");
  EXPECT_EQ(entries[1], u"Block 1 - Back Side");
  if (entries.size() > 2) { EXPECT_EQ(entries[2], u"Block 2"); }
  EXPECT_EQ(static_cast<int32_t>(entries.size()), winCountBlockEntries(set, -1));
  EXPECT_EQ(set->folderEntries, static_cast<int32_t>(entries.size()));
  // The entry of the view's cell is selected.
  VIEWSTR* v = r->view;
  v->layout = 0;
  v->block = 0;
  v->side = 1;
  winFillBlockList(r, 1);
  EXPECT_EQ(winBlockListSelection(r), 1);
  // Hidden with the block folder switched off.
  ASSERT_TRUE(gxWriteCfgInt(u"View", u"BlockFolder", 0));
  winFillBlockList(r, 1);
  EXPECT_FALSE(IsWindowVisible(r->blockList));
  ASSERT_TRUE(gxWriteCfgInt(u"View", u"BlockFolder", 1));
  winFillBlockList(r, 1);
  EXPECT_TRUE(IsWindowVisible(r->blockList));
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
}

// Odd input reaches the board and its children without harm: sizes of 0 and
// below, message parameters out of range, clicks outside everything and
// commands nobody knows; then a board destroyed while its design view is
// handling a message.
TEST_F(Board, TakesOddInputAndADestructionDuringItsOwnMessage) {
  HWND board = Open();
  ASSERT_TRUE(board);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  const struct {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
  } messages[] = {
      {WM_SIZE, 0, MAKELPARAM(0xFFFF, 0xFFFF)},  // -1 x -1
      {WIN_MSG_RELAYOUT, ~WPARAM(0), -1},
      {WM_LBUTTONDOWN, 0, MAKELPARAM(0x8000, 0x8000)},
      {WM_COMMAND, MAKEWPARAM(0xFFFF, 0xFFFF), -1},
      {WM_COMMAND, MAKEWPARAM(WIN_ID_OPTIONS, 5), 0},
      {WM_MDIACTIVATE, 0, 0},
      {WM_SETTEXT, 0, 0},
      {1301, 0, 0},
      {0x7FFF, ~WPARAM(0), -1},
      {1362, MAKEWPARAM(1, 0xFFFF), 0},            // a tab id past the panel's
      {WM_COMMAND, MAKEWPARAM(3853, 103), 0},      // a tab position without a tab
      {WM_SYSCOLORCHANGE, 0, 0},
  };
  for (const auto& m : messages) SendMessage(board, m.message, m.wParam, m.lParam);
  MoveWindow(board, 0, 0, -50, -70, 1);
  SendMessage(board, WM_SIZE, 0, 0);
  RECT design{};
  winGetDesignFrameRect(board, &design);
  // The smallest board less its margins, the left panel, the block tab and
  // the design frame's insets.
  EXPECT_EQ(design.right - design.left, 560 - 16 - 220 - 60 - 6);
  for (HWND child : {r->designView, r->viewFrame})
    for (const auto& m : messages) SendMessage(child, m.message, m.wParam, m.lParam);
  // A layout set without layouts or blocks: an empty list, no caption, and
  // the board still lays out.
  {
    std::unique_ptr<LAYOUTSETSTR> empty(new LAYOUTSETSTR{});
    LAYOUTSETSTR* kept = r->layoutSet;
    r->layoutSet = empty.get();
    winFillBlockList(r, 1);
    EXPECT_EQ(winBlockListCount(r), 0);
    EXPECT_EQ(winCountBlockEntries(empty.get(), -1), 0);
    EXPECT_EQ(winUpdatePanelCaption(r), 0);
    Size(board, 640, 480);
    EXPECT_TRUE(IsWindow(r->designView));
    r->layoutSet = kept;
    winFillBlockList(r, 1);
    EXPECT_GT(winBlockListCount(r), 0);
  }
  // The Close command sent to the design view closes the whole board from
  // inside the view's own message.
  HWND view = r->designView;
  EXPECT_EQ(SendMessage(view, WM_COMMAND, 356, 0), 1);
  EXPECT_FALSE(IsWindow(board));
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
  int32_t n = 0;
  gxGetChildren(client_, &n);
  EXPECT_EQ(n, 0);
}

// A request without any layout makes a document with no blocks: its board
// either opens with an empty block list and lays out, or is refused; in
// both cases the window list stays consistent and closing leaves nothing.
TEST_F(Board, OpensOrRefusesADocumentWithNoBlocks) {
  winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
  NEWDOCREQSTR request{};
  request.layoutCount = 0;
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  int32_t n = 0;
  gxGetChildren(client_, &n);
  if (!board) {
    EXPECT_EQ(n, 0) << "a refused document leaves no window";
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
    return;
  }
  EXPECT_EQ(n, 1);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(winBlockListCount(r), 0);
  for (HWND w : {board, r->designView, r->viewFrame}) {
    SendMessage(w, WM_COMMAND, 497, 0);
    SendMessage(w, WM_LBUTTONDOWN, 1, MAKELPARAM(10, 10));
    SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    SendMessage(w, WIN_MSG_RELAYOUT, 0, 0);
  }
  Size(board, 0, 0);
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
}

// A board as it opens is laid out in full: every window of its tree stands
// where another layout pass of the same size puts it, shown or hidden as
// that pass leaves it, and the block folder is listed and shown as the
// settings say.
TEST_F(Board, OpensLaidOutAsAFurtherPassWouldLayItOut) {
  struct Placed {
    std::u16string className;
    intptr_t id;
    RECT rect;
    bool visible;
  };
  auto tree = [](HWND root) {
    std::vector<Placed> out;
    std::vector<HWND> todo{root};
    while (!todo.empty()) {
      HWND w = todo.back();
      todo.pop_back();
      char16_t cls[64] = {};
      GetClassName(w, cls, 64);
      out.push_back(Placed{cls, gxGetWindowId(w), Rect(w), IsWindowVisible(w) != 0});
      int32_t n = 0;
      const HWND* kids = gxGetChildren(w, &n);
      std::vector<HWND> copy(kids, kids + n);
      for (auto it = copy.rbegin(); it != copy.rend(); ++it) todo.push_back(*it);
    }
    return out;
  };
  const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  for (const bool fromFile : {true, false}) {
    for (const int32_t folder : {1, 0}) {
      const std::string what = std::string(fromFile ? "sample" : "request") + " folder " + std::to_string(folder);
      ASSERT_TRUE(gxWriteCfgInt(u"View", u"BlockFolder", folder));
      winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
      HWND board = fromFile ? winNewDocWindow(nullptr, sample.c_str(), nullptr, 0) : Open();
      ASSERT_TRUE(board) << what;
      DOCWINSTR* r = winGetDocWin(board);
      ASSERT_NE(r, nullptr) << what;
      ASSERT_TRUE(IsWindow(r->tabHost) && r->blockList && r->designBar) << what;
      EXPECT_EQ(r->laidOut, 1) << what;
      EXPECT_GT(winBlockListCount(r), 0) << what;
      EXPECT_EQ(IsWindowVisible(r->blockList) != 0, folder != 0) << what;
      const std::vector<Placed> opened = tree(board);
      ASSERT_GT(opened.size(), 40u) << what;
      RECT client{};
      GetClientRect(board, &client);
      SendMessage(board, WIN_MSG_RELAYOUT, 1, 0);
      Size(board, client.right, client.bottom);
      const std::vector<Placed> again = tree(board);
      ASSERT_EQ(again.size(), opened.size()) << what;
      for (size_t i = 0; i < opened.size(); ++i) {
        const std::string which = what + " window " + std::to_string(i) + " id " + std::to_string(opened[i].id);
        EXPECT_TRUE(again[i].className == opened[i].className && again[i].id == opened[i].id) << which;
        ExpectRect(opened[i].rect, again[i].rect, which);
        EXPECT_EQ(opened[i].visible, again[i].visible) << which;
      }
      SendMessage(board, WM_CLOSE, 0, 0);
      EXPECT_FALSE(IsWindow(board)) << what;
    }
  }
  gxWriteCfgInt(u"View", u"BlockFolder", 1);
}

// When the adaptive designs change a layout set behind the board (a stock
// applied, designs inserted), the board follows: its block folder is
// filled again from the layout set.
TEST_F(Board, FollowsItsLayoutSetWhenTheDesignsChangeIt) {
  HWND board = Open();
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  const int32_t listed = winBlockListCount(r);
  ASSERT_GT(listed, 0);
  std::unique_ptr<LAYOUTSETSTR> empty(new LAYOUTSETSTR{});
  LAYOUTSETSTR* kept = r->layoutSet;
  r->layoutSet = empty.get();
  winFillBlockList(r, 1);
  ASSERT_EQ(winBlockListCount(r), 0);
  r->layoutSet = kept;
  mfScrollToDesign(kept, r->document, r->view);
  EXPECT_EQ(winBlockListCount(r), listed);
  // A view without a window has no board to refresh.
  VIEWSTR windowless{};
  mfScrollToDesign(kept, r->document, &windowless);
}

// The snapshot of the sample project's board tree: a PNG file of the
// board's size with the design view, the rulers and the design bar's
// buttons where the layout put them (KV_BOARD_SNAPSHOT names a copy to
// keep).
TEST_F(Board, WritesASnapshotOfTheSampleProjectsWindowTree) {
  winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
  const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  HWND board = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  std::string path = kvtest::NewTempDir("board") + "/board.png";
  if (const char* keep = std::getenv("KV_BOARD_SNAPSHOT")) path = keep;
  ASSERT_EQ(winSnapshotBoard(board, path.c_str()), 1);
  const std::string bytes = kvtest::ReadFile(path);
  ASSERT_GT(bytes.size(), 24u);
  auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  // PNG signature, then the IHDR width and height (big-endian).
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ((at(16) << 24) | (at(17) << 16) | (at(18) << 8) | at(19), 800u);
  EXPECT_EQ((at(20) << 24) | (at(21) << 16) | (at(22) << 8) | at(23), 600u);
  // The sample's blocks are listed, and the pixels show the tree: the
  // left panel over x 18-217, the design frame at (261, 68) holding the top
  // ruler over x 284-758, y 68-92, the left ruler over x 261-283, and the
  // design view below and right.
  EXPECT_GT(winBlockListCount(r), 1);
  HDC dc = gxGetDIBDC(800, 600);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  const RECT whole{0, 0, 800, 600};
  ASSERT_TRUE(gxDrawImageFile(dc, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                              &whole, 0));
  const struct {
    int32_t x, y;
    COLORREF colour;
  } pixels[] = {
      {300, 80, 0xC08040},   // top ruler
      {270, 300, 0xC08040},  // left ruler
      {300, 300, 0xF8F8F8},  // design view
      {270, 72, 0xC08040},   // the left ruler runs up to the frame's top
      {240, 300, 0xD8CCC0},  // board area beside the folder: the theme's board face
      {100, 30, 0x806040},   // the actions tab's caption at the panel's top
      {100, 50, 0xFFF8F0},   // its page, open
      {10, 300, 0xFFFFFF},   // left of the panel: the board's margin
  };
  for (const auto& p : pixels)
    EXPECT_EQ(gxGetPixel(dc, p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
  // The selected block's tab in the block list lies on the highlight
  // colour; the tab row past the entries shows the board.
  RECT list{};
  ASSERT_TRUE(winRectInBoard(board, r->blockList, &list));
  EXPECT_EQ(winBlockListSelection(r), 0);
  EXPECT_EQ(gxGetPixel(dc, list.left + 2, list.top + 2) & 0xFFFFFF, gxGetSysColor(GX_COLOR_HIGHLIGHT));
  EXPECT_EQ(gxGetPixel(dc, list.right - 40, list.top + 10) & 0xFFFFFF, 0xD8CCC0u);
  // The design bar: its face between the buttons, and the numbered
  // buttons of the sample's two designs (1 is current: disabled and grey).
  RECT bar{};
  ASSERT_TRUE(winRectInBoard(board, r->designBar, &bar));
  EXPECT_EQ(gxGetPixel(dc, bar.left + 40, (bar.top + bar.bottom) / 2) & 0xFFFFFF, 0x8C7B6Eu);
  NAVBARSTR* nav = winNavBarOf(r->designBar);
  ASSERT_NE(nav, nullptr);
  NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
  winNavBarStates(nav, states);
  const RECT one = states[WIN_BAR_DESIGN0].rect, two = states[WIN_BAR_DESIGN0 + 1].rect;
  const COLORREF current = gxGetPixel(dc, bar.left + one.left + 3, bar.top + one.top + 3);
  const COLORREF other = gxGetPixel(dc, bar.left + two.left + 3, bar.top + two.top + 3);
  EXPECT_NE(current, other);
  gxDeleteDC(dc);
  // The user steps to the next design with the bar's button: written
  // again, the second number is the current (greyed) one, the first not.
  ASSERT_TRUE(nav->buttons[WIN_BAR_NEXT]);
  SendMessage(nav->buttons[WIN_BAR_NEXT], WM_LBUTTONDOWN, 0, 0);
  SendMessage(nav->buttons[WIN_BAR_NEXT], WM_LBUTTONUP, 0, 0);
  ASSERT_EQ(nav->currentDesign, 1);
  ASSERT_EQ(winSnapshotBoard(board, path.c_str()), 1);
  const std::string again = kvtest::ReadFile(path);
  dc = gxGetDIBDC(800, 600);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  ASSERT_TRUE(gxDrawImageFile(dc, reinterpret_cast<const uint8_t*>(again.data()), static_cast<uint32_t>(again.size()),
                              &whole, 0));
  winNavBarStates(nav, states);
  const RECT one2 = states[WIN_BAR_DESIGN0].rect, two2 = states[WIN_BAR_DESIGN0 + 1].rect;
  EXPECT_EQ(gxGetPixel(dc, bar.left + one2.left + 3, bar.top + one2.top + 3), other);
  EXPECT_EQ(gxGetPixel(dc, bar.left + two2.left + 3, bar.top + two2.top + 3), current);
  gxDeleteDC(dc);
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
}

// Paints the board's window tree into a fresh image of the client's size.
HDC PaintBoard(HWND board, int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  if (!dc) return nullptr;
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(board, dc);
  return dc;
}

// Without a theme look the board area gets its three fallback rings:
// BoardMedium on the top and left edges and BoardDark on the right and
// bottom (two rings), then BoardLight all round, inside them stock brush 8
// (the window colour). A user override of BoardMedium is taken once the
// brushes are made again, keeping their handles.
TEST_F(Board, DrawsTheFallbackRingsWithoutATheme) {
  HWND board = Open();
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  RECT area{};
  winGetBoardArea(board, &area);
  gxTestThemeDrawing(0);
  HDC dc = PaintBoard(board, 800, 600);
  gxTestThemeDrawing(1);
  ASSERT_NE(dc, nullptr);
  const int32_t midY = (area.top + area.bottom) / 2;
  // A point on the left edge's rows, clear of the left panel and folder.
  const int32_t x0 = area.left, y0 = area.top;
  const int32_t xr = area.right - 1, yb = area.bottom - 1;
  const struct {
    int32_t x, y;
    int32_t sysColour;
    const char* what;
  } cases[] = {
      {xr - 5, y0, 16, "top edge, outer ring: BoardMedium"},
      {xr - 5, y0 + 1, 16, "top edge, second ring: BoardMedium"},
      {xr - 5, y0 + 2, 6, "top edge, inner ring: BoardLight"},
      {xr, midY, 15, "right edge, outer ring: BoardDark"},
      {xr - 1, midY, 15, "right edge, second ring: BoardDark"},
      {xr - 2, midY, 6, "right edge, inner ring: BoardLight"},
      {xr - 3, midY, 5, "inside: stock brush 8"},
      {xr - 5, yb, 15, "bottom edge: BoardDark"},
      {x0, yb - 5 > y0 ? y0 + 40 : y0, 16, "left edge: BoardMedium"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gxGetPixel(dc, c.x, c.y) & 0xFFFFFF, gxGetSysColor(c.sysColour)) << c.what;
  gxDeleteDC(dc);

  // An override: twelve hexadecimal digits, the colour then a set flag.
  EXPECT_EQ(winBoardColour(2), GX_SYSCOLOR(16));
  ASSERT_TRUE(gxWriteCfgString(u"Colors", u"BoardMedium", u"00112233" u"0001"));
  ASSERT_TRUE(gxWriteCfgString(u"Colors", u"BoardDark", u"0011223"));  // eleven digits: no override
  EXPECT_EQ(winBoardColour(2), 0x00112233u);
  EXPECT_EQ(winBoardColour(3), GX_SYSCOLOR(15));
  HBRUSH highlight = winBoardHighlightBrush();
  winCreateBoardBrushes();
  EXPECT_EQ(winBoardHighlightBrush(), highlight);  // made again in place
  gxTestThemeDrawing(0);
  dc = PaintBoard(board, 800, 600);
  gxTestThemeDrawing(1);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gxGetPixel(dc, xr - 5, y0) & 0xFFFFFF, 0x112233u);
  gxDeleteDC(dc);
  gxWriteCfgString(u"Colors", u"BoardMedium", u"");
  gxWriteCfgString(u"Colors", u"BoardDark", u"");
  winCreateBoardBrushes();
  SendMessage(board, WM_CLOSE, 0, 0);
}

// Message 1141: the board paints behind a child into the child's context,
// and behind the view frame the glow follows along the child's edge; the
// design bar gets no glow.
// The layout tabs above the sheet show their whole captions: no folder
// button (caption, options, label template) lies over a tab's caption
// (the caption button once lay over the tab row and painted the board
// over all but the first letters). Each tab's cell is its caption's width
// in the UI face and 8 pixels either side; in the board's paint the
// caption's ink reaches into the right half of the text.
TEST_F(Board, TheLayoutTabsShowTheirWholeCaptions) {
  winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
  const std::u16string sample = kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
  HWND board = winNewDocWindow(nullptr, sample.c_str(), nullptr, 0);
  ASSERT_TRUE(board);
  Size(board, 900, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  ASSERT_GT(winBlockListCount(r), 1);
  RECT list{};
  ASSERT_TRUE(winRectInBoard(board, r->blockList, &list));
  // The shown folder buttons (the caption, options and label template
  // buttons), in the board.
  std::vector<RECT> buttons;
  for (HWND b : {r->captionButton, r->optionsButton, r->stockButton}) {
    RECT placed{};
    if (b && IsWindowVisible(b) && winRectInBoard(board, b, &placed) && placed.right > placed.left &&
        placed.bottom > placed.top)
      buttons.push_back(placed);
  }
  const int32_t rowBottom = r->sheetFrame.top;
  ASSERT_GT(rowBottom - list.top, GX_UI_FONT_HEIGHT);
  HDC dc = gxGetDIBDC(900, 600);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(board, dc);
  // Measured as the list measures them: the UI face in the paint's units.
  HDC measure = gxGetDIBDC(8, 8);
  ASSERT_NE(measure, nullptr);
  gxSetWindowExt(measure, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  HFONT font = gxCreateUIFont(measure);
  HFONT old = gxSelectFont(measure, font);
  int32_t x = list.left;
  for (int32_t i = 0; i < winBlockListCount(r); ++i) {
    const std::u16string text = winBlockListText(r, i);
    SIZE s{};
    gxGetTextExtent(measure, text.c_str(), static_cast<int32_t>(text.size()), &s);
    const std::string what = "tab " + std::to_string(i) + " \"" + kvos::ToUtf8(text) + "\"";
    // No folder button lies over the caption (a line of the UI face at the
    // row's top at least).
    const RECT caption{x + 8, list.top, x + 8 + s.cx, list.top + GX_UI_FONT_HEIGHT};
    for (const RECT& b : buttons)
      EXPECT_FALSE(b.left < caption.right && caption.left < b.right && b.top < caption.bottom &&
                   caption.top < b.bottom)
          << what << ": a folder button at " << b.left << "," << b.top << " lies over its caption";
    if (text.find_first_not_of(u' ') != std::u16string::npos && x + 8 + s.cx < list.right) {
      const COLORREF back = gxGetPixel(dc, x + 1, list.top + 1) & 0xFFFFFF;
      int32_t ink = 0;
      for (int32_t y = list.top; y < rowBottom; ++y)
        for (int32_t px = x + 8 + s.cx / 2; px < x + 8 + s.cx; ++px)
          ink += (gxGetPixel(dc, px, y) & 0xFFFFFF) != back;
      EXPECT_GT(ink, 0) << what << ": the right half of its caption is not drawn";
    }
    x += s.cx + 16;
  }
  gxSelectFont(measure, old);
  gxDeleteFont(font);
  gxDeleteDC(measure);
  gxDeleteDC(dc);
  SendMessage(board, WM_CLOSE, 0, 0);
}

TEST_F(Board, PaintsBehindAChildWithTheGlowOfItsControls) {
  HWND board = Open();
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  const struct {
    HWND child;
    bool glows;
  } cases[] = {{r->viewFrame, true}, {r->designBar, false}};
  for (const auto& c : cases) {
    RECT rc{};
    GetClientRect(c.child, &rc);
    ASSERT_GT(rc.right, 30);
    ASSERT_GT(rc.bottom, 4);
    HDC dc = gxGetDIBDC(rc.right, rc.bottom);
    ASSERT_NE(dc, nullptr);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    WINPAINTBEHIND request{dc, c.child, rc};
    SendMessage(board, WIN_MSG_PAINT_BEHIND, 0, reinterpret_cast<LPARAM>(&request));
    const int32_t midY = rc.bottom / 2;
    // One pixel in: the glow's inner ring (or the board); well inside: the
    // board's face.
    EXPECT_EQ(gxGetPixel(dc, 1, midY) & 0xFFFFFF, c.glows ? 0xFFC080u : 0xD8CCC0u) << c.glows;
    EXPECT_EQ(gxGetPixel(dc, rc.right / 2, midY) & 0xFFFFFF, 0xD8CCC0u);
    gxDeleteDC(dc);
  }
  SendMessage(board, WM_CLOSE, 0, 0);
}

// The design buttons draw their design's number: one digit figure for 7,
// two for 12 (1 and 2, with the inner digit margin between), centred on
// the button; the digits are seven-segment figures of the theme.
TEST_F(Board, TheDesignBarDrawsOneOrTwoDigitsPerDesignNumber) {
  HWND board = Open();
  ASSERT_TRUE(board);
  Size(board, 800, 600);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  NAVBARSTR* nav = winNavBarOf(r->designBar);
  ASSERT_NE(nav, nullptr);
  winNavBarSetCount(nav, 12, 0);
  winNavBarSetCurrent(nav, 11, 0);
  ASSERT_GE(nav->shown, 6);
  // Design n is on button 6 + (n - 1 - firstShown).
  auto draw = [&](int32_t n) {
    HDC dc = gxGetDIBDC(20, 20);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    DRAWITEMSTRUCT item{};
    item.CtlType = 4;
    item.CtlID = static_cast<uint32_t>(WIN_BAR_DESIGN0 + n - 1 - nav->firstShown);
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 20, 20};
    EXPECT_EQ(SendMessage(r->designBar, 1289, item.CtlID, reinterpret_cast<LPARAM>(&item)), 1);
    return dc;
  };
  HDC seven = draw(7), twelve = draw(12);
  constexpr COLORREF kInk = 0x202020;
  auto ink = [&](HDC dc, int32_t x, int32_t y) { return (gxGetPixel(dc, x, y) & 0xFFFFFF) == kInk; };
  // 20 pixels wide, digits 7 wide, 1 apart: "7" over x 6-12, "12" over
  // x 2-8 and 10-16; the figures run from y 4 to 15, the middle at y 10.
  const struct {
    bool twelveDigits;
    int32_t x, y;
    bool inked;
    const char* what;
  } cases[] = {
      {false, 9, 4, true, "7: top bar"},
      {false, 12, 8, true, "7: upper right"},
      {false, 12, 13, true, "7: lower right"},
      {false, 6, 13, false, "7: no lower left"},
      {false, 9, 10, false, "7: no middle bar"},
      {false, 3, 10, false, "7: nothing left of the figure"},
      {true, 8, 8, true, "1: upper right"},
      {true, 8, 13, true, "1: lower right"},
      {true, 4, 4, false, "1: no top bar"},
      {true, 13, 4, true, "2: top bar"},
      {true, 13, 10, true, "2: middle bar"},
      {true, 10, 13, true, "2: lower left"},
      {true, 16, 13, false, "2: no lower right"},
      {true, 9, 10, false, "between the digits"},
  };
  for (const auto& c : cases) EXPECT_EQ(ink(c.twelveDigits ? twelve : seven, c.x, c.y), c.inked) << c.what;
  // The button's face in its state: enabled and disabled differ.
  HDC face = gxGetDIBDC(20, 20);
  gxSetWindowExt(face, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  DRAWITEMSTRUCT item{4, static_cast<uint32_t>(WIN_BAR_DESIGN0), 0, ODA_DRAWENTIRE, ODS_DISABLED, HWND(), face,
                      RECT{0, 0, 20, 20}, 0};
  SendMessage(r->designBar, 1289, item.CtlID, reinterpret_cast<LPARAM>(&item));
  EXPECT_NE(gxGetPixel(face, 2, 2), gxGetPixel(seven, 2, 2));
  gxDeleteDC(face);
  gxDeleteDC(seven);
  gxDeleteDC(twelve);
  SendMessage(board, WM_CLOSE, 0, 0);
}

}  // namespace

// The shell's rules restated as small models and compared with the code
// over random inputs for a bounded time: the design bar's placement,
// scrolling and button states; the board's rectangles for any client size;
// the view context's reference count. Then the design bar used as the user
// does on the sample project's board: its buttons clicked to step, add and
// delete designs up to the bar's limit of 99.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampleproject.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"
#include "canvas/objselect.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kModelTime = std::chrono::milliseconds(700);

std::string Str(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---------------------------------------------------------------------------
// The design bar.

struct BarModel {
  int32_t outer, inner, vcr, outerDesign, innerDesign;
  SIZE size[7];  // add, delete, first, previous, next, last, design
  int32_t capacity = 1, shown = 1, count = 1, current = 0, first = 0;
  RECT client{};

  SIZE Need() const {
    int32_t w = 0, h = 0;
    for (const SIZE& s : size) {
      w += s.cx;
      h = std::max<int32_t>(h, s.cy);
    }
    return SIZE{w + 2 * (outerDesign + vcr + inner + outer), h};
  }
  void Layout(const RECT& c) {
    const SIZE need = Need();
    client = RECT{c.left, c.top, std::max<int32_t>(c.right, c.left + need.cx), std::max<int32_t>(c.bottom, c.top + need.cy)};
    const int32_t avail = client.right - client.left - need.cx;
    const int32_t pitch = innerDesign + size[6].cx;
    capacity = pitch ? avail / pitch + 1 : 80;
    shown = std::min({capacity, count, 99});
    const int32_t last = first + shown - 1;
    if (last >= count) first = std::max(count - shown, 0);
    if (current < first) first = current;
    else if (current > last) first = current - shown + 1;
  }
  // Rectangle of button id (0-5 fixed, 6 + k design button k).
  RECT Rect(int32_t id) const {
    const int32_t need = Need().cx;
    const int32_t avail = client.right - client.left - need;
    const int32_t slack = avail - (shown - 1) * (innerDesign + size[6].cx);
    const int32_t height = client.bottom - client.top;
    auto at = [&](int32_t x, const SIZE& s) {
      const int32_t top = s.cy < height ? client.top + (height - s.cy) / 2 : client.top;
      return RECT{x, top, x + s.cx, top + s.cy};
    };
    if (id == 0) return at(client.left + outer, size[0]);
    if (id == 1) return at(client.right - outer - size[1].cx, size[1]);
    int32_t x = client.left + outer + size[0].cx + inner + slack / 2;
    if (id == 2) return at(x, size[2]);
    x += size[2].cx + vcr;
    if (id == 3) return at(x, size[3]);
    x += size[3].cx + outerDesign;
    const int32_t designs = x;
    if (id >= 6) return at(designs + (id - 6) * (size[6].cx + innerDesign), size[6]);
    x = designs + shown * size[6].cx + (shown - 1) * innerDesign + outerDesign;
    if (id == 4) return at(x, size[4]);
    return at(x + size[4].cx + vcr, size[5]);
  }
  void States(int32_t id, int32_t* visible, int32_t* enabled) const {
    const bool scrolls = shown < count;
    switch (id) {
      case 0: *visible = 1, *enabled = count < 99; break;
      case 1: *visible = 1, *enabled = count > 1; break;
      case 2: *visible = scrolls, *enabled = current > 0 && scrolls; break;
      case 3: *visible = 1, *enabled = current > 0; break;
      case 4: *visible = 1, *enabled = current + 1 < count; break;
      case 5: *visible = scrolls, *enabled = current + 1 < count && scrolls; break;
      default: *visible = 1, *enabled = first + (id - 6) != current; break;
    }
  }
};

TEST(ShellModel, DesignBarMatchesItsPlacementAndStateRules) {
  const uint32_t seed = std::random_device{}();
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const auto end = Clock::now() + kModelTime;
  int32_t rounds = 0;
  while (Clock::now() < end && !::testing::Test::HasFailure()) {
    ++rounds;
    NAVBARSTR* bar = winMakeNavBar();
    ASSERT_NE(bar, nullptr);
    BarModel m{};
    m.outer = bar->marginOuter = pick(0, 12);
    m.inner = bar->marginInner = pick(0, 12);
    m.vcr = bar->marginVcr = pick(0, 6);
    m.outerDesign = bar->marginOuterDesign = pick(0, 12);
    m.innerDesign = bar->marginInnerDesign = pick(0, 6);
    SIZE* sizes[7] = {&bar->add, &bar->del, &bar->first, &bar->prev, &bar->next, &bar->last, &bar->design};
    for (int32_t i = 0; i < 7; ++i) m.size[i] = *sizes[i] = SIZE{pick(0, 30), pick(0, 30)};
    for (int32_t step = 0; step < 12; ++step) {
      const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(rounds) + " step " +
                               std::to_string(step);
      switch (pick(0, 2)) {
        case 0: {
          const RECT c{0, 0, pick(-20, 1400), pick(-5, 50)};
          winNavBarLayout(bar, c);
          m.Layout(c);
          break;
        }
        case 1: {
          const int32_t n = pick(1, 99);
          winNavBarSetCount(bar, n, 0);
          m.count = n;
          m.current = std::min(m.current, n - 1);
          m.Layout(m.client);
          break;
        }
        default: {
          const int32_t c = pick(0, m.count - 1);
          winNavBarSetCurrent(bar, c, 0);
          m.current = c;
          m.Layout(m.client);
          break;
        }
      }
      ASSERT_EQ(bar->capacity, m.capacity) << what;
      ASSERT_EQ(bar->shown, m.shown) << what;
      ASSERT_EQ(bar->firstShown, m.first) << what;
      ASSERT_LE(bar->firstShown + bar->shown, bar->designCount) << what;
      ASSERT_GE(bar->currentDesign, bar->firstShown) << what;
      ASSERT_LT(bar->currentDesign, bar->firstShown + bar->shown) << what;
      NAVBUTTONSTATE states[WIN_BAR_SLOTS] = {};
      winNavBarStates(bar, states);
      for (int32_t id = 0; id < WIN_BAR_DESIGN0 + m.shown; ++id) {
        int32_t visible = 0, enabled = 0;
        m.States(id, &visible, &enabled);
        ASSERT_TRUE(Same(states[id].rect, m.Rect(id)))
            << what << " button " << id << ": " << Str(states[id].rect) << " want " << Str(m.Rect(id));
        ASSERT_EQ(states[id].visible, visible) << what << " button " << id;
        ASSERT_EQ(states[id].enabled, enabled) << what << " button " << id;
      }
    }
    winFreeNavBar(bar);
  }
  EXPECT_GT(rounds, 0);
}

// ---------------------------------------------------------------------------
// The board's rectangles and the view context, on a real board.

class ShellModelBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVSHELLMODELTEST"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    flags_ = winViewFlags();
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winSetViewFlags(flags_);
    winShellCleanup();
    gxCfgClose(0);
    EXPECT_EQ(winNextDocWin(nullptr), nullptr);
  }
  HWND Open() {
    winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
    const std::u16string ref = sampleproject::ShippedRef("KV-FF2-A4");
    EXPECT_FALSE(ref.empty());
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, ref.c_str(), NEWDOC_REF_CHARS);
    return winNewDocWindow(nullptr, nullptr, &request, 0);
  }
  HWND client_;
  uint16_t flags_ = 0;
};

// Every rectangle of the board restated from its margins (main 8, board
// 0/5, design bar 30/0/30/3, block tab 30/8/30/0, the block list's tab
// row 20 above its inner frame, folder 24 top and bottom, design frame 3,
// rulers 25 high and 23 wide) for random client
// sizes, negative and zero among them.
TEST_F(ShellModelBoard, BoardRectanglesFollowTheGeometryRulesForAnySize) {
  HWND board = Open();
  ASSERT_TRUE(board);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  const uint32_t seed = std::random_device{}();
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const auto end = Clock::now() + kModelTime;
  int32_t rounds = 0;
  while (Clock::now() < end && !HasFailure()) {
    ++rounds;
    const int32_t w = pick(-300, 2400), h = pick(-300, 1800);
    MoveWindow(board, 0, 0, w, h, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(static_cast<uint16_t>(w), static_cast<uint16_t>(h)));
    const std::string what = "seed " + std::to_string(seed) + " size " + std::to_string(w) + "x" + std::to_string(h);
    ASSERT_TRUE(IsWindow(board)) << what;
    const int32_t panel = (r->flags & 1) ? r->panelWidth : 0;
    const int32_t panelBottom = (r->flags & 2) ? r->propertyPanelHeight : 0;
    const int32_t bar = winDesignBarHeight(r);
    // Client at least 560 x 355 inside the main margins.
    RECT area{8, 8, std::max(w, 560) - 8, std::max(h, 355) - 8};
    area.left += panel;
    area.top += 5;
    area.bottom -= 5;
    const RECT strip{area.left + 30, area.bottom - panelBottom - 3 - bar, area.right - 30, area.bottom - panelBottom - 3};
    const RECT block{area.left + 30, area.top + 8, area.right - 30, area.bottom - (3 + bar) - panelBottom};
    const RECT folder{block.left, block.top + 20 + 24, block.right, block.bottom - 24};
    const RECT frame{folder.left + 3, folder.top + 3, folder.right - 3, folder.bottom - 3};
    const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    RECT got{};
    winGetDesignBarStrip(board, &got);
    ASSERT_TRUE(Same(got, strip)) << what << " bar strip " << Str(got) << " want " << Str(strip);
    GetWindowRect(r->designBar, &got);
    ASSERT_TRUE(Same(got, strip)) << what << " bar " << Str(got);
    winGetBlockArea(board, &got);
    ASSERT_TRUE(Same(got, block)) << what << " block area " << Str(got) << " want " << Str(block);
    ASSERT_TRUE(Same(r->sheetFrame, folder)) << what << " folder " << Str(r->sheetFrame) << " want " << Str(folder);
    GetWindowRect(r->viewFrame, &got);
    ASSERT_TRUE(Same(got, frame)) << what << " view frame " << Str(got) << " want " << Str(frame);
    GetWindowRect(r->horzRuler, &got);
    ASSERT_TRUE(Same(got, RECT{23, 0, fw, 25})) << what << " top ruler " << Str(got);
    GetWindowRect(r->vertRuler, &got);
    ASSERT_TRUE(Same(got, RECT{0, 0, 23, fh})) << what << " left ruler " << Str(got);
    GetWindowRect(r->designView, &got);
    ASSERT_TRUE(Same(got, RECT{23, 25, fw, fh})) << what << " design view " << Str(got);
    ASSERT_GE(got.right - got.left, 1) << what;
    ASSERT_GE(got.bottom - got.top, 1) << what;
  }
  EXPECT_GT(rounds, 0);
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
}

// Nested users of the design view's context: one window context while any
// holds it, a real get only when the count leaves 0 and a real release only
// when it comes back; a release with nothing held does nothing.
TEST_F(ShellModelBoard, ViewContextCountsItsUsers) {
  HWND board = Open();
  ASSERT_TRUE(board);
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  VIEWSTR* v = r->view;
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->window);
  ASSERT_EQ(v->dcHolds, 0) << "no message is running: nothing may hold the context";
  const uint32_t seed = std::random_device{}();
  std::mt19937 rng(seed);
  const auto end = Clock::now() + kModelTime;
  int32_t count = 0;
  uint64_t realGets = 0;
  HDC held = nullptr;
  const uint64_t gets0 = gxTestWindowDCGets();
  while (Clock::now() < end && !HasFailure()) {
    if (rng() % 2) {
      HDC dc = winGetViewDC(v);
      ASSERT_NE(dc, nullptr);
      if (count == 0) {
        ++realGets;
        held = dc;
      }
      ASSERT_EQ(dc, held) << "seed " << seed;
      ++count;
    } else {
      winReleaseViewDC(v);
      if (count > 0) --count;
    }
    ASSERT_EQ(v->dcHolds, count) << "seed " << seed;
    ASSERT_EQ(gxTestLiveWindowDCs(v->window), count > 0 ? 1 : 0) << "seed " << seed;
    ASSERT_EQ(gxTestWindowDCGets() - gets0, realGets) << "seed " << seed;
  }
  while (count-- > 0) winReleaseViewDC(v);
  EXPECT_EQ(gxTestLiveWindowDCs(v->window), 0);
  // Messages take and give back their own reference.
  for (uint32_t m : {uint32_t(WM_MOUSEMOVE), uint32_t(WM_SIZE), uint32_t(WIN_MSG_RELAYOUT), uint32_t(0x7FFF)}) {
    SendMessage(r->designView, m, 0, 0);
    EXPECT_EQ(v->dcHolds, 0) << m;
    EXPECT_EQ(gxTestLiveWindowDCs(v->window), 0) << m;
  }
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
}

// A document with a long file name keeps its whole name in the window
// title (the title's room is a path's, not the kind text's 40 characters).
TEST_F(ShellModelBoard, ALongFileNameIsTitledWhole) {
  const std::string name = "A rather long project name for the summer party discs.kvd";
  const std::string path = kvtest::NewTempDir("longtitle") + "/" + name;
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  HWND board = winNewDocWindow(nullptr, kvos::ToUtf16(path).c_str(), nullptr, 0);
  ASSERT_TRUE(board);
  char16_t title[300] = {};
  GetWindowText(board, title, 300);
  EXPECT_EQ(std::u16string(title), kvos::ToUtf16(name) + u" (Design)");
  DOCWINSTR* r = winGetDocWin(board);
  ASSERT_NE(r, nullptr);
  winSetDocTitle(r->view, nullptr);
  GetWindowText(board, title, 300);
  EXPECT_EQ(std::u16string(title), kvos::ToUtf16(name) + u" (Design)");
  SendMessage(board, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(board));
}

// Several documents open at once, some closed in the middle: the list of
// window records holds exactly the open boards' records, newest first; a
// window past the limit is refused with its box; closing all leaves none.
TEST_F(ShellModelBoard, SeveralDocumentsKeepTheWindowListConsistent) {
  std::vector<HWND> boards;
  for (int32_t i = 0; i < WIN_BOARD_LIMIT; ++i) {
    HWND b = Open();
    ASSERT_TRUE(b) << i;
    boards.push_back(b);
  }
  ASSERT_TRUE(gxScriptAdd("box 1812 -> 1"));
  EXPECT_FALSE(Open()) << "one window past the limit";
  EXPECT_EQ(gxScriptPending(), 0u);
  auto check = [&](const std::string& what) {
    std::vector<DOCWINSTR*> listed;
    for (DOCWINSTR* r = winNextDocWin(nullptr); r && listed.size() < 100; r = winNextDocWin(r)) listed.push_back(r);
    std::vector<DOCWINSTR*> open;
    for (auto it = boards.rbegin(); it != boards.rend(); ++it) open.push_back(winGetDocWin(*it));
    ASSERT_EQ(listed, open) << what;
    for (DOCWINSTR* r : listed) {
      EXPECT_EQ(r->refCount, 3) << what << ": the board, the view frame and the design view hold each record";
      EXPECT_TRUE(IsWindow(r->designBar)) << what;
      EXPECT_EQ(winGetDocWin(r->viewFrame), r) << what;
      EXPECT_EQ(winGetDocWin(r->designView), r) << what;
    }
    int32_t n = 0;
    gxGetChildren(client_, &n);
    EXPECT_EQ(n, static_cast<int32_t>(boards.size())) << what;
  };
  check("all open");
  for (size_t at : {size_t(5), size_t(0), size_t(10)}) {
    HWND b = boards[at];
    EXPECT_EQ(SendMessage(b, WM_CLOSE, 0, 0), 1);
    EXPECT_FALSE(IsWindow(b));
    boards.erase(boards.begin() + static_cast<std::ptrdiff_t>(at));
    check("closed " + std::to_string(at));
  }
  // Sized and laid out again, then the newest closed through the system
  // menu and the rest with the MDI client.
  for (HWND b : boards) {
    MoveWindow(b, 0, 0, 700, 500, 1);
    SendMessage(b, WM_SIZE, 0, MAKELPARAM(700, 500));
  }
  EXPECT_EQ(SendMessage(boards.back(), WM_SYSCOMMAND, SC_CLOSE, 0), 1);
  boards.pop_back();
  check("system close");
  for (HWND b : boards) SendMessage(client_, WM_MDIDESTROY, b.id, 0);
  boards.clear();
  check("all closed");
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The design bar on the sample project's board, clicked as the user does.

class BarJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("barjourney");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVBARJOURNEYTEST", &tree_));
    bar_ = winNavBarOf(tree_.record->designBar);
    ASSERT_NE(bar_, nullptr);
  }
  void TearDown() override {
    gxScriptClear();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // Presses and releases bar button id (design buttons: 6 + k).
  void Click(int32_t id) {
    bar_ = winNavBarOf(tree_.record->designBar);
    ASSERT_NE(bar_, nullptr);
    ASSERT_LT(id, bar_->controlCount);
    HWND button = bar_->buttons[id];
    ASSERT_TRUE(IsWindow(button)) << id;
    SendMessage(button, WM_LBUTTONDOWN, 1, 0);
    SendMessage(button, WM_LBUTTONUP, 0, 0);
    bar_ = winNavBarOf(tree_.record->designBar);
    ASSERT_NE(bar_, nullptr);
  }
  int32_t Designs() const { return mfBlock(tree_.set, tree_.view->layout, tree_.view->block)->designCount; }
  bool Enabled(int32_t id) const { return IsWindowEnabled(bar_->buttons[id]) != 0; }
  bool Visible(int32_t id) const { return IsWindowVisible(bar_->buttons[id]) != 0; }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  NAVBARSTR* bar_ = nullptr;
};

TEST_F(BarJourney, StepsAddsAndDeletesDesignsUpToTheLimit) {
  VIEWSTR* v = tree_.view;
  ASSERT_EQ(Designs(), 2);
  EXPECT_EQ(bar_->designCount, 2);
  EXPECT_EQ(bar_->currentDesign, 0);
  // Next, then the first design's own button.
  Click(WIN_BAR_NEXT);
  EXPECT_EQ(v->design, 1);
  EXPECT_EQ(bar_->currentDesign, 1);
  EXPECT_FALSE(Enabled(WIN_BAR_NEXT));
  EXPECT_FALSE(Enabled(WIN_BAR_DESIGN0 + 1));
  Click(WIN_BAR_DESIGN0);
  EXPECT_EQ(v->design, 0);
  EXPECT_FALSE(Enabled(WIN_BAR_PREV));
  // Add until the block holds 99 designs; then Add is off and does nothing.
  for (int32_t guard = 0; Designs() < 99 && guard < 120; ++guard) Click(WIN_BAR_ADD);
  ASSERT_EQ(Designs(), 99);
  EXPECT_EQ(bar_->designCount, 99);
  EXPECT_FALSE(Enabled(WIN_BAR_ADD));
  EXPECT_LT(bar_->shown, 99);
  EXPECT_TRUE(Visible(WIN_BAR_FIRST));
  EXPECT_TRUE(Visible(WIN_BAR_LAST));
  SendMessage(bar_->barWindow, WM_COMMAND, MAKEWPARAM(WIN_BAR_ADD, 5), 0);  // a click that gets past the button
  EXPECT_EQ(Designs(), 99);
  // Last scrolls the numbers so that design 99 is the last one shown;
  // First back to the start.
  Click(WIN_BAR_LAST);
  EXPECT_EQ(v->design, 98);
  EXPECT_EQ(bar_->firstShown + bar_->shown - 1, 98);
  EXPECT_FALSE(Enabled(WIN_BAR_LAST));
  Click(WIN_BAR_FIRST);
  EXPECT_EQ(v->design, 0);
  EXPECT_EQ(bar_->firstShown, 0);
  // A numbered button of a scrolled bar shows the design firstShown + k.
  Click(WIN_BAR_LAST);
  const int32_t k = 1, shownDesign = bar_->firstShown + k;
  Click(WIN_BAR_DESIGN0 + k);
  EXPECT_EQ(v->design, shownDesign);
  // Delete takes one away and keeps the current design inside the block.
  Click(WIN_BAR_DELETE);
  EXPECT_EQ(Designs(), 98);
  EXPECT_EQ(bar_->designCount, 98);
  EXPECT_TRUE(Enabled(WIN_BAR_ADD));
  EXPECT_LT(v->design, 98);
  EXPECT_EQ(bar_->currentDesign, v->design);
  // Down to one design: Delete is off.
  for (int32_t guard = 0; Designs() > 1 && guard < 120; ++guard) Click(WIN_BAR_DELETE);
  EXPECT_EQ(Designs(), 1);
  EXPECT_FALSE(Enabled(WIN_BAR_DELETE));
  EXPECT_EQ(v->design, 0);
  EXPECT_EQ(bar_->shown, 1);
}

// Deleting the design whose object is selected (the sample's objects are
// all on its first design): the selection goes with the object, and
// nothing of the view points at it afterwards.
TEST_F(BarJourney, DeletingTheSelectedObjectsDesignLeavesNothingBehind) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  ASSERT_EQ(v->design, 0);
  OBJECTSTR* object = nullptr;
  for (int32_t p = 0; p < d->pageCount && !object; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o && !object; o = o->next)
      if (o->layout == v->layout && o->block == v->block && o->design == 0) object = o;
  ASSERT_NE(object, nullptr) << "the sample's first design has objects";
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  viewSelectObject(v, object, 0);
  ASSERT_EQ(v->currentObject, object);
  Click(WIN_BAR_DELETE);
  EXPECT_EQ(Designs(), 1);
  EXPECT_EQ(v->design, 0);
  EXPECT_EQ(bar_->currentDesign, 0);
  EXPECT_EQ(v->currentObject, nullptr);
  EXPECT_EQ(v->selectedCount, 0);
  // The view goes on working with what is left.
  for (uint32_t m : {uint32_t(WM_PAINT), uint32_t(WM_MOUSEMOVE), uint32_t(WM_KEYDOWN)})
    SendMessage(tree_.window, m, 0, MAKELPARAM(40, 40));
  SendMessage(tree_.window, WM_COMMAND, 219, 0);
  Click(WIN_BAR_ADD);
  EXPECT_EQ(Designs(), 2);
}

// Deleting the design while the text of one of its frames is being edited:
// the view goes back to its main story, and the next messages find no
// freed store.
TEST_F(BarJourney, DeletingTheDesignOfTheEditedFrameGoesBackToTheMainStory) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  TEXTFRAMESTR* frame = nullptr;
  for (int32_t p = 0; p < d->pageCount && !frame; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o && !frame; o = o->next)
      if (o->type == OBJ_TEXTFRAME && o->layout == v->layout && o->block == v->block && o->design == 0)
        frame = static_cast<TEXTFRAMESTR*>(o);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->store, nullptr);
  ASSERT_EQ(v->toolMode, WIN_TOOL_TEXT);
  v->editStore = frame->store;
  v->selectionMode = 0;
  SendMessage(tree_.window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
  ASSERT_EQ(v->editStore, frame->store);
  Click(WIN_BAR_DELETE);
  EXPECT_EQ(Designs(), 1);
  EXPECT_EQ(v->editStore, d->mainText);
  for (uint32_t m : {uint32_t(WM_PAINT), uint32_t(WM_MOUSEMOVE), uint32_t(WM_CHAR)})
    SendMessage(tree_.window, m, m == WM_CHAR ? 'x' : 0, MAKELPARAM(40, 40));
}

// A click on the board inside the block folder's frame (around the view)
// ends text editing: the text tool gives way to the pointer and nothing is
// selected; a click outside the frame leaves the tool alone (and the text
// tool keeps the cell's target it took when it was chosen).
TEST_F(BarJourney, AClickBesideTheViewSwitchesTheTextToolToThePointer) {
  VIEWSTR* v = tree_.view;
  DOCWINSTR* r = tree_.record;
  const RECT f = r->sheetFrame;
  ASSERT_LT(f.left, f.right);
  struct Case {
    int32_t x, y, toolBefore, toolAfter;
  } cases[] = {
      {f.left + 1, f.top + 1, WIN_TOOL_TEXT, WIN_TOOL_POINTER},
      {f.right - 1, f.bottom - 1, WIN_TOOL_TEXT, WIN_TOOL_POINTER},
      {f.left + 1, f.top + 1, WIN_TOOL_POINTER, WIN_TOOL_POINTER},
      {f.left - 1, f.top + 1, WIN_TOOL_TEXT, WIN_TOOL_TEXT},
      {2, 2, WIN_TOOL_TEXT, WIN_TOOL_TEXT},
  };
  for (const Case& c : cases) {
    winSetToolMode(v, c.toolBefore, 0);
    ASSERT_EQ(v->toolMode, c.toolBefore);
    SendMessage(tree_.board, WM_LBUTTONDOWN, 1, MAKELPARAM(c.x, c.y));
    SendMessage(tree_.board, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(v->toolMode, c.toolAfter) << c.x << "," << c.y << " from " << c.toolBefore;
    EXPECT_EQ(v->dcHolds, 0) << c.x << "," << c.y;
    if (c.toolAfter == WIN_TOOL_POINTER) EXPECT_EQ(v->currentObject, nullptr) << c.x << "," << c.y;
    else EXPECT_NE(v->currentObject, nullptr) << c.x << "," << c.y;
  }
}

// On a layout whose blocks share their designs (the sample's second layout:
// two blocks of two designs), Add and Delete on the bar change every block
// alike, so the blocks stay linked.
TEST_F(BarJourney, AddAndDeleteKeepLinkedBlocksTogether) {
  VIEWSTR* v = tree_.view;
  LAYOUTSETSTR* set = tree_.set;
  ASSERT_EQ(mfSetCurrentCell(set, v, 1, 0, 0, 0, 1, 1, 0, 0, 1), 1);
  winUpdateDesignBar(tree_.record);
  ASSERT_EQ(stkBlockCount(set, 1), 2);
  ASSERT_EQ(mfBlocksLinked(set), 1) << "the sample's blocks start linked";
  Click(WIN_BAR_ADD);
  EXPECT_EQ(mfBlock(set, 1, 0)->designCount, 3);
  EXPECT_EQ(mfBlock(set, 1, 1)->designCount, 3);
  EXPECT_EQ(mfBlocksLinked(set), 1);
  EXPECT_EQ(bar_->designCount, 3);
  Click(WIN_BAR_DELETE);
  EXPECT_EQ(mfBlock(set, 1, 0)->designCount, 2);
  EXPECT_EQ(mfBlock(set, 1, 1)->designCount, 2);
  EXPECT_EQ(mfBlocksLinked(set), 1);
  EXPECT_EQ(bar_->designCount, 2);
  EXPECT_LT(v->design, 2);
}

// Switching tools on the sample's board: the rulers mark the selected
// object's bounds in the pointer tool and show no marks in the text tool;
// back in the pointer tool the marks return.
using ToolJourney = BarJourney;
TEST_F(ToolJourney, TheRulersSelectionMarksFollowTheTool) {
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  OBJECTSTR* object = nullptr;
  for (OBJECTSTR* o = d->pages[tree_.page].firstObject; o && !object; o = o->next)
    if (o->layout == 0 && o->block == 0 && o->design == 0 && o->type != OBJ_TABLE) object = o;
  ASSERT_NE(object, nullptr);
  auto marks = [&](HWND ruler) {
    RULERSTATE s{};
    EXPECT_TRUE(rulerGetState(ruler, &s));
    return std::pair<int32_t, int32_t>(s.marks[0], s.marks[1]);
  };
  HDC dc = winGetViewDC(v);
  ASSERT_NE(dc, nullptr);
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  viewSelectObject(v, object, 0);
  viewUpdateRulerSelectionMarks(v);
  ASSERT_NE(marks(v->horizontalRuler).first, RULER_NO_MARK);
  winSetToolMode(v, WIN_TOOL_TEXT, 0);
  EXPECT_EQ(marks(v->horizontalRuler).first, RULER_NO_MARK);
  EXPECT_EQ(marks(v->verticalRuler).first, RULER_NO_MARK);
  if (!v->currentObject) viewSelectObject(v, object, 0);
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  EXPECT_NE(marks(v->horizontalRuler).first, RULER_NO_MARK);
  EXPECT_NE(marks(v->verticalRuler).first, RULER_NO_MARK);
  winReleaseViewDC(v);
}

// A change of the system's settings reaches the board: both rulers apply
// their unit again with the view's zoom, even when the zoom is unchanged.
TEST_F(ToolJourney, ASettingsChangeReappliesTheRulersUnit) {
  VIEWSTR* v = tree_.view;
  RULERSTATE h{}, w{};
  ASSERT_TRUE(rulerGetState(v->horizontalRuler, &h));
  ASSERT_TRUE(rulerGetState(v->verticalRuler, &w));
  SendMessage(tree_.board, WM_SETTINGCHANGE, 0, 0);
  RULERSTATE h2{}, w2{};
  ASSERT_TRUE(rulerGetState(v->horizontalRuler, &h2));
  ASSERT_TRUE(rulerGetState(v->verticalRuler, &w2));
  EXPECT_EQ(h2.unitApplied, h.unitApplied + 1);
  EXPECT_EQ(w2.unitApplied, w.unitApplied + 1);
  EXPECT_EQ(h2.zoom, v->zoom);
  EXPECT_EQ(v->dcHolds, 0);
}

}  // namespace

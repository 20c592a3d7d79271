// The designer's window shell around an open project, through window
// messages as a desktop sends them: a menu item selected shows its help in
// the status strip and the pointer leaving the view brings the status text
// back; a point size typed into the strip that the view refuses swallows
// the click that closed the box; a locked layout keeps the text tool away
// and Find tells why; the frame sized, and its strips shown again, lays
// the strips out for the frame's new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "doc/document.h"
#include "doc/idleupdate.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxtestframe.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

constexpr uint32_t kTextTool = 496, kPointerTool = 497, kFind = 460;
constexpr int32_t kSizeBox = 21032, kToolSelector = 21004;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

// The designer's frame, its seven strips and a status strip, the sample
// project in its board window, and the frame's application record as a run
// sets it (commands routed to the active document, the strips laid out
// when the frame is).
struct Designer {
  kvtest::ShellBoard tree;
  GXAPPDATA app{};
  HWND frame, status, saved;
  bool open = false;
  explicit Designer(const std::string& path) {
    saved = mnhWndFrame;
    app.frameCommand = appFrameCommand;
    app.themeControlStrips = appThemeControlStrips;
    gxTestUseAppData(&app);
    GXWNDCLASS cls{0, appFrameMessage, 0, nullptr, u"ShellMessagesFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1600, 1200};
    frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame;
    open = kvtest::OpenShellBoard(path, u"KVSHELLMESSAGES", &tree);
    EXPECT_TRUE(open);
    appLoadPopupSets(gxGetAppRes());
    EXPECT_EQ(appCreateControlStrips(gxGetAppRes()), 1);
    status = appStatusStrip();
    mnShowStatusStrip(status);
    SendMessage(frame, WM_SIZE, 0, Point(1600, 1200));
    tree.view->active = 1;
    winScheduleIdleUpdate();
    Idle();
  }
  ~Designer() {
    mnShowStatusStrip(HWND());
    if (open) kvtest::CloseShellBoard(&tree);
    appDestroyControlStrips();
    DestroyWindow(frame);
    mnhWndFrame = saved;
    gxTestUseAppData(nullptr);
  }
  static void Idle() {
    for (int32_t i = 0; i < 50; ++i) winIdleProc();
  }
  std::u16string Help() const {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(status, GX_STATUS_HELP_PART, &p));
    return p.text;
  }
  // The designer's strips by id with their places in the frame.
  std::map<int32_t, RECT> Strips() const {
    std::map<int32_t, RECT> out;
    int32_t n = 0;
    const HWND* kids = gxGetChildren(frame, &n);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t id = gxGetCtlStripID(kids[i]);
      if (id < 1000 || id > 1006 || !gxIsCtlStripShown(kids[i])) continue;
      RECT r{};
      GetWindowRect(kids[i], &r);
      out[id] = r;
    }
    return out;
  }
  void Size(int32_t width, int32_t height) {
    MoveWindow(frame, 0, 0, width, height, 1);
    SendMessage(frame, WM_SIZE, 0, Point(width, height));
  }
  void Click(POINT device) {
    SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(device.x, device.y));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(device.x, device.y));
  }
  TEXTFRAMESTR* Frame() {
    DOCUMENTSTR* d = tree.view->document;
    for (OBJECTSTR* o = d->pages[tree.page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }
};

int32_t SelectorState() {
  GXCTLPART p{};
  EXPECT_TRUE(gxGetCtlStripPart(gxEnumCtlStripsForItem(kToolSelector, HWND()), kToolSelector, &p));
  return p.state;
}

class ShellMessagesJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("shellmessages");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  }
  std::string dir_, path_;
};

TEST_F(ShellMessagesJourney, MenuHelpShowsInTheStatusStripAndTheStatusTextComesBack) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  // The pointer tool (after the text tool) prompts in the status strip.
  SendMessage(app.tree.window, WM_COMMAND, kTextTool, 0);
  SendMessage(app.tree.window, WM_COMMAND, kPointerTool, 0);
  const std::u16string prompt = u"Click or drag to select object(s)";
  ASSERT_EQ(app.Help(), prompt);
  // An item of the menu selected over the design view, then over the board.
  SendMessage(app.tree.window, WM_MENUSELECT, MAKEWPARAM(353, 0), 0);
  EXPECT_EQ(app.Help(), u"Creates a new project");
  EXPECT_EQ(mnLastMenuSelect().item, 353u);
  SendMessage(app.tree.board, WM_MENUSELECT, MAKEWPARAM(352, MF_CHECKED), 0);
  EXPECT_EQ(app.Help(), u"Opens an existing project");
  // The pointer moves off the view onto its frame: the status text is back
  // and a tip that showed goes.
  gxPopupShowHelp(app.tree.window, u"Tip");
  SendMessage(app.tree.window, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(app.Help(), prompt);
  EXPECT_EQ(gxPopupHelpText(), nullptr);
  // A move inside the view ends the same way.
  SendMessage(app.tree.window, WM_MENUSELECT, MAKEWPARAM(468, 0), 0);
  EXPECT_EQ(app.Help(), u"Changes the program's options");
  SendMessage(app.tree.window, WM_MOUSEMOVE, 0, Point(5, 5));
  EXPECT_EQ(app.Help(), prompt);
  // Selections a menu reports with odd words: pop-ups (a position past the
  // menu, no menu at all), the menu closing, items without help, commands
  // past 16 bits cut by the word: no crash, the help text is cleared.
  GXMENUOBJ* menus = mnGetMenu(nullptr);
  // A menu freed before its selection arrives (the frame's menu loaded
  // again and destroyed).
  GXMENUOBJ* freed = gxLoadMenu(gxGetAppRes(), 2000);
  ASSERT_TRUE(freed);
  DestroyMenu(freed);
  const struct {
    WPARAM wParam;
    LPARAM lParam;
    uint32_t item;  // what the view reports
    int32_t flags;
  } odd[] = {
      {MAKEWPARAM(9999, MF_POPUP), reinterpret_cast<LPARAM>(menus), 0, MF_POPUP},
      {MAKEWPARAM(0, MF_POPUP), 0, 0, MF_POPUP},
      {MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(freed), 0, MF_POPUP},
      {MAKEWPARAM(0, 0xFFFF), 0, 0, -1},
      {MAKEWPARAM(0xFFFF, 0), 0, 0xFFFF, 0},
      {MAKEWPARAM(353, MF_SEPARATOR), 0, 353, MF_SEPARATOR},
      {static_cast<WPARAM>(0xFFFFFFFFu), -1, 0xFFFF, -1},
  };
  for (const auto& o : odd) {
    SendMessage(app.tree.window, WM_MENUSELECT, MAKEWPARAM(353, 0), 0);
    ASSERT_EQ(app.Help(), u"Creates a new project");
    EXPECT_EQ(SendMessage(app.tree.window, WM_MENUSELECT, o.wParam, o.lParam), 0);
    EXPECT_EQ(app.Help(), u"") << std::hex << o.wParam;
    EXPECT_EQ(mnLastMenuSelect().item, o.item) << std::hex << o.wParam;
    EXPECT_EQ(mnLastMenuSelect().flags, o.flags) << std::hex << o.wParam;
    SendMessage(app.tree.board, WM_MENUSELECT, o.wParam, o.lParam);
    EXPECT_EQ(app.Help(), u"") << std::hex << o.wParam;
  }
  // A freed menu about to pop up is not prepared.
  SendMessage(app.tree.window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(freed), 0);
  SendMessage(app.tree.board, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(freed), 0);
  SendMessage(app.frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(freed), 0);
}

TEST_F(ShellMessagesJourney, ARefusedPointSizeSwallowsTheClickThatClosedTheBox) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  TEXTFRAMESTR* f = app.Frame();
  ASSERT_TRUE(f);
  // The text tool, a click into the frame's text.
  SendMessage(app.tree.window, WM_COMMAND, kTextTool, 0);
  const POINT inText = app.tree.Device(POINT{f->x + 240, f->y + 240});
  app.Click(inText);
  Designer::Idle();
  ASSERT_EQ(app.tree.view->toolMode, 1);
  HWND sizes = gxEnumCtlStripsForItem(kSizeBox, HWND());
  ASSERT_TRUE(sizes);
  GXCTLPART before{};
  gxGetCtlStripPart(sizes, kSizeBox, &before);
  const std::u16string shown = before.text;
  ASSERT_FALSE(shown.empty());
  const TEXTPOSSTR caret = app.tree.view->selEnds[SELEND_CARET].position;
  // 5000 points typed, then a click at the frame's far corner: the view
  // says why (message 2089, answered) and the click does nothing.
  gxScriptClear();
  gxScriptAdd("box 2089 -> 1");
  ASSERT_EQ(gxTypeCtlStrip(sizes, kSizeBox, u"5000"), 1);
  const POINT elsewhere = app.tree.Device(POINT{f->x + f->width - 240, f->y + f->height - 240});
  app.Click(elsewhere);
  EXPECT_EQ(gxScriptPending(), 0u) << "the refusal was shown";
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_FALSE(gxIsComboOpen());
  EXPECT_EQ(app.tree.view->selEnds[SELEND_CARET].position.paragraph, caret.paragraph);
  EXPECT_EQ(app.tree.view->selEnds[SELEND_CARET].position.offset, caret.offset) << "the click was ignored";
  GXCTLPART after{};
  gxGetCtlStripPart(sizes, kSizeBox, &after);
  EXPECT_EQ(std::u16string(after.text), shown) << "the box shows the size in force again";
  // A size in range is taken, and the click goes on to the text.
  ASSERT_EQ(gxTypeCtlStrip(sizes, kSizeBox, u"3"), 1);
  const int32_t modified = app.tree.view->document->modified;
  app.Click(inText);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_NE(app.tree.view->document->modified, modified) << "the typed size was applied";
  EXPECT_EQ(app.tree.view->toolMode, 1);
}

// A transparency of 150 % typed into the fill box is refused the same way:
// the user is told (message 2645) and the click that closed the box does
// not reach the view, so the frame stays selected.
TEST_F(ShellMessagesJourney, ARefusedTransparencySwallowsTheClickThatClosedTheBox) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  TEXTFRAMESTR* f = app.Frame();
  ASSERT_TRUE(f);
  SendMessage(app.tree.window, WM_COMMAND, kPointerTool, 0);
  ASSERT_EQ(app.tree.view->toolMode, 5);
  app.Click(app.tree.Device(POINT{f->x + 240, f->y + 240}));
  Designer::Idle();
  ASSERT_EQ(app.tree.view->selectedCount, 1);
  constexpr int32_t kFillTransparency = 21066;
  HWND strip = gxEnumCtlStripsForItem(kFillTransparency, HWND());
  ASSERT_TRUE(strip);
  gxScriptClear();
  gxScriptAdd("box 2645 -> 1");
  ASSERT_EQ(gxTypeCtlStrip(strip, kFillTransparency, u"150"), 1);
  // A click on empty board far from every object would otherwise clear the
  // selection.
  app.Click(POINT{2, 2});
  EXPECT_EQ(gxScriptPending(), 0u) << "the refusal was shown";
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_FALSE(gxIsComboOpen());
  EXPECT_EQ(app.tree.view->selectedCount, 1) << "the click was ignored";
}

// A strip of one list whose owner closes the project when told of a value
// typed into it: the click that closed the box must not touch the view.
const uint16_t kClosingWords[] = {0, 1, 30001, GXCTL_COMBO, 80, 20};
const GXRESENTRY kClosingEntries[] = {{GXRES_WORDS, 901, sizeof kClosingWords / 2, kClosingWords}};
const GXRESTABLE kClosingTable{"shellmessagesclosing", 1, kClosingEntries};
HWND g_closeOnEdit;
LRESULT ClosingOwner(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == GXCTL_EDITCLOSED && IsWindow(g_closeOnEdit))
    DestroyWindow(g_closeOnEdit);
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ShellMessagesJourney, AClickWhoseClosedBoxClosesTheProjectEndsQuietly) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  GXWNDCLASS cls{0, ClosingOwner, 0, nullptr, u"ShellMessagesClosingOwner"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  HWND owner = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND strip = gxCreateCtlStrip(gxRegisterResources(&kClosingTable), owner, 901, 0);
  ASSERT_TRUE(strip);
  g_closeOnEdit = app.tree.board;
  ASSERT_EQ(gxTypeCtlStrip(strip, 30001, u"12"), 1);
  const HWND view = app.tree.window;
  SendMessage(view, WM_LBUTTONDOWN, 1, Point(300, 300));
  EXPECT_FALSE(IsWindow(view));
  EXPECT_FALSE(IsWindow(app.tree.board));
  SendMessage(view, WM_LBUTTONUP, 0, Point(300, 300));
  g_closeOnEdit = HWND();
  DestroyWindow(owner);
}

TEST_F(ShellMessagesJourney, ALockedLayoutKeepsTheTextToolAwayAndFindSaysWhy) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  SendMessage(app.tree.window, WM_COMMAND, kPointerTool, 0);
  ASSERT_EQ(app.tree.view->toolMode, 5);
  app.tree.set->flags |= 0x2;
  // The text tool asked for: the selector shows the text tool, the view
  // stays with the pointer and nothing is selected.
  SendMessage(app.tree.window, WM_COMMAND, kTextTool, 0);
  EXPECT_EQ(app.tree.view->toolMode, 5);
  EXPECT_EQ(SelectorState(), 10);
  EXPECT_EQ(app.tree.view->selectedCount, 0);
  // Find says there is no text to search; nothing else happens.
  gxScriptClear();
  gxScriptAdd("box 1586 -> 1");
  SendMessage(app.tree.window, WM_COMMAND, kFind, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(app.tree.view->toolMode, 5);
  // Unlocked, the text tool comes with the design's first text to edit,
  // and Find opens its dialog without a box.
  app.tree.set->flags &= static_cast<uint16_t>(~0x2);
  SendMessage(app.tree.window, WM_COMMAND, kTextTool, 0);
  EXPECT_EQ(app.tree.view->toolMode, 1);
  gxScriptClear();
  gxScriptAdd("dialog 2008: cancel");
  SendMessage(app.tree.window, WM_COMMAND, kFind, 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the Find dialog opened";
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(ShellMessagesJourney, TheFrameLaysItsStripsOutWhenSizedAndWhenTheyComeBack) {
  Designer app(path_);
  ASSERT_TRUE(app.open);
  const std::map<int32_t, RECT> wide = app.Strips();
  ASSERT_EQ(wide.size(), 7u);
  // Narrower by 300 pixels: the right-hand strips (the top row's last, the
  // column) move left with the frame's edge; the first stays.
  app.Size(1300, 1000);
  std::map<int32_t, RECT> narrow = app.Strips();
  ASSERT_EQ(narrow.size(), 7u);
  EXPECT_EQ(narrow[1000].left, wide.at(1000).left);
  for (int32_t id : {1006, 1002, 1003, 1004, 1005}) EXPECT_EQ(narrow[id].right, wide.at(id).right - 300) << id;
  // The MDI area is what the strips leave.
  EXPECT_LE(mnMDIRect.right, narrow[1002].left);
  EXPECT_GE(mnMDIRect.top, narrow[1000].bottom);
  // Hidden, sized again, shown again: laid out for the size they come back to.
  appShowControlStrips(SW_HIDE, 0);
  EXPECT_TRUE(app.Strips().empty());
  app.Size(1100, 900);
  appShowControlStrips(SW_SHOWNORMAL, 0);
  gxPump();
  const std::map<int32_t, RECT> back = app.Strips();
  ASSERT_EQ(back.size(), 7u);
  for (int32_t id : {1006, 1002, 1003, 1004, 1005}) EXPECT_EQ(back.at(id).right, wide.at(id).right - 500) << id;
  // Sizes of nothing and less: no crash, the area never turns negative.
  for (const auto& s : {std::pair{0, 0}, std::pair{-50, -20}, std::pair{10, 5}}) {
    app.Size(s.first, s.second);
    EXPECT_GE(mnMDIRect.right, mnMDIRect.left);
    EXPECT_GE(mnMDIRect.bottom, mnMDIRect.top);
  }
}

}  // namespace

// The plain page window as the window library's document handling makes
// it: an MDI child of class "BCWP" created with a new document's view, its
// child view and two rulers laid out on every size, messages passed on to
// the child view, the open-document count kept, and closing through the
// child view's answer; sizes of 0 and below and odd parameters on the way.
#include <gtest/gtest.h>

#include <string>

#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "doc/services.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/shell.h"

extern const GXRESTABLE gxres_kvl;

namespace {

RECT Rect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class PageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // A page window over a new document, as the library's document handling
  // creates one.
  HWND Open(VIEWSTR** viewOut) {
    DOCUMENTSTR* d = winNewDocument(nullptr);
    EXPECT_NE(d, nullptr);
    VIEWSTR* v = d ? winNewView(HWND(), d) : nullptr;
    EXPECT_NE(v, nullptr);
    MDICREATESTRUCT mdi{u"BCWP", u"Page", gxGetAppRes(), 0, 0, 500, 400, WS_CHILD | WS_VISIBLE,
                        reinterpret_cast<LPARAM>(v)};
    HWND page(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
    *viewOut = v;
    return page;
  }
  HWND client_;
};

TEST_F(PageWindow, LaysOutItsViewAndRulersAndClosesThroughTheView) {
  const int32_t open = winOpenDocuments();
  VIEWSTR* v = nullptr;
  HWND page = Open(&v);
  ASSERT_TRUE(page);
  EXPECT_EQ(winOpenDocuments(), open + 1);
  HWND child(static_cast<uint32_t>(gxGetWindowData(page, 0)));
  HWND horz(static_cast<uint32_t>(gxGetWindowData(page, 1)));
  HWND vert(static_cast<uint32_t>(gxGetWindowData(page, 2)));
  ASSERT_TRUE(IsWindow(child));
  ASSERT_TRUE(IsWindow(horz));
  ASSERT_TRUE(IsWindow(vert));
  EXPECT_EQ(v->window, child);
  EXPECT_EQ(reinterpret_cast<VIEWSTR*>(gxGetWindowData(child, 0)), v);
  // Sizes, with both rulers shown and with the vertical one hidden; sizes
  // of 0 and below leave no negative rectangle.
  struct Case {
    int32_t w, h;
    bool vertical;
  } cases[] = {{500, 400, true}, {800, 300, false}, {0, 0, true}, {-40, -10, true}};
  for (const Case& c : cases) {
    rulerHorzCommand(horz, RULER_SHOW, 1, 0);
    rulerVertCommand(vert, RULER_SHOW, c.vertical ? 1 : 0, 0);
    MoveWindow(page, 0, 0, c.w, c.h, 1);
    SendMessage(page, WM_SIZE, 0, MAKELPARAM(static_cast<uint16_t>(c.w), static_cast<uint16_t>(c.h)));
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    const int32_t t = rulerHorzCommand(horz, RULER_SIZE, 0, 0), left = rulerVertCommand(vert, RULER_SIZE, 0, 0);
    EXPECT_EQ(t, 25) << what;
    EXPECT_EQ(left, c.vertical ? 23 : 0) << what;
    RECT client{};
    GetClientRect(page, &client);
    const RECT want{left, t, std::max<int32_t>(client.right, left), std::max<int32_t>(client.bottom, t)};
    EXPECT_TRUE(Same(Rect(child), want)) << what << ": " << Str(Rect(child)) << " want " << Str(want);
    EXPECT_GE(Rect(child).right, Rect(child).left) << what;
    EXPECT_GE(Rect(child).bottom, Rect(child).top) << what;
    EXPECT_EQ(Rect(horz).left, left) << what;
    EXPECT_EQ(v->dcHolds, 0) << what;
  }
  // Messages the page passes on, and odd ones, leave no context held.
  for (uint32_t m : {uint32_t(WM_HSCROLL), uint32_t(WM_VSCROLL), uint32_t(WM_MOUSEWHEEL), uint32_t(1282),
                     uint32_t(WM_SETFOCUS), uint32_t(0x7FFF)})
    SendMessage(page, m, ~WPARAM(0), -1);
  EXPECT_EQ(v->dcHolds, 0);
  // Closing asks the child view; the window, its view and its document go.
  EXPECT_NE(LOWORD(SendMessage(page, WM_CLOSE, 0, 0)), 0);
  EXPECT_FALSE(IsWindow(page));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(winOpenDocuments(), open);
}

// The close command (440) and the system menu's Close end the window the
// same way.
TEST_F(PageWindow, TheCloseCommandAndTheSystemCloseEndIt) {
  for (int32_t how = 0; how < 2; ++how) {
    VIEWSTR* v = nullptr;
    HWND page = Open(&v);
    ASSERT_TRUE(page);
    if (how == 0)
      SendMessage(page, WM_COMMAND, 440, 0);
    else
      SendMessage(page, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(page)) << how;
  }
  int32_t n = 0;
  gxGetChildren(client_, &n);
  EXPECT_EQ(n, 0);
}

// While the frame is disabled (a modal dialog runs) the system menu's Close
// is refused; enabled again, it closes.
TEST_F(PageWindow, TheSystemCloseWaitsWhileTheFrameIsDisabled) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"PageWindowTestFrame"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 800, 600};
  HWND frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  const HWND kept = mnhWndFrame;
  mnhWndFrame = frame;
  VIEWSTR* v = nullptr;
  HWND page = Open(&v);
  ASSERT_TRUE(page);
  EnableWindow(frame, 0);
  EXPECT_EQ(SendMessage(page, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_TRUE(IsWindow(page));
  EnableWindow(frame, 1);
  EXPECT_NE(SendMessage(page, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_FALSE(IsWindow(page));
  mnhWndFrame = kept;
  DestroyWindow(frame);
}

}  // namespace

// A change of the installed fonts lays the page window's document out
// again from the top.
TEST_F(PageWindow, AFontChangeLaysTheDocumentOutAgain) {
  VIEWSTR* v = nullptr;
  HWND page = Open(&v);
  ASSERT_TRUE(page);
  TEXTSTORESTR* main = v->document->mainText;
  ASSERT_NE(main, nullptr);
  // Its story waits for layout as after a change: the font change lays it
  // out to the end.
  main->formatState = 5;
  SendMessage(page, WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(main->formatState, 1);
  EXPECT_EQ(v->dcHolds, 0);
  EXPECT_NE(LOWORD(SendMessage(page, WM_CLOSE, 0, 0)), 0);
}

namespace {

// A status strip (the help part 1) and a strip with a box (part 5), made
// for an owner that notes what its boxes tell it.
const uint16_t kStatusStrip[] = {0, 1, 1, 1, 300, 20};
const uint16_t kBoxStrip[] = {0, 1, 5, 3, 60, 20};
const GXRESENTRY kPageStrips[] = {{GXRES_WORDS, 700, sizeof kStatusStrip / 2, kStatusStrip},
                                  {GXRES_WORDS, 701, sizeof kBoxStrip / 2, kBoxStrip}};
const GXRESTABLE kPageStripTable{"pagewindowstrips", 2, kPageStrips};
int32_t g_boxClosed = 0;
LRESULT StripOwner(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && HIWORD(wp) == GXCTL_EDITCLOSED) ++g_boxClosed;
  return DefWindowProc(w, msg, wp, lp);
}

}  // namespace

// The pointer over the page window's frame shows the kept status text
// again and hides the tip; a click on its frame or into it closes an open
// strip box first.
TEST_F(PageWindow, FrameMovesAndClicksTakeBackTheStatusAndCloseOpenBoxes) {
  GXWNDCLASS cls{0, StripOwner, 0, nullptr, u"PageStripOwner"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 600, 100};
  HWND owner = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HINSTANCE module = gxRegisterResources(&kPageStripTable);
  HWND status = gxCreateCtlStrip(module, owner, 700, 0);
  HWND boxes = gxCreateCtlStrip(module, owner, 701, 0);
  ASSERT_TRUE(status && boxes);
  mnShowStatusStrip(status);
  VIEWSTR* v = nullptr;
  HWND page = Open(&v);
  ASSERT_TRUE(page);
  auto help = [&] {
    GXCTLPART p{};
    gxGetCtlStripPart(status, 1, &p);
    return std::u16string(p.text);
  };
  winSetStatusText(u"Kept text");
  EXPECT_EQ(help(), u"Kept text");
  gxSendCtlStrip(status, 1, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Menu help"));
  gxPopupShowHelp(page, u"Tip");
  SendMessage(page, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(help(), u"Kept text");
  EXPECT_EQ(gxPopupHelpText(), nullptr);
  // Without a kept text the help part is emptied.
  winSetStatusText(static_cast<const char16_t*>(nullptr));
  gxSendCtlStrip(status, 1, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Menu help"));
  SendMessage(page, WM_NCMOUSEMOVE, ~WPARAM(0), -1);
  EXPECT_EQ(help(), u"");
  for (uint32_t m : {uint32_t(WM_NCLBUTTONDOWN), uint32_t(WM_LBUTTONDOWN)}) {
    g_boxClosed = 0;
    ASSERT_EQ(gxTypeCtlStrip(boxes, 5, u"12"), 1);
    SendMessage(page, m, ~WPARAM(0), -1);
    EXPECT_FALSE(gxIsComboOpen()) << m;
    EXPECT_EQ(g_boxClosed, 1) << m;
    EXPECT_TRUE(IsWindow(page)) << m;
  }
  EXPECT_EQ(v->dcHolds, 0);
  mnShowStatusStrip(HWND());
  SendMessage(page, WM_CLOSE, 0, 0);
  DestroyWindow(owner);
}

namespace {

// The resource module current while a window handles a message.
HINSTANCE g_seen = nullptr;
LRESULT ResourceWitness(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL) g_seen = gxGetAppRes();
  return DefWindowProc(w, msg, wp, lp);
}
int32_t ToolSwitchWitness(int32_t, VIEWSTR*, intptr_t, intptr_t) {
  g_seen = gxGetAppRes();
  return 0;
}

}  // namespace

// The page window and its view handle their messages with the program's
// own resources current, whatever module was current before, and leave
// that module current again.
TEST_F(PageWindow, ThePageAndItsViewWorkWithTheProgramsResources) {
  VIEWSTR* v = nullptr;
  HWND page = Open(&v);
  ASSERT_TRUE(page);
  HWND child(static_cast<uint32_t>(gxGetWindowData(page, 0)));
  ASSERT_TRUE(IsWindow(child));
  const HINSTANCE own = gxGetAppRes();
  const HINSTANCE other = gxRegisterResources(&kPageStripTable);
  ASSERT_NE(own, other);
  appInstance = own;
  // The view: a tool switch tells the document's hook.
  v->document->viewHook = ToolSwitchWitness;
  g_seen = nullptr;
  gxSetAppRes(other);
  SendMessage(child, WM_COMMAND, 497, 0);
  EXPECT_EQ(g_seen, own);
  EXPECT_EQ(gxGetAppRes(), other);
  v->document->viewHook = nullptr;
  // The page: a scroll it passes on reaches a witness in the child's place.
  GXWNDCLASS cls{0, ResourceWitness, 0, nullptr, u"PageResourceWitness"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  HWND witness = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(witness);
  gxSetWindowData(page, 0, witness.id);
  g_seen = nullptr;
  SendMessage(page, WM_HSCROLL, 0, 0);
  EXPECT_EQ(g_seen, own);
  EXPECT_EQ(gxGetAppRes(), other);
  gxSetWindowData(page, 0, child.id);
  DestroyWindow(witness);
  gxSetAppRes(own);
  appInstance = nullptr;
  SendMessage(page, WM_CLOSE, 0, 0);
}

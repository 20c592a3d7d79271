// Frame commands: which window answers a command with no active child,
// with the start page active and with a document active; the pop-up
// pruning of the Help menu; the power event; the file-association
// variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/gxtest.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "windows/docservices.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A document window stand-in that counts the commands it is sent.
LRESULT DocProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    SetProp(w, u"commands", GetProp(w, u"commands") + 1);
    SetProp(w, u"last", LOWORD(wParam));
    return 77;
  }
  return DefWindowProc(w, message, wParam, lParam);
}

int32_t CountTrace(const std::string& line) {
  std::vector<std::string> lines = gxTraceLines();
  return static_cast<int32_t>(std::count(lines.begin(), lines.end(), line));
}

enum Situation { kNoChild, kStartPage, kDocument, kMinimisedDocument };

struct Routing : ::testing::Test {
  HWND client, start, doc;
  void SetUp() override {
    gxScriptClear();
    gxTraceCapture(true);
    GXWNDCLASS cls{0, DocProc, 0, nullptr, u"FrameCmdTestDoc"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(appRegisterWebWindowClass(nullptr));
  }
  void TearDown() override {
    if (IsWindow(client)) DestroyWindow(client);
    gxTraceCapture(false);
    gxScriptClear();
  }
  void Arrange(Situation s) {
    if (s != kNoChild) {
      start = appCreateStartPage(client, u"Korvaline Navigator", nullptr, 0);
      ASSERT_TRUE(IsWindow(start));
    }
    if (s == kDocument || s == kMinimisedDocument) {
      MDICREATESTRUCT mdi{u"FrameCmdTestDoc", u"doc.kvd", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, s == kMinimisedDocument ? WS_MINIMIZE : 0u, 0};
      doc = HWND(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
      ASSERT_TRUE(IsWindow(doc));
    }
  }
};

struct RouteCase {
  const char* name;
  uint32_t command;
  Situation situation;
  bool frameHandles;   // "frame: command N handled" is traced
  int32_t docGets;     // commands the document window receives
  bool startPageGets;  // the start page window is sent the command
  const char* script;  // answers the frame's dialog, or null
};

const RouteCase kRoutes[] = {
    // Open: the frame's own while no document is active; never passed on.
    {"open/none", 352, kNoChild, true, 0, false, "dialog 1055: cancel"},
    {"open/start", 352, kStartPage, true, 0, false, "dialog 1055: cancel"},
    {"open/doc", 352, kDocument, false, 1, false, nullptr},
    {"open/minimised", 352, kMinimisedDocument, true, 0, false, "dialog 1055: cancel"},
    // New: the document window answers it when one is active.
    {"new/doc", 353, kDocument, false, 1, false, nullptr},
    // The announcements: answered, then also sent to the start page.
    {"announcements/start", 3864, kStartPage, true, 0, true, nullptr},
    {"announcements/none", 3864, kNoChild, true, 0, false, nullptr},
    {"announcements/doc", 3864, kDocument, false, 1, false, nullptr},
    // Program options: the frame's without a document.
    {"options/start", 468, kStartPage, true, 0, false, nullptr},
    {"options/doc", 468, kDocument, false, 1, false, nullptr},
    // Commands the frame answers whatever is active, never passed on.
    {"nothing/doc", 4024, kDocument, true, 0, false, nullptr},
    {"help/doc", 216, kDocument, true, 0, false, nullptr},
    {"help/none", 216, kNoChild, true, 0, false, nullptr},
    // A command the frame does not know goes to the active child, if any.
    {"unknown/none", 999, kNoChild, false, 0, false, nullptr},
    {"unknown/start", 999, kStartPage, false, 0, true, nullptr},
    {"unknown/doc", 999, kDocument, false, 1, false, nullptr},
};

TEST_F(Routing, CommandReachesTheRightWindow) {
  for (const RouteCase& c : kRoutes) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    start = doc = HWND();
    Arrange(c.situation);
    if (c.script) gxScriptAdd(c.script);
    const LRESULT result = appFrameCommand(HWND(), c.command, 0, 0);
    const std::string n = std::to_string(c.command);
    EXPECT_EQ(CountTrace("frame: command " + n + " handled"), c.frameHandles ? 1 : 0);
    EXPECT_EQ(CountTrace("frame: web window command " + n), c.startPageGets ? 1 : 0);
    if (doc) { EXPECT_EQ(GetProp(doc, u"commands"), c.docGets); }
    // A document's answer is the command's result.
    if (c.docGets) { EXPECT_EQ(result, 77); }
    EXPECT_EQ(gxScriptPending(), 0u);
  }
}

TEST(FrameCommands, HelpMenuLosesOrderAndItsDoubledSeparator) {
  GXMENUOBJ* menu = gxLoadMenu(nullptr, 2000);
  ASSERT_NE(menu, nullptr);
  GXMENUOBJ* help = GetSubMenu(menu, GetMenuItemCount(menu) - 1);
  ASSERT_NE(help, nullptr);
  // Help: Contents, a separator, Order, a separator, About.
  while (GetMenuItemCount(help) > 0) DeleteMenu(help, 0, MF_BYPOSITION);
  AppendMenu(help, 0, 216, u"&Contents");
  AppendMenu(help, MF_SEPARATOR, 0, nullptr);
  AppendMenu(help, 0, 111, u"&Order");
  AppendMenu(help, MF_SEPARATOR, 0, nullptr);
  AppendMenu(help, 0, 373, u"&About");
  appPrepareMenuItems(help);
  ASSERT_EQ(GetMenuItemCount(help), 3);
  EXPECT_EQ(GetMenuItemID(help, 0), 216u);
  EXPECT_EQ(GetMenuItemID(help, 1), 0u);
  EXPECT_EQ(GetMenuItemID(help, 2), 373u);
  // Order first, with a separator after it: both go.
  while (GetMenuItemCount(help) > 0) DeleteMenu(help, 0, MF_BYPOSITION);
  AppendMenu(help, 0, 111, u"&Order");
  AppendMenu(help, MF_SEPARATOR, 0, nullptr);
  AppendMenu(help, 0, 373, u"&About");
  appPrepareMenuItems(help);
  ASSERT_EQ(GetMenuItemCount(help), 1);
  EXPECT_EQ(GetMenuItemID(help, 0), 373u);
  DestroyMenu(menu);
}

TEST(FrameCommands, SuspendIsRefusedOnlyWhilePrinting) {
  LRESULT r = 0;
  ASSERT_EQ(appFrameMessageHook(HWND(), 536, 0, 0, &r), 1);
  EXPECT_EQ(r, 1);  // no print job runs
  // Other power events go on to the default procedure.
  EXPECT_EQ(appFrameMessageHook(HWND(), 536, 4, 0, &r), 0);
}

// A change of the system's fonts and message 1287 leave the strips' font
// boxes waiting for the idle refill (the messages go on to the document
// windows and the default procedure).
TEST(FrameCommands, FontChangesMarkTheStripsFontBoxes) {
  for (uint32_t message : {static_cast<uint32_t>(WM_FONTCHANGE), 1287u, 1292u}) {
    SCOPED_TRACE(message);
    winClearFontBoxesStale();
    LRESULT r = 0;
    EXPECT_EQ(appFrameMessageHook(HWND(), message, 0, 0, &r), 0);
    EXPECT_EQ(winFontBoxesStale(), message == 1292u ? 0 : 1);
  }
  winClearFontBoxesStale();
}

TEST(FrameCommands, RegistryScriptVariables) {
  struct Case {
    const char16_t* name;
    const char16_t* value;  // null: not a variable (0)
  } cases[] = {
      {u"FileExt", u".kvd"},        {u"fileext", u".kvd"},          {u"TemplateExt", u".kvt"},
      {u"DOCNAME", u"Korvaline Project"}, {u"TEMPNAME", u"Korvaline Template"}, {u"APPNAME", u"Korvaline"},
      {u"NOSUCHVAR", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.name));
    char16_t out[64] = {u'x'};
    const int32_t got = appRegistryScriptVars(c.name, out, 64);
    EXPECT_EQ(got, c.value ? 1 : 0);
    EXPECT_EQ(std::u16string(out), c.value ? c.value : u"");
  }
  // A value that does not fit is not given cut.
  char16_t small[4];
  EXPECT_EQ(appRegistryScriptVars(u"DOCNAME", small, 4), 0);
  EXPECT_EQ(small[0], 0);
  // BCKEYDOC names the program, an empty part and the major version.
  char16_t key[128];
  ASSERT_EQ(appRegistryScriptVars(u"BCKEYDOC", key, 128), 1);
  const std::u16string k = key;
  EXPECT_EQ(k.substr(k.size() - 4), u".doc");
  EXPECT_NE(k.find(u".."), std::u16string::npos);
}

}  // namespace

// The frame's background painted behind a child (message 1141): the
// drawing is offset by the child's origin in the frame's client area, so
// the child's own top-left pixel shows the background that lies at that
// place of the frame. Where the frame itself sits on the screen plays no
// part.
TEST(FrameWindow, BackgroundBehindAChildFollowsTheChildsOrigin) {
  GXWNDCLASS cls{0, DocProc, 0, nullptr, u"FrameCmdTestDoc"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const uint32_t savedDesktop = appOptions.boardColors[0];
  appOptions.boardColors[0] = 0x00336699;
  struct Case {
    const char* name;
    RECT frame;  // the frame on the screen
    RECT child;  // the child in the frame's client area
  } cases[] = {
      {"frame at the screen origin", {0, 0, 400, 300}, {0, 40, 400, 300}},
      {"frame moved on the screen", {100, 100, 500, 400}, {0, 40, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND frame = gxCreateWindow(u"FrameCmdTestDoc", u"", 0, &c.frame, HWND(), 0, nullptr, nullptr);
    HWND child = gxCreateWindow(u"FrameCmdTestDoc", u"", WS_CHILD, &c.child, frame, 1, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_TRUE(IsWindow(child));
    // The child's device context: 400 by 260 pixels, white before.
    HDC dc = gxGetDIBDC(400, 260);
    ASSERT_TRUE(dc);
    gxSetMapMode(dc, GX_MM_TEXT);  // pixels, as a window's context
    const RECT all{0, 0, 400, 260};
    HBRUSH white = gxCreateSolidBrush(0x00FFFFFF);
    gxFillRect(dc, &all, white);
    gxDeleteBrush(white);
    EXPECT_EQ(appPaintFrameClient(frame, 1141, dc, 0, child), 1);
    // The frame's client area (300 high) reaches 260 pixels into the
    // child, which starts 40 pixels down: all of the child is covered.
    EXPECT_EQ(gxGetPixel(dc, 0, 0), 0x00336699u);
    EXPECT_EQ(gxGetPixel(dc, 399, 259), 0x00336699u);
    gxDeleteDC(dc);
    DestroyWindow(child);
    DestroyWindow(frame);
  }
  appOptions.boardColors[0] = savedDesktop;
}

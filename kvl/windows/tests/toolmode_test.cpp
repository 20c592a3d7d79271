// Titles of document windows and the tool mode switch of a view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "windows/toolmode.h"

// Checks document titles, the tool switch of a view and the reset of a view by calling the
// functions directly on hand-built structures, with no sample project opened. The two view tests
// build a zeroed document and view, create real rulers that are handed the view's address, call
// the function and then read back the view's fields and the rulers' state. Resources and ruler
// classes are registered before the first window is made, and the windows are destroyed while the
// view still exists.
extern const GXRESTABLE gxres_kvl;

namespace {

TEST(WinFormatDocTitle, NamesFilesAndUntitledDocumentsWithTheirKind) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const struct {
    const char16_t* path;
    // A resource string id: 1304 yields "Design", while 65000 has no string and so drops the
    // parentheses.
    uint32_t kind;
    int32_t number;
    const char16_t* want;
  } cases[] = {
      {nullptr, 1304, 3, u"Untitled 3 (Design)"},
      {u"", 65000, 4, u"Untitled 4"},  // no such kind string: no parentheses
      {u"/home/u/labels/summer.kvd", 1304, 0, u"summer.kvd (Design)"},
  };
  for (const auto& c : cases) {
    char16_t out[64] = {};
    winFormatDocTitle(c.path, out, 64, c.kind, c.number);
    EXPECT_EQ(std::u16string(out), c.want);
  }
  // Eight units hold seven characters and the terminator, so "Untitled 3 (Design)" ends after
  // "Untitle".
  char16_t small[8] = {};
  winFormatDocTitle(nullptr, small, 8, 1304, 3);
  EXPECT_EQ(std::u16string(small), u"Untitle");  // cut to the capacity
}

int32_t g_hookCalls = 0;
int32_t Hook(int32_t request, VIEWSTR*, intptr_t mode, intptr_t old) {
  // A notification whose new and old modes are equal is not counted, so the total stands for real
  // changes of tool.
  if (request == 0 && mode != old) ++g_hookCalls;
  return 0;
}

TEST(WinSetToolMode, SwitchesCursorCaptureRulersAndPrompt) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  rulerRegisterClasses(nullptr);
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"ToolModeTestWindow"};
  // Both view tests use this class name, so whichever runs first registers it and the other finds
  // it there.
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 100, 100};
  HWND window = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  std::unique_ptr<DOCUMENTSTR> d(new DOCUMENTSTR{});
  d->viewHook = Hook;
  VIEWSTR v{};
  v.document = d.get();
  v.window = window;
  v.active = 1;
  v.toolMode = 1;
  v.horizontalRuler = rulerCreateHorz(HWND(), window, &v);
  v.verticalRuler = rulerCreateVert(HWND(), window, &v);
  // The last argument asks for the mouse capture: 1 here gives it to the view's window, 0 further
  // down releases it.
  winSetToolMode(&v, 5, 1);
  EXPECT_EQ(v.toolMode, 5);
  EXPECT_EQ(v.previousToolMode, 1);
  EXPECT_EQ(v.textModeFlag, 0);
  EXPECT_EQ(gxGetCapture(), window);
  EXPECT_EQ(gxCursorId(gxGetCursor()), static_cast<uint32_t>(GX_IDC_ARROW));
  EXPECT_EQ(std::u16string(winStatusText()), u"Click or drag to select object(s)");
  RULERSTATE s{};
  ASSERT_TRUE(rulerGetState(v.horizontalRuler, &s));
  EXPECT_EQ(s.objectMode, 1);
  EXPECT_EQ(g_hookCalls, 1);
  // The same mode again changes nothing; back to text without capture
  // lets the mouse go.
  winSetToolMode(&v, 5, 1);
  EXPECT_EQ(g_hookCalls, 1);
  winSetToolMode(&v, 1, 0);
  EXPECT_EQ(v.textModeFlag, 1);
  EXPECT_FALSE(gxGetCapture());
  ASSERT_TRUE(rulerGetState(v.verticalRuler, &s));
  EXPECT_EQ(s.objectMode, 0);
  // Text mode with objects selected goes back to text editing.
  v.selectionMode = 3;
  // The tool is already 1, yet the call still has work to do: a repeated request must clear
  // selection mode 3.
  winSetToolMode(&v, 1, 0);
  EXPECT_EQ(v.selectionMode, 0);
  winSetToolMode(&v, 99, 0);  // no such mode
  EXPECT_EQ(v.toolMode, 1);
  DestroyWindow(v.horizontalRuler);
  DestroyWindow(v.verticalRuler);
  DestroyWindow(window);
}

// A view reset from any state: the text tool on the main story with a
// caret, nothing selected, full size and fixed, the first page, open
// position limits and scroll margins, and both rulers at full size.
TEST(WinResetView, PutsAViewBackToItsStartingState) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  rulerRegisterClasses(nullptr);
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"ToolModeTestWindow"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 100, 100};
  HWND window = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  std::unique_ptr<DOCUMENTSTR> d(new DOCUMENTSTR{});
  TEXTSTORESTR mainStory{}, frameStory{};
  d->mainText = &mainStory;
  OBJECTSTR object{};
  VIEWSTR v{};
  v.document = d.get();
  v.horizontalRuler = rulerCreateHorz(HWND(), window, &v);
  v.verticalRuler = rulerCreateVert(HWND(), window, &v);
  // One ruler starts above 1200 and the other below it, so neither can pass the final zoom check
  // by having been left alone.
  rulerHorzCommand(v.horizontalRuler, RULER_ZOOM, 2400, 0);
  rulerVertCommand(v.verticalRuler, RULER_ZOOM, 600, 0);
  v.toolMode = 12;
  v.selectionMode = 3;
  v.selectionShown = 1;
  v.currentObject = &object;
  v.selectedCount = 4;
  // Any non-null pointer will do here, since the test only looks for the field being cleared.
  v.cellGrid = &object;
  v.zoom = 2400;
  v.zoomMode = 2;
  v.currentPage = 7;
  // A story other than the main one, so that the later comparison proves the pointer was switched
  // back.
  v.editStore = &frameStory;
  v.labelOffset[0] = 5;
  v.labelOffset[1] = -5;
  winResetView(&v);
  EXPECT_EQ(v.toolMode, 1);
  EXPECT_EQ(v.selectionMode, 0);
  EXPECT_EQ(v.selectionShown, 0);
  EXPECT_EQ(v.currentObject, nullptr);
  EXPECT_EQ(v.selectedCount, 0);
  EXPECT_EQ(v.cellGrid, nullptr);
  EXPECT_EQ(v.zoom, 1200);
  EXPECT_EQ(v.zoomMode, 0);
  EXPECT_EQ(v.currentPage, 0);
  EXPECT_EQ(v.editStore, &mainStory);
  const int32_t limits[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  // The lower bounds are -0x7FFFFFFF, not the smallest int32_t, so they can be negated without
  // overflow.
  const int32_t margins[4] = {-0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.positionLimits[i], limits[i]) << i;
    EXPECT_EQ(v.scrollMargins[i], margins[i]) << i;
  }
  EXPECT_EQ(v.labelOffset[0], 0);
  EXPECT_EQ(v.labelOffset[1], 0);
  for (HWND ruler : {v.horizontalRuler, v.verticalRuler}) {
    RULERSTATE s{};
    ASSERT_TRUE(rulerGetState(ruler, &s));
    EXPECT_EQ(s.zoom, 1200);
  }
  // A null view must be accepted; returning from the call is the whole check.
  winResetView(nullptr);
  // The rulers were given the address of the local view, so they go before it leaves scope.
  DestroyWindow(v.horizontalRuler);
  DestroyWindow(v.verticalRuler);
  DestroyWindow(window);
}

}  // namespace

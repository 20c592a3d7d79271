// The print pump and the abort procedure as printing reaches them: Cancel
// posted to the progress window stops printing at the next pump, a
// print-pump hook decides alone while it is set, and a view context is
// prepared with the view's zoom. (Each test runs in a process of its own,
// so the print state starts clear.)
#include "windows/printpump.h"

#include <gtest/gtest.h>

#include "canvas/pageappend.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"
#include "printing/printing.h"
#include "printing/printjob.h"

namespace {

// Counts the pump steps a hook saw and answers as told.
struct Hook {
  int32_t calls = 0, lastArgument = -1, answer = 0;
  static int32_t Ask(void* data, int32_t argument) {
    auto* h = static_cast<Hook*>(data);
    ++h->calls;
    h->lastArgument = argument;
    return h->answer;
  }
};

// A window whose WM_COMMAND cancels printing, as the progress window's
// Cancel does.
LRESULT CancelOnCommand(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) prnCancelPrinting();
  return DefWindowProc(w, message, wParam, lParam);
}

TEST(PrintPump, CancelStopsAtTheNextPump) {
  GXWNDCLASS c{0, CancelOnCommand, 0, nullptr, u"KVPumpTestCancel"};
  ASSERT_TRUE(gxRegisterClass(&c));
  const RECT r{0, 0, 10, 10};
  HWND w = gxCreateWindow(u"KVPumpTestCancel", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  // The services printing calls are the document windows' own.
  EXPECT_EQ(winPrintAbortCallback(), 1);
  EXPECT_EQ(winPrintPump(0), 1);
  // The click waits in the queue until a pump dispatches it.
  PostMessage(w, WM_COMMAND, 2, 0);
  EXPECT_EQ(prnPrintCancelled(nullptr), 0);
  EXPECT_EQ(winPrintAbortCallback(), 0);
  EXPECT_EQ(prnPrintCancelled(nullptr), 1);
  EXPECT_EQ(winPrintPump(0), 0);  // it stays stopped
  int32_t stop = 0;
  ASSERT_EQ(prnPrintPump(&stop), 1);
  EXPECT_EQ(stop, 1);
  DestroyWindow(w);
}

// Counts the messages it is sent.
int32_t g_delivered = 0;
LRESULT CountMessages(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 5) ++g_delivered;
  return DefWindowProc(w, message, wParam, lParam);
}

TEST(PrintPump, AHookDecidesAloneWhileItIsSet) {
  GXWNDCLASS c{0, CountMessages, 0, nullptr, u"KVPumpTestCount"};
  ASSERT_TRUE(gxRegisterClass(&c));
  const RECT r{0, 0, 10, 10};
  HWND w = gxCreateWindow(u"KVPumpTestCount", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  Hook hook;
  viewSetPrintPumpHook(Hook::Ask, &hook);
  prnCancelPrinting();  // the flag is not asked while a hook is set
  // Printing goes on, and the program's messages still get through.
  PostMessage(w, WM_USER + 5, 0, 0);
  EXPECT_EQ(winPrintPump(7), 1);
  EXPECT_EQ(hook.lastArgument, 7);
  EXPECT_EQ(g_delivered, 1);
  EXPECT_EQ(prnPrintCancelled(nullptr), 1);  // nor changed
  // The hook stops printing at once: nothing more is dispatched.
  hook.answer = 1;
  PostMessage(w, WM_USER + 5, 0, 0);
  EXPECT_EQ(winPrintAbortCallback(), 0);
  EXPECT_EQ(hook.lastArgument, 0);
  EXPECT_EQ(hook.calls, 2);
  EXPECT_EQ(g_delivered, 1);
  DestroyWindow(w);
  viewSetPrintPumpHook(nullptr, nullptr);
  // Without the hook the flag counts again.
  EXPECT_EQ(winPrintPump(0), 0);
}

TEST(PrintPump, AViewContextTakesTheViewsZoom) {
  const struct {
    int32_t zoom, extent;
  } cases[] = {{1200, 1200}, {600, 600}, {2400, 2400}, {0, 1200}, {-5, 1200}};
  for (const auto& c : cases) {
    HDC dc = gxGetDIBDC(50, 50);
    ASSERT_TRUE(dc);
    VIEWSTR view{};
    view.zoom = c.zoom;
    winSetupViewDC(dc, &view);
    SIZE ext{0, 0};
    ASSERT_TRUE(gxGetWindowExt(dc, &ext));
    EXPECT_EQ(ext.cx, c.extent) << c.zoom;
    EXPECT_EQ(ext.cy, c.extent) << c.zoom;
    EXPECT_EQ(gxSetTextAlign(dc, 0), 24);  // answers the alignment it replaces
    gxDeleteDC(dc);
  }
  winSetupViewDC(nullptr, nullptr);  // nothing to prepare
}

}  // namespace

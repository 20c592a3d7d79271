// View device contexts shared by reference count, and the plain page
// windows (see pagewin.h).
#include <algorithm>

#include "canvas/oleobjects.h"
#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/keys.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "text/charfmt.h"
#include "layout/doclayout.h"
#include "text/layout.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/shellstate.h"
#include "windows/viewroute.h"
#include "windows/viewui.h"

namespace {

constexpr const char16_t* kPageClass = u"BCWP";
constexpr const char16_t* kPageChildClass = u"BCWPCHILD";
// Slots of a page window's data, each holding the id of one of its child windows; a view's child
// window uses its own slot 0 for the view pointer.
enum : int32_t { kSlotChild = 0, kSlotHorz = 1, kSlotVert = 2 };
constexpr uint32_t kMsgRelayout = 1132, kMsgRepaint = 1282, kCmdClose = 440;

int32_t g_openDocuments = 0;

// The stored id is turned back into a handle. The slot reads 0 until winCreatePageChildren has
// finished and again once closing has begun, so callers test the result.
HWND Child(HWND page) { return HWND(static_cast<uint32_t>(gxGetWindowData(page, kSlotChild))); }

}  // namespace

// Takes one hold on the view's context. The first hold fetches it and later ones share it, so each
// non-null answer needs one winReleaseViewDC. A failure adds no hold.
HDC winGetViewDC(VIEWSTR* view) {
  if (!view || !view->document) return nullptr;
  if (view->dcHolds <= 0) {
    if (!view->window) {
      // A view without a window borrows the shell's band context, which is neither set up here nor
      // given back on release.
      view->dc = winShell()->bandDC;
      if (!view->dc) return nullptr;
    } else {
      HDC dc = gxGetDC(view->window);
      if (!dc) return nullptr;
      view->dc = dc;
      winSetupViewDC(dc, view);
    }
    view->dcHolds = 0;
  }
  ++view->dcHolds;
  return view->dc;
}

// Gives back one hold; the context goes with the last. With three holds, the first two calls only
// count down to 1. A call with no hold left does nothing.
void winReleaseViewDC(VIEWSTR* view) {
  if (!view || view->dcHolds <= 0) return;
  if (--view->dcHolds > 0) return;
  if (view->window && view->dc && view->dc != winShell()->bandDC) {
    // The fonts are released while the context still exists.
    txtReleaseDCFonts(view->dc);
    gxReleaseDC(view->window, view->dc);
  }
  view->dc = nullptr;
}

// A non-null answer comes with a hold on the view's context, which the caller must release.
VIEWSTR* winGetWindowView(HWND window) {
  auto* view = reinterpret_cast<VIEWSTR*>(gxGetWindowData(window, 0));
  if (!view || !winGetViewDC(view)) return nullptr;
  return view;
}

int32_t winOpenDocuments() { return g_openDocuments; }

// The count stops at 0: a delta of -1 at 0 leaves 0.
void winCountOpenDocument(int32_t delta) { g_openDocuments = std::max(g_openDocuments + delta, 0); }

int32_t winRegisterPageClasses(HINSTANCE instance) {
  GXWNDCLASS page{0, winPageWindowProc, 3, instance, kPageClass};
  GXWNDCLASS child{0, winPageChildProc, 1, instance, kPageChildClass};
  if (!gxClassExists(kPageClass)) gxRegisterClass(&page);
  if (!gxClassExists(kPageChildClass)) gxRegisterClass(&child);
  return 1;
}

// Answers 1 at once when the view already has its window. The page's slots are filled last, so
// until both rulers exist the page window leaves its messages to the default procedure.
int32_t winCreatePageChildren(HWND page, VIEWSTR* view, const char16_t* childClass) {
  if (!view) return 0;
  if (view->window) return 1;
  RECT client{};
  GetClientRect(page, &client);
  HWND child = gxCreateWindow(childClass, u"", WS_CHILD, &client, page, 0, gxGetAppRes(), nullptr);
  if (!child) return 0;
  ShowWindow(child, SW_SHOW);
  view->window = child;
  gxWantKeyWords(child, 1);  // keys come as key words (winViewKey)
  // From here winPageChildProc finds the view; messages sent earlier, while the window was created
  // and shown, got default handling.
  gxSetWindowData(child, 0, reinterpret_cast<intptr_t>(view));
  objEnableOleDragDrop(view);  // picture files dropped on the view
  HWND horz = rulerCreateHorz(page, child, view);
  HWND vert = horz ? rulerCreateVert(page, child, view) : HWND();
  if (!horz || !vert) return 0;
  view->horizontalRuler = horz;
  view->verticalRuler = vert;
  gxSetWindowData(page, kSlotChild, child.id);
  gxSetWindowData(page, kSlotHorz, horz.id);
  gxSetWindowData(page, kSlotVert, vert.id);
  return 1;
}

// Creation and destruction come before the child check because the child may not exist then.
// Everything below relies on a living child window.
LRESULT winPageWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    winCountOpenDocument(1);
    const CREATESTRUCT* c = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // The view travels in the lParam of the MDI create structure; without one, no children are
    // made.
    const MDICREATESTRUCT* mdi = c ? static_cast<const MDICREATESTRUCT*>(c->lpCreateParams) : nullptr;
    winCreatePageChildren(window, mdi ? reinterpret_cast<VIEWSTR*>(mdi->lParam) : nullptr, kPageChildClass);
    return gxDefMDIChildProc(window, message, wParam, lParam);
  }
  if (message == WM_DESTROY) {
    winCountOpenDocument(-1);
    return gxDefMDIChildProc(window, message, wParam, lParam);
  }
  HWND child = Child(window);
  if (!child || !IsWindow(child)) return gxDefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
    case kMsgRelayout: {
      HWND horz(static_cast<uint32_t>(gxGetWindowData(window, kSlotHorz)));
      HWND vert(static_cast<uint32_t>(gxGetWindowData(window, kSlotVert)));
      // The rulers' thicknesses fix the layout. With v = 20, t = 20 and a client area of 800 by
      // 600, the horizontal ruler gets 780 by 20 at (20, 0), the vertical one 20 by 600 at (0, 0),
      // and the view 780 by 580 at (20, 20).
      const int32_t v = rulerVertCommand(vert, RULER_SIZE, 0, 0);
      const int32_t t = rulerHorzCommand(horz, RULER_SIZE, 0, 0);
      RECT c{};
      GetClientRect(window, &c);
      if (horz) MoveWindow(horz, v, 0, c.right - v, t, 1);
      // The vertical ruler also covers the corner, so it is told how far down the view begins.
      rulerVertCommand(vert, RULER_TOP_OFFSET, t, 0);
      if (vert) MoveWindow(vert, 0, 0, v, c.bottom, 1);
      // A page smaller than its rulers gives the view size 0, not a negative one. The move itself
      // does not repaint, as the next call invalidates the whole view.
      MoveWindow(child, v, t, std::max(c.right - v, 0), std::max(c.bottom - t, 0), 0);
      InvalidateRect(child, nullptr, 1);
      return gxDefMDIChildProc(window, message, wParam, lParam);
    }
    case WM_SETFOCUS:
      SetFocus(child);
      return gxDefMDIChildProc(window, message, wParam, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) != kCmdClose) return SendMessage(child, message, wParam, lParam);
      [[fallthrough]];
    case WM_CLOSE: {
      // The view is asked first; an answer with low word 0 refuses, and the page stays open.
      const LRESULT answer = SendMessage(child, WM_CLOSE, 0, 0);
      if (LOWORD(answer) == 0) return 0;
      // Cleared before the window goes, so that messages arriving during destruction take the
      // default path.
      gxSetWindowData(window, kSlotChild, 0);
      // An MDI child must be destroyed through its client window, which keeps the list of children
      // and the active one.
      if (mnhWndMDIClient && GetParent(window) == mnhWndMDIClient)
        SendMessage(mnhWndMDIClient, WM_MDIDESTROY, window.id, 0);
      else
        DestroyWindow(window);
      return LOWORD(answer);
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 still
      // counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Not while the frame is disabled (a modal dialog is running).
        if (mnhWndFrame && !IsWindowEnabled(mnhWndFrame)) return 0;
        return LOWORD(SendMessage(window, WM_CLOSE, 0, 0));
      }
      return gxDefMDIChildProc(window, message, wParam, lParam);
    case WM_QUERYOPEN:
    case WM_FONTCHANGE:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_INITMENUPOPUP:
    case WM_MOUSEWHEEL:
    case WM_MDIACTIVATE:
    case 1142:
    case 1289:
    case 1290:
    case 1292:
      return SendMessage(child, message, wParam, lParam);
    case kMsgRepaint:
      InvalidateRect(child, nullptr, 1);
      return 0;
    case WM_NCMOUSEMOVE:
      winPointerLeftView();
      return gxDefMDIChildProc(window, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
      gxCloseCombo();
      return gxDefMDIChildProc(window, message, wParam, lParam);
    default:
      return gxDefMDIChildProc(window, message, wParam, lParam);
  }
}

LRESULT winPageWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The program's own resources while the page window handles a message.
  const HINSTANCE previous = gxGetAppRes();
  if (appInstance) gxSetAppRes(appInstance);
  const LRESULT result = winPageWindowMessage(window, message, wParam, lParam);
  gxSetAppRes(previous);
  return result;
}

namespace {
LRESULT PageChildMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
}  // namespace

LRESULT winPageChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The program's own resources while the view handles a message.
  const HINSTANCE previous = gxGetAppRes();
  if (appInstance) gxSetAppRes(appInstance);
  const LRESULT result = PageChildMessage(window, message, wParam, lParam);
  gxSetAppRes(previous);
  return result;
}

namespace {

LRESULT PageChildMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // This takes a hold for the length of the message, so each path that goes on with the view has
  // to release it.
  VIEWSTR* view = winGetWindowView(window);
  if (!view) return DefWindowProc(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // The context goes whatever the count was; the view and its document
    // go with the window.
    view->dcHolds = 1;
    winReleaseViewDC(view);
    // Read now, because the view is freed before its document. The window handle is cleared only
    // after the release above, which needs it to give the context back.
    DOCUMENTSTR* d = view->document;
    view->window = HWND();
    gxSetWindowData(window, 0, 0);
    if (HWND page = GetParent(window)) gxSetWindowData(page, kSlotChild, 0);
    winFreeView(view);
    winFreeDocument(d);
    return 0;
  }
  if (message == WM_FONTCHANGE) {
    // The installed fonts changed: the whole document is laid out again.
    layLayOutDocument(view->document, view, LAY_BOARD);
    InvalidateRect(window, nullptr, 1);
    winReleaseViewDC(view);
    return DefWindowProc(window, message, wParam, lParam);
  }
  LRESULT result;
  // A nonzero high word means the route handled the message, and the low word is then the result:
  // 0x00010005 answers 5, while 0x00000005 goes to the default procedure.
  const uint32_t routed = winViewRouteMessage(view->document, view, message, wParam, lParam);
  if ((routed >> 16) == 0)
    result = DefWindowProc(window, message, wParam, lParam);
  else
    result = static_cast<LRESULT>(routed & 0xFFFF);
  winReleaseViewDC(view);
  return result;
}

}  // namespace

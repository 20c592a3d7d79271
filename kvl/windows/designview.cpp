// The design view window ("BCPXCHILD"): the innermost window of a document,
// which decides per message whether a document-level handler or the view
// route deals with it, and holds one context reference of its view for the
// duration of every message.
#include <algorithm>

#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/charfmt.h"
#include "windows/board.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/viewroute.h"
#include "windows/viewui.h"

namespace {

constexpr uint32_t kTimerBackgroundHint = 100;
constexpr uint32_t kMsgCloseSilently = 1377, kMsgKey = 1125;
WINVIEWINPUT g_input{};

int32_t X(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t Y(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

bool Minimised(VIEWSTR* view) {
  HWND parent = view && view->window ? GetParent(view->window) : HWND();
  // The design view's parent is the view frame; the board decides.
  DOCWINSTR* r = view ? winGetDocWin(view->window) : nullptr;
  if (r && r->boardWindow) return IsIconic(r->boardWindow) != 0;
  return parent && IsIconic(parent);
}

uint32_t Input(uint32_t (*handler)(VIEWSTR*, int32_t, int32_t, uint32_t), VIEWSTR* v, WPARAM w, LPARAM l) {
  return handler ? handler(v, X(l), Y(l), static_cast<uint32_t>(w)) : 0;
}

// The view's record is gone with its window: the view and document are
// freed here, unless the board still owns them.
void FreeViewOfWindow(HWND window, DOCWINSTR* r, VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  txtReleaseDCFonts(v->dc);
  mfClearDesignUndo(d);
  // The context goes back whatever the count was.
  v->dcHolds = 1;
  winReleaseViewDC(v);
  if (r->layoutSet) mfFreeDesignLinks(r->layoutSet);
  r->view = nullptr;
  r->document = nullptr;
  r->layoutSet = nullptr;
  r->designView = HWND();
  v->window = HWND();
  winReleaseDocWin(window);
  winFreeLoadedDocument(v);
}

}  // namespace

void winSetViewInput(const WINVIEWINPUT* input) { g_input = input ? *input : WINVIEWINPUT{}; }

void winInvalidateView(VIEWSTR* view) {
  if (view && view->window) InvalidateRect(view->window, nullptr, 1);
}

uint32_t winViewRouteMessage(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The text frame's and table's own handlers come with the text engine's
  // editing; until then every message goes to the view handler.
  return winViewMessage(document, view, message, wParam, lParam);
}

uint32_t winViewMessage(DOCUMENTSTR* d, VIEWSTR* v, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!d || !v) return 0;
  switch (message) {
    case WM_SIZE:
      if (Minimised(v)) {
        winActivateViewUI(d, v, 1);
      } else {
        viewUpdateScrollRanges(v);
        winActivateViewUI(d, v, 0);
      }
      return 0;
    case WM_SETFOCUS:
      v->focus = 1;
      return 0;
    case WM_KILLFOCUS:
      v->focus = 0;
      return 0;
    case WM_CLOSE:
      d->untitledNumber = -1;
      if (winOpenPageDocuments() == 1) winActivateViewUI(d, v, 1);
      v->active = 0;
      return winRouteHandled(2);
    case WM_QUERYOPEN:
      winActivateViewUI(d, v, 0);
      return 0;
    case WM_NCMOUSEMOVE:
      return winRouteHandled(0);
    case WM_CHAR:
      if (!Minimised(v) && v->toolMode >= 1 && v->toolMode <= 4 && v->selectionMode != 2 &&
          v->selectionMode != 3 && g_input.typeChar)
        return winRouteHandled(g_input.typeChar(v, static_cast<uint32_t>(wParam)));
      return g_input.typeChar ? winRouteHandled(0) : 0;
    case WM_MOUSEMOVE:
      return g_input.mouseMove ? winRouteHandled(Input(g_input.mouseMove, v, wParam, lParam)) : 0;
    case WM_LBUTTONDOWN:
      return g_input.buttonDown ? winRouteHandled(Input(g_input.buttonDown, v, wParam, lParam)) : 0;
    case WM_LBUTTONUP:
      return g_input.buttonUp ? winRouteHandled(Input(g_input.buttonUp, v, wParam, lParam)) : 0;
    case WM_LBUTTONDBLCLK:
      if (g_input.doubleClick) Input(g_input.doubleClick, v, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return g_input.rightButton ? winRouteHandled(Input(g_input.rightButton, v, wParam, lParam)) : 0;
    case kMsgKey:
      return g_input.key ? winRouteHandled(g_input.key(v, static_cast<int16_t>(HIWORD(lParam)))) : 0;
    case WM_MDIACTIVATE: {
      HWND activated(static_cast<uint32_t>(lParam));
      DOCWINSTR* r = winGetDocWin(v->window);
      if (r && activated == r->boardWindow) {
        v->active = 1;
        winActivateViewUI(d, v, Minimised(v) ? 1 : 0);
      } else {
        v->active = 0;
        winRetargetModelessDialogs(nullptr, nullptr);
      }
      return winRouteHandled(0);
    }
    case WM_ENTERSIZEMOVE:
      return 0;
    case WM_EXITSIZEMOVE:
    case WM_CAPTURECHANGED:
      InvalidateRect(v->window, nullptr, 0);
      return 0;
    default:
      return 0;
  }
}

LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* record = static_cast<DOCWINSTR*>(reinterpret_cast<void*>(lParam));
    if (record) {
      std::fill(std::begin(record->panelValues), std::end(record->panelValues), -1);
      winAttachDocWin(window, record);
    }
  }
  DOCWINSTR* r = winGetDocWin(window);
  VIEWSTR* v = r ? r->view : nullptr;
  if (!r || !v || v->window != window) {
    if (message == WM_DESTROY && r) winReleaseDocWin(window);
    return DefWindowProc(window, message, wParam, lParam);
  }
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = r->layoutSet;
  winGetViewDC(v);
  LRESULT result = 0;
  bool route = false;
  switch (message) {
    case WM_DESTROY:
      FreeViewOfWindow(window, r, v);
      return 0;
    case WM_SIZE:
      if (!r->layoutHold) {
        const bool minimised = r->boardWindow && IsIconic(r->boardWindow);
        if (!minimised) {
          if (set) mfSetScrollLimits(set, v, 0, 0);
          else viewUpdateScrollRanges(v);
        }
        winActivateViewUI(d, v, minimised ? 1 : 0);
      }
      break;
    case WM_CLOSE:
      mfClearDesignUndo(d);
      result = winCloseQuery(r->boardWindow ? r->boardWindow : window, d, v);
      break;
    case WM_QUERYENDSESSION:
      result = winSavePrompt(d, v, 1);
      break;
    case kMsgCloseSilently:
      result = winSavePrompt(d, v, 0);
      break;
    case WM_TIMER:
      if (wParam == kTimerBackgroundHint) {
        InvalidateRect(window, nullptr, 1);
        KillTimer(window, kTimerBackgroundHint);
      } else {
        route = true;
      }
      break;
    case WIN_MSG_RELAYOUT:
      if (!r->layoutHold && set) mfToggleSheetView(d, v, v->dc, set->viewMode == 1 ? 1 : 0);
      break;
    default:
      route = true;
      break;
  }
  if (route) {
    const uint32_t routed = winViewRouteMessage(d, v, message, wParam, lParam);
    result = (routed >> 16) ? static_cast<LRESULT>(routed & 0xFFFF) : DefWindowProc(window, message, wParam, lParam);
  }
  // The window (and with it the view) may be gone after its own message:
  // nothing of it is touched then.
  if (!IsWindow(window) || winGetDocWin(window) != r || r->view != v) return result;
  r->panelsStale = 0;
  winReleaseViewDC(v);
  return result;
}

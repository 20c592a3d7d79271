// The view frame ("KVE_BCPX"): the middle one of a document's three nested
// windows. It holds the design view and the two rulers, lays them out
// (horizontal ruler along the top, vertical along the left, the view in the
// rest) and passes input and commands on to the design view.
#include <algorithm>

#include "canvas/oleobjects.h"
#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "windows/board.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/viewroute.h"

namespace {

constexpr const char16_t* kViewClass = u"BCPXCHILD";
enum : int32_t { kSlotView = 0, kSlotHorz = 1, kSlotVert = 2 };
constexpr uint32_t kViewFlagHorzRuler = 0x10, kViewFlagVertRuler = 0x20, kViewFlagFitting = 0x200;
bool g_laying = false;  // the layout is not re-entered

void Move(HWND window, const RECT& r, BOOL repaint) {
  MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

}  // namespace

int32_t winCreateViewChildren(HWND frame, DOCWINSTR* record) {
  if (!record || !record->document) return 0;
  const RECT small{0, 0, 20, 20};
  HWND view = gxCreateWindow(kViewClass, u"", WS_CHILD, &small, frame, 0, gxGetAppRes(), record);
  if (!view) return 0;
  record->designView = view;
  VIEWSTR* v = record->document->firstView;
  record->view = v;
  if (v) v->window = view;
  if (v) objEnableOleDragDrop(v);  // picture files dropped on the view
  ShowWindow(view, SW_SHOW);
  HWND horz = rulerCreateHorz(frame, view, v);
  if (!horz) return 0;
  record->horzRuler = horz;
  HWND vert = rulerCreateVert(frame, view, v);
  if (!vert) return 0;
  record->vertRuler = vert;
  if (v) {
    v->horizontalRuler = horz;
    v->verticalRuler = vert;
  }
  record->layoutHold = 1;
  const uint16_t flags = v ? v->optionFlags : 0xFFFF;
  rulerHorzCommand(horz, RULER_SHOW, (flags & kViewFlagHorzRuler) ? 1 : 0, 0);
  rulerVertCommand(vert, RULER_SHOW, (flags & kViewFlagVertRuler) ? 1 : 0, 0);
  gxSetWindowData(view, 0, reinterpret_cast<intptr_t>(v));
  gxSetWindowData(frame, kSlotView, view.id);
  gxSetWindowData(frame, kSlotHorz, horz.id);
  gxSetWindowData(frame, kSlotVert, vert.id);
  return 1;
}

int32_t winLayoutViewFrame(HWND frame) {
  if (g_laying) return 0;
  g_laying = true;
  DOCWINSTR* r = winGetDocWin(frame);
  if (r && r->boardWindow) {
    RECT design{};
    winGetDesignFrameRect(r->boardWindow, &design);
    const int32_t w = design.right - design.left, h = design.bottom - design.top;
    VIEWSTR* v = r->view;
    const int32_t vw = rulerVertCommand(r->vertRuler, RULER_SIZE, 0, 0);
    const int32_t th = rulerHorzCommand(r->horzRuler, RULER_SIZE, 0, 0);
    Move(frame, design, 0);
    if (th > 0) MoveWindow(r->horzRuler, vw, 0, w - vw, th, 1);
    if (vw > 0) MoveWindow(r->vertRuler, 0, 0, vw, h, 1);
    // The rulers' zero points from the view, below the horizontal ruler.
    if (v) mfSetRulerOrigins(r->designView, v, 0, th);
    else rulerVertCommand(r->vertRuler, RULER_TOP_OFFSET, th, 0);
    const RECT target{vw, th, w, h};
    RECT now{};
    GetWindowRect(r->designView, &now);
    if (now.left != target.left || now.top != target.top || now.right != target.right ||
        now.bottom != target.bottom) {
      Move(r->designView, target, 1);
      // The window library moves without telling: the view hears of its new
      // size as a moved window does, so its scroll bars follow.
      if (now.right - now.left != target.right - target.left || now.bottom - now.top != target.bottom - target.top)
        SendMessage(r->designView, WM_SIZE, 0,
                    MAKELPARAM(static_cast<uint16_t>(std::max(0, w - vw)), static_cast<uint16_t>(std::max(0, h - th))));
    }
    // A block that fits re-fits once the frame has its new size (the fit
    // measures the frame), and the scroll limits follow the new zoom.
    if (r->layoutSet && v && !IsIconic(r->boardWindow)) {
      BLOCKSTR* block = mfBlock(r->layoutSet, v->layout, v->block);
      if (block && block->zoom == -1) {
        HDC dc = winGetViewDC(v);
        const uint16_t before = v->optionFlags;
        v->optionFlags = static_cast<uint16_t>(v->optionFlags | kViewFlagFitting);
        mfSetZoom(r->document, v, dc, -1);
        v->optionFlags = static_cast<uint16_t>((v->optionFlags & ~kViewFlagFitting) | (before & kViewFlagFitting));
        winReleaseViewDC(v);
        mfSetScrollLimits(r->layoutSet, v, 1, 0);
      }
    }
  }
  g_laying = false;
  return 0;
}

LRESULT winViewFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* record = static_cast<DOCWINSTR*>(reinterpret_cast<void*>(lParam));
    if (record) {
      record->viewFrame = window;
      winAttachDocWin(window, record);
      winCreateViewChildren(window, record);
    }
    return DefWindowProc(window, message, wParam, lParam);
  }
  DOCWINSTR* r = winGetDocWin(window);
  if (!r || !r->designView) {
    if (message == WM_DESTROY && r) winReleaseDocWin(window);
    return DefWindowProc(window, message, wParam, lParam);
  }
  HWND view = r->designView;
  switch (message) {
    case WM_DESTROY:
      winReleaseDocWin(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SIZE:
      if (!r->layoutHold) SendMessage(view, WIN_MSG_RELAYOUT, 0, 0);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SETFOCUS:
      SetFocus(view);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_PAINT:
      return DefWindowProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      appWinSelActivate(r->boardWindow);
      return SendMessage(view, message, wParam, lParam);
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_INITMENUPOPUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_QUERYENDSESSION:
    case 1124:
    case 1142:
    case 1289:
    case 1290:
    case 1292:
    case 1377:
      return SendMessage(view, message, wParam, lParam);
    case WIN_MSG_RELAYOUT:
      if (!r->layoutHold) winLayoutViewFrame(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WIN_MSG_PAINT_BEHIND:
      if (HWND parent = GetParent(window)) SendMessage(parent, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

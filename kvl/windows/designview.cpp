// The design view window ("BCPXCHILD"): the innermost window of a document,
// which decides per message whether a document-level handler or the view
// route deals with it, and holds one context reference of its view for the
// duration of every message.
#include <algorithm>

#include "designs/designs.h"
#include "doc/fieldservices.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/charfmt.h"
#include "text/fmtstrip.h"
#include "canvas/ruler.h"
#include "text/charsel.h"
#include "text/parasel.h"
#include "windows/bgmode.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/fieldname.h"
#include "windows/pagewin.h"
#include "designs/editingtarget.h"
#include "windows/viewroute.h"
#include "windows/viewui.h"
#include "windows/viewcommand.h"
#include "windows/viewinput.h"
#include "windows/viewmenu.h"
#include "windows/toolmode.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/tablemouse.h"
#include "canvas/viewscroll.h"
#include "doc/tableinvert.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "gxwin/keys.h"
#include "gxwin/frameui.h"
#include "gxwin/ime.h"
#include "gxwin/menustate.h"
#include "gxwin/wheel.h"
#include "text/editscript.h"
#include "text/framefit.h"
#include "text/parasel.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

// Whether a close question reached the view for its document: through its
// document window, or the view has none.
bool ForDocument(const DOCWINSTR* r, HWND window, WPARAM wParam) {
  return wParam == WIN_QUERY_FOR_DOCUMENT || !r || !r->boardWindow || r->boardWindow == window;
}

constexpr uint32_t kTimerBackgroundHint = 100, kTimerBlink = 102;
constexpr uint32_t kMsgCloseSilently = 1377, kMsgKey = 1125;
// Requests of the strips, the rulers and the modeless insert dialogs to the
// view: the character strip's style, font, size and colour 407-410, the
// left, first-line and right indents 411-413.
constexpr uint32_t kMsgStripCommand = 1142;
constexpr uint32_t kStripLeftIndent = 411, kStripRightIndent = 413, kStripFirstChar = 407, kStripLastChar = 410;
// Items of the modeless Insert Symbol and Insert Field dialogs.
constexpr uint32_t kStripInsertSymbol = 586, kStripInsertField = 587;

bool Minimised(VIEWSTR* view) {
  HWND parent = view && view->window ? GetParent(view->window) : HWND();
  // The design view's parent is the view frame; the board decides.
  DOCWINSTR* r = view ? winGetDocWin(view->window) : nullptr;
  if (r && r->boardWindow) return IsIconic(r->boardWindow) != 0;
  return parent && IsIconic(parent);
}

bool TextMode(const VIEWSTR* v) { return winIsTextMode(v->toolMode); }
bool ObjectMode(const VIEWSTR* v) {
  const int32_t m = v->toolMode;
  return m == 5 || m == 10 || m == 16 || m == 17 || m == 18 || m == 21;
}

// The view's context, held for the duration of a drawing step.
struct HeldDC {
  explicit HeldDC(VIEWSTR* v) : view(v), dc(winGetViewDC(v)) {}
  ~HeldDC() {
    if (dc) winReleaseViewDC(view);
  }
  VIEWSTR* view;
  HDC dc;
};

// The text between the selection's two ends inverted in every entry shown.
void InvertTextRange(VIEWSTR* v) {
  TEXTSTORESTR* store = v->editStore;
  TEXTPOSSTR a{}, b{};
  if (!store || !viewSelectionEndPosition(v, store, SELEND_ANCHOR, &a) ||
      !viewSelectionEndPosition(v, store, SELEND_CARET, &b))
    return;
  HeldDC held(v);
  if (held.dc) viewInvertTextRange(held.dc, store, v, -1, &a, &b);
}

// The view's record is gone with its window: the view and document are
// freed here, unless the board still owns them.
void FreeViewOfWindow(HWND window, DOCWINSTR* r, VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  if (viewDragState()->view == v) viewResetTracking();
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

// Whether the view already works on an object of its current design cell:
// one selected as a whole, or the table or frame whose text or cells it
// edits.
bool HoldsCellTarget(const VIEWSTR* v) {
  const OBJECTSTR* o = v->currentObject;
  return o && o->layout == v->layout && o->block == v->block && o->design == v->design;
}

// What the route's follow-up compares before and after a message: the
// view's field, block and selection, and whether the document shows its
// playlist values or their fields.
struct Watched {
  int32_t field, block, selectedCount;
  OBJECTSTR* selected;
  int32_t showsPlaylistValues;
};
Watched Watch(const VIEWSTR* v) {
  return {v->field, v->block, v->selectedCount, v->currentObject, v->document ? v->document->showPlaylistValues : 0};
}

}  // namespace

void winInvalidateView(VIEWSTR* view) {
  if (view && view->window) InvalidateRect(view->window, nullptr, 1);
}

void winShowSelection(VIEWSTR* v, int32_t show) {
  if (!v || !v->document) return;
  const uint8_t want = show ? 1 : 0;
  if (TextMode(v)) {
    if (!show && v->editStore) {
      HeldDC held(v);
      if (held.dc) viewDrawStoreOwnerHandles(v, v->editStore, held.dc, 1, 0);
    }
    switch (v->selectionMode) {
      case 0:
        if (show) txtShowCaret(v);
        else if (v->focus) txtDestroyCaret(v);
        v->selectionShown = want;
        break;
      case 1:
        if (v->selectionShown != want) {
          v->selectionShown = want;
          InvertTextRange(v);
        }
        break;
      case 2:
        // The cell range is inverted: drawn again, it is gone.
        if (v->selectionShown != want) {
          v->selectionShown = want;
          HeldDC held(v);
          if (held.dc && v->toolMode >= 1 && v->toolMode <= 4) txtInvertCellSelection(v);
        }
        break;
      case 3:
        if (v->selectionShown != want) {
          v->selectionShown = want;
          viewDrawPageSelectionMarks(v, show ? 1 : 0);
        }
        break;
      default:
        break;
    }
    return;
  }
  if (ObjectMode(v) && v->selectionShown != want) {
    // The marks are inverted: drawn again, they are gone.
    v->selectionShown = want;
    viewDrawPageSelectionMarks(v, show ? 1 : 0);
  }
}

void winActivateView(VIEWSTR* v, int32_t postSize) {
  if (!v) return;
  v->active = 1;
  if (postSize) {
    if (v->window) PostMessage(v->window, WM_SIZE, 0, 0);
  } else {
    winActivateViewUI(v->document, v, Minimised(v) ? 1 : 0);
  }
  winShowSelection(v, 1);
}

void winToggleObjectSelect(VIEWSTR* v) {
  if (!v || !v->document || !TextMode(v)) return;
  txtCollapseSelection(v, 0, 1);
  OBJECTSTR* o = v->currentObject;
  if (!o) {
    if (v->selectionMode == 3) {
      winShowSelection(v, 0);
      v->selectionMode = 0;
      winShowSelection(v, 1);
      txtQueueCharStripUpdate(v);
    }
    return;
  }
  if (v->selectionMode != 3) {
    winShowSelection(v, 0);
    v->selectionMode = 3;
    winShowSelection(v, 1);
    txtQueueCharStripUpdate(v);
  }
}

uint32_t winViewRouteMessage(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The current object's own handler is asked first: a table being
  // edited, or the text frame being edited (Tab and the arrows between
  // frames).
  if (view && view->currentObject && view->currentObject->type == OBJ_TABLE && view->cellGrid)
    if (const uint32_t r = txtTableMessage(document, view, view->currentObject, message, wParam, lParam)) return r;
  if (view && view->currentObject && view->currentObject->type == OBJ_TEXTFRAME) {
    auto* frame = static_cast<TEXTFRAMESTR*>(view->currentObject);
    if (const uint32_t r = txtFrameKeyHook(document, view, frame, message, wParam, lParam); r > 0xFFFF) return r;
  }
  return winViewMessage(document, view, message, wParam, lParam);
}

uint32_t winViewMessage(DOCUMENTSTR* d, VIEWSTR* v, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!d || !v) return 0;
  const uint32_t keys = static_cast<uint32_t>(wParam);
  switch (message) {
    case WM_SIZE:
      if (Minimised(v)) {
        winActivateViewUI(d, v, 1);
      } else {
        // Scrolled again for the new size as the zoom commands left the
        // view: the whole page in view, or the first page's width.
        viewUpdateScrollRanges(v);
        if (v->zoomMode == 1) mfScrollToPage(v, 0);
        else if (v->zoomMode == 2) mfScrollToFirstPage(v, 0);
        winActivateViewUI(d, v, 0);
      }
      return 0;
    case WM_SETFOCUS:
      // Composed text goes to the view with the focus; the next refreshes
      // of the character and paragraph strips send every control anew
      // (another view may have left its own values in them).
      if (v->window) gxSetIMEFocusWnd(v->window);
      txtForceStripUpdate();
      txtForceParaStripUpdate();
      v->focus = 1;
      if (TextMode(v) && v->selectionMode == 0) txtShowCaret(v);
      return 0;
    case WM_KILLFOCUS:
      if (v->window && gxGetIMEFocusWnd() == v->window) gxSetIMEFocusWnd(HWND());
      v->focus = 0;
      txtDestroyCaret(v);
      return 0;
    case WM_PAINT:
      viewOnPaint(d, v);
      return winRouteHandled(0);
    case WM_CLOSE:
      d->untitledNumber = -1;
      // The frame's menus and strips go with the last open document only.
      if (winOpenDocuments() == 1) winActivateViewUI(d, v, 1);
      v->active = 0;
      return winRouteHandled(2);
    case WM_QUERYOPEN:
      winActivateViewUI(d, v, 0);
      return 0;
    case WM_NCMOUSEMOVE:
      winPointerLeftView();
      return winRouteHandled(0);
    case WM_CHAR:
      if (!Minimised(v) && TextMode(v) && v->selectionMode != 2 && v->selectionMode != 3) {
        // Typing hides the mouse pointer until it moves again.
        gxSetCursor(nullptr);
        winTypeCharMessage(v->editStore, v, static_cast<uint32_t>(wParam));
      }
      return winRouteHandled(0);
    case WM_IME_STARTCOMPOSITION:
      if (v->selectionMode == 1) txtStartComposition(v);
      return 0;
    case WM_COMMAND: {
      const uint32_t id = LOWORD(wParam);
      if (Minimised(v) && !winCommandAllowedMinimised(id)) return winRouteHandled(0);
      // A 16-bit result: the document query's pointer does not fit, its
      // callers ask winViewCommand directly.
      const intptr_t answer = winViewCommand(v, id, HIWORD(wParam), lParam);
      return winRouteHandled(static_cast<uint32_t>(answer & 0xFFFF));
    }
    case WM_TIMER:
      if (wParam == kTimerBlink) viewBlinkSelection(v);
      else if (wParam == TXT_DRAG_TIMER) txtDragTimer(v);
      return 0;
    case WM_HSCROLL:
      viewHScroll(d, v, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return winRouteHandled(0);
    case WM_VSCROLL:
      viewVScroll(v, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)), 1);
      return winRouteHandled(0);
    case WM_MOUSEWHEEL: {
      int32_t code = 0;
      const int32_t steps = gxProcessMouseWheelScroll(v->window, wParam, lParam, &code);
      for (int32_t i = 0; i < steps && v->window; ++i) viewVScroll(v, code, 0, i + 1 == steps);
      return winRouteHandled(0);
    }
    case WM_MOUSEMOVE:
      winViewMouseMove(d, v->editStore, v, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)),
                       keys, 1);
      // Then as a move outside the client area: what the tool's move left
      // as status text is shown, any tip goes.
      winPointerLeftView();
      return winRouteHandled(0);
    case WM_LBUTTONDOWN:
      return winRouteHandled(winViewButtonDown(v, keys, lParam));
    case WM_LBUTTONUP:
      return winRouteHandled(winViewButtonUp(v, keys, lParam));
    case WM_LBUTTONDBLCLK:
      winViewDoubleClick(v, keys, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return winRouteHandled(winViewRightButton(v, keys, lParam));
    case kMsgKey:
      return winRouteHandled(winViewKey(v, static_cast<int16_t>(HIWORD(lParam))));
    case kMsgStripCommand: {
      if (Minimised(v)) return 0;
      const uint32_t item = static_cast<uint32_t>(wParam);
      // The indents take the new value in the low half of lParam, the
      // character items point at the control's value record; the Insert Symbol and Insert Field dialogs hand over their state.
      if (item == kStripInsertSymbol) {
        if (winIsTextMode(v->toolMode) && v->selectionMode != 3) dlgInsertSymbolChar(v, lParam);
        return 0;
      }
      if (item == kStripInsertField) return dlgApplyInsertField(v, lParam) ? winRouteHandled(1) : 0;
      if (item >= kStripLeftIndent && item <= kStripRightIndent)
        txtApplyParaAttribute(v->editStore ? v->editStore : d->mainText, v, static_cast<int32_t>(item - 410),
                              static_cast<int16_t>(LOWORD(lParam)));
      else if (item >= kStripFirstChar && item <= kStripLastChar)
        // The character strip's style, font, size and colour: the answer
        // goes back as it is.
        return static_cast<uint32_t>(txtCharStripCommand(v, static_cast<int32_t>(item - kStripFirstChar),
                                                         reinterpret_cast<const TXTSTRIPVALUESTR*>(lParam))) &
               0xFFFF;
      return 0;
    }
    case RULER_MSG_REQUEST: {
      // The horizontal ruler: a tab request points at its three numbers
      // (the stop of kind item - 407), the indents take the new value in
      // the low half of lParam.
      if (Minimised(v)) return 0;
      const uint32_t item = static_cast<uint32_t>(wParam);
      if (item >= kStripLeftIndent && item <= kStripRightIndent)
        txtApplyParaAttribute(v->editStore ? v->editStore : d->mainText, v, static_cast<int32_t>(item - 410),
                              static_cast<int16_t>(LOWORD(lParam)));
      else if (item >= RULER_REQ_TAB && item < RULER_REQ_LEFT && lParam)
        txtApplyRulerTab(v, static_cast<int32_t>(item - RULER_REQ_TAB), reinterpret_cast<const TXTRULERTABSTR*>(lParam));
      return 0;
    }
    case WM_MDIACTIVATE: {
      HWND activated(static_cast<uint32_t>(lParam));
      DOCWINSTR* r = winGetDocWin(v->window);
      if (r && activated == r->boardWindow) {
        winActivateView(v, 0);
      } else {
        winShowSelection(v, 0);
        v->active = 0;
        winRetargetModelessDialogs(nullptr, nullptr);
      }
      winToolPrompt(v);
      return winRouteHandled(0);
    }
    case WM_ENTERSIZEMOVE:
      v->sizeMoveLoop = 1;
      return 0;
    case WM_EXITSIZEMOVE:
    case WM_CAPTURECHANGED:
      v->sizeMoveLoop = 0;
      if (v->window) {
        InvalidateRect(v->window, nullptr, 0);
        viewOnPaint(d, v);
      }
      return 0;
    case WM_INITMENUPOPUP:
      // A plain page view's menus take the view's menu rules (a design
      // view's window procedure goes through the frame's preparation).
      winViewInitMenuPopup(v, reinterpret_cast<GXMENUOBJ*>(wParam));
      return 0;
    default:
      return 0;
  }
}

LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  bool created = false;
  if (message == WM_CREATE) {
    auto* record = static_cast<DOCWINSTR*>(reinterpret_cast<void*>(lParam));
    if (record) {
      std::fill(std::begin(record->panelValues), std::end(record->panelValues), -1);
      winAttachDocWin(window, record);
      // Keys the accelerators leave come as key words (winViewKey).
      gxWantKeyWords(window, 1);
      created = true;
      winCountOpenDocument(1);
    }
  }
  DOCWINSTR* r = winGetDocWin(window);
  VIEWSTR* v = r ? r->view : nullptr;
  if (!r || !v || v->window != window) {
    if (message == WM_DESTROY && r) {
      winReleaseDocWin(window);
      winCountOpenDocument(-1);
    }
    return DefWindowProc(window, message, wParam, lParam);
  }
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = r->layoutSet;
  winGetViewDC(v);
  LRESULT result = 0;
  bool route = false, released = false;
  // A new window and every activation make the view's design cell current
  // again, so the board's bar and panels show the cell the view works in.
  // A design deleted under the view (by the adaptive designs' own delete)
  // leaves it past the block's last design: it comes back on the last one.
  if ((message == WM_CREATE || message == WM_MDIACTIVATE) && set) {
    int32_t design = v->design;
    if (const BLOCKSTR* b = mfBlock(set, v->layout, v->block); b && b->designCount > 0 && design >= b->designCount)
      design = b->designCount - 1;
    mfSetCurrentCell(set, v, v->layout, v->block, design, v->side, 1, 1, 0, 1, 1);
  }
  switch (message) {
    case WM_CREATE:
      mfClearDesignUndo(d);
      route = true;
      break;
    case WM_MDIACTIVATE:
      // The view handler makes the view active or inactive; its design strip
      // follows when it became active.
      route = true;
      break;
    case WM_DESTROY:
      FreeViewOfWindow(window, r, v);
      winCountOpenDocument(-1);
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
      // Asked on its own while it has a document window, the view leaves
      // the answer to that window (which asks through it).
      result = ForDocument(r, window, wParam) ? winSavePrompt(d, v, 1) : 1;
      break;
    case kMsgCloseSilently:
      result = winSavePrompt(d, v, 0);
      break;
    case WM_COMMAND: {
      int32_t windowResult = 0;
      const int32_t answer = winDocCommand(v->dc, r, d, v, LOWORD(wParam), HIWORD(wParam), lParam, &windowResult);
      if (answer == WIN_DOCCMD_HANDLED) {
        result = windowResult;
      } else if (answer == WIN_DOCCMD_RELEASED) {
        // The dispatcher gave the context back and may have closed the
        // window: its record is looked up again.
        released = true;
        result = windowResult;
        if (IsWindow(window) && winGetDocWin(window) == r) r->panelsStale = 1;
      } else {
        if (answer == WIN_DOCCMD_REROUTE) {
          r->panelsStale = 1;
          wParam = winReplaceCommand(wParam, static_cast<uint32_t>(windowResult));
        }
        route = true;
      }
      break;
    }
    case WM_TIMER:
      if (wParam == kTimerBackgroundHint) winEndBackgroundDraft(window);
      else route = true;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
    case kMsgKey:
      // The background size and position mode takes the mouse and keys
      // while it is on.
      if (winBackgroundModeMessage(window, v, message, wParam, lParam)) result = 0;
      else route = true;
      break;
    case WIN_MSG_RELAYOUT:
      if (!r->layoutHold && set) mfToggleSheetView(d, v, v->dc, set->viewMode == 1 ? 1 : 0);
      break;
    case WM_MENUSELECT: {
      // The item's command, or for a pop-up its sub-menu; the flags -1
      // when the menu closed.
      const uint32_t flags = HIWORD(wParam);
      auto* menu = reinterpret_cast<GXMENUOBJ*>(lParam);
      const bool popup = flags != 0xFFFF && (flags & MF_POPUP) != 0;
      GXMENUOBJ* sub = popup ? GetSubMenu(menu, LOWORD(wParam)) : nullptr;
      mnOnMenuSelect(popup ? 0 : LOWORD(wParam), sub, flags == 0xFFFF ? -1 : static_cast<int32_t>(flags));
      result = 0;
      break;
    }
    case WM_INITMENUPOPUP:
      // The frame's command state settles the menu's items for this view
      // (and hands the others to the view's menu rules); the view handler
      // is not asked again.
      appPrepareMenu(v, reinterpret_cast<GXMENUOBJ*>(wParam));
      result = DefWindowProc(window, message, wParam, lParam);
      break;
    default:
      route = true;
      break;
  }
  if (route) {
    const Watched before = Watch(v);
    const uint32_t routed = winViewRouteMessage(d, v, message, wParam, lParam);
    result = (routed >> 16) ? static_cast<LRESULT>(routed & 0xFFFF) : DefWindowProc(window, message, wParam, lParam);
    // The window (and with it the view) may be gone after its own message:
    // nothing of it is touched then.
    if (!IsWindow(window) || winGetDocWin(window) != r || r->view != v) return result;
    // A store that lost its layout (its frame was deleted) gives way to
    // the main story.
    if (d->mainText && (!v->editStore || !v->editStore->layout)) v->editStore = d->mainText;
    // The caret of the main story comes back after the message. In a label
    // document the main story is edited in no cell: the text tool's check
    // takes the cell's editing target instead (or hands over to the
    // pointer when the cell offers none). Once the cell's target is held
    // it is not taken again: that would lay its frame out anew and bring
    // it back into view after every message, so the view could not be
    // scrolled away from it.
    if (r->layoutSet && TextMode(v)) {
      if (v->selectionMode != 3 && v->editStore == d->mainText && (HoldsCellTarget(v) || mfCheckTextMode(v, 1))) {
        txtLocateSelectionEnd(v->editStore, v, SELEND_CARET);
        if (v->focus) txtShowCaret(v);
      } else if (v->selectionMode == 3 && !v->currentObject) {
        winSetToolMode(v, WIN_TOOL_POINTER, 0);
      }
    }
    // The current field and design cell follow the selected object, so the
    // next press finds the cell it works in up to date.
    if (r->layoutSet) mfSyncCellOnSelect(v, 0);
    const Watched after = Watch(v);
    // A new field or block is named in the field-name box.
    if (created || after.field != before.field || after.block != before.block) winUpdateFieldName(window, v);
    if (created || after.field != before.field || after.block != before.block ||
        after.selected != before.selected || after.selectedCount != before.selectedCount ||
        after.showsPlaylistValues != before.showsPlaylistValues)
      r->panelsStale = 1;
  }
  if (!IsWindow(window) || winGetDocWin(window) != r || r->view != v) return result;
  if (message == WM_MDIACTIVATE && v->active) winUpdateDesignStrip(r, v);
  // The left panel's open tabs follow what the message changed; while the
  // document reads its body the mark waits for a later message.
  if (r->panelsStale && !(d->state & DOCS_BUSY)) {
    r->panelsStale = 0;
    appRefreshPanelTabs(r);
    // A page's script may have acted on the window in the meantime.
    if (!IsWindow(window) || winGetDocWin(window) != r || r->view != v) return result;
  }
  if (!released) winReleaseViewDC(v);
  return result;
}

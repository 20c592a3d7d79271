// Tool mode switch, its status prompt and window titles (see toolmode.h).
#include "windows/toolmode.h"

#include <string>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/objservices.h"
#include "canvas/ruler.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gdi.h"
#include "windows/pagewin.h"
#include "windows/viewroute.h"
#include "windows/docrec.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objtypes.h"
#include "doc/frameservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "text/fmtstrip.h"

namespace {

constexpr uint32_t kUntitled = 2075;

std::u16string Load(uint32_t id, int32_t capacity) {
  std::u16string b(static_cast<size_t>(capacity) + 1, u'\0');
  const int32_t n = gxLoadString(nullptr, id, b.data(), capacity + 1);
  b.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return b;
}

}  // namespace

uint32_t winToolPromptId(int32_t mode) {
  switch (mode) {
    case 5: return 2417;
    case 7: return 2418;
    case 8: return 2419;
    case 9: return 2420;
    case 11: return 2421;
    case 12: return 2422;
    case 13: return 2423;
    case 14: return 2424;
    case 15: return 2425;
    case 18: return 2426;
    case 19: return 2427;
    case 21: return 2581;
    default: return 0;
  }
}

void winToolPrompt(VIEWSTR* view) {
  if (!view) return;
  if (!view->active) {
    winSetStatusText(static_cast<const char16_t*>(nullptr));
    return;
  }
  if (const uint32_t id = winToolPromptId(view->toolMode)) winSetStatusText(id);
}

int32_t winCursorInWindow(HWND window) {
  // Headless runs have no pointer on the screen: it is never inside.
  (void)window;
  return 0;
}

OBJECTSTR* winSelectionObject(TEXTSTORESTR* store) { return txtStoreOwner(store); }

namespace {

// The strips' tool selector.
constexpr int32_t kToolSelector = 21004;

// Modes whose selection display differs from every other's: the switch
// hides the old display before the mode changes.
bool RedrawsSelection(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

}  // namespace

void winSetToolMode(VIEWSTR* view, int32_t mode, int32_t capture) {
  if (!view || mode < 0 || mode > 23) return;
  const int32_t old = view->toolMode;
  if (mode == old) {
    // Objects selected inside text mode go back to text editing in the
    // story of the object that owns it.
    if (mode == WIN_TOOL_TEXT && view->selectionMode == 3) {
      winShowSelection(view, 0);
      if (view->active) viewSelectObject(view, winSelectionObject(view->editStore), 0);
      view->selectionMode = 0;
      winShowSelection(view, 1);
    }
    return;
  }
  // A new object's drag still under way ends with the tool that started
  // it: its outline goes and nothing is made.
  viewCreateDragEnd(view, nullptr, nullptr);
  // An object drag or rubber band ends where it stands when the new tool's
  // release would not end it (the pointer, crop, group and rotation tools
  // do): its picture preview and tracking marks go with it.
  const DRAGSTATESTR* drag = viewDragState();
  if (mode != 5 && mode != 10 && mode != 16 && mode != 18 && drag->view == view &&
      drag->trackingKind == TRACK_OBJECT)
    viewCancelTracking(view);
  DOCUMENTSTR* d = view->document;
  if (d && d->viewHook) d->viewHook(0, view, mode, old);
  // The strips' tool selector shows the text or the pointer tool asked
  // for, also when the switch is refused.
  if (mode == WIN_TOOL_TEXT) gxSendCtlStrips(kToolSelector, GXCTL_SETSTATE, 10, 0);
  else if (mode == WIN_TOOL_POINTER) gxSendCtlStrips(kToolSelector, GXCTL_SETSTATE, 11, 0);
  // A design that cannot be edited as text keeps the view in its tool.
  if (!mfCheckTextMode(view, mode)) return;
  // The selection display of the old mode goes when the new one shows it
  // differently; it is shown again once the mode has changed.
  const bool hidden = view->active && mode != WIN_TOOL_ZOOM_AREA &&
                      (winIsTextMode(mode) != winIsTextMode(old) || RedrawsSelection(mode) || RedrawsSelection(old));
  if (hidden) winShowSelection(view, 0);
  // A view that is not active keeps the marks it shows in step with its
  // mode (the old mode's handles go, the new mode's come).
  const bool marked = !view->active && viewMarksShown(view) != 0;
  if (marked) viewDrawPageSelectionMarks(view, 0);
  if (mode == 16 || mode == 17 || old == 16 || old == 17) viewGroupToolSwitch(view, mode, old);
  if (!winIsTextMode(mode) && mode != 16 && mode != 17) viewSelectOutermostGroup(view);
  view->previousToolMode = static_cast<int8_t>(old);
  view->toolMode = static_cast<int8_t>(mode);
  winToolPrompt(view);
  if (capture) {
    if (view->window) gxSetCapture(view->window);
  } else if (view->window && gxGetCapture() == view->window) {
    gxReleaseCapture();
  }
  if (capture || winCursorInWindow(view->window)) gxSetCursor(winToolCursor(mode));
  view->textModeFlag = winIsTextMode(mode) ? 1 : 0;
  if (view->active) {
    if (mode != WIN_TOOL_ZOOM_AREA) {
      if (winIsTextMode(mode)) {
        // The text tools work in the story of the selected frame or table;
        // with nothing left selected the caret is in that story.
        viewSelectObject(view, winSelectionObject(view->editStore), 0);
        if (!view->currentObject && view->selectionMode == 3) view->selectionMode = 0;
      } else if (OBJECTSTR* o = view->currentObject; o && o->type == OBJ_TABLE && (o->flags & OF_INLINE)) {
        // A table in the text is no object of the object tools.
        viewSelectObject(view, nullptr, 0);
      }
    }
    // The strips' tool buttons follow the active view's tool.
    appUpdateToolStrip(view, mode);
    if (mode != WIN_TOOL_ZOOM_AREA) winShowSelection(view, 1);
  } else if (viewMarksShown(view)) {
    viewDrawPageSelectionMarks(view, 1);
  }
  const int32_t objectMode = winIsTextMode(mode) ? 0 : 1;
  rulerHorzCommand(view->horizontalRuler, RULER_OBJECT_MODE, objectMode, 0);
  rulerVertCommand(view->verticalRuler, RULER_OBJECT_MODE, objectMode, 0);
  // The rulers mark the selection's bounds in the object tools only and
  // put their zero over the page again (both on the view's context).
  if (view->document && winGetViewDC(view)) {
    viewUpdateRulerSelectionMarks(view);
    txtUpdateRulerOrigin(view);
    winReleaseViewDC(view);
  }
  dlgEnableInsertField(winIsTextMode(mode) && view->selectionMode != 3 ? 1 : 0);
}

void winFormatDocTitle(const char16_t* path, char16_t* buffer, int32_t capacity, uint32_t kindId, int32_t number) {
  if (!buffer || capacity <= 0) return;
  const std::u16string kind = Load(kindId, 40);
  std::u16string title;
  if (path && path[0]) {
    char16_t name[GX_MAX_PATH] = {};
    gxGetFileTitle(path, name);
    title = name;
  } else {
    title = Load(kUntitled, 80) + u" " + kvos::ToUtf16(std::to_string(number));
  }
  if (!kind.empty()) title += u" (" + kind + u")";
  gxCopyString(buffer, title.c_str(), capacity);
}

void winResetView(VIEWSTR* v) {
  if (!v) return;
  v->selectionMode = 0;
  v->selectionShown = 0;
  v->toolMode = WIN_TOOL_TEXT;
  v->currentObject = nullptr;
  v->cellGrid = nullptr;
  v->zoom = 1200;
  v->zoomMode = 0;
  v->selectedCount = 0;
  v->currentPage = 0;
  v->positionLimits[0] = v->positionLimits[1] = 0;
  v->positionLimits[2] = v->positionLimits[3] = 0x7FFFFFFF;
  v->labelOffset[0] = v->labelOffset[1] = 0;
  v->scrollMargins[0] = v->scrollMargins[2] = -0x7FFFFFFF;
  v->scrollMargins[1] = v->scrollMargins[3] = 0x7FFFFFFF;
  if (v->window) winSetInitialScroll(v);
  if (HDC dc = winGetViewDC(v)) {
    gxSetWindowExt(dc, 1200, 1200, nullptr);
    winReleaseViewDC(v);
  }
  if (v->document && v->document->mainText && v->editStore != v->document->mainText)
    v->editStore = v->document->mainText;
  rulerHorzCommand(v->horizontalRuler, RULER_ZOOM, 1200, 0);
  rulerVertCommand(v->verticalRuler, RULER_ZOOM, 1200, 0);
}

int32_t winCanSetTransparency(VIEWSTR* view) {
  if (!view) return 0;
  const int32_t mode = view->toolMode;
  const bool pointerLike = mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
  const bool objectsInText = mode >= 1 && mode <= 4 && view->selectionMode == 3;
  if (!pointerLike && !objectsInText) return 0;
  OBJECTSTR* o = view->currentObject;
  return view->selectedCount == 1 && o && o->type == OBJ_PICTURE && winIsPlainPicture(o) ? 1 : 0;
}

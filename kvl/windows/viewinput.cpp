// The mouse, key and character handling of a design view. Every handler
// works out the page under the device point and the point in design units
// of that page, then hands the event by tool mode to the text engine (the
// text tools 1-4) or to the design canvas (the pointer tools 5, 10, 16, the
// rotation tool 18 and the drawing tools, whose drag ends in a new object).
#include "windows/viewinput.h"

#include <algorithm>
#include <climits>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/rottool.h"
#include "canvas/shapecreate.h"
#include "canvas/frameinsert.h"
#include "canvas/groupanchor.h"
#include "canvas/tablemouse.h"
#include "canvas/viewscroll.h"
#include "data/fields.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/frameservices.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "edit/objclipboard.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "text/textedit.h"
#include "windows/pagewin.h"
#include "windows/shellstate.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"
#include "windows/viewidle.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"

namespace {

int32_t X(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t Y(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

bool PointerMode(int32_t mode) { return mode == 5 || mode == 10 || mode == 16; }
// The rotation tool: its own press, move and release on the pointer's
// drag machine.
constexpr int32_t kToolRotate = 18;
constexpr uint32_t kCmdZoomOut = 146;  // View > Zoom Out
// The tools that drag out a rectangle and make an object of it on release.
bool DrawingMode(int32_t mode) {
  return (mode >= 6 && mode <= 9) || (mode >= 11 && mode <= 15) || mode == 20 || mode == 22;
}
// The object tools keep the pointer's family when a drawing tool ends.
bool ObjectFamily(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

// A text mode with the frame selected as a whole works as the pointer.
int32_t EffectiveMode(const VIEWSTR* v) {
  const int32_t mode = v->toolMode;
  return winIsTextMode(mode) && v->selectionMode == 3 ? 5 : mode;
}

TEXTSTORESTR* StoreOf(VIEWSTR* v) {
  if (v->editStore) return v->editStore;
  return v->document ? v->document->mainText : nullptr;
}

// The page under the device y and the point in design units of it (the
// main story's pages). 0 when the page cannot be mapped.
int32_t ToPage(VIEWSTR* v, int32_t x, int32_t y, int32_t* page, int32_t* lx, int32_t* ly) {
  *page = txtPageFromViewY(v, y);
  *lx = x;
  *ly = y;
  return winDeviceToLogical(v->document ? v->document->mainText : nullptr, v, *page, lx, ly);
}

// The device point in design units of a given page (a drawing tool's drag
// stays on the page it began on). The view's context is left prepared for
// that page, as the drag's feedback draws on it.
int32_t ToDragPage(VIEWSTR* v, int32_t page, int32_t x, int32_t y, int32_t* lx, int32_t* ly) {
  *lx = x;
  *ly = y;
  return winDeviceToLogical(v->document ? v->document->mainText : nullptr, v, page, lx, ly);
}

// Text frames and tables count as under a point only near their edges
// (their inside is their text).
constexpr uint32_t kEdgeOnlyTypes = (1u << OBJ_TEXTFRAME) | (1u << OBJ_TABLE);

// The object that owns a store, as a whole: the frame of a frame's story,
// the table of a cell, the outermost group of either; null for the main
// story.
OBJECTSTR* OutermostOwner(TEXTSTORESTR* store) {
  OBJECTSTR* o = store ? txtStoreOwner(store) : nullptr;
  while (o && (o->flags & OF_GROUP_MEMBER) && o->previous) o = o->previous;
  return o;
}

// Whether a point of a page lies over the text of a frame or a table cell
// (the main story's text does not count).
bool OverFrameText(VIEWSTR* v, int32_t x, int32_t y, int32_t page) {
  TEXTPOSSTR at{};
  int32_t entry = 0;
  return txtStoreAtPoint(v->document, v, &at, x, y, page, TXTPT_OBJECTS, &entry) != nullptr;
}

bool Dragging() {
  const int32_t kind = viewDragState()->trackingKind;
  return kind != TRACK_IDLE && kind != TRACK_HORZ_GUIDE && kind != TRACK_VERT_GUIDE;
}

}  // namespace

int32_t winPointOverText(VIEWSTR* v, int32_t x, int32_t y, int32_t page) {
  if (!v || !v->document) return 0;
  if (OverFrameText(v, x, y, page)) return 1;
  // The main story: the point must lie in the box of the line under it.
  TEXTPOSSTR at{};
  int32_t entry = 0;
  TEXTSTORESTR* store = txtStoreAtPoint(v->document, v, &at, x, y, page, TXTPT_MAIN, &entry);
  const PARAGRAPHSTR* p = at.paragraph;
  if (!store || !p || !p->runs || at.line >= p->runCount || entry < 0 || entry >= store->entryCount)
    return 0;
  const TEXTRUNSTR& r = p->runs[at.line];
  txtTurnPoint(store, entry, &x, &y);
  return x >= r.x && x < r.x + r.width && y >= r.top && y < r.top + r.height ? 1 : 0;
}

int32_t winHitObjectForMouse(VIEWSTR* v, int32_t x, int32_t y, int32_t page, OBJECTSTR** object, uint32_t keys) {
  if (object) *object = nullptr;
  if (!v || !v->document) return 0;
  DOCUMENTSTR* d = v->document;
  OBJECTSTR* selected = v->currentObject;
  if (v->selectionMode == 3 && selected && !(selected->flags & OF_GROUP_MEMBER) && selected->page == page &&
      objHitTest(d, v, selected, x, y, 0) != HIT_MISS) {
    // Ctrl reaches an object beneath the selected one.
    OBJECTSTR* found = selected;
    if ((keys & WIN_MK_CONTROL) && !(keys & WIN_MK_SHIFT))
      if (OBJECTSTR* behind = objUnderPoint(v, x, y, page, kEdgeOnlyTypes, 1)) found = behind;
    if (object) *object = found;
    return 2;
  }
  const bool shiftAdds = v->selectionMode == 3 && (keys & WIN_MK_SHIFT);
  if ((shiftAdds || v->selectedCount > 1 || !winPointOverText(v, x, y, page)) && d->documentKind != 3) {
    if (OBJECTSTR* o = objUnderPoint(v, x, y, page, kEdgeOnlyTypes, 0)) {
      if (object) *object = o;
      return 1;
    }
  }
  return 0;
}

int32_t winHitObjectAt(VIEWSTR* v, int32_t x, int32_t y, OBJECTSTR** object) {
  if (object) *object = nullptr;
  if (!v || !v->document) return 0;
  int32_t page = 0, lx = 0, ly = 0;
  if (!ToPage(v, x, y, &page, &lx, &ly)) return 0;
  return winHitObjectForMouse(v, lx, ly, page, object, 0);
}

namespace {

// The text tools' hover over objects: true when the pointer was set for
// an object under the point (the text engine then leaves the move alone).
bool HoverObjectCursor(VIEWSTR* v, int32_t lx, int32_t ly, int32_t page, uint32_t keys) {
  DOCUMENTSTR* d = v->document;
  OBJECTSTR* owner = v->editStore ? txtStoreOwner(v->editStore) : nullptr;
  if (owner && owner->page == page) {
    const int32_t part = objHitTest(d, v, owner, lx, ly, 0);
    if (part != HIT_MISS && objHitTest(d, v, owner, lx, ly, 1) != HIT_MISS) {
      objSetHitCursor(v, owner, part, lx, ly);
      return true;
    }
  }
  OBJECTSTR* o = nullptr;
  const uint32_t hitKeys = v->selectionMode == 3 ? (keys & WIN_MK_SHIFT) : 0;
  const int32_t found = winHitObjectForMouse(v, lx, ly, page, &o, hitKeys);
  if (!found || !o) return false;
  if ((o == OutermostOwner(v->editStore) && v->selectionMode != 3) || (found == 2 && v->selectionMode == 3))
    objSetHitCursor(v, o, objHitTest(d, v, o, lx, ly, 0), lx, ly);
  else if (HCURSOR arrow = winToolCursor(WIN_TOOL_POINTER))
    gxSetCursor(arrow);
  return true;
}

}  // namespace

uint32_t winViewMouseMove(DOCUMENTSTR* d, TEXTSTORESTR* store, VIEWSTR* v, int32_t x, int32_t y, uint32_t keys,
                          int32_t moved) {
  if (!d || !v) return 0;
  // While the document reads its body the pointer is the arrow, whatever
  // lies under it.
  if (d->state & DOCS_BUSY) {
    if (HCURSOR arrow = winToolCursor(WIN_TOOL_POINTER)) gxSetCursor(arrow);
    return 0;
  }
  DRAGSTATESTR* drag = viewDragState();
  // A drag that leaves the window scrolls it, except while rotating or
  // cropping, whose handles stay where the press was.
  if (Dragging() && v->toolMode != 18 && v->toolMode != 10 && txtAutoScrollDrag(d, v, x, y)) moved = 1;
  int32_t mode = v->toolMode;
  int32_t page = 0, lx = 0, ly = 0;
  if (winIsTextMode(mode)) {
    const bool idle = drag->trackingKind == TRACK_IDLE;
    if ((idle && v->selectedCount <= 1) || v->selectionMode != 3) {
      winSetStatusText(static_cast<const char16_t*>(nullptr));
      // Resting over the frame being edited (its edge or handles) or over
      // another object, the pointer shows what a press there would do.
      if (idle && ToPage(v, x, y, &page, &lx, &ly) && HoverObjectCursor(v, lx, ly, page, keys)) mode = -1;
    } else {
      // Dragging objects selected as a whole, or several: the pointer's.
      mode = 5;
    }
  }
  switch (mode) {
    case -1:
      break;
    case 0:
      if (HCURSOR c = winToolCursor(v->toolMode)) gxSetCursor(c);
      break;
    case 1:
    case 4:
      if (ToPage(v, x, y, &page, &lx, &ly)) txtMouseMoveInText(store ? store : StoreOf(v), v, lx, ly, page, moved);
      break;
    default:
      if (PointerMode(mode) && moved) {
        viewPointerMove(v, x, y, static_cast<int32_t>(keys));
      } else if (mode == kToolRotate && moved) {
        // A drag stays on the page it began on; hovering looks at the page
        // under the pointer.
        const bool held = drag->view == v && drag->trackingKind != TRACK_IDLE;
        if (held ? ToDragPage(v, drag->page, x, y, &lx, &ly) : ToPage(v, x, y, &page, &lx, &ly))
          rotToolMoveAt(v, lx, ly, static_cast<int32_t>(keys));
      } else if (DrawingMode(mode) && moved && drag->view == v && drag->trackingKind == TRACK_PRESSED) {
        viewCreateDragMove(v->document, v, x, y, static_cast<int32_t>(keys), mode);
      } else if (mode == 17 && moved) {
        viewRelationToolMove(v, x, y);
      } else if (mode == 21 && moved) {
        txtTransparencyMouseMove(v, x, y, static_cast<int32_t>(keys));
      }
      break;
  }
  drag->deviceX = x;
  drag->deviceY = y;
  return 0;
}

uint32_t winViewButtonDown(VIEWSTR* v, uint32_t keys, LPARAM lParam) {
  if (!v || !v->document) return 0;
  // An open strip box closes first; a value typed into it that the view
  // refused (the user was told) swallows the click.
  // The owner told of the value may close the document: the view is not
  // read again unless its window is still there.
  const HWND window = v->window;
  if (gxCloseCombo() || !window || !IsWindow(window)) return 0;
  const int32_t x = X(lParam), y = Y(lParam);
  int32_t page = 0, lx = 0, ly = 0;
  const int32_t mapped = ToPage(v, x, y, &page, &lx, &ly);
  DRAGSTATESTR* drag = viewDragState();
  drag->deviceX = x;
  drag->deviceY = y;
  drag->pressX = lx;
  drag->pressY = ly;
  drag->value = 0;
  if (v->toolMode != 17) drag->part = 0;
  drag->page = page;
  // The idle procedure repeats the move while the button is held.
  gxSetIdleProc(winIdleProc, 0);
  if (v->window) {
    gxSetCapture(v->window);
    if (GetFocus() != v->window) SetFocus(v->window);
  }
  // The focus change may have closed the window (a handler of the focus
  // messages); the view is then no longer this window's.
  if (!v->window || !IsWindow(v->window)) return 0;
  drag->view = v;
  drag->trackingKind = TRACK_PRESSED;
  const int32_t keyFlags = static_cast<int32_t>(keys);
  switch (v->toolMode) {
    case 1:
    case 4: {
      if (!mapped) break;
      // The edge or a handle of the frame (or table) being edited: the
      // press takes that object as a whole (a move); the release goes back
      // to typing in it.
      DOCUMENTSTR* d = v->document;
      OBJECTSTR* owner = winSelectionObject(v->editStore);
      if (owner && owner->page == page && objHitTest(d, v, owner, lx, ly, 0) != HIT_MISS &&
          objHitTest(d, v, owner, lx, ly, 1) != HIT_MISS) {
        objPointerDown(v, owner, lx, ly, page, keyFlags);
        winToggleObjectSelect(v);
        break;
      }
      OBJECTSTR* o = nullptr;
      if (winHitObjectForMouse(v, lx, ly, page, &o, keys) && o) {
        // Another object: pressed as the pointer presses it; a frame or a
        // table keeps the text tool (its text is typed into next).
        const bool keepsText = o->type == OBJ_TEXTFRAME || o->type == OBJ_TABLE;
        objPointerDown(v, o, lx, ly, page, keyFlags);
        if (keepsText) winToggleObjectSelect(v);
        else v->toolMode = WIN_TOOL_POINTER;
        break;
      }
      // The margin left of the lines (mode 4) selects the line under the
      // point; the drag goes on by whole lines.
      if (v->toolMode == 4) {
        if (TEXTSTORESTR* store = StoreOf(v)) txtSelectLineAtPoint(store, v, lx, ly, page);
        break;
      }
      // The text: the caret goes to the point, or Shift extends the
      // selection to it (not while several objects are selected).
      if ((keys & WIN_MK_SHIFT) && v->selectedCount >= 2) break;
      txtMouseDownInText(v, lx, ly, page, keyFlags & WIN_MK_SHIFT);
      break;
    }
    case 5:
    case 10:
    case 16:
      viewPointerDown(v, x, y, page, keyFlags);
      break;
    case kToolRotate:
      if (!mapped) break;
      rotToolDownAt(v, lx, ly, page, keyFlags);
      // A press on empty space went on as the pointer tool's: the tool
      // switch follows, keeping the capture for the rubber band.
      if (v->toolMode != kToolRotate) {
        v->toolMode = kToolRotate;
        winSetToolMode(v, WIN_TOOL_POINTER, 1);
      }
      break;
    case 17:
      viewRelationToolClick(v, x, y);
      break;
    case 21:
      if (mapped) txtTransparencyButtonDown(v, lx, ly, page);
      break;
    default:
      if (DrawingMode(v->toolMode)) {
        const int8_t tool = v->toolMode;
        // A press off the page (or off every page) draws nothing and goes
        // back to the pointer, through the tool switch so that the prompt,
        // cursor and rulers follow.
        if (!mapped || !viewCreateDragStart(v->document, v, x, y)) {
          drag->trackingKind = TRACK_IDLE;
          v->toolMode = tool;
          if (v->window && gxGetCapture() == v->window) gxReleaseCapture();
          winSetToolMode(v, WIN_TOOL_POINTER, 0);
        }
      }
      break;
  }
  return 0;
}

int32_t winCreateObjectFromDrag(DOCUMENTSTR* d, VIEWSTR* v, int32_t x, int32_t y, int32_t tool) {
  DRAGSTATESTR* g = viewDragState();
  if (!d || !v || g->trackingKind == TRACK_IDLE) return 0;
  if (g->view != v || !DrawingMode(tool)) {
    g->trackingKind = TRACK_IDLE;
    return 0;
  }
  int32_t lx = 0, ly = 0;
  const int32_t mapped = ToDragPage(v, g->page, x, y, &lx, &ly);
  // A release away from the last mouse point ends the rectangle there.
  if (mapped && (x != g->deviceX || y != g->deviceY)) viewCreateDragMoveAt(v, lx, ly, 0, tool);
  // The feedback is removed and the drag ends.
  RECT r{};
  int32_t page = 0;
  const int32_t dragged = viewCreateDragEnd(v, &r, &page);
  g->trackingKind = TRACK_IDLE;
  // The tool goes back to the family it was chosen from, unless the
  // program keeps drawing tools; the zoom tool is never kept.
  if (!winShell()->keepDrawingTool || tool == WIN_TOOL_ZOOM_AREA)
    winSetToolMode(v, ObjectFamily(v->previousToolMode) ? WIN_TOOL_POINTER : WIN_TOOL_TEXT, 0);
  // The selection display follows the tool now in force before the new
  // object exists: the creation selects what it made itself.
  winToggleObjectSelect(v);
  if (!dragged) return 0;
  // Normalised, with the directions remembered: a line keeps the way it
  // was drawn.
  const int32_t flipX = r.left > r.right ? 1 : 0, flipY = r.top > r.bottom ? 1 : 0;
  g->dragRect[0] = flipX ? r.right : r.left;
  g->dragRect[2] = flipX ? r.left : r.right;
  g->dragRect[1] = flipY ? r.bottom : r.top;
  g->dragRect[3] = flipY ? r.top : r.bottom;
  g->page = page;
  switch (tool) {
    case 11:
    case 12:
    case 13:
    case 14:
      return objCreateShape(d, v, tool, flipX, flipY, objDefaultLine());
    case 6:
      // The text engine enters the new frame (the text tool, caret at its
      // start); a drag too small for a frame leaves the tool as step two
      // left it.
      return txtFrameToolDrag(d, v) ? 1 : 0;
    case 7:
      // The caret goes into the new table's first cell.
      return txtCreateTableByDrag(d, v) ? 1 : 0;
    case 8:  // the picture tool asks for the file
      return objAddPicture(d, v);
    case WIN_TOOL_ZOOM_AREA:
      // The zoom reads the rectangle and page left in the drag state.
      mfZoomToRect(d, v);
      return 0;
    case 15:
      return objAddTextEffect(d, v);
    case 20:
      return objCreateOleFromDrag(d, v, x, y);
    case 22:
      return objCreateBarcodeFromDrag(v, x, y);
    default:
      return 0;
  }
}

uint32_t winViewButtonUp(VIEWSTR* v, uint32_t keys, LPARAM lParam) {
  if (!v || !v->document) return 0;
  const int32_t x = X(lParam), y = Y(lParam);
  const int32_t mode = EffectiveMode(v);
  const bool replaced = mode != v->toolMode;
  if (v->window && gxGetCapture() == v->window) gxReleaseCapture();
  switch (mode) {
    case 1:
    case 4:
      txtMouseUpInText(StoreOf(v), v);
      break;
    case 5:
    case 10:
    case 16:
      viewPointerUp(v, x, y, static_cast<int32_t>(keys));
      break;
    case kToolRotate: {
      DRAGSTATESTR* drag = viewDragState();
      int32_t lx = 0, ly = 0;
      if (drag->view == v && ToDragPage(v, drag->page, x, y, &lx, &ly)) rotToolUpAt(v, lx, ly, static_cast<int32_t>(keys));
      break;
    }
    default:
      if (DrawingMode(mode)) winCreateObjectFromDrag(v->document, v, x, y, mode);
      break;
  }
  // A click on the frame being edited, selected as a whole, goes back to
  // typing in it.
  if (replaced && v->selectedCount <= 1 && v->currentObject && v->currentObject == OutermostOwner(v->editStore)) {
    v->selectionMode = 0;
    txtShowCaret(v);
  }
  viewDragState()->trackingKind = TRACK_IDLE;
  winScheduleIdleUpdate2();
  return 0;
}

int32_t winInlineObjectDoubleClick(VIEWSTR* v, PARAGRAPHSTR* p, int32_t line, int32_t x, int32_t y) {
  if (!v || !v->document || !p || !p->runs || !p->text || line < 0 || line >= p->runCount) return 0;
  const TEXTRUNSTR& r = p->runs[line];
  // Only a line that carries an object: the one embedded at its first
  // character.
  if (!(r.flags & TR_OBJECT) || r.offset + TC_OBJECT_UNITS > p->length || p->text[r.offset] != TC_OBJECT) return 0;
  OBJECTSTR* o = objInlineObject(v->document, p->text + r.offset);
  if (!o || x < o->x || x >= o->x + o->width || y < o->y || y >= o->y + o->height) return 0;
  if (objEditProperties(v->document, v, o, -1, 1)) {
    // Changed: the text is laid out again from the caret.
    TEXTSTORESTR* store = v->editStore;
    TEXTPOSSTR from{};
    if (store && txtDeleteSelection(store, v, &from, 0)) txtInvalidateFrom(store, &from, 0);
  }
  return 1;
}

namespace {

int32_t EntryOf(const TEXTRUNSTR& r) { return r.entry & 0x1FFF; }

// The double click's test of one line (x, y relative to the line's layout
// entry): a field shown on the line opens as a field, else the line's
// object opens its properties. 1 when either took it.
int32_t DoubleClickLine(VIEWSTR* v, PARAGRAPHSTR* p, int32_t line, int32_t x, int32_t y) {
  const TEXTRUNSTR& at = p->runs[line];
  // The pieces of the line that show field values.
  for (int32_t q = 0; q < p->runCount; ++q) {
    const TEXTRUNSTR& r = p->runs[q];
    if (EntryOf(r) != EntryOf(at) || r.top != at.top || !(r.flags & MRG_RUN_FIELD)) continue;
    if (x < r.x || x >= r.x + r.width) continue;
    if (mrgFieldDoubleClick(v, p, &r)) return 1;
  }
  return winInlineObjectDoubleClick(v, p, line, x, y);
}

}  // namespace

int32_t winTextDoubleClick(VIEWSTR* v, int32_t deviceX, int32_t deviceY) {
  if (!v || !v->document || !v->editStore) return 0;
  TEXTSTORESTR* store = v->editStore;
  // The press before the double click placed the caret: the line it
  // stands on is the one looked at.
  txtCollapseSelection(v, 0, 0);
  const TEXTPOSSTR& caret = v->selEnds[SELEND_CARET].position;
  PARAGRAPHSTR* p = caret.paragraph;
  if (!p || !p->runs || caret.line >= p->runCount) return 0;
  const int32_t line = caret.line;
  // A frame selected as a whole takes only a point inside it.
  if (v->currentObject && v->currentObject->type == OBJ_TEXTFRAME) {
    OBJECTSTR* frame = v->currentObject;
    int32_t fx = deviceX, fy = deviceY;
    RECT r{};
    objGetRect(frame, &r, 0);
    if (!winDeviceToLogical(v->document->mainText, v, frame->page, &fx, &fy) || fx < r.left || fx >= r.right ||
        fy < r.top || fy >= r.bottom)
      return 1;
  }
  // The point relative to the caret line's layout entry.
  const int32_t entry = EntryOf(p->runs[line]);
  if (entry >= store->entryCount) return 0;
  int32_t x = deviceX, y = deviceY;
  const int32_t page = txtPageFromViewY(v, deviceY);
  if (!winDeviceToLogical(v->document->mainText, v, page, &x, &y)) return 0;
  txtTurnPoint(store, entry, &x, &y);
  // Left of the line's start the line before it is meant (an object that
  // ends the previous line reaches there), when it lies in the same entry.
  int32_t tested = line;
  bool test = true;
  if (x < p->runs[line].x && line > 0) {
    if (EntryOf(p->runs[line - 1]) == entry) tested = line - 1;
    else test = false;
  }
  if (test && DoubleClickLine(v, p, tested, x, y)) return 1;
  return txtSelectWord(v);
}

uint32_t winViewDoubleClick(VIEWSTR* v, uint32_t keys, LPARAM lParam) {
  if (!v || !v->document) return 0;
  DOCUMENTSTR* d = v->document;
  int32_t mode = v->toolMode;
  int32_t edit = 0;
  int32_t page = 0, lx = 0, ly = 0;
  if (ToPage(v, X(lParam), Y(lParam), &page, &lx, &ly)) {
    // A double click on the frame (or table) whose text is being edited,
    // in both passes of the hit test, opens its properties; the edit flag
    // says the first pass found its body. In the text tools another
    // object that a press would take opens its properties too.
    OBJECTSTR* owner = OutermostOwner(v->editStore);
    int32_t part = HIT_MISS;
    OBJECTSTR* other = nullptr;
    if (owner && owner->page == page && (part = objHitTest(d, v, owner, lx, ly, 0)) != HIT_MISS &&
        objHitTest(d, v, owner, lx, ly, 1) != HIT_MISS) {
      mode = 5;
      edit = part == HIT_BODY ? 1 : 0;
    } else if (winIsTextMode(mode) && winHitObjectForMouse(v, lx, ly, page, &other, keys) && other) {
      mode = 5;
    }
  }
  switch (mode) {
    case 1:
      winTextDoubleClick(v, X(lParam), Y(lParam));
      break;
    case 5:
    case 10:
    case 18: {
      const bool both = (keys & WIN_MK_SHIFT) && (keys & WIN_MK_CONTROL);
      viewObjectPropertiesCommand(d, v, both ? 2 : 0, edit);
      break;
    }
    default:
      break;
  }
  return 0;
}

namespace {

// The view's cell selection, put back when the scope ends: looking up the
// store under a point makes the cell it hits the view's current one.
struct CellSelectionKept {
  explicit CellSelectionKept(VIEWSTR* view)
      : v(view), grid(view->cellGrid), rows(view->cellRows), columns(view->cellColumns),
        endRow(view->cellEndRow), endColumn(view->cellEndColumn) {}
  ~CellSelectionKept() {
    v->cellGrid = grid;
    v->cellRows = rows;
    v->cellColumns = columns;
    v->cellEndRow = endRow;
    v->cellEndColumn = endColumn;
  }
  CellSelectionKept(const CellSelectionKept&) = delete;
  CellSelectionKept& operator=(const CellSelectionKept&) = delete;
  VIEWSTR* v;
  void* grid;
  int32_t rows, columns, endRow, endColumn;
};

}  // namespace

int32_t winPointInSelection(VIEWSTR* v, int32_t x, int32_t y) {
  if (!v || !v->document) return 0;
  // The view's context maps the point (held here when no message holds it).
  struct Held {
    VIEWSTR* view;
    HDC dc;
    ~Held() {
      if (dc) winReleaseViewDC(view);
    }
  } held{v, winGetViewDC(v)};
  DOCUMENTSTR* d = v->document;
  int32_t page = 0, lx = 0, ly = 0;
  if (!ToPage(v, x, y, &page, &lx, &ly)) return 0;
  const CellSelectionKept kept(v);
  switch (v->selectionMode) {
    case 1:
    case 3: {
      // The text position under the point, in the current store, between
      // the two ends (both included).
      TEXTPOSSTR at{}, anchor{}, caret{};
      int32_t entry = 0;
      TEXTSTORESTR* store = txtStoreAtPoint(d, v, &at, lx, ly, page, TXTPT_MAIN | TXTPT_OBJECTS, &entry);
      if (!store || store != v->editStore || !at.paragraph ||
          !viewSelectionEndPosition(v, store, SELEND_ANCHOR, &anchor) ||
          !viewSelectionEndPosition(v, store, SELEND_CARET, &caret))
        return 0;
      // Positions in paragraph order, then by offset.
      auto order = [store](const TEXTPOSSTR& p) {
        int64_t n = 0;
        for (PARAGRAPHSTR* q = store->first; q && q != p.paragraph; q = q->next) ++n;
        return (n << 16) | p.offset;
      };
      const int64_t a = order(anchor), c = order(caret), here = order(at);
      return here >= std::min(a, c) && here <= std::max(a, c) ? 1 : 0;
    }
    case 2: {
      // The cell under the point: one of the current grid (or a cell of a
      // grid nested in one of them) inside the selected range.
      // The range is read before the look-up moves the current cell.
      auto* grid = static_cast<TABLEGRIDSTR*>(v->cellGrid);
      int32_t range[4] = {};
      txtGetCellSelection(v, range);
      TEXTPOSSTR at{};
      int32_t entry = 0;
      TEXTSTORESTR* store = txtStoreAtPoint(d, v, &at, lx, ly, page, TXTPT_OBJECTS, &entry);
      if (!grid || !store || (store->flags & TS_KIND) != TS_KIND_CELL || !store->owner) return 0;
      auto* holder = static_cast<TABLEGRIDSTR*>(store->owner);
      int32_t row = -1, column = -1;
      if (holder == grid) {
        if (!txtFindCell(grid, store, &row, &column)) return 0;
      } else {
        // A nested cell counts with the cell of the current grid that
        // holds its grid.
        TABLEGRIDSTR* nested = holder;
        bool found = false;
        for (int32_t depth = 0; nested && depth < OBJ_MAX_GRID_NESTING && !found; ++depth) {
          if (nested->ownerKind != TG_OWNER_GRID || !nested->owner) break;
          auto* parent = static_cast<TABLEGRIDSTR*>(nested->owner);
          if (parent == grid) found = txtFindCell(grid, nested, &row, &column) != nullptr;
          nested = parent;
        }
        if (!found) return 0;
      }
      return row >= range[0] && row <= range[2] && column >= range[1] && column <= range[3] ? 1 : 0;
    }
    default:
      // A caret, or objects chosen in the object tools: the right button
      // moves the selection to the point first.
      return 0;
  }
}

namespace {

enum : int32_t { kPopupText = 0, kPopupObject = 1, kPopupObjectIbeam = 6, kPopupObjectArrow = 7 };
constexpr uint32_t kContextPopups = 2001;

// Opens context pop-up n of the designer's set on the frame window, at a
// point of the view window.
void OpenContextPopup(VIEWSTR* v, POINT client, int32_t n) {
  GXMENUOBJ* set = appPopupSet(kContextPopups);
  POINT at = client;
  ClientToScreen(v->window, &at);
  gxPopupMenu(set ? GetSubMenu(set, n) : nullptr, at.x, at.y, mnhWndFrame, GX_POPUP_RIGHTBUTTON);
}

}  // namespace

void winTextContextMenu(VIEWSTR* v, POINT client) {
  if (v && v->window) OpenContextPopup(v, client, kPopupText);
}

void winObjectContextMenu(VIEWSTR* v, POINT client, uint32_t keys, OBJECTSTR* object) {
  if (!v || !v->window) return;
  if (!object) {
    // The object under the point becomes the selection (added to it with
    // Shift) first.
    if (OBJECTSTR* o = objUnderMouse(v, client.x, client.y, 0)) {
      viewSelectObject(v, o, (keys & WIN_MK_SHIFT) ? 1 : 0);
      winToggleObjectSelect(v);
    }
  }
  const OBJECTSTR* selected = v->currentObject;
  int32_t n = kPopupObject;
  if (selected && (selected->type == OBJ_TEXTFRAME || selected->type == OBJ_TABLE))
    n = winIsTextMode(v->toolMode) ? kPopupObjectIbeam : kPopupObjectArrow;
  OpenContextPopup(v, client, n);
}

uint32_t winViewRightButton(VIEWSTR* v, uint32_t keys, LPARAM lParam) {
  if (!v || !v->document || viewDragState()->trackingKind != TRACK_IDLE) return 0;
  const int32_t mode = v->toolMode;
  const POINT p{X(lParam), Y(lParam)};
  if (mode == 1 || mode == 5) {
    // A click outside the selection first moves it to the point.
    if (!winPointInSelection(v, p.x, p.y)) {
      winViewButtonDown(v, keys, lParam);
      winViewButtonUp(v, keys, lParam);
    }
    // The click may have closed the window.
    if (!v->window || !IsWindow(v->window) || !v->active) return 0;
    if (winIsTextMode(v->toolMode)) {
      // The object a press there would take: text frames and tables only
      // near their edges, so that their text gets the text pop-up.
      OBJECTSTR* o = nullptr;
      winHitObjectAt(v, p.x, p.y, &o);
      if (!o && v->selectionMode != 3) winTextContextMenu(v, p);
      else winObjectContextMenu(v, p, keys, o ? o : v->currentObject);
    } else if (v->toolMode == 5) {
      winObjectContextMenu(v, p, keys, nullptr);
    }
    return 0;
  }
  // Any other tool, the text tool's border and line sub-modes included,
  // goes back to the pointer without a menu.
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  return 0;
}

namespace {

// Whether the window that holds the view (its board) is minimised.
bool HolderMinimised(VIEWSTR* v) {
  if (!v->window) return false;
  DOCWINSTR* r = winGetDocWin(v->window);
  if (r && r->boardWindow) return IsIconic(r->boardWindow) != 0;
  const HWND parent = GetParent(v->window);
  return parent && IsIconic(parent);
}

// The overwrite mode switched, and the status strip told at the next idle
// turn.
void ToggleOverwrite() {
  txtSetOverwriteMode(!txtOverwriteMode());
  winScheduleIdleUpdate2();
}

}  // namespace

uint32_t winViewKey(VIEWSTR* v, int32_t keyWord) {
  if (!v || !v->document || viewDragState()->trackingKind != TRACK_IDLE) return 0;
  if (keyWord == 27) {
    if (v->toolMode != 5) winSetToolMode(v, 5, 0);
    return 0;
  }
  const int32_t mode = EffectiveMode(v);
  const int32_t key = keyWord & 0xFF;
  if ((keyWord & WIN_KEY_ALT) && key == TXTVK_TAB && !winIsTextMode(mode) && !ObjectFamily(mode)) {
    // Alt+Tab leaves a drawing tool for the family it came from.
    gxReleaseCapture();
    winSetToolMode(v, ObjectFamily(v->previousToolMode) ? 5 : 1, 0);
    viewDragState()->trackingKind = TRACK_IDLE;
    return 0;
  }
  if (HolderMinimised(v)) return 0;
  if (winIsTextMode(mode)) {
    // Typing hides the mouse pointer until it moves again.
    gxSetCursor(nullptr);
    return winTextKey(v->editStore, v, keyWord);
  }
  return winObjectKey(v, keyWord);
}

uint32_t winTextKey(TEXTSTORESTR* store, VIEWSTR* v, int32_t keyWord) {
  (void)store;
  if (!v || (keyWord & WIN_KEY_ALT)) return 0;
  const int32_t key = keyWord & 0xFF;
  const int32_t shift = (keyWord & WIN_KEY_SHIFT) ? 1 : 0, ctrl = (keyWord & WIN_KEY_CTRL) ? 1 : 0;
  switch (key) {
    case TXTVK_LEFT: case TXTVK_RIGHT: case TXTVK_UP: case TXTVK_DOWN:
    case TXTVK_HOME: case TXTVK_END: case TXTVK_PRIOR: case TXTVK_NEXT:
      // The caret moves (Shift extends the selection) answer the text
      // engine's result: 0 when the caret could not move.
      return static_cast<uint32_t>(txtCaretMoveKey(v, key, shift, ctrl));
    case TXTVK_TAB:
      // A plain tab arrives as a character; the engine still sees the key,
      // which moves between frames and cells that ask for it.
      return txtHandleKey(v, key, shift, ctrl) && ctrl ? 1 : 0;
    case TXTVK_RETURN:
      txtHandleKey(v, key, shift, ctrl);
      return 0;
    case TXTVK_SPACE:
      // The space is typed with its key: WM_CHAR leaves it alone.
      if (ctrl) txtHandleKey(v, key, shift, ctrl);
      else txtHandleChar(v, u' ');
      return 0;
    case TXTVK_INSERT:
      ToggleOverwrite();
      return 0;
    case TXTVK_DELETE:
      // Delete with a range of cells deletes the cells.
      if (v->selectionMode == 2 && v->cellGrid) txtCutCopyCommand(v, 2);
      else txtHandleKey(v, key, shift, ctrl);
      return 0;
    case TXTVK_MINUS:
    case TXTVK_SUBTRACT:
      // Ctrl types the optional hyphen; the plain minus is a character.
      if (ctrl) txtHandleKey(v, key, shift, ctrl);
      return 0;
    default:
      // Backspace and every other character key act through WM_CHAR.
      return 0;
  }
}

uint32_t winObjectKey(VIEWSTR* v, int32_t keyWord) {
  if (!v || !v->document) return 0;
  const int32_t key = keyWord & 0xFF;
  const bool ctrl = (keyWord & WIN_KEY_CTRL) != 0;
  switch (key) {
    case TXTVK_LEFT:
    case TXTVK_UP:
    case TXTVK_RIGHT:
    case TXTVK_DOWN:
      if (winEnterObjectText(v, keyWord)) return 0;
      winMoveObjectsByKey(v, keyWord);
      return 0;
    case TXTVK_PRIOR:
    case TXTVK_NEXT:
      viewVScroll(v, key == TXTVK_PRIOR ? VIEWSB_PAGE_UP : VIEWSB_PAGE_DOWN, 0, 1);
      return 0;
    case TXTVK_HOME:
    case TXTVK_END:
      if (ctrl) viewVScroll(v, key == TXTVK_HOME ? VIEWSB_TOP : VIEWSB_BOTTOM, 0, 1);
      return 0;
    case TXTVK_INSERT:
      ToggleOverwrite();
      return 0;
    case TXTVK_MINUS:
    case TXTVK_SUBTRACT:
      // Zoom Out's key ("Ctrl -") outside the text tools, where Ctrl with
      // minus types the optional hyphen: the view's Zoom Out command.
      if (ctrl && !(keyWord & WIN_KEY_ALT) && v->window) SendMessage(v->window, WM_COMMAND, kCmdZoomOut, 0);
      return 0;
    case TXTVK_DELETE: {
      // The selected objects are deleted in the pointer, crop and rotation
      // tools.
      const int32_t mode = EffectiveMode(v);
      if (mode == 5 || mode == 10 || mode == 18) txtCutCopyCommand(v, 2);
      return 0;
    }
    default:
      return 0;
  }
}

int32_t winEnterObjectText(VIEWSTR* v, int32_t keyWord) {
  if (!v || v->selectionMode != 3 || !v->currentObject || !(v->currentObject->flags & OF_INLINE)) return 0;
  TEXTSTORESTR* store = StoreOf(v);
  if (!store) return 0;
  winShowSelection(v, 0);
  // Back in the text as a range; an empty one (choosing the object as a
  // whole left the two ends together) is a caret, so that the arrow moves
  // it rather than only ending a range.
  v->selectionMode = txtHasRange(v) ? 1 : 0;
  viewSelectObject(v, txtStoreOwner(store), 0);
  const uint32_t result = winTextKey(store, v, keyWord);
  winShowSelection(v, 1);
  return static_cast<int32_t>(result);
}

int32_t winMoveObjectsByKey(VIEWSTR* v, int32_t keyWord) {
  if (!v || !v->document || v->selectedCount <= 0) return 0;
  DOCUMENTSTR* d = v->document;
  const int32_t key = keyWord & 0xFF;
  const int32_t pixels = (keyWord & WIN_KEY_SHIFT) ? 10 : 1;
  int32_t px = 0, py = 0;
  if (key == TXTVK_LEFT) px = -pixels;
  else if (key == TXTVK_RIGHT) px = pixels;
  else if (key == TXTVK_UP) py = -pixels;
  else if (key == TXTVK_DOWN) py = pixels;
  else return 0;
  // Pixels of the view in design units: the step, and the margin kept from
  // the limits.
  HDC dc = winGetViewDC(v);
  if (!dc) return 0;
  viewSetupPageDC(nullptr, v, v->currentPage, dc);
  int64_t dx = gxDdxToLdx(dc, px), dy = gxDdyToLdy(dc, py);
  const int32_t marginX = gxDdxToLdx(dc, 2), marginY = gxDdyToLdy(dc, 2);
  winReleaseViewDC(v);
  // The limits: the current design's bounds, else the page.
  RECT limits{};
  if (!viewDesignRect(d, &limits)) {
    viewGetLayoutEntryRect(d->mainText, v->currentPage, &limits);
    limits = RECT{0, 0, limits.right - limits.left, limits.bottom - limits.top};
  }
  const int64_t left = int64_t{limits.left} + marginX, right = int64_t{limits.right} - marginX;
  const int64_t top = int64_t{limits.top} + marginY, bottom = int64_t{limits.bottom} - marginY;
  int32_t count = 0;
  OBJECTSTR* first = viewFirstObject(v, &count);
  auto moves = [](const OBJECTSTR* o) { return (o->state & OS_SELECTED) && !(o->flags & OF_INLINE); };
  // The step shrinks so that no moved object leaves the limits (an object
  // already beyond them does not move further out).
  int32_t n = count;
  for (OBJECTSTR* o = first; o && n > 0; o = o->next, --n) {
    if (!moves(o)) continue;
    RECT r{};
    objGetRect(o, &r, 0);
    if (dx > 0) dx = std::max<int64_t>(0, std::min(dx, right - r.right));
    if (dx < 0) dx = std::min<int64_t>(0, std::max(dx, left - r.left));
    if (dy > 0) dy = std::max<int64_t>(0, std::min(dy, bottom - r.bottom));
    if (dy < 0) dy = std::min<int64_t>(0, std::max(dy, top - r.top));
  }
  if (dx == 0 && dy == 0) return 0;
  n = count;
  for (OBJECTSTR* o = first; o && n > 0; o = o->next, --n) {
    if (!moves(o)) continue;
    viewInvalidateObject(v, o);
    o->x = static_cast<int32_t>(std::clamp<int64_t>(o->x + dx, INT32_MIN, INT32_MAX));
    o->y = static_cast<int32_t>(std::clamp<int64_t>(o->y + dy, INT32_MIN, INT32_MAX));
    objRelayout(d, o, o->page, 0, 0, 1, 1);
  }
  n = count;
  for (OBJECTSTR* o = first; o && n > 0; o = o->next, --n)
    if (moves(o)) txtReformatObject(v, o, 1);
  d->modified = 1;
  // The rulers mark where the selection now lies.
  viewUpdateRulerSelectionMarks(v);
  return 1;
}

uint32_t winTypeCharMessage(TEXTSTORESTR* store, VIEWSTR* v, uint32_t character) {
  (void)store;
  if (!v || viewDragState()->trackingKind != TRACK_IDLE) return 0;
  if (character == TXTVK_BACK) {
    txtHandleKey(v, TXTVK_BACK, 0, 0);
    return 0;
  }
  if (character == TXTVK_TAB || (character > 32 && character <= 0xFFFF))
    txtHandleChar(v, static_cast<GXCHAR>(character));
  return 0;
}

// Hit testing against a view: tolerances in screen pixels turned into
// design units on the view's context, the part of an object under a point
// with its cursor and status text, and the object under a point (the
// current object first, then the text being edited, the page's objects and
// its master objects), with cycling through stacked objects.
#include <cstdlib>

#include "canvas/objhit.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/masterpages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

// Tolerances of the hit tests, in screen pixels.
constexpr int32_t kZonePx = 8;     // handle bands outside the rectangle
constexpr int32_t kHandlePx = 10;  // handle boxes
constexpr int32_t kEdgePx = 3;     // border of an edge type
constexpr int32_t kLinePx = 2;     // around a line

// The second flag word of a document (DOCUMENTSTR::viewFlags): master-page
// objects are not hit.
constexpr uint16_t kNoMasterHits = 0x0008;
// The view may select second-layer objects.
constexpr uint16_t kSecondLayer = 0x0800;

constexpr int32_t kToolText = 1, kToolSelect = 5, kToolCrop = 10, kToolGroup = 16, kToolRelation = 17;

// Status texts and cursors of the parts.
constexpr uint32_t kStatusSelect = 2417, kStatusMove = 2429, kStatusSize = 2430, kStatusWrap = 2431,
                   kStatusRotate = 2428;
constexpr uint32_t kCursorCrop = 2290;

// Bounds for walking lists that come from outside.
constexpr int32_t kMaxListWalk = 0x1000000;
constexpr int32_t kMaxMembers = 0x10000;

bool IsEdgeType(const OBJECTSTR* o, uint32_t edgeTypes) {
  return o->type < 32 && (edgeTypes & (1u << o->type)) != 0;
}

bool InRect(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void ShowCursor(uint32_t id) { gxSetCursor(gxLoadCursor(gxGetAppRes(), id)); }

void ShowToolCursor(VIEWSTR* view) {
  int32_t tool = view ? view->toolMode : kToolSelect;
  if (tool == kToolText) tool = kToolSelect;  // the text tool shows the select tool's arrow here
  gxSetCursor(winToolCursor(tool));
}

}  // namespace

int32_t objViewPixels(const VIEWSTR* view, int32_t pixels, int32_t vertical) {
  int32_t units = 0;
  if (view && view->dc) units = std::abs(vertical ? gxDdyToLdy(view->dc, pixels) : gxDdxToLdx(view->dc, pixels));
  else {
    // Without a context: the windows' resolution at the view's zoom.
    const int32_t zoom = view && view->zoom > 0 ? view->zoom : 1200;
    units = static_cast<int32_t>(int64_t{pixels} * zoom / gxWindowDpi());
  }
  return units > 0 ? units : 1;
}

int32_t objHitLine(VIEWSTR* view, OBJECTSTR* line, int32_t x, int32_t y) {
  if (!line) return HIT_MISS;
  const int32_t t = objViewPixels(view, kLinePx, 0);
  const int64_t px = x, py = y;
  if (px < int64_t{line->x} - t || px > int64_t{line->x} + line->width + t || py < int64_t{line->y} - t ||
      py > int64_t{line->y} + line->height + t)
    return HIT_MISS;
  POINT e[2];
  objGetLineEndpoints(line, e);
  const int64_t band = int64_t{static_cast<const LINEOBJSTR*>(line)->word} + 2 * t;
  int64_t dx = int64_t{e[1].x} - e[0].x, dy = int64_t{e[1].y} - e[0].y;
  if (std::llabs(dx) > std::llabs(dy)) {
    // Mostly horizontal: the line's y at the point's x.
    int64_t ox = px - e[0].x;
    if (dx < 0) dx = -dx, ox = -ox;
    const int64_t ly = ox * dy / dx + e[0].y;
    if (std::llabs(ly - py) >= band) return HIT_MISS;
  } else if (dy != 0) {
    int64_t oy = py - e[0].y;
    if (dy < 0) dy = -dy, oy = -oy;
    const int64_t lx = oy * dx / dy + e[0].x;
    if (std::llabs(lx - px) >= band) return HIT_MISS;
  } else if (std::llabs(px - e[0].x) >= band || std::llabs(py - e[0].y) >= band) {
    return HIT_MISS;  // a line of no length: only its point
  }
  if (std::llabs(px - e[0].x) < band && std::llabs(py - e[0].y) < band) return 2;
  if (std::llabs(px - e[1].x) < band && std::llabs(py - e[1].y) < band) return 6;
  return HIT_BODY;
}

int32_t objHitTestRotated(DOCUMENTSTR*, VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, int32_t textOnly) {
  if (!o) return HIT_MISS;
  const int32_t tol = objViewPixels(view, kZonePx, 0);
  const int32_t hs = objViewPixels(view, kHandlePx, 0);
  const int32_t showWrap = textOnly ? 0 : gxGetCfgInt(appSettingsKey, u"ShowWrap", 0);
  int32_t part = objHitHandles(o, x, y, hs, hs);
  if (!part && (o->state & OS_SELECTED) && objHandleKind(view, o) == 1) {
    // The rotation knob, placed the way the selection marks draw it:
    // turned with the object about its content's top-left corner.
    RECT r;
    objGetRotationRect(o, &r);
    POINT knob;
    int32_t size = 0;
    objRotationKnob(view ? view->dc : nullptr, &r, &knob, &size, 0);
    objRotatePoints(POINT{r.left, r.top}, &knob, 1, objGetRotation(o));
    const int64_t dx = int64_t{x} - knob.x, dy = int64_t{y} - knob.y;
    if (4 * (dx * dx + dy * dy) < int64_t{size} * size) part = HIT_ROTATE;
  }
  if (!part) part = objHitTestRotated(o, x, y, tol, hs, showWrap, textOnly);
  // A text effect's body is where its bent text (or the text's shadow)
  // lies, unless its frame is filled.
  if (part == HIT_BODY && o->type == OBJ_TEXTEFFECT && !objEffectOutlineHit(view, o, x, y)) part = HIT_MISS;
  // In the crop tool only a picture's handles crop; others move.
  if (view && view->toolMode == kToolCrop && o->type != OBJ_PICTURE && part >= HIT_HANDLE_FIRST &&
      part <= HIT_HANDLE_LAST)
    part = HIT_BODY;
  return part;
}

int32_t objHitTest(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, int32_t textOnly) {
  if (!o) return HIT_MISS;
  if (o->type == OBJ_LINE) return objHitLine(view, o, x, y);
  if (o->type == OBJ_CIRCTEXT) return objHitCircTextHandles(document, view, o, x, y);
  return objHitTestRotated(document, view, o, x, y, textOnly);
}

int32_t objSetPartCursor(VIEWSTR* view, OBJECTSTR* o, int32_t part) {
  int32_t cursor = 0, status = 0;
  if (view && view->toolMode == kToolCrop && o && o->type == OBJ_PICTURE) {
    if (part == HIT_BODY) {
      cursor = 2097;
      status = kStatusMove;
    } else if (part >= HIT_HANDLE_FIRST && part <= HIT_HANDLE_LAST) {
      cursor = kCursorCrop;
      status = kStatusSelect;
    } else {
      status = kStatusSelect;
    }
  } else {
    objPartCursor(o, part, &cursor, &status);
  }
  if (cursor) ShowCursor(static_cast<uint32_t>(cursor));
  else if (part == HIT_MISS || part == HIT_INLINE_BODY) ShowToolCursor(view);
  winSetStatusText(static_cast<uint32_t>(status));
  return part;
}

int32_t objSetHitCursor(VIEWSTR* view, OBJECTSTR* o, int32_t part, int32_t x, int32_t y) {
  if (o && o->type == OBJ_CIRCTEXT) return objCircTextCursor(view, o, part, x, y);
  return objSetPartCursor(view, o, part);
}

int32_t objHitTestWithCursor(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y,
                             int32_t textOnly) {
  const int32_t part = objHitTest(document, view, o, x, y, textOnly);
  objSetHitCursor(view, o, part, x, y);
  return part;
}

// ---------------------------------------------------------------------------
// Objects under a point

namespace {

int32_t HitPointDepth(VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, uint32_t edgeTypes, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return 0;
  const bool edgeType = IsEdgeType(o, edgeTypes);
  if (o->type == OBJ_GROUP || edgeType) {
    RECT r;
    objGetRect(o, &r, 2);
    const int32_t tx = objViewPixels(view, kEdgePx, 0), ty = objViewPixels(view, kEdgePx, 1);
    const RECT grown{r.left - tx, r.top - ty, r.right + tx, r.bottom + ty};
    if (InRect(grown, x, y)) {
      if (o->type == OBJ_GROUP) {
        // A group is hit exactly where one of its members is.
        int32_t n = 0;
        for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m && n < kMaxMembers; m = m->next, ++n)
          if (HitPointDepth(view, m, x, y, edgeTypes, depth + 1)) return 1;
        return 0;
      }
      // The inside of these types belongs to their text: only the border.
      return (x <= r.left || x >= r.right || y <= r.top || y >= r.bottom) ? 1 : 0;
    }
  }
  DOCUMENTSTR* d = view ? view->document : nullptr;
  return objHitTest(d, view, o, x, y, 0) != HIT_MISS ? 1 : 0;
}

// An object of the view's current design, block and layout that the view
// may select.
bool Selectable(VIEWSTR* view, OBJECTSTR* o) {
  if (!view) return true;
  if (o->design != view->design || o->block != view->block || o->layout != view->layout) return false;
  return mfObjectEditable(view, view->document, o) != 0;
}

}  // namespace

int32_t objHitPoint(VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, uint32_t edgeTypes) {
  return HitPointDepth(view, o, x, y, edgeTypes, 0);
}

OBJECTSTR* objHitList(VIEWSTR* view, OBJECTSTR* first, int32_t x, int32_t y, int32_t intoGroups, uint32_t edgeTypes,
                      OBJECTSTR* after) {
  OBJECTSTR* firstHit = nullptr;
  OBJECTSTR* found = nullptr;
  bool behind = after == nullptr;
  int32_t n = 0;
  for (OBJECTSTR* o = first; o && n < kMaxListWalk; o = o->next, ++n) {
    const bool hit = Selectable(view, o) && objHitPoint(view, o, x, y, edgeTypes) != 0;
    if (hit && !firstHit) firstHit = o;
    if (hit && behind) {
      found = o;
      break;
    }
    if (o == after) behind = true;
  }
  if (!found) return firstHit;  // wrapped round: the front-most hit as it is
  if (intoGroups && found->type == OBJ_GROUP) {
    OBJECTSTR* member = nullptr;
    n = 0;
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(found)->firstMember; m && n < kMaxMembers; m = m->next, ++n)
      if (objHitPoint(view, m, x, y, edgeTypes)) member = m;
    if (member) return member;
  }
  return found;
}

OBJECTSTR* objHitPage(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t x, int32_t y, uint32_t edgeTypes,
                      OBJECTSTR* after) {
  if (!d || !d->pages || page < 0 || page >= d->pageCount) return nullptr;
  const int32_t tool = view ? view->toolMode : 0;
  const int32_t intoGroups = tool == kToolGroup || tool == kToolRelation;
  OBJECTSTR* hit = objHitList(view, d->pages[page].firstObject, x, y, intoGroups, edgeTypes, after);
  if (hit) return hit;
  if ((d->viewFlags & kNoMasterHits) || !docPageShowsMaster(d, page)) return nullptr;
  return objHitList(view, objMasterFirstObject(d, page), x, y, 0, edgeTypes, after);
}

OBJECTSTR* objHitEntryList(VIEWSTR* view, TEXTSTORESTR* store, int32_t entry, int32_t x, int32_t y) {
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return nullptr;
  return objHitList(view, store->layout[entry].floating, x, y, 0, 0, nullptr);
}

OBJECTSTR* objOrTextHit(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y) {
  OBJECTSTR* o = objHitEntryList(view, store, entry, x, y);
  if (!o) {
    TEXTPOSSTR pos{};
    o = txtHitTestPoint(store, view, &pos, entry, x, y, nullptr, 0);
  }
  if (!o || o->type == OBJ_TABLE) return nullptr;
  RECT r;
  objGetOuterRect(o, &r);
  return InRect(r, x, y) ? o : nullptr;
}

OBJECTSTR* objUnderPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, uint32_t edgeTypes, int32_t cycle) {
  if (!view || !view->document) return nullptr;
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* found = nullptr;
  OBJECTSTR* current = view->currentObject;
  const bool textTool = view->toolMode >= 1 && view->toolMode <= 4;
  if (current && !(current->flags & OF_GROUP_MEMBER) && current->page == page &&
      ((textTool && view->selectionMode == 3) || view->selectedCount <= 1)) {
    int32_t part = objHitTest(d, view, current, x, y, 0);
    if (part == HIT_INLINE_BODY && IsEdgeType(current, edgeTypes)) part = HIT_MISS;
    if (part != HIT_MISS && !cycle) found = current;
  }
  if (!found && view->editStore) {
    TEXTSTORESTR* s = view->editStore;
    const int32_t entry = (s->flags & TS_KIND) == TS_KIND_MAIN ? page : 0;
    found = objOrTextHit(s, view, entry, x, y);
    if (found && IsEdgeType(found, edgeTypes)) found = nullptr;
  }
  if (!found) found = objHitPage(d, view, page, x, y, edgeTypes, cycle ? current : nullptr);
  if (view->dc) viewSetupPageDC(d->mainText, view, page, view->dc);
  return found;
}

OBJECTSTR* objUnderMouse(VIEWSTR* view, int32_t dx, int32_t dy, uint32_t edgeTypes) {
  if (!view || !view->document) return nullptr;
  const int32_t page = txtPageFromViewY(view, dy);
  int32_t x = dx, y = dy;
  if (!winDeviceToLogical(view->document->mainText, view, page, &x, &y)) return nullptr;
  return objUnderPoint(view, x, y, page, edgeTypes, 0);
}

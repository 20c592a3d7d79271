// Anchoring of group members and the group relation tool: see
// groupanchor.h.
#include "canvas/groupanchor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "canvas/groups.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

constexpr int32_t kWalkLimit = 1000000;
// Entries that refer to entries not yet placed place those first; a chain
// of references deeper than this (counted on through nested groups) reads
// the rest as they stand.
constexpr int32_t kMaxReferenceDepth = 64;
// The state byte's highlight bits: the pressed part (bits 1-3) and the
// reference part of the pressed edge's rule (bits 4-6).
constexpr uint8_t kPressedBits = 0x0E, kReferenceBits = 0x70;
// Hit reach of the relation tool: edges, and the centres during a drag
// (device pixels).
constexpr int32_t kEdgeReach = 3, kCentreReach = 10;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

GROUPSTR* GroupOf(OBJECTSTR* member) {
  if (!member || !(member->flags & OF_GROUP_MEMBER)) return nullptr;
  OBJECTSTR* g = member->previous;
  return g && g->type == OBJ_GROUP ? static_cast<GROUPSTR*>(g) : nullptr;
}

struct Box {
  int64_t x0, y0, x1, y1;
};

Box OuterBox(const OBJECTSTR* o) {
  return Box{o->x, o->y, int64_t{o->x} + o->width, int64_t{o->y} + o->height};
}

// The position of one edge from its rule (vertical: a top or bottom rule),
// the edge's current position and the centre offset (minus half the
// member's size for a left or top rule, plus half for a right or bottom
// one). A reference outside the table, or to an entry without a member,
// keeps the edge.
int64_t EdgeFrom(DOCUMENTSTR* d, GROUPSTR* g, GROUPANCHORSTR* table, int32_t count, const int32_t rule[3],
                 bool vertical, int64_t edge, int64_t centreOffset, int32_t depth) {
  const int32_t mode = rule[0], ref = rule[1], value = rule[2];
  int64_t at = edge;
  if (mode >= ANCHOR_START && mode <= ANCHOR_END && ref >= 0 && ref < count && table[ref].member &&
      GroupOf(table[ref].member) == g) {
    if (!table[ref].done && depth < kMaxReferenceDepth) objApplyMemberAnchors(d, g, table, count, ref);
    const Box r = OuterBox(table[ref].member);
    const int64_t lo = vertical ? r.y0 : r.x0, hi = vertical ? r.y1 : r.x1;
    if (mode == ANCHOR_START) at = lo;
    else if (mode == ANCHOR_END) at = hi;
    else at = (lo + hi) / 2 + centreOffset;
  }
  return at + value;
}

// The depth of the placement running, for the recursion through
// references (one application runs at a time, on the interface thread).
int32_t g_depth = 0;

}  // namespace

int32_t objAnchorCount(const GROUPSTR* g) {
  if (!g || !g->anchors || g->memberCount <= 0) return 0;
  const uint32_t room = vmSize(g->anchors) / sizeof(GROUPANCHORSTR);
  return static_cast<int32_t>(std::min<int64_t>(g->memberCount, room));
}

int32_t objHeightIsFixed(const OBJECTSTR* o) {
  if (!o || o->type != OBJ_TEXTFRAME) return 1;
  return (static_cast<const TEXTFRAMESTR*>(o)->heightMode & 7) == 0 ? 1 : 0;
}

int32_t objWidthIsFixed(const OBJECTSTR* o) {
  if (!o || o->type != OBJ_TEXTFRAME) return 1;
  return (static_cast<const TEXTFRAMESTR*>(o)->widthMode & 7) == 0 ? 1 : 0;
}

int32_t objFindAnchorEntry(const GROUPANCHORSTR* table, int32_t count, const OBJECTSTR* member) {
  if (!table || !member) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (table[i].member == member) return i;
  return -1;
}

void objApplyMemberAnchors(DOCUMENTSTR* d, GROUPSTR* g, GROUPANCHORSTR* table, int32_t count, int32_t index) {
  if (!table || index < 0 || index >= count) return;
  GROUPANCHORSTR& entry = table[index];
  entry.done = 1;
  OBJECTSTR* o = entry.member;
  // Only a member of this group is placed (a table read from a file may
  // name anything).
  if (!o || GroupOf(o) != g) return;
  int32_t rules[4][3];
  std::copy(&entry.rules[0][0], &entry.rules[0][0] + 12, &rules[0][0]);
  // A frame that fits its height (width) to its text keeps it.
  if (!objHeightIsFixed(o) && rules[1][0] != ANCHOR_SIZE) rules[3][0] = ANCHOR_SIZE;
  if (!objWidthIsFixed(o) && rules[0][0] != ANCHOR_SIZE) rules[2][0] = ANCHOR_SIZE;
  const Box start = OuterBox(o);
  const int64_t w = start.x1 - start.x0, h = start.y1 - start.y0;
  ++g_depth;
  Box b = start;
  b.x0 = EdgeFrom(d, g, table, count, rules[0], false, start.x0, -(w / 2), g_depth);
  b.x1 = EdgeFrom(d, g, table, count, rules[2], false, start.x1, w / 2, g_depth);
  b.y0 = EdgeFrom(d, g, table, count, rules[1], true, start.y0, -(h / 2), g_depth);
  b.y1 = EdgeFrom(d, g, table, count, rules[3], true, start.y1, h / 2, g_depth);
  --g_depth;
  if (rules[0][0] == ANCHOR_SIZE && rules[2][0] != ANCHOR_SIZE) b.x0 = b.x1 - w;
  if (rules[2][0] == ANCHOR_SIZE) b.x1 = b.x0 + w;
  if (rules[1][0] == ANCHOR_SIZE && rules[3][0] != ANCHOR_SIZE) b.y0 = b.y1 - h;
  if (rules[3][0] == ANCHOR_SIZE) b.y1 = b.y0 + h;
  if (b.x1 < b.x0) std::swap(b.x0, b.x1);
  if (b.y1 < b.y0) std::swap(b.y0, b.y1);
  // The member's frame may already stand where the rules put it.
  const Box now = OuterBox(o);
  if (b.x0 == now.x0 && b.y0 == now.y0 && b.x1 == now.x1 && b.y1 == now.y1) return;
  RECT r{Clamp32(b.x0), Clamp32(b.y0), Clamp32(b.x1), Clamp32(b.y1)};
  if (o->type == OBJ_LINE) {
    // The box of the end points, the line keeping its direction.
    const int32_t pw = static_cast<const LINEOBJSTR*>(o)->word;
    r.left = Clamp32(int64_t{r.left} + pw / 2);
    r.top = Clamp32(int64_t{r.top} + pw / 2);
    r.right = std::max(r.left, Clamp32(int64_t{r.right} - (pw - pw / 2)));
    r.bottom = std::max(r.top, Clamp32(int64_t{r.bottom} - (pw - pw / 2)));
    if (o->flags & OF_TYPE_8000) std::swap(r.left, r.right);
    if (o->flags & OF_TYPE_2000) std::swap(r.top, r.bottom);
    objResizeTo(d, o, POINT{r.left, r.top}, &r, 0, 0);
    return;
  }
  // The rules place the outer rectangle; the object is placed by its
  // content (the outer rectangle less the inner margins).
  r.left = Clamp32(int64_t{r.left} + o->marginLeft);
  r.top = Clamp32(int64_t{r.top} + o->marginTop);
  r.right = std::max(Clamp32(int64_t{r.left} + 1), Clamp32(int64_t{r.right} - o->marginRight));
  r.bottom = std::max(Clamp32(int64_t{r.top} + 1), Clamp32(int64_t{r.bottom} - o->marginBottom));
  // A member turned by a quarter turn is handed its unrotated content from
  // the turned content's origin corner.
  const int64_t cw = int64_t{r.right} - r.left, ch = int64_t{r.bottom} - r.top;
  switch (objGetRotation(o)) {
    case 9000: r = RECT{r.right, r.top, Clamp32(r.right + ch), Clamp32(r.top + cw)}; break;
    case 18000: r = RECT{r.right, r.bottom, Clamp32(r.right + cw), Clamp32(r.bottom + ch)}; break;
    case 27000: r = RECT{r.left, r.bottom, Clamp32(r.left + ch), Clamp32(r.bottom + cw)}; break;
    default: break;
  }
  objResizeTo(d, o, POINT{r.left, r.top}, &r, 0, 0);
}

int32_t objApplyGroupAnchors(DOCUMENTSTR* d, GROUPSTR* g) {
  const int32_t count = objAnchorCount(g);
  if (!count) return 0;
  // A member group placed by its own group's rules fits itself and applies
  // its own table inside this one: the depth counts on through nested
  // groups, so a deep nest places nothing further down once it is reached.
  if (g_depth >= kMaxReferenceDepth) return 0;
  GROUPANCHORSTR* table = g->anchors;
  for (int32_t i = 0; i < count; ++i) table[i].done = 0;
  // Every entry in index order, also one already placed for an entry that
  // refers to it: placed again, it reads the entries placed since.
  ++g_depth;
  for (int32_t i = 0; i < count; ++i) objApplyMemberAnchors(d, g, table, count, i);
  --g_depth;
  return 1;
}

// ---------------------------------------------------------------------------
// Setting and reading rules

int32_t objSetAnchorRule(VIEWSTR* view, OBJECTSTR* reference, int32_t referencePart, OBJECTSTR* anchored,
                         int32_t edge) {
  GROUPSTR* g = GroupOf(anchored);
  if (!view || !view->document || !g || edge < 1 || edge > 4) return 0;
  DOCUMENTSTR* d = view->document;
  viewInvalidateObject(view, g);
  if (!g->anchors) {
    if (g->memberCount <= 0) return 0;
    auto* table = static_cast<GROUPANCHORSTR*>(
        vpAlloc(d->pools[0], static_cast<uint32_t>(g->memberCount) * sizeof(GROUPANCHORSTR)));
    if (!table) return 0;
    objInitGroupAnchors(g, table, g->memberCount);
    g->anchors = table;
  }
  const int32_t count = objAnchorCount(g);
  const int32_t a = reference && GroupOf(reference) == g ? objFindAnchorEntry(g->anchors, count, reference) : -1;
  const int32_t b = objFindAnchorEntry(g->anchors, count, anchored);
  if (a < 0 || b < 0) return 0;
  // Edges 1 and 3 are horizontal, 2 and 4 vertical, as are parts 1-4.
  int32_t mode = -1;
  if (referencePart >= 1 && referencePart <= 4) {
    if (a != b) {
      mode = referencePart <= 2 ? ANCHOR_START : ANCHOR_END;
    } else if ((referencePart & 1) == (edge & 1)) {
      mode = referencePart == edge ? ANCHOR_KEEP : ANCHOR_SIZE;
    }
  } else if ((referencePart == 5 || referencePart == 6) && a != b) {
    mode = ANCHOR_CENTRE;
  }
  if (mode < 0) return 0;
  int32_t* rule = g->anchors[b].rules[edge - 1];
  rule[0] = mode;
  rule[1] = a;
  rule[2] = 0;
  objFitGroupToMembers(d, g);
  viewInvalidateObject(view, g);
  d->modified = 1;
  return 1;
}

OBJECTSTR* objGetAnchorRule(OBJECTSTR* member, int32_t edge, int32_t* part) {
  GROUPSTR* g = GroupOf(member);
  if (part) *part = 0;
  if (!g || !g->anchors || edge < 1 || edge > 4) return nullptr;
  const int32_t count = objAnchorCount(g);
  const int32_t i = objFindAnchorEntry(g->anchors, count, member);
  if (i < 0) return nullptr;
  const int32_t* rule = g->anchors[i].rules[edge - 1];
  const bool vertical = (edge & 1) == 0;
  int32_t p = 0;
  OBJECTSTR* target = nullptr;
  switch (rule[0]) {
    case ANCHOR_SIZE:
      target = member;
      p = edge <= 2 ? edge + 2 : edge - 2;
      break;
    case ANCHOR_START:
    case ANCHOR_CENTRE:
    case ANCHOR_END:
      if (rule[1] < 0 || rule[1] >= count) return nullptr;
      target = g->anchors[rule[1]].member;
      p = rule[0] == ANCHOR_START ? (vertical ? 2 : 1) : rule[0] == ANCHOR_END ? (vertical ? 4 : 3) : (vertical ? 6 : 5);
      break;
    default:
      return nullptr;
  }
  if (target && part) *part = p;
  return target;
}

// ---------------------------------------------------------------------------
// The relation tool

OBJECTSTR* objHitAnchorPart(VIEWSTR* view, OBJECTSTR* first, int32_t* x, int32_t* y, int32_t* part) {
  if (part) *part = 0;
  if (!view || !x || !y) return nullptr;
  const int32_t edge = viewDragState()->part;
  const bool dragging = edge >= 1 && edge <= 4;
  const int64_t px = objViewPixels(view, kEdgeReach, 0), py = objViewPixels(view, kEdgeReach, 1);
  const int64_t cx = objViewPixels(view, kCentreReach, 0), cy = objViewPixels(view, kCentreReach, 1);
  const int64_t X = *x, Y = *y;
  int32_t n = 0;
  for (OBJECTSTR* m = first; m && n < kWalkLimit; m = m->next, ++n) {
    const Box r = OuterBox(m);
    const int64_t midX = (r.x0 + r.x1) / 2, midY = (r.y0 + r.y1) / 2;
    const bool other = m != view->currentObject;
    int32_t hit = 0;
    int64_t sx = X, sy = Y;
    if (!dragging || (edge & 1)) {
      if (Y >= r.y0 && Y <= r.y1) {
        if (X >= r.x0 - px && X <= r.x0) {
          hit = ANCHOR_PART_LEFT, sx = r.x0, sy = midY;
        } else if (X >= r.x1 && X <= r.x1 + px) {
          hit = ANCHOR_PART_RIGHT, sx = r.x1, sy = midY;
        } else if (dragging && other && std::llabs(X - midX) <= cx) {
          hit = ANCHOR_PART_HCENTRE, sx = midX, sy = midY;
        }
      }
    }
    if (!hit && (!dragging || !(edge & 1))) {
      if (X >= r.x0 && X <= r.x1) {
        if (Y >= r.y0 - py && Y <= r.y0) {
          hit = ANCHOR_PART_TOP, sx = midX, sy = r.y0;
        } else if (Y >= r.y1 && Y <= r.y1 + py) {
          hit = ANCHOR_PART_BOTTOM, sx = midX, sy = r.y1;
        } else if (dragging && other && std::llabs(Y - midY) <= cy) {
          hit = ANCHOR_PART_VCENTRE, sx = midX, sy = midY;
        }
      }
    }
    if (hit) {
      *x = Clamp32(sx);
      *y = Clamp32(sy);
      if (part) *part = hit;
      return m;
    }
  }
  return nullptr;
}

namespace {

// Converts a device point to design units on the page of the view's
// current object when that object is a group member; false otherwise.
bool MemberPagePoint(VIEWSTR* view, int32_t* x, int32_t* y) {
  if (!view || !view->document || !x || !y) return false;
  OBJECTSTR* current = view->currentObject;
  if (!GroupOf(current)) return false;
  return winDeviceToLogical(view->document->mainText, view, current->page, x, y) != 0;
}

// The anchor hit test over the current object's group with the point
// already in design units; x and y move to the snapped point on a hit.
OBJECTSTR* HitMemberPoint(VIEWSTR* view, int32_t* x, int32_t* y, int32_t* part) {
  return objHitAnchorPart(view, GroupOf(view->currentObject)->firstMember, x, y, part);
}

}  // namespace

OBJECTSTR* viewHitAnchorPart(VIEWSTR* view, int32_t* x, int32_t* y, int32_t* part) {
  if (part) *part = 0;
  if (!MemberPagePoint(view, x, y)) return nullptr;
  return HitMemberPoint(view, x, y, part);
}

namespace {

void RubberLine(VIEWSTR* view) {
  const DRAGSTATESTR* s = viewDragState();
  if (view->dc)
    objDrawXorLine(view->dc, POINT{s->dragRect[0], s->dragRect[1]}, POINT{s->dragRect[2], s->dragRect[3]});
}

void SetCursor(uint32_t id) {
  gxSetCursor(id ? gxLoadCursor(gxGetAppRes(), id) : gxLoadCursor(nullptr, GX_IDC_ARROW));
}

// Clears highlight bits of a member and has it drawn again.
void Unmark(VIEWSTR* view, OBJECTSTR* o, uint8_t bits) {
  if (!o) return;
  o->state = static_cast<uint8_t>(o->state & ~bits);
  viewInvalidateObject(view, o);
}

}  // namespace

int32_t viewRelationToolMove(VIEWSTR* view, int32_t x, int32_t y) {
  if (!view || !view->document) return 0;
  DRAGSTATESTR* s = viewDragState();
  const bool dragging = s->view == view && s->part >= 1 && s->part <= 4;
  int32_t part = 0;
  // The rubber line follows the pointer over any point of the page, and
  // snaps to a part where one is hit.
  const bool onPage = MemberPagePoint(view, &x, &y);
  OBJECTSTR* m = onPage ? HitMemberPoint(view, &x, &y, &part) : nullptr;
  if (m && part) SetCursor((dragging ? ANCHOR_CURSOR_DRAG : ANCHOR_CURSOR_PART) + static_cast<uint32_t>(part - 1));
  else SetCursor(dragging ? static_cast<uint32_t>(ANCHOR_CURSOR_NONE) : 0u);
  if (dragging && onPage && (s->dragRect[2] != x || s->dragRect[3] != y)) {
    RubberLine(view);
    s->dragRect[2] = x;
    s->dragRect[3] = y;
    RubberLine(view);
  }
  return m ? part : 0;
}

int32_t viewRelationToolClick(VIEWSTR* view, int32_t x, int32_t y) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  // The edge being drawn is kept in the drag state's press part, which a
  // press in this tool leaves as it was.
  DRAGSTATESTR* s = viewDragState();
  if (s->view != view) {
    s->view = view;
    s->part = 0;
    s->pointer = nullptr;
  }
  const int32_t page = txtPageFromViewY(view, y);
  int32_t hx = x, hy = y, part = 0;
  // The point itself in design units (the drag's end); hx, hy the snapped one.
  int32_t px = x, py = y;
  OBJECTSTR* member = nullptr;
  if (MemberPagePoint(view, &px, &py)) {
    hx = px;
    hy = py;
    member = HitMemberPoint(view, &hx, &hy, &part);
  }
  if (!member || !part) {
    // The member under the point, with no part.
    int32_t lx = x, ly = y;
    member = nullptr;
    part = 0;
    PAGESTR* list = objPageRecord(d, page);
    if (list && winDeviceToLogical(d->mainText, view, page, &lx, &ly)) {
      OBJECTSTR* o = objHitList(view, list->firstObject, lx, ly, 1, 0, nullptr);
      if (o && (o->flags & OF_GROUP_MEMBER)) member = o;
      hx = lx;
      hy = ly;
    }
  }
  OBJECTSTR* current = view->currentObject;
  if (s->part >= 1 && s->part <= 4) {
    // The second press sets the rule of the edge being drawn.
    RubberLine(view);
    if (current) objSetAnchorRule(view, member, part, current, s->part);
    s->part = 0;
    Unmark(view, current, kPressedBits | kReferenceBits);
    auto* reference = static_cast<OBJECTSTR*>(s->pointer);
    if (reference && reference != current) {
      if (reference->state & OS_SELECTED) viewSelectObject(view, reference, 1);
      Unmark(view, reference, kPressedBits | kReferenceBits);
    }
    s->pointer = nullptr;
    SetCursor(0);
    return 1;
  }
  Unmark(view, current, kPressedBits | kReferenceBits);
  if (!member) return 0;
  member->state = static_cast<uint8_t>((member->state & ~kPressedBits) | ((part & 7) << 1));
  int32_t referencePart = 0;
  OBJECTSTR* reference = part ? objGetAnchorRule(member, part, &referencePart) : nullptr;
  if (reference) {
    uint8_t clear = kReferenceBits;
    if (reference != member) clear |= kPressedBits;
    reference->state = static_cast<uint8_t>((reference->state & ~clear) | ((referencePart & 7) << 4));
    if (reference == view->currentObject) viewInvalidateObject(view, reference);
    else viewSelectObject(view, reference, 0);
    if (reference != member) viewSelectObject(view, member, 1);
    s->pointer = reference;
  } else {
    if (member == view->currentObject) viewInvalidateObject(view, member);
    else viewSelectObject(view, member, 0);
    s->pointer = nullptr;
  }
  if (!part) return 0;
  // The drag of the pressed edge starts; centres are offered only to it.
  s->part = part;
  s->dragRect[0] = hx;
  s->dragRect[1] = hy;
  s->dragRect[2] = px;
  s->dragRect[3] = py;
  SetCursor(ANCHOR_CURSOR_NONE);
  RubberLine(view);
  return part;
}

void viewGroupToolSwitch(VIEWSTR* view, int32_t newTool, int32_t oldTool) {
  if (!view) return;
  const auto groupTool = [](int32_t t) { return t == 16 || t == 17; };
  DRAGSTATESTR* s = viewDragState();
  if (groupTool(newTool)) {
    if (s->view == view) s->part = 0;
    if (groupTool(oldTool)) return;
    OBJECTSTR* o = view->currentObject;
    OBJECTSTR* first = o && o->type == OBJ_GROUP ? static_cast<GROUPSTR*>(o)->firstMember : nullptr;
    viewSelectObject(view, nullptr, 0);
    if (first) viewSelectObject(view, first, 0);
    return;
  }
  // Leaving the relation tool mid-drag: the rubber line goes, the edge
  // stays recorded until a group tool is entered again.
  if (oldTool == 17 && s->view == view && s->part >= 1 && s->part <= 4) RubberLine(view);
}

// Grouping and ungrouping: see groups.h.
#include "canvas/groups.h"
#include "canvas/groupanchor.h"

#include <algorithm>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "text/framefit.h"

namespace {

constexpr int32_t kGroupMargin = 120;
constexpr int32_t kWalkLimit = 1000000;

bool InList(const PAGESTR* list, const OBJECTSTR* o) {
  int32_t n = 0;
  for (const OBJECTSTR* f = list->firstObject; f && n < kWalkLimit; f = f->next, ++n)
    if (f == o) return true;
  return false;
}

void SecondLayer(OBJECTSTR* o, bool on, int32_t depth) {
  if (on) o->flags |= OF_SECOND_LAYER;
  else o->flags &= ~static_cast<uint32_t>(OF_SECOND_LAYER);
  if (o->type != OBJ_GROUP || depth > OBJ_MAX_NESTING) return;
  int32_t n = 0;
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m && n < kWalkLimit; m = m->next, ++n)
    SecondLayer(m, on, depth + 1);
}

// Levels of objects inside objects that a group nest takes: 1 for an
// object, one more for each group around the deepest member.
int32_t NestLevels(const OBJECTSTR* o, int32_t depth) {
  if (o->type != OBJ_GROUP || depth > OBJ_MAX_NESTING) return 1;
  int32_t deepest = 0, n = 0;
  for (const OBJECTSTR* m = static_cast<const GROUPSTR*>(o)->firstMember; m && n < kWalkLimit; m = m->next, ++n)
    deepest = std::max(deepest, NestLevels(m, depth + 1));
  return 1 + deepest;
}

// The deepest nest a new group may hold: the document reader refuses
// records nested deeper than OBJ_MAX_NESTING, and a member's text may hold
// objects of its own one level further down.
constexpr int32_t kMaxGroupLevels = OBJ_MAX_NESTING - 1;

}  // namespace

void objSetGroupSecondLayer(OBJECTSTR* object, int32_t on) {
  if (object) SecondLayer(object, on != 0, 0);
}

int32_t objGroupSelection(VIEWSTR* view, int32_t kind, OBJECTSTR* kept, int32_t page) {
  if (!view || !view->document || (kept && kept->type != OBJ_GROUP)) return 0;
  DOCUMENTSTR* d = view->document;
  PAGESTR* list = objPageRecord(d, page);
  if (!list) return 0;
  std::vector<OBJECTSTR*> members;
  int32_t n = 0;
  for (OBJECTSTR* o = list->firstObject; o && n < kWalkLimit; o = o->next, ++n)
    if ((o->state & OS_SELECTED) && !(o->flags & OF_INLINE)) members.push_back(o);
  if (members.empty() || (!kept && members.size() < 2)) return 0;
  // A nest deeper than a saved document can hold is not made: the file
  // would not open again.
  int32_t levels = 0;
  for (const OBJECTSTR* o : members) levels = std::max(levels, NestLevels(o, 0));
  if (1 + levels > kMaxGroupLevels) return 0;
  RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const OBJECTSTR* o : members) {
    bounds.left = std::min(bounds.left, o->x);
    bounds.top = std::min(bounds.top, o->y);
    bounds.right = static_cast<int32_t>(std::max<int64_t>(bounds.right, int64_t{o->x} + o->width));
    bounds.bottom = static_cast<int32_t>(std::max<int64_t>(bounds.bottom, int64_t{o->y} + o->height));
  }
  GROUPSTR* g = static_cast<GROUPSTR*>(kept);
  if (!g) {
    g = static_cast<GROUPSTR*>(objAllocate(d, OBJ_GROUP));
    if (!g) return 0;
    objInitHeader(OBJ_GROUP, g, &bounds, page, kGroupMargin, nullptr);
    g->originX = bounds.left;
    g->originY = bounds.top;
    const OBJECTSTR* first = members.front();
    g->design = view->design >= 0 ? view->design : first->design;
    g->block = view->block >= 0 ? view->block : first->block;
    g->layout = first->layout;
    g->designFlags = first->designFlags;
    g->fieldNumber = 0;
  }
  // A new group goes to the head of the list. Undoing an ungrouping puts
  // the kept group back where it stood: its former members took its place
  // together, so it goes after the object in front of the first of them.
  OBJECTSTR* place = kept && kind == UNDO_REDO_UNGROUP ? members.front()->previous : nullptr;
  if (place && !InList(list, place)) place = nullptr;
  g->firstMember = nullptr;
  g->memberCount = 0;
  g->next = g->previous = nullptr;
  g->state = 0;
  if (!objLinkToPage(d, g, place, page, 0)) {
    if (!kept) objFree(d, g);
    return 0;
  }
  const bool second = std::all_of(members.begin(), members.end(),
                                  [](const OBJECTSTR* o) { return (o->flags & OF_SECOND_LAYER) != 0; });
  std::vector<OBJECTSTR*> entries;
  entries.reserve(members.size());
  for (OBJECTSTR* o : members) {
    // The object in front of it, as undo puts it back (null: the group).
    OBJECTSTR* before = o->previous == g ? nullptr : o->previous;
    entries.push_back(before);
    objUnlinkFromPage(d, o);
    // A generated object taken into a group changes its design by hand.
    mfMarkRowEdited(d, view, o);
    o->next = g->firstMember;
    o->previous = g;
    g->firstMember = o;
    o->flags |= OF_GROUP_MEMBER;
    o->state = 0;
    o->page = page;
    ++g->memberCount;
  }
  objSetGroupSecondLayer(g, second ? 1 : 0);
  docUndoGroupStep(view, kind, g, page, entries.data(), static_cast<int32_t>(entries.size()));
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, g, 0);
  objReflowAround(d, g);
  viewInvalidateObject(view, g);
  d->modified = 1;
  return 1;
}

int32_t objUngroup(VIEWSTR* view, OBJECTSTR* group, int32_t kind, OBJECTSTR* const* entries, int32_t count) {
  if (!view || !view->document || !group || group->type != OBJ_GROUP || (group->flags & OF_GROUP_MEMBER))
    return 0;
  DOCUMENTSTR* d = view->document;
  auto* g = static_cast<GROUPSTR*>(group);
  const int32_t page = g->page;
  PAGESTR* list = objPageRecord(d, page);
  if (!list || !InList(list, g)) return 0;
  // Without recorded places the members go where the group stood.
  OBJECTSTR* stood = g->previous;
  objReflowAround(d, g);
  viewInvalidateObject(view, g);
  objUnlinkFromPage(d, g);
  std::vector<OBJECTSTR*> members;
  int32_t i = count - 1;
  int32_t guard = 0;
  while (OBJECTSTR* m = g->firstMember) {
    if (++guard > kWalkLimit) break;
    OBJECTSTR* after = entries ? (i >= 0 ? entries[i] : nullptr) : stood;
    if (after && !InList(list, after)) after = nullptr;
    g->firstMember = m->next;
    m->flags &= ~static_cast<uint32_t>(OF_GROUP_MEMBER);
    m->next = m->previous = nullptr;
    if (!objLinkToPage(d, m, after, page, 0)) {
      // Back into the chain; the group goes back where it was.
      m->flags |= OF_GROUP_MEMBER;
      m->previous = g;
      m->next = g->firstMember;
      g->firstMember = m;
      objLinkToPage(d, g, stood && InList(list, stood) ? stood : nullptr, page, 0);
      return 0;
    }
    m->state = 0;
    members.push_back(m);
    --g->memberCount;
    --i;
  }
  g->memberCount = 0;
  viewSelectObject(view, nullptr, 0);
  bool first = true;
  for (OBJECTSTR* m : members) {
    viewSelectObject(view, m, first ? 0 : 1);
    first = false;
    objReflowAround(d, m);
    viewInvalidateObject(view, m);
  }
  // The step keeps the group; its members, the last of the chain first.
  std::reverse(members.begin(), members.end());
  docUndoGroupStep(view, kind, g, page, members.data(), static_cast<int32_t>(members.size()));
  d->modified = 1;
  return 1;
}

int32_t viewGroupCommand(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  if (view->selectedCount > 1) return objGroupSelection(view, UNDO_GROUP, nullptr, view->currentPage);
  OBJECTSTR* o = view->currentObject;
  if (view->selectedCount == 1 && o && o->type == OBJ_GROUP) return objUngroup(view, o, UNDO_UNGROUP, nullptr, 0);
  return 0;
}

// ---------------------------------------------------------------------------
// Fitting a group to its members

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

GROUPSTR* AsGroup(OBJECTSTR* o) { return o && o->type == OBJ_GROUP ? static_cast<GROUPSTR*>(o) : nullptr; }

// The union of the members' outer rectangles; false without members.
bool MemberUnion(const GROUPSTR* g, RECT* u) {
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  int32_t n = 0;
  for (const OBJECTSTR* m = g->firstMember; m && n < kWalkLimit; m = m->next, ++n) {
    l = std::min<int64_t>(l, m->x);
    t = std::min<int64_t>(t, m->y);
    r = std::max<int64_t>(r, int64_t{m->x} + m->width);
    b = std::max<int64_t>(b, int64_t{m->y} + m->height);
  }
  if (n == 0) return false;
  *u = RECT{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
  return true;
}

// The frame's new start (x or y) by a fit mode, for the old start and size,
// the new size and the union's start less the margin.
int32_t FitStart(int32_t mode, int32_t start, int32_t oldSize, int32_t newSize, int32_t follow) {
  const int64_t change = int64_t{newSize} - oldSize;
  switch (mode & 0x7F) {
    case GROUP_FIT_START: return start;
    case GROUP_FIT_CENTRE: return Clamp32(start - change / 2);
    case GROUP_FIT_END: return Clamp32(start - change);
    default: return follow;
  }
}

// One member's share of the limits: the whole limit with the fit byte's
// bit 7, else its own content extent plus the room the union leaves.
int32_t MemberLimit(int32_t limit, uint8_t fit, int64_t own, int64_t extra) {
  if (fit & GROUP_FIT_WHOLE_LIMIT) return limit;
  return Clamp32(own + extra);
}

void ApplyLimits(GROUPSTR* g, int32_t depth) {
  const int32_t W = g->valueD, H = g->valueE;
  if ((!W && !H) || depth > OBJ_MAX_NESTING) return;
  RECT u{};
  if (!MemberUnion(g, &u)) return;
  const int64_t extraW = std::max<int64_t>(0, int64_t{W} - (int64_t{u.right} - u.left));
  const int64_t extraH = std::max<int64_t>(0, int64_t{H} - (int64_t{u.bottom} - u.top));
  int32_t n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < kWalkLimit; m = m->next, ++n) {
    if (m->type != OBJ_TEXTFRAME && m->type != OBJ_GROUP) continue;
    const int64_t ownW = int64_t{m->width} - m->marginLeft - m->marginRight;
    const int64_t ownH = int64_t{m->height} - m->marginTop - m->marginBottom;
    const int32_t w = W ? MemberLimit(W, g->byteA, ownW, extraW) : 0;
    const int32_t h = H ? MemberLimit(H, g->byteB, ownH, extraH) : 0;
    if (m->type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(m);
      // A frame turned by an odd number of quarter turns lays its width
      // out along the page's height.
      const bool across = ((f->rotation / 9000) & 1) != 0;
      if (W) f->attrWords[across ? FRAMEW_HEIGHT_LIMIT : FRAMEW_WIDTH_LIMIT] = w;
      if (H) f->attrWords[across ? FRAMEW_WIDTH_LIMIT : FRAMEW_HEIGHT_LIMIT] = h;
    } else {
      auto* inner = static_cast<GROUPSTR*>(m);
      if (W) inner->valueD = w;
      if (H) inner->valueE = h;
      ApplyLimits(inner, depth + 1);
    }
  }
}

}  // namespace

void objApplyGroupContentLimits(OBJECTSTR* group) {
  if (GROUPSTR* g = AsGroup(group)) ApplyLimits(g, 0);
}

int32_t objFitGroupToMembers(DOCUMENTSTR* d, OBJECTSTR* group) {
  GROUPSTR* g = AsGroup(group);
  if (!g) return 0;
  if (g->flags & OF_TYPE_1000) return 1;  // this group's fit is running
  g->flags |= OF_TYPE_1000;
  if (g->anchors) objApplyGroupAnchors(d, g);
  RECT u{};
  if (MemberUnion(g, &u)) {
    g->originX = u.left;
    g->originY = u.top;
    const int32_t w = Clamp32(int64_t{u.right} - u.left + g->marginLeft + g->marginRight);
    const int32_t h = Clamp32(int64_t{u.bottom} - u.top + g->marginTop + g->marginBottom);
    g->x = FitStart(g->byteA, g->x, g->width, w, Clamp32(int64_t{u.left} - g->marginLeft));
    g->y = FitStart(g->byteB, g->y, g->height, h, Clamp32(int64_t{u.top} - g->marginTop));
    g->width = w;
    g->height = h;
    objDropWrapOutline(g);
    objApplyGroupContentLimits(g);
    if (int64_t{g->x} + g->marginLeft != g->originX || int64_t{g->y} + g->marginTop != g->originY)
      objRelayout(d, g, g->page, 0, 0, 1, 0);  // the members follow the frame
    else if ((g->flags & OF_GROUP_MEMBER) && g->previous)
      objFitGroupToMembers(d, g->previous);
  }
  g->flags &= ~static_cast<uint32_t>(OF_TYPE_1000);
  return 1;
}

int32_t objMoveGroupChildren(DOCUMENTSTR* d, OBJECTSTR* group, int32_t page, int32_t redraw) {
  GROUPSTR* g = AsGroup(group);
  if (!g) return 0;
  const int32_t ox = Clamp32(int64_t{g->x} + g->marginLeft), oy = Clamp32(int64_t{g->y} + g->marginTop);
  const int64_t dx = int64_t{ox} - g->originX, dy = int64_t{oy} - g->originY;
  g->originX = ox;
  g->originY = oy;
  if (page < 0) page = g->page;
  int32_t n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < kWalkLimit; m = m->next, ++n) {
    m->x = Clamp32(m->x + dx);
    m->y = Clamp32(m->y + dy);
    objSetPageIndex(m, page);
    objDropWrapOutline(m);
    objRelayout(d, m, page, 0, 0, 0, redraw);
  }
  return 1;
}

int32_t objAddGroupMember(OBJECTSTR* group, OBJECTSTR* object) {
  GROUPSTR* g = AsGroup(group);
  if (!g || !object || object == group) return 0;
  object->next = g->firstMember;
  object->previous = g;
  object->flags |= OF_GROUP_MEMBER;
  g->firstMember = object;
  objSetPageIndex(object, g->page);
  return 1;
}

int32_t objRemoveGroupMember(OBJECTSTR* group, OBJECTSTR* object, int32_t updateTable) {
  GROUPSTR* g = AsGroup(group);
  if (!g || !object) return 0;
  OBJECTSTR** link = &g->firstMember;
  int32_t index = 0;
  while (*link && *link != object && index < kWalkLimit) {
    link = &(*link)->next;
    ++index;
  }
  if (*link != object) return 0;
  *link = object->next;
  object->next = nullptr;
  object->flags &= ~static_cast<uint32_t>(OF_GROUP_MEMBER);
  if (!updateTable) return 1;
  if (GROUPANCHORSTR* table = g->anchors) {
    const int32_t count = objAnchorCount(g);
    const int32_t at = objFindAnchorEntry(table, count, object);
    if (at >= 0) {
      for (int32_t i = at; i + 1 < count; ++i) table[i] = table[i + 1];
      for (int32_t i = 0; i + 1 < count; ++i)
        for (auto& rule : table[i].rules)
          if (rule[1] >= at) --rule[1];
    }
  }
  object->previous = nullptr;
  if (g->memberCount > 0) --g->memberCount;
  return 1;
}

void objSetGroupDesignIds(OBJECTSTR* group, int32_t layout, int32_t design, int32_t block, uint32_t flagBits,
                          int32_t set) {
  GROUPSTR* g = AsGroup(group);
  if (!g) return;
  struct Walk {
    static void Members(GROUPSTR* g, int32_t layout, int32_t design, int32_t block, uint32_t bits, int32_t set,
                        int32_t depth) {
      if (depth > OBJ_MAX_NESTING) return;
      int32_t n = 0;
      for (OBJECTSTR* m = g->firstMember; m && n < kWalkLimit; m = m->next, ++n) {
        m->layout = layout;
        m->design = design;
        m->block = block;
        if (bits) {
          if (set) {
            m->designFlags |= bits;
          } else {
            m->designFlags &= ~bits;
            m->fieldNumber = 0;
          }
        }
        if (m->type == OBJ_GROUP) Members(static_cast<GROUPSTR*>(m), layout, design, block, bits, set, depth + 1);
      }
    }
  };
  Walk::Members(g, layout, design, block, flagBits, set, 0);
}

int32_t objInitGroupAnchors(OBJECTSTR* group, GROUPANCHORSTR* table, int32_t count) {
  if (!table || count < 0) return 0;
  const GROUPSTR* g = AsGroup(group);
  OBJECTSTR* m = g ? g->firstMember : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    table[i] = GROUPANCHORSTR{0, m, {{1, i, 0}, {1, i, 0}, {1, i, 0}, {1, i, 0}}};
    if (m) m = m->next;
  }
  return 1;
}

// Grouping and ungrouping: see groups.h.
#include "canvas/groups.h"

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

namespace {

constexpr int32_t kGroupMargin = 120;
constexpr int32_t kWalkLimit = 1000000;

bool InList(const PAGESTR* list, const OBJECTSTR* o) {
  int32_t n = 0;
  for (const OBJECTSTR* f = list->firstObject; f && n < kWalkLimit; f = f->next, ++n)
    if (f == o) return true;
  return false;
}

// The second-layer flag on a group and everything in it.
void SetSecondLayer(OBJECTSTR* o, bool on, int32_t depth) {
  if (on) o->flags |= OF_SECOND_LAYER;
  else o->flags &= ~static_cast<uint32_t>(OF_SECOND_LAYER);
  if (o->type != OBJ_GROUP || depth > 64) return;
  int32_t n = 0;
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m && n < kWalkLimit; m = m->next, ++n)
    SetSecondLayer(m, on, depth + 1);
}

}  // namespace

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
    o->next = g->firstMember;
    o->previous = g;
    g->firstMember = o;
    o->flags |= OF_GROUP_MEMBER;
    o->state = 0;
    o->page = page;
    ++g->memberCount;
  }
  SetSecondLayer(g, second, 0);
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

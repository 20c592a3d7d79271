// Design parts: the Show/Hide Items dialog over a design's fields, and the
// binding of objects to the parts of their design cell.
#include "designs/designparts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "canvas/groups.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/generate.h"
#include "designs/propchange.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/layoutset.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "kvos/trace.h"

namespace {

constexpr uint32_t kBound = OBJMARK_BOUND;
constexpr uint32_t kGenerated = OBJMARK_GENERATED;

// A negative design gives null here, while a negative block passes to mfBlock, which answers the
// layout's first block. Callers pass the null on: Lists and Entry both accept a missing row.
LABELDESIGNSTR* RowOf(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design) {
  BLOCKSTR* b = mfBlock(set, layout, block);
  return b && b->rows && design >= 0 && design < b->designCount ? &b->rows[design] : nullptr;
}

VIEWSTR* CurrentView(LAYOUTSETSTR* set) { return set && set->document ? winDocumentView(set->document) : nullptr; }

// The row's entry of field f (0-based), made when `document` is given.
MFFIELDSTR* Entry(DOCUMENTSTR* document, const MFDESIGNSTR* design, LABELDESIGNSTR* row, int32_t f) {
  // A null answer covers both a bad index and a field without an entry, and the callers read it
  // differently: the parts command takes it as shown, mfObjectPartShown as not shown, and
  // mfCheckMovedObject as not hidden.
  if (!design || !design->fields || f < 0 || f >= design->fieldCount || !row) return nullptr;
  return mfFindFieldEntry(document, &design->fields[f], row, nullptr);
}

bool Lists(const LABELDESIGNSTR* row, int32_t id) {
  for (int32_t i = 0; row && row->attached && i < row->attachedCount; ++i)
    if (row->attached[i] == id) return true;
  return false;
}

// Walks direct members only, so callers recurse for nested groups, and stops at the end of the
// chain or at memberCount, whichever comes first. The next pointer is read after f returns, so f
// must not unlink or free the member it is given.
template <typename F>
void EachMember(OBJECTSTR* group, F f) {
  auto* g = static_cast<GROUPSTR*>(group);
  int32_t n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < g->memberCount; m = m->next, ++n) f(m);
}

// Whether the designs of the scope (design -1: every row of the block) may
// be generated anew. Design generation marks the rows whose text the user
// formatted and asks before replacing one (dialog 1051); the rows go one at
// a time so that the user is asked once at most. The layout and accent
// stay, so the old designs are not kept as variations.
bool MayReplace(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design) {
  BLOCKSTR* b = mfBlock(set, layout, block);
  if (!b || !b->rows) return true;
  // Turns the scope into a half-open range: design -1 gives 0 to designCount, design 2 gives 2 to
  // 3. The loop also checks designCount, so a design past the end visits no row and counts as
  // agreed.
  const int32_t first = std::max(design, 0), end = design < 0 ? b->designCount : design + 1;
  for (int32_t r = first; r < end && r < b->designCount; ++r) {
    int32_t declined = 0;
    mfMarkRowsForRegen(set, layout, block, r, 0, 1, &declined);
    if (declined) return false;
    // Asked and answered yes: the other rows go without asking again.
    if (b->rows[r].flags & MFROW_EDITED) break;
  }
  return true;
}

}  // namespace

int32_t mfDesignPartsCommand(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!set || !document || !view) return 0;
  const int32_t layout = view->layout, blockIndex = view->block;
  BLOCKSTR* b = mfBlock(set, layout, blockIndex);
  MFDESIGNSTR* d = mfBlockDesign(set, layout, blockIndex);
  if (!b || !d || !b->rows || b->designCount <= 0) return 0;
  const bool shared = b->varyAll != 0;
  const int32_t rowIndex = shared ? 0 : view->design;
  if (rowIndex < 0 || rowIndex >= b->designCount) return 0;
  const int32_t fields = d->fields ? std::max(d->fieldCount, 0) : 0;
  // The dialog writes its result straight into the row's entries, so the flags are copied first.
  // The copy serves twice: to find which fields changed, and to put them back if the user keeps
  // the designs.
  std::vector<uint32_t> saved(static_cast<size_t>(fields));
  for (int32_t f = 0; f < fields; ++f) {
    const MFFIELDSTR* e = Entry(nullptr, d, &b->rows[rowIndex], f);
    saved[static_cast<size_t>(f)] = e ? e->flags : MFFIELD_SHOWN;
  }
  int32_t picked = 0;
  int32_t* selection =
      mfDesignPartsDialog(owner, d, b, document, &b->rows[rowIndex], MFFIELD_SHOWN, 1, view->field, &picked);
  if (!selection) return 0;
  // Only null or not null matters here, since the choice itself is already in the row's entries.
  vmFree(selection);
  LABELDESIGNSTR* row = &b->rows[rowIndex];
  bool hiddenEntry = false;
  for (int32_t f = 0; f < fields; ++f) {
    const MFFIELDSTR* e = Entry(nullptr, d, row, f);
    const uint32_t now = e ? e->flags : MFFIELD_SHOWN;
    // The exclusive or leaves the shown bit set only for a field that changed sides. A field saved
    // as shown and now without the bit adds MFBLK_HIDDEN; the reverse adds MFBLK_SHOWN.
    if ((now ^ saved[static_cast<size_t>(f)]) & MFFIELD_SHOWN)
      b->flags |= (now & MFFIELD_SHOWN) ? MFBLK_SHOWN : MFBLK_HIDDEN;
    if (e && !(e->flags & MFFIELD_SHOWN)) hiddenEntry = true;
  }
  // Once some part was switched on, a part that is still hidden is noted as well, even if this
  // dialog did not change it.
  if (hiddenEntry && (b->flags & MFBLK_SHOWN)) b->flags |= MFBLK_HIDDEN;
  // The question comes before the other rows are touched, so a refusal has only this one row's
  // field states to restore.
  if (MayReplace(set, layout, blockIndex, shared ? -1 : rowIndex)) {
    // Row 0 was the one edited; its part states must reach the other rows before the loop below
    // generates them from their own entries.
    if (shared) mfSyncPartStates(document, b->rows, b->designCount, 0, b, d);
    // Generation replaces objects that may be selected, so the selection is dropped first and made
    // anew afterwards.
    viewSelectAll(view, 0);
    const int32_t first = shared ? 0 : rowIndex, end = shared ? b->designCount : rowIndex + 1;
    for (int32_t r = first; r < end; ++r) mfRebuildDesignRow(set, document, view, blockIndex, r, 0, 0);
    // The object tools hide the selection display while the cell's object
    // is chosen: it comes back with the new selection.
    if (!mfSelectDesignCell(set, view, 1, 1)) mfResetDesignSelection(view);
    else winShowSelectionIfAny(view, 1);
    return 1;
  }
  // The designs stay: every field's state as it was.
  for (int32_t f = 0; f < fields; ++f) {
    const uint32_t was = saved[static_cast<size_t>(f)];
    MFFIELDSTR* e = Entry(nullptr, d, row, f);
    // A missing entry already means shown, so one is made only when the saved flags say something
    // else.
    if (!e && was != MFFIELD_SHOWN) e = Entry(document, d, row, f);
    if (e) e->flags = was;
  }
  return 0;
}

int32_t mfSyncAttachedItems(DOCUMENTSTR*, LABELDESIGNSTR* target, const int32_t* items, int32_t count,
                            BLOCKSTR* block) {
  if (!target) return 0;
  if (!items) count = 0;
  count = std::max(count, 0);
  uint32_t gained = 0;
  // The ids are hidden items, so an id leaving the list is a part switched on. With target -3, -5
  // and source -5, -7, the loss of -3 sets MFBLK_SHOWN and the new -7 sets MFBLK_HIDDEN.
  for (int32_t i = 0; i < target->attachedCount && target->attached; ++i)
    if (!std::count(items, items + count, target->attached[i])) gained |= MFBLK_SHOWN;
  for (int32_t i = 0; i < count; ++i)
    if (!Lists(target, items[i])) gained |= MFBLK_HIDDEN;
  if (block) block->flags |= gained;
  if (count == 0) {
    vmFree(target->attached);
    target->attached = nullptr;
    target->attachedCount = 0;
    return 0;
  }
  const uint32_t bytes = static_cast<uint32_t>(sizeof(int32_t)) * static_cast<uint32_t>(count);
  // The copy is made before the old list is freed: a failed allocation leaves the target's list
  // whole, and items may even be the target's own list.
  auto* copy = static_cast<int32_t*>(vmAlloc(bytes, 0));
  if (!copy) return -1;
  std::memcpy(copy, items, bytes);
  vmFree(target->attached);
  target->attached = copy;
  target->attachedCount = count;
  return 0;
}

int32_t mfObjectPartShown(LAYOUTSETSTR* set, OBJECTSTR* object) {
  if (!object) return 0;
  const int32_t part = object->fieldNumber;
  LABELDESIGNSTR* row = RowOf(set, object->layout, object->block, object->design);
  // Tested before the group case, so a group standing for an attached item is judged as a whole by
  // its own id. Without a row nothing hides the item and the answer is 1.
  if (part < 0) return Lists(row, part) ? 0 : 1;
  if (object->type == OBJ_GROUP) {
    int32_t any = 0;
    // Combining with a bitwise or visits every member even after one is shown, so each member's
    // out-of-range field number is reset too.
    EachMember(object, [&](OBJECTSTR* m) { any |= mfObjectPartShown(set, m); });
    return any;
  }
  if (part == 0) return 0;
  const MFDESIGNSTR* d = mfBlockDesign(set, object->layout, object->block);
  // Parts count from 1 and entries from 0: with three fields, part 3 is valid and reads entry 2,
  // while part 4 is reset.
  if (!d || !d->fields || part > d->fieldCount) {
    object->fieldNumber = 0;
    return 0;
  }
  const MFFIELDSTR* e = Entry(nullptr, d, row, part - 1);
  return e && (e->flags & MFFIELD_SHOWN) ? 1 : 0;
}

int32_t mfClearObjectBinding(OBJECTSTR* object, int32_t all) {
  if (!object) return 0;
  object->flags &= ~uint32_t{OF_SECOND_LAYER};
  object->designFlags &= ~kGenerated;
  if (all) {
    object->fieldNumber = 0;
    object->designFlags &= ~kBound;
  }
  if (object->type == OBJ_GROUP) EachMember(object, [all](OBJECTSTR* m) { mfClearObjectBinding(m, all); });
  return 0;
}

// Unlike mfClearObjectBinding, this leaves the generated mark and the second-layer flag alone;
// mfRebindObject calls that one first to remove them.
int32_t mfUnbindObject(OBJECTSTR* object) {
  if (!object) return 0;
  object->fieldNumber = 0;
  object->designFlags &= ~kBound;
  if (object->type == OBJ_TEXTFRAME) {
    if (TEXTSTORESTR* story = static_cast<TEXTFRAMESTR*>(object)->store) story->storedValue = 0;
  } else if (object->type == OBJ_GROUP) {
    EachMember(object, [](OBJECTSTR* m) { mfUnbindObject(m); });
  }
  return 0;
}

int32_t mfBindObject(LAYOUTSETSTR* set, OBJECTSTR* object, int32_t) {
  if (!set || !object) return 0;
  VIEWSTR* view = CurrentView(set);
  // Without a view the object keeps the cell it already carries, and the lookups below use that
  // one.
  if (view) {
    object->design = view->design;
    object->block = view->block;
    object->layout = view->layout;
  }
  BLOCKSTR* b = mfBlock(set, object->layout, object->block);
  MFDESIGNSTR* d = mfBlockDesign(set, object->layout, object->block);
  if (!b || !d) return 0;
  LABELDESIGNSTR* row = RowOf(set, object->layout, object->block, object->design);
  if (object->fieldNumber != 0 && row) row->flags |= MFROW_EDITED;
  if (b->varyAll && row) {
    mfSyncPartStates(set->document, b->rows, b->designCount, object->design, b, d);
    // The object's own row is skipped because it is the source of the part states; only the others
    // are generated to match it.
    for (int32_t r = 0; r < b->designCount; ++r)
      if (r != object->design) mfRebuildDesignRow(set, set->document, view, object->block, r, 0, 0);
  }
  return 1;
}

int32_t mfBindObjectTree(LAYOUTSETSTR* set, OBJECTSTR* object, int32_t flag) {
  if (!object) return 0;
  if (object->type == OBJ_GROUP && object->fieldNumber >= 0) {
    int32_t ok = 1;
    // Every member is bound even after one fails; the result is 1 only if all succeeded.
    EachMember(object, [&](OBJECTSTR* m) { ok &= mfBindObjectTree(set, m, flag); });
    return ok;
  }
  return mfBindObject(set, object, flag);
}

int32_t mfBindNewObject(DOCUMENTSTR* document, VIEWSTR*, OBJECTSTR* object) {
  if (!document || document->documentKind != DOCKIND_LABEL || !document->layoutSet || !object) return 0;
  // The result is dropped, so an object in a cell without a block or adaptive design still gives
  // 1.
  mfBindObjectTree(document->layoutSet, object, 0);
  return 1;
}

int32_t mfCheckMovedObject(LAYOUTSETSTR* set, OBJECTSTR* object) {
  if (!set || !object) return 1;
  // The object takes the current cell before any question is asked, and keeps it when the answer
  // is 0.
  if (VIEWSTR* view = CurrentView(set)) {
    object->design = view->design;
    object->block = view->block;
    object->layout = view->layout;
  }
  BLOCKSTR* b = mfBlock(set, object->layout, object->block);
  if (!b || !b->varyAll) return 1;
  LABELDESIGNSTR* row = RowOf(set, object->layout, object->block, object->design);
  const int32_t part = object->fieldNumber;
  bool hidden = false;
  if (part > 0) {
    const MFFIELDSTR* e = Entry(nullptr, mfBlockDesign(set, object->layout, object->block), row, part - 1);
    hidden = e && !(e->flags & MFFIELD_SHOWN);
  } else if (part < 0) {
    hidden = Lists(row, part);
  }
  if (!hidden) return 1;
  b->flags |= MFBLK_SHOWN;
  // Passes -1 because a block that shares its parts regenerates all its rows, so text formatted in
  // any of them counts.
  return MayReplace(set, object->layout, object->block, -1) ? 1 : 0;
}

int32_t mfCheckMovedObjectTree(LAYOUTSETSTR* set, OBJECTSTR* object) {
  if (!object) return 1;
  if (object->type == OBJ_GROUP && object->fieldNumber >= 0) {
    int32_t ok = 1;
    EachMember(object, [&](OBJECTSTR* m) {
      // Stops at the first refusal, so that the user is not asked again for the remaining members.
      if (ok) ok = mfCheckMovedObjectTree(set, m);
    });
    return ok;
  }
  return mfCheckMovedObject(set, object);
}

int32_t mfBindTakenObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object) {
  if (!document || document->documentKind != DOCKIND_LABEL || !object) return 0;
  if (!view) view = winDocumentView(document);
  if (!view) return 0;
  object->design = view->design;
  object->block = view->block;
  object->layout = view->layout;
  return 1;
}

int32_t mfRebindObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object) {
  if (!document || document->documentKind != DOCKIND_LABEL || !object) return 0;
  LAYOUTSETSTR* set = document->layoutSet;
  if (!view) view = winDocumentView(document);
  // Kept before the view's cell overwrites them, as the test below needs to know whether the
  // object stayed in its own row.
  const int32_t block = object->block, design = object->design;
  const bool bound = (object->designFlags & kBound) != 0;
  if (view) {
    object->design = view->design;
    object->block = view->block;
    object->layout = view->layout;
  }
  // A moved or copied object is no longer what generation made (it stays
  // when the design is made again); its binding is decided below.
  mfClearObjectBinding(object, 0);
  // The part is looked up in the cell just assigned. A part that is already shown there fails the
  // test, so a copy beside it becomes a plain object.
  if (object->block == block && object->design == design && bound && !mfObjectPartShown(set, object)) {
    if (!mfCheckMovedObjectTree(set, object)) return 1;
    // When the cell has no block or adaptive design the binding fails and control falls through to
    // the unbinding.
    if (mfBindObjectTree(set, object, 0)) return 0;
  }
  mfUnbindObject(object);
  return 0;
}

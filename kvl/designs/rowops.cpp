// Inserting, copying and deleting the design rows of a block: the row
// array, the objects of each design (their design numbers and pages follow
// their row) and the document's pages change together. Linked blocks of a
// layout keep equal row counts.
#include <cstring>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"

// Text engine: a copy of an object into a document.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);

namespace {

// Memory comes from the document's main pool when there is one, else from vmAlloc. Callers clear
// or fill it themselves, and blocks of either origin are released here with vmFree.
void* Alloc(DOCUMENTSTR* d, uint32_t n) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  return pool ? vpAlloc(pool, n) : vmAlloc(n, 1);
}

// True with a null result for an empty list, so false can mean one thing, that memory ran out. The
// count is not handed over; the caller sets it.
template <typename T>
bool CloneInts(DOCUMENTSTR* d, T** out, const T* from, int32_t count) {
  *out = nullptr;
  if (!from || count <= 0) return true;
  *out = static_cast<T*>(Alloc(d, static_cast<uint32_t>(sizeof(T)) * static_cast<uint32_t>(count)));
  if (!*out) return false;
  std::memcpy(*out, from, sizeof(T) * static_cast<size_t>(count));
  return true;
}

int32_t SidesOf(LAYOUTSETSTR* set, int32_t layout) {
  const int32_t s = stkLayoutSides(set, layout);
  return s < 1 ? 1 : s;
}

// The page of a design side (sides from 0) on the design pages, and the
// top-left corner of its label there.
int32_t DesignPage(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side) {
  // The side code is 0x4 with the side counted from 1 in the low bits: side 0 gives 5 and side 1
  // gives 6, the codes mfCopyRowObjects passes as well.
  return stkDesignPageIndex(set, block, design, 0x4 | (side + 1), layout);
}

POINT LabelOrigin(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side) {
  RECT r{};
  stkLabelRect(set, block, design, 0x4 | (side + 1), 0, &r, nullptr, layout);
  return POINT{r.left, r.top};
}

// The design number of a group's members follows the group's.
void SetMemberIds(OBJECTSTR* object, int32_t depth = 0) {
  // The page walk in MoveDesignObjects follows the next links of top-level objects, so members
  // reached through firstMember have to be renumbered here. The depth limit ends the recursion on
  // groups nested too deeply.
  if (object->type != OBJ_GROUP || depth >= OBJ_MAX_NESTING) return;
  for (OBJECTSTR* m = static_cast<GROUPSTR*>(object)->firstMember; m; m = m->next) {
    m->layout = object->layout;
    m->block = object->block;
    m->design = object->design;
    SetMemberIds(m, depth + 1);
  }
}

// Moves the objects of design `from` of the cell to design `to`: new design
// number, shifted by the difference of the label origins, re-laid out onto
// the new design's page. Within a page from the last object to the first.
void MoveDesignObjects(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t from, int32_t to) {
  DOCUMENTSTR* d = set->document;
  for (int32_t side = 0; side < SidesOf(set, layout); ++side) {
    const int32_t oldPage = DesignPage(set, layout, block, from, side);
    const int32_t newPage = DesignPage(set, layout, block, to, side);
    // A side without a page in the document has no objects to move. The new page is not tested, so
    // the caller must have added it beforehand, as mfInsertDesignRows does.
    if (oldPage < 0 || oldPage >= d->pageCount) continue;
    const POINT a = LabelOrigin(set, layout, block, from, side);
    const POINT b = LabelOrigin(set, layout, block, to, side);
    OBJECTSTR* o = d->pages[oldPage].firstObject;
    while (o && o->next) o = o->next;
    while (o) {
      // The neighbour is read first, because objRelayout may put the object on another page and so
      // change its links.
      OBJECTSTR* before = o->previous;
      if (o->layout == layout && o->block == block && o->design == from) {
        o->design = to;
        // The object keeps its place within the label: with origins at y 200 and y 500, an object
        // at y 230 goes to y 530.
        o->x += b.x - a.x;
        o->y += b.y - a.y;
        SetMemberIds(o);
        objRelayout(d, o, newPage, 1, 0, 0, 0);
      }
      o = before;
    }
  }
}

// Pages that every layout's blocks need: designs times sides, at least one.
int32_t PagesNeeded(LAYOUTSETSTR* set) {
  int32_t most = 1;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t j = 0; set->blocks[n] && j < LAYOUT_MAX_BLOCKS; ++j) {
      const BLOCKSTR& b = set->blocks[n][j];
      if (b.designCount <= 0) continue;
      // The last side of a block's last design gives its highest page index, and one more is the
      // page count: index 7 means 8 pages. Taking the largest over all layouts keeps pages that
      // another layout or block still uses.
      const int32_t last = DesignPage(set, n, j, b.designCount - 1, SidesOf(set, n) - 1) + 1;
      if (last > most) most = last;
    }
  return most;
}

// Drops pages past `keep` from the end while they hold no object.
void TrimPages(DOCUMENTSTR* d, int32_t keep) {
  // Counting stops at the first page from the end that holds an object, so empty pages before it
  // stay. With 10 pages, keep 4 and an object on page index 6, the count goes from 10 to 7.
  int32_t count = d->pageCount;
  while (count > keep && !d->pages[count - 1].firstObject) --count;
  if (count == d->pageCount) return;
  // The main text's layout table must match the page count, so it is resized first; when that
  // fails, the pages stay as they were.
  if (d->mainText && (d->mainText->flags & TS_KIND) == TS_KIND_MAIN) {
    if (!objResizeLayoutTable(d->mainText, count)) return;
  }
  d->pageCount = count;
}

// Links, overrides and collage lists of the side are left alone; a reset touches just these three
// members.
void ResetSide(LABELSIDESTR* side) {
  side->flags = MFSIDE_DEFAULT_FLAGS;
  side->scale = 100;
  side->zoom = 100;
}

// Frees a row's field list (names and values by kind).
void FreeFields(DOCUMENTSTR* d, LABELDESIGNSTR* row) {
  // The list is lent to an otherwise empty row, so that mfFreeDesignRow, which knows how to free
  // values by kind, releases the fields and nothing else of the real row. The real row's pointer
  // is then cleared so that it cannot be freed twice.
  LABELDESIGNSTR fieldsOnly{};
  fieldsOnly.fields = row->fields;
  fieldsOnly.fieldCount = row->fieldCount;
  mfInitDesignSide(&fieldsOnly.sides[0]);
  mfInitDesignSide(&fieldsOnly.sides[1]);
  mfFreeDesignRow(d, &fieldsOnly);
  row->fields = nullptr;
  row->fieldCount = 0;
}

// A deep copy of a field list (the copy of a row with only its fields).
bool CloneFields(DOCUMENTSTR* d, const LABELDESIGNSTR* from, MFFIELDSTR** out) {
  *out = nullptr;
  // An empty list is a success with a null result, which is why the callers set the field count to
  // 0 when they get null.
  if (from->fieldCount <= 0 || !from->fields) return true;
  LABELDESIGNSTR src{};
  src.fields = from->fields;
  src.fieldCount = from->fieldCount;
  LABELDESIGNSTR copy{};
  if (!mfCloneDesignRow(d, &copy, &src)) return false;
  *out = copy.fields;
  // The list now belongs to the caller, so it is taken out of the temporary row before that row is
  // freed.
  copy.fields = nullptr;
  copy.fieldCount = 0;
  mfFreeDesignRow(d, &copy);
  return true;
}

// Copies a chain in order, all or nothing: when one object cannot be copied, those already made
// are freed and the result is null.
bool CloneChain(DOCUMENTSTR* d, OBJECTSTR** out, OBJECTSTR* from) {
  *out = nullptr;
  OBJECTSTR* last = nullptr;
  for (OBJECTSTR* o = from; o; o = o->next) {
    OBJECTSTR* c = txtCloneObject(d, d, o, 1);
    if (!c) {
      txtFreeObjectChain(d, *out);
      *out = nullptr;
      return false;
    }
    c->next = nullptr;
    c->previous = last;
    if (last)
      last->next = c;
    else
      *out = c;
    last = c;
  }
  return true;
}

// Works as FreeFields does, with a temporary row that holds nothing but the variations.
void FreeVariations(DOCUMENTSTR* d, LABELDESIGNSTR* row) {
  LABELDESIGNSTR only{};
  only.variations = row->variations;
  only.variationCount = row->variationCount;
  mfInitDesignSide(&only.sides[0]);
  mfInitDesignSide(&only.sides[1]);
  mfFreeDesignRow(d, &only);
  row->variations = nullptr;
  row->variationCount = 0;
}

// On failure the part already copied stays in `to`, which owns it. The caller must then free `to`
// with mfFreeDesignRow, as mfCopyRowData does with its temporary row.
bool CloneVariations(DOCUMENTSTR* d, const LABELDESIGNSTR* from, LABELDESIGNSTR* to) {
  to->variations = nullptr;
  to->variationCount = 0;
  if (from->variationCount <= 0 || !from->variations) return true;
  auto* v = static_cast<MFVARIATIONSTR*>(Alloc(d, sizeof(MFVARIATIONSTR) * static_cast<uint32_t>(from->variationCount)));
  if (!v) return false;
  // The array is cleared and attached to `to` before it is filled, so that after a failure the
  // entries not yet reached read as empty when the row is freed. The entry and slot arrays below
  // follow the same rule.
  std::memset(v, 0, sizeof(MFVARIATIONSTR) * static_cast<size_t>(from->variationCount));
  to->variations = v;
  to->variationCount = from->variationCount;
  for (int32_t i = 0; i < from->variationCount; ++i) {
    const MFVARIATIONSTR& f = from->variations[i];
    MFVARIATIONSTR& t = v[i];
    // The assignment brings over the plain members but also the source's pointers. These are
    // cleared at once, since freeing a half-made copy would otherwise release objects the source
    // still owns.
    t = f;
    t.frontObjects = t.backObjects = nullptr;
    t.entries = nullptr;
    t.entryCount = 0;
    if (!CloneChain(d, &t.frontObjects, f.frontObjects) || !CloneChain(d, &t.backObjects, f.backObjects)) return false;
    if (f.entryCount <= 0 || !f.entries) continue;
    t.entries = static_cast<MFVARENTRYSTR*>(Alloc(d, sizeof(MFVARENTRYSTR) * static_cast<uint32_t>(f.entryCount)));
    if (!t.entries) return false;
    std::memset(t.entries, 0, sizeof(MFVARENTRYSTR) * static_cast<size_t>(f.entryCount));
    t.entryCount = f.entryCount;
    for (int32_t e = 0; e < f.entryCount; ++e) {
      t.entries[e].selection = f.entries[e].selection;
      const int32_t slots = f.entries[e].slotCount;
      if (slots <= 0 || !f.entries[e].slots) continue;
      auto* s = static_cast<MFFORMATSLOTSTR*>(Alloc(d, sizeof(MFFORMATSLOTSTR) * static_cast<uint32_t>(slots)));
      if (!s) return false;
      std::memset(s, 0, sizeof(MFFORMATSLOTSTR) * static_cast<size_t>(slots));
      t.entries[e].slots = s;
      t.entries[e].slotCount = slots;
      for (int32_t k = 0; k < slots; ++k) {
        s[k].count = f.entries[e].slots[k].count;
        if (!CloneInts(d, &s[k].formats, f.entries[e].slots[k].formats, s[k].count)) return false;
      }
    }
  }
  return true;
}

}  // namespace

// More than a query: when the blocks of the view's layout (layout 0 without a view) have different
// row counts, the set's linked switch is cleared. Ask before changing several blocks in turn,
// because halfway through the counts differ and a call could unlink them.
int32_t mfBlocksLinked(LAYOUTSETSTR* set) {
  if (!set || !set->linked) return 0;
  // During a layout selection or for a set from a template the counts are not compared, so the
  // switch stands as it is.
  if (set->selectLayoutNesting > 0 || set->fromTemplate) return 1;
  const VIEWSTR* view = set->document ? winDocumentView(set->document) : nullptr;
  const int32_t layout = view && view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || !set->blocks[layout]) return 1;
  const int32_t blocks = stkBlockCount(set, layout);
  // Each block is compared with block 0: counts of 5, 5 and 4 part at the third block.
  for (int32_t j = 1; j < blocks && j < LAYOUT_MAX_BLOCKS; ++j)
    if (set->blocks[layout][j].designCount != set->blocks[layout][0].designCount) {
      // Blocks that went apart stay apart.
      set->linked = 0;
      return 0;
    }
  return 1;
}

// `to` is expected to be a plain copy of `from`, with the counts already in place. Its list
// pointers are overwritten without being freed, so lists of its own must be released before the
// call. On failure all three lists are null and their counts 0.
int32_t mfCopySideLists(DOCUMENTSTR* document, LABELSIDESTR* to, const LABELSIDESTR* from) {
  to->collageFiles = nullptr;
  to->collageOrder = nullptr;
  to->collagePattern = nullptr;
  bool ok = true;
  if (from->collageFileCount > 0 && from->collageFiles) {
    to->collageFiles =
        static_cast<char16_t**>(Alloc(document, sizeof(char16_t*) * static_cast<uint32_t>(from->collageFileCount)));
    ok = to->collageFiles != nullptr;
    // The cleanup below walks the whole array, so names not yet copied must read as null.
    if (ok) std::memset(to->collageFiles, 0, sizeof(char16_t*) * static_cast<size_t>(from->collageFileCount));
    for (int32_t i = 0; ok && i < from->collageFileCount; ++i)
      if (from->collageFiles[i] && !(to->collageFiles[i] = mfDupText(document, from->collageFiles[i]))) ok = false;
  }
  ok = ok && CloneInts(document, &to->collageOrder, from->collageOrder, from->collageOrderCount);
  ok = ok && CloneInts(document, &to->collagePattern, from->collagePattern, from->collagePatternLength);
  if (ok) return 1;
  for (int32_t i = 0; to->collageFiles && i < from->collageFileCount; ++i) vmFree(to->collageFiles[i]);
  vmFree(to->collageFiles);
  vmFree(to->collageOrder);
  vmFree(to->collagePattern);
  to->collageFiles = nullptr;
  to->collageOrder = nullptr;
  to->collagePattern = nullptr;
  to->collageFileCount = to->collageOrderCount = to->collagePatternLength = 0;
  return 0;
}

// Two modes: with `target` equal to `source` the row is reset in place, otherwise the target's
// contents are freed and replaced by a deep copy. The target must therefore be a valid or zeroed
// row, not raw memory. `noLists` leaves out the allowed, history and attached lists.
int32_t mfCopyDesignRow(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t block, LABELDESIGNSTR* target,
                        LABELDESIGNSTR* source, int32_t noLists, int32_t layout) {
  if (!target || !source) return 0;
  DOCUMENTSTR* d = set ? set->document : nullptr;
  if (target == source) {
    // A reset: the defaults, and a field list of as many shown entries
    // without values.
    target->flags |= MFROW_WRAP | MFROW_INITIALISED;
    target->wrapMargin = MF_DEFAULT_MARGIN;
    target->playlist = -1;
    ResetSide(&target->sides[0]);
    ResetSide(&target->sides[1]);
    // The count is kept aside because FreeFields sets the row's own to 0. A row with 3 fields ends
    // up with 3 empty ones, and a zeroed new row with none.
    const int32_t count = target->fieldCount;
    MFFIELDSTR* fields = nullptr;
    if (count > 0) {
      fields = static_cast<MFFIELDSTR*>(Alloc(d, sizeof(MFFIELDSTR) * static_cast<uint32_t>(count)));
      if (!fields) return 0;
      std::memset(fields, 0, sizeof(MFFIELDSTR) * static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        fields[i].flags = MFFIELD_SHOWN;
        fields[i].formatIndex = -1;
      }
    }
    // The old list goes once the new one exists, so running out of memory leaves the row its old
    // fields.
    FreeFields(d, target);
    target->fields = fields;
    target->fieldCount = count;
    if (design)
      for (int32_t s = 0; s < 2; ++s)
        mfApplyColourScheme(set, target, design, block, layout, s, target->sides[s].flags);
    return 1;
  }
  // A copy shares nothing with its source: names, collage lists, the
  // chosen lists and the fields are cloned; links, overrides and kept
  // variations are left to mfCopyRowData.
  LABELDESIGNSTR row = *source;
  // After the plain assignment every owned pointer still belongs to the source. All are cleared
  // before the first clone, because the failure path frees this row and would take the source's
  // data with it.
  row.fields = nullptr;
  row.fieldCount = 0;
  row.variations = nullptr;
  row.variationCount = 0;
  row.attached = row.allowed = row.history = nullptr;
  for (char16_t*& name : row.entryNames) name = nullptr;
  for (LABELSIDESTR& side : row.sides) {
    side.liveLinks = side.keptLinks = nullptr;
    side.overrides = nullptr;
    side.collageFiles = nullptr;
    side.collageOrder = nullptr;
    side.collagePattern = nullptr;
  }
  bool ok = true;
  for (int32_t i = 0; ok && i < 5; ++i)
    if (source->entryNames[i] && !(row.entryNames[i] = mfDupText(d, source->entryNames[i]))) ok = false;
  // layoutName is a second pointer to the first entry name, not a string of its own, so it has to
  // be pointed at the copy's text.
  row.layoutName = row.entryNames[0];
  for (int32_t s = 0; ok && s < 2; ++s) ok = mfCopySideLists(d, &row.sides[s], &source->sides[s]) != 0;
  if (ok && !noLists) {
    // The allowed list is cloned at its full capacity, since the copy takes over the capacity
    // number too: with 3 entries used of 8, all 8 are allocated and copied.
    ok = CloneInts(d, &row.allowed, source->allowed, source->allowedCapacity > source->allowedCount
                                                          ? source->allowedCapacity
                                                          : source->allowedCount) &&
         CloneInts(d, &row.history, source->history, source->historyCount) &&
         CloneInts(d, &row.attached, source->attached, source->attachedCount);
  } else if (ok) {
    // The pointers were cleared above, so the counts taken from the source must go to 0 with them.
    row.allowedCount = row.allowedCapacity = row.historyCount = row.attachedCount = 0;
  }
  MFFIELDSTR* fields = nullptr;
  if (ok) ok = CloneFields(d, source, &fields);
  if (ok) {
    row.fields = fields;
    row.fieldCount = fields ? source->fieldCount : 0;
  }
  row.flags |= MFROW_INITIALISED;
  if (!ok) {
    mfFreeDesignRow(d, &row);
    return 0;
  }
  // The target is released once the copy is complete, so a failure above leaves it as it was. Its
  // links, overrides and variations go too, so mfCopyRowData has to run after this function, not
  // before. The assignment then hands the copy's memory to the target.
  mfFreeDesignRow(d, target);
  *target = row;
  // A copy with its lists keeps the colours of the source; one made without them gets the colour
  // scheme applied anew.
  if (noLists && design)
    for (int32_t s = 0; s < 2; ++s) mfApplyColourScheme(set, target, design, block, layout, s, target->sides[s].flags);
  return 1;
}

// Second half of copying a row, after mfCopyDesignRow: fields, variations, links and overrides.
// Everything is first built in a temporary row, so a failure leaves the target untouched. Copying
// a row onto itself gives 0.
int32_t mfCopyRowData(DOCUMENTSTR* document, BLOCKSTR* block, int32_t source, int32_t target) {
  if (!block || source < 0 || target < 0 || source >= block->designCount || target >= block->designCount ||
      source == target)
    return 0;
  LABELDESIGNSTR* from = &block->rows[source];
  LABELDESIGNSTR* to = &block->rows[target];
  MFFIELDSTR* fields = nullptr;
  if (!CloneFields(document, from, &fields)) return 0;
  LABELDESIGNSTR made{};
  mfInitDesignSide(&made.sides[0]);
  mfInitDesignSide(&made.sides[1]);
  made.fields = fields;
  made.fieldCount = fields ? from->fieldCount : 0;
  bool ok = CloneVariations(document, from, &made);
  for (int32_t s = 0; ok && s < 2; ++s) {
    const LABELSIDESTR& f = from->sides[s];
    LABELSIDESTR& t = made.sides[s];
    if (f.liveLinks && !(t.liveLinks = mfCopyLinkList(document, f.liveLinks))) ok = false;
    if (ok && f.keptLinks && !(t.keptLinks = mfCopyLinkList(document, f.keptLinks))) ok = false;
    // A null result may just mean there are no overrides; this flag is what tells that from a
    // failed copy.
    int32_t overridesOk = 1;
    if (ok) t.overrides = mfCloneOverrides(document, f.overrides, &overridesOk);
    ok = ok && overridesOk;
  }
  if (!ok) {
    mfFreeDesignRow(document, &made);
    return 0;
  }
  // The copied groups are named by the target's own layout name.
  for (LABELSIDESTR& side : made.sides)
    for (LINKGROUPSTR* first : {side.liveLinks, side.keptLinks})
      for (LINKGROUPSTR* g = first; g; g = g->next)
        if (g->name && g->name == from->layoutName) g->name = to->layoutName;
  // Nothing from here on can fail. The target's old lists are freed and the temporary row's
  // pointers move in; that row is not freed afterwards, since the target now owns them.
  FreeFields(document, to);
  FreeVariations(document, to);
  to->fields = made.fields;
  to->fieldCount = made.fieldCount;
  to->variations = made.variations;
  to->variationCount = made.variationCount;
  for (int32_t s = 0; s < 2; ++s) {
    LABELSIDESTR& t = to->sides[s];
    mfFreeLinkList(&t.liveLinks);
    mfFreeLinkList(&t.keptLinks);
    mfFreeOverrides(&t.overrides);
    t.liveLinks = made.sides[s].liveLinks;
    t.keptLinks = made.sides[s].keptLinks;
    t.overrides = made.sides[s].overrides;
  }
  return 1;
}

// Runs from the last design to the first so that no two designs share a number on the way. With
// designs 2 to 4 and n 1 the moves are 4 to 5, 3 to 4, 2 to 3; the other way round, the objects of
// 2 would become 3 and then move on with those of 3.
void mfMoveRowObjectsDown(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t end, int32_t n) {
  if (!set || !set->document) return;
  for (int32_t k = end - 1; k >= first; --k) MoveDesignObjects(set, layout, block, k, k + n);
}

// Runs from the first design to the last for the same reason: with first 4, end 6 and n 2, design
// 4 becomes 2 and then 5 becomes 3. The numbers moved onto must already be free of objects.
void mfMoveRowObjectsUp(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t end, int32_t n) {
  if (!set || !set->document) return;
  for (int32_t k = first; k < end; ++k) MoveDesignObjects(set, layout, block, k, k - n);
}

// Inserts n rows before `position`, or at the end when it is out of range. `source` is a row index
// from before the insertion; out of range, the row at the position is copied, or the last row when
// appending. The new designs get no objects, links, overrides or variations here: mfInsertDesigns
// adds these with mfCopyRowData and mfCopyRowObjects.
int32_t mfInsertDesignRows(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t layout, int32_t block, int32_t position,
                           int32_t n, int32_t source) {
  BLOCKSTR* b = mfBlock(set, layout, block);
  if (!b || block < 0 || n <= 0 || !set->document) return 0;
  DOCUMENTSTR* d = set->document;
  const int32_t count = b->designCount;
  // A block holds at most 65535 rows: 65530 plus 5 passes, plus 6 is refused. The sum is taken in
  // 64 bits so that a large n cannot overflow it.
  if (static_cast<int64_t>(count) + n > 0xFFFF) return 0;
  // Pages for every design after the insertion (the rows after the
  // position move down as well).
  const int32_t needed = DesignPage(set, layout, block, count + n - 1, SidesOf(set, layout) - 1) + 1;
  if (needed <= 0) return 0;
  // The pages must exist before any object moves, since the objects are laid out again on the
  // pages of their new design numbers.
  if (needed > d->pageCount && !mfAddPages(d, needed - d->pageCount)) return 0;
  auto* rows =
      static_cast<LABELDESIGNSTR*>(Alloc(d, sizeof(LABELDESIGNSTR) * static_cast<uint32_t>(count + n)));
  if (!rows) return 0;
  // The rows move as plain bytes and keep the memory they point to. That is why the old array is
  // later released by itself, without freeing its rows.
  if (count > 0) std::memcpy(rows, b->rows, sizeof(LABELDESIGNSTR) * static_cast<size_t>(count));
  int32_t from;  // the source row in the new array, -1 none
  if (position >= 0 && position < count) {
    mfMoveRowObjectsDown(set, layout, block, position, count, n);
    std::memmove(&rows[position + n], &rows[position], sizeof(LABELDESIGNSTR) * static_cast<size_t>(count - position));
    // The bytes left in the gap still point to data that the shifted rows own. They must be
    // zeroed, because mfCopyDesignRow frees its target's contents before filling it.
    std::memset(&rows[position], 0, sizeof(LABELDESIGNSTR) * static_cast<size_t>(n));
    // The source index follows the shift. With position 2 and n 3, source 1 stays 1 and source 4
    // becomes 7; without a valid source it is 5, where the row from position 2 now stands.
    from = source >= 0 && source < count ? (source >= position ? source + n : source) : position + n;
  } else {
    position = count;
    std::memset(&rows[count], 0, sizeof(LABELDESIGNSTR) * static_cast<size_t>(n));
    // In an empty block this gives -1, which makes the loop below reset each new row instead of
    // copying one.
    from = source >= 0 && source < count ? source : count - 1;
  }
  vmFree(b->rows);
  b->rows = rows;
  b->designCount = count + n;
  // The designs after the new rows show other objects now.
  if (VIEWSTR* view = winDocumentView(d); view && view->layout == layout && view->block == block)
    for (int32_t k = position + n; k < count + n; ++k) mfInvalidateCellLabels(set, view, k);
  // Last to first; without any row to copy, each new row is a reset row.
  for (int32_t k = position + n - 1; k >= position; --k) {
    // Passing the row as its own source selects the reset mode of mfCopyDesignRow.
    LABELDESIGNSTR* src = from >= 0 ? &rows[from] : &rows[k];
    if (!mfCopyDesignRow(set, design, block, &rows[k], src, 0, layout)) return 0;
  }
  d->modified = 1;
  return 1;
}

// Deletes up to n rows with their objects and closes the gap. `update` redraws the labels when the
// view is on this block; `select` with it also moves the view to a remaining design.
int32_t mfDeleteDesignRows(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t n,
                           int32_t update, int32_t select) {
  BLOCKSTR* b = mfBlock(set, layout, block);
  if (!b || block < 0 || !set->document || first < 0 || first >= b->designCount || n <= 0) return 0;
  DOCUMENTSTR* d = set->document;
  const int32_t count = b->designCount;
  // Cut to the rows there are: with 10 rows, first 8 and n 5, two are deleted.
  if (n > count - first) n = count - first;
  for (int32_t k = first; k < first + n; ++k) mfFreeDesignRow(d, &b->rows[k]);
  // The objects of the deleted designs go (a view showing one of them
  // drops its selection first).
  VIEWSTR* view = winDocumentView(d);
  for (int32_t p = 0; p < d->pageCount; ++p) {
    OBJECTSTR* o = d->pages[p].firstObject;
    while (o) {
      // Read before the object is freed, as its link goes with it.
      OBJECTSTR* next = o->next;
      if (o->layout == layout && o->block == block && o->design >= first && o->design < first + n) {
        // The view must not keep a pointer to an object about to be freed.
        if (view && view->currentObject == o) view->currentObject = nullptr;
        objUnlinkFromPage(d, o);
        objFree(d, o);
      }
      o = next;
    }
  }
  if (first + n < count) {
    // The deleted designs' objects are already gone, so their numbers are free. With 10 rows,
    // first 2 and n 3, designs 5 to 9 become 2 to 6, first their objects and then their rows.
    mfMoveRowObjectsUp(set, layout, block, first + n, count, n);
    std::memmove(&b->rows[first], &b->rows[first + n], sizeof(LABELDESIGNSTR) * static_cast<size_t>(count - first - n));
  }
  // The designs from the first deleted one to the old end show other
  // objects, or none.
  if (update && view && view->layout == layout && view->block == block)
    for (int32_t k = first; k < count; ++k) mfInvalidateCellLabels(set, view, k);
  b->designCount = count - n;
  if (b->designCount == 0) {
    vmFree(b->rows);
    b->rows = nullptr;
  }
  d->modified = 1;
  // The focus moves with the view's design: off the one it was drawn on
  // (while its page is still there), onto the one shown now.
  const bool moves = view && select && update && view->layout == layout && view->block == block && b->designCount > 0;
  if (moves) mfDrawCellFocusAll(set, view);
  // Pages are trimmed after the objects have moved up, when the last pages may have become empty.
  // A block left without rows skips this, and the page count stays.
  if (b->designCount > 0) TrimPages(d, PagesNeeded(set));
  if (moves) {
    // The view lands on the design that slid into the gap, or on the new last one when the end was
    // deleted: of 10 rows, deleting 2 from 8 on gives design 7.
    view->design = first + n >= count ? b->designCount - 1 : first;
    mfDrawCellFocusAll(set, view);
  }
  return 1;
}

// What it applies is a deletion. Linked blocks lose the same rows first, without moving the view,
// and the given block comes last with selection. The link is tested once, while the counts are
// still equal. The result is that of the given block alone.
int32_t mfApplyToLinkedBlocks(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t n,
                              int32_t update) {
  if (!set) return 0;
  if (mfBlocksLinked(set))
    for (int32_t j = 0; j < stkBlockCount(set, layout) && j < LAYOUT_MAX_BLOCKS; ++j)
      if (j != block) mfDeleteDesignRows(set, layout, j, first, n, update, 0);
  return mfDeleteDesignRows(set, layout, block, first, n, update, 1);
}

int32_t mfKeyAllowed(const LABELDESIGNSTR* row, int32_t layout) {
  // A negative layout is refused even for a row without a list. With a list of 2 and 5, layout 5
  // gives 1 and layout 3 gives 0.
  if (!row || layout < 0) return 0;
  // An empty list places no restriction.
  if (!row->allowed || row->allowedCount <= 0) return 1;
  for (int32_t i = 0; i < row->allowedCount; ++i)
    if (row->allowed[i] == layout) return 1;
  return 0;
}

// Gives back the design file held for each block. The pointers are cleared, so a second call finds
// nothing to release; the arrays that hold them stay.
void mfFreeDesignLinks(LAYOUTSETSTR* set) {
  if (!set) return;
  for (int32_t n = 0; n < LAYOUTSET_MAX_LAYOUTS; ++n) {
    if (!set->designs[n]) continue;
    for (int32_t j = 0; j < LAYOUT_MAX_BLOCKS; ++j) {
      if (set->designs[n][j]) docReleaseDesignFile(set->designs[n][j]);
      set->designs[n][j] = nullptr;
    }
  }
}

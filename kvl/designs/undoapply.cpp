// Design undo steps: recording the rows, objects and blocks an operation on
// whole designs may change, and applying a record by exchanging what it
// keeps with what is current, so that the same record, registered again
// under the partner kind, redoes the operation.
#include <cstring>
#include <utility>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/drawing.h"
#include "designs/editingtarget.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"

// Text engine: a copy of an object (the kept object chains).
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);

namespace {

bool Removing(int32_t kind) { return kind == 0 || kind == 2 || kind == 5 || kind == 6; }

// The fields a row entry keeps, exchanged between the row and the entry.
void ExchangeKept(LABELDESIGNSTR& a, LABELDESIGNSTR& b) {
  std::swap(a.flags, b.flags);
  std::swap(a.chosen, b.chosen);
  std::swap(a.attachedCount, b.attachedCount);
  std::swap(a.attached, b.attached);
  std::swap(a.unnamed2, b.unnamed2);
  std::swap(a.allowed, b.allowed);
  std::swap(a.allowedCount, b.allowedCount);
  std::swap(a.allowedCapacity, b.allowedCapacity);
  std::swap(a.history, b.history);
  std::swap(a.historyCount, b.historyCount);
  std::swap(a.entryNames, b.entryNames);
  std::swap(a.layoutName, b.layoutName);
  std::swap(a.fontEntry, b.fontEntry);
  std::swap(a.unnamed1, b.unnamed1);
  std::swap(a.wrapMargin, b.wrapMargin);
  std::swap(a.variations, b.variations);
  std::swap(a.variationCount, b.variationCount);
  std::swap(a.playlist, b.playlist);
  std::swap(a.playlistKindApplied, b.playlistKindApplied);
  std::swap(a.columnSets, b.columnSets);
  std::swap(a.sides, b.sides);
}

LABELDESIGNSTR* Row(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design) {
  BLOCKSTR* b = block >= 0 && block < stkBlockCount(set, layout) ? mfBlock(set, layout, block) : nullptr;
  return b && b->rows && design >= 0 && design < b->designCount ? &b->rows[design] : nullptr;
}

// The design page of one side of a cell, or -1 (no such side or page).
int32_t SidePage(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side) {
  if (side >= stkLayoutSides(set, layout)) return -1;
  const int32_t page = stkDesignPageIndex(set, block, design, side == 0 ? 5 : 6, layout);
  return set->document && page >= 0 && page < set->document->pageCount ? page : -1;
}

bool InCell(const OBJECTSTR* o, int32_t layout, int32_t block, int32_t design) {
  return o->layout == layout && o->block == block && o->design == design;
}

void NoteTouched(MFUNDOCURSOR* c, int32_t first, int32_t last) {
  if (c->lowDesign < 0 || first < c->lowDesign) c->lowDesign = first;
  if (last > c->highDesign) c->highDesign = last;
}

// --- recording ---

// A copy of the row's kept fields for a row entry: its lists and names
// duplicated (the names are the entry's own, so that a deleted design's row
// does not point at names freed with it), the font entry the design's, the
// field list left to the objects entry.
bool CopyRow(DOCUMENTSTR* d, LABELDESIGNSTR* row, LABELDESIGNSTR* out) {
  LABELDESIGNSTR copy{};
  if (!mfCloneDesignRow(d, &copy, row)) return false;
  LABELDESIGNSTR fields{};
  fields.fields = copy.fields;
  fields.fieldCount = copy.fieldCount;
  mfFreeDesignRow(d, &fields);
  copy.fields = nullptr;
  copy.fieldCount = 0;
  copy.fontEntry = row->fontEntry;
  *out = copy;
  return true;
}

// Copies of the objects of one side of a cell, in page order, linked
// through next; the cursor's tracked object moves to its copy.
bool CopyObjects(MFUNDOCURSOR* c, int32_t page, int32_t layout, int32_t block, int32_t design, OBJECTSTR** out) {
  *out = nullptr;
  if (page < 0) return true;
  DOCUMENTSTR* d = c->document;
  OBJECTSTR* last = nullptr;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
    if (!InCell(o, layout, block, design)) continue;
    OBJECTSTR* copy = txtCloneObject(d, d, o, 1);
    if (!copy) return false;
    if (copy->page >= 0) objUnlinkFromPage(d, copy);
    copy->next = nullptr;
    copy->previous = last;
    if (last) last->next = copy;
    else *out = copy;
    last = copy;
    if (o == c->tracked) c->tracked = copy;
  }
  return true;
}

bool RecordRowAndObjects(MFUNDOCURSOR* c, int32_t layout, int32_t block, int32_t design) {
  LABELDESIGNSTR* row = Row(c->set, layout, block, design);
  if (!row) return true;
  // Each entry is filled before the next one is added (adding may move
  // the record).
  auto* r = static_cast<MFUNDOROWENTRY*>(mfUndoAddEntry(c, MFUNDO_ROW, sizeof(MFUNDOROWENTRY)));
  if (!r) return false;
  r->layout = static_cast<uint16_t>(layout);
  r->block = static_cast<uint16_t>(block);
  r->design = static_cast<uint16_t>(design);
  if (!CopyRow(c->document, row, &r->row)) return false;
  auto* o = static_cast<MFUNDOOBJECTSENTRY*>(mfUndoAddEntry(c, MFUNDO_OBJECTS, sizeof(MFUNDOOBJECTSENTRY)));
  if (!o) return false;
  o->layout = static_cast<uint16_t>(layout);
  o->block = static_cast<uint16_t>(block);
  o->design = static_cast<uint16_t>(design);
  if (row->fieldCount > 0 && row->fields) {
    LABELDESIGNSTR fieldsOnly{}, copy{};
    fieldsOnly.fields = row->fields;
    fieldsOnly.fieldCount = row->fieldCount;
    if (!mfCloneDesignRow(c->document, &copy, &fieldsOnly)) return false;
    o->fields = copy.fields;
    o->fieldCount = copy.fieldCount;
    copy.fields = nullptr;
    copy.fieldCount = 0;
    mfFreeDesignRow(c->document, &copy);
  }
  for (int32_t s = 0; s < 2; ++s)
    if (!CopyObjects(c, SidePage(c->set, layout, block, design, s), layout, block, design, &o->chains[s]))
      return false;
  return true;
}

bool RecordSides(MFUNDOCURSOR* c, int32_t layout, int32_t block, int32_t design) {
  LABELDESIGNSTR* row = Row(c->set, layout, block, design);
  if (!row) return true;
  auto* e = static_cast<MFUNDOSIDESENTRY*>(mfUndoAddEntry(c, MFUNDO_SIDES, sizeof(MFUNDOSIDESENTRY)));
  if (!e) return false;
  e->layout = static_cast<uint16_t>(layout);
  e->block = static_cast<uint16_t>(block);
  e->design = static_cast<uint16_t>(design);
  for (int32_t s = 0; s < 2; ++s) {
    // The side's fields with its own collage lists; links and overrides
    // are the row entry's.
    LABELSIDESTR side = row->sides[s];
    side.liveLinks = side.keptLinks = nullptr;
    side.overrides = nullptr;
    side.collageFiles = nullptr;
    side.collageFileCount = 0;
    side.collageOrder = nullptr;
    side.collagePattern = nullptr;
    e->sides[s] = side;
    if (!mfCopySideLists(c->document, &e->sides[s], &row->sides[s])) return false;
    // Only the two collage number lists are the entry's.
    for (int32_t i = 0; e->sides[s].collageFiles && i < e->sides[s].collageFileCount; ++i)
      vmFree(e->sides[s].collageFiles[i]);
    vmFree(e->sides[s].collageFiles);
    e->sides[s].collageFiles = nullptr;
  }
  return true;
}

bool RecordRange(MFUNDOCURSOR* c, int32_t layout, int32_t block, int32_t first, int32_t count, int32_t exists) {
  auto* e = static_cast<MFUNDORANGEENTRY*>(mfUndoAddEntry(c, MFUNDO_RANGE, sizeof(MFUNDORANGEENTRY)));
  if (!e) return false;
  *e = MFUNDORANGEENTRY{static_cast<uint16_t>(layout), static_cast<uint16_t>(block), static_cast<uint16_t>(first),
                        static_cast<uint16_t>(count), static_cast<uint16_t>(exists)};
  return true;
}

bool RecordBlock(MFUNDOCURSOR* c, int32_t kind, int32_t layout, int32_t block, int32_t design, int32_t first,
                 int32_t count, bool pair) {
  BLOCKSTR* b = mfBlock(c->set, layout, block);
  if (!b) return true;
  switch (kind) {
    case 0:
    case 2:
    case 4: {
      const int32_t at = pair ? first : kind == 0 ? b->designCount : design;
      const int32_t n = pair ? count : 1;
      if (!RecordRange(c, layout, block, at, n, kind == 4 ? 0 : 1)) return false;
      if (kind == 4)
        for (int32_t k = at; k < at + n; ++k)
          if (!RecordRowAndObjects(c, layout, block, k)) return false;
      return true;
    }
    case 6:
      return RecordRange(c, layout, block, pair && first ? design : b->designCount, pair ? count : 1, 1);
    case 8:
    case 10:
    case 12:
    case 14:
    case 20: {
      const bool one = kind != 10 && !b->varyAll && design >= 0;
      for (int32_t k = one ? design : 0; k < (one ? design + 1 : b->designCount); ++k)
        if (!RecordRowAndObjects(c, layout, block, k)) return false;
      break;
    }
    case 16:
    case 18:
      if (!RecordSides(c, layout, block, design) || !RecordRowAndObjects(c, layout, block, design)) return false;
      break;
    default:
      return true;
  }
  auto* e = static_cast<MFUNDOBLOCKENTRY*>(mfUndoAddEntry(c, MFUNDO_BLOCK, sizeof(MFUNDOBLOCKENTRY)));
  if (!e) return false;
  *e = MFUNDOBLOCKENTRY{static_cast<uint16_t>(layout), static_cast<uint16_t>(block), static_cast<uint16_t>(b->flags),
                        static_cast<uint16_t>(b->varyAll), b->designCount};
  return true;
}

// --- applying ---

void ApplyLayout(MFUNDOCURSOR* c, MFUNDOLAYOUTENTRY* e) {
  LAYOUTSETSTR* set = c->set;
  if (e->layout >= set->layoutCount || e->layout >= LAYOUTSET_MAX_LAYOUTS) return;
  LAYOUTSLOTSTR& slot = set->layouts[e->layout];
  const uint16_t blocks = static_cast<uint16_t>(slot.sheet[0].blocks);
  const uint16_t templ = static_cast<uint16_t>(slot.labelTemplate);
  slot.sheet[0].blocks = slot.sheet[1].blocks = e->blocks;
  e->blocks = blocks;
  if (e->templateNumber != templ) {
    // The brush is made again for the kept number, which it stores.
    mfLayoutPaperBrush(set, e->layout, e->templateNumber);
    c->repaintAll = 1;
  }
  e->templateNumber = templ;
}

void ApplyBlock(MFUNDOCURSOR* c, MFUNDOBLOCKENTRY* e) {
  BLOCKSTR* b = mfBlock(c->set, e->layout, e->block);
  if (!b) return;
  const uint16_t flags = static_cast<uint16_t>(b->flags), vary = static_cast<uint16_t>(b->varyAll);
  b->flags = (b->flags & ~0xFFFFu) | e->flags;
  b->varyAll = e->varyAll;
  e->flags = flags;
  e->varyAll = vary;
  std::swap(b->designCount, e->designs);
}

void ApplyRow(MFUNDOCURSOR* c, MFUNDOROWENTRY* e) {
  if (LABELDESIGNSTR* row = Row(c->set, e->layout, e->block, e->design)) ExchangeKept(*row, e->row);
}

void ApplyObjects(MFUNDOCURSOR* c, MFUNDOOBJECTSENTRY* e) {
  c->objectsChanged = 1;
  LABELDESIGNSTR* row = Row(c->set, e->layout, e->block, e->design);
  if (!row) return;
  std::swap(row->fields, e->fields);
  std::swap(row->fieldCount, e->fieldCount);
  DOCUMENTSTR* d = c->document;
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t page = SidePage(c->set, e->layout, e->block, e->design, s);
    if (page < 0) continue;
    // The cell's objects leave the page in their order...
    OBJECTSTR* taken = nullptr;
    OBJECTSTR* last = nullptr;
    for (OBJECTSTR* o = d->pages[page].firstObject; o;) {
      OBJECTSTR* next = o->next;
      if (InCell(o, e->layout, e->block, e->design)) {
        objUnlinkFromPage(d, o);
        o->next = nullptr;
        o->previous = last;
        if (last) last->next = o;
        else taken = o;
        last = o;
      }
      o = next;
    }
    // ...and the kept ones take the front of its list.
    OBJECTSTR* after = nullptr;
    for (OBJECTSTR* o = e->chains[s]; o;) {
      OBJECTSTR* next = o->next;
      o->next = o->previous = nullptr;
      objLinkToPage(d, o, after, page, 0);
      after = o;
      o = next;
    }
    e->chains[s] = taken;
  }
  NoteTouched(c, e->design, e->design);
}

void ApplyRange(MFUNDOCURSOR* c, MFUNDORANGEENTRY* entry) {
  // Entries added below may move the record: the range is read first and
  // its flag found again by its offset (new entries go after it).
  const size_t offset = static_cast<size_t>(reinterpret_cast<uint8_t*>(entry) - reinterpret_cast<uint8_t*>(c->record));
  const MFUNDORANGEENTRY range = *entry;
  const MFUNDORANGEENTRY* e = &range;
  const int32_t last = e->first + e->count - 1;
  if (e->exists) {
    // The designs' state goes into entries of their own, then they go.
    for (int32_t k = e->first; k <= last; ++k) {
      auto* r = static_cast<MFUNDOROWENTRY*>(mfUndoAddEntry(c, MFUNDO_ROW, sizeof(MFUNDOROWENTRY)));
      if (!r) return;
      r->layout = e->layout;
      r->block = e->block;
      r->design = static_cast<uint16_t>(k);
      ApplyRow(c, r);
      auto* o = static_cast<MFUNDOOBJECTSENTRY*>(mfUndoAddEntry(c, MFUNDO_OBJECTS, sizeof(MFUNDOOBJECTSENTRY)));
      if (!o) return;
      o->layout = e->layout;
      o->block = e->block;
      o->design = static_cast<uint16_t>(k);
      ApplyObjects(c, o);
    }
    mfDeleteDesignRows(c->set, e->layout, e->block, e->first, e->count, 0, 0);
  } else if (mfInsertDesignRows(c->set, mfBlockDesign(c->set, e->layout, e->block), e->layout, e->block, e->first,
                                e->count, -1)) {
    // Empty designs: the entries that follow give them their state, and
    // take theirs (nothing) in exchange.
    for (int32_t k = e->first; k <= last; ++k)
      if (LABELDESIGNSTR* row = Row(c->set, e->layout, e->block, k)) mfFreeDesignRow(c->document, row);
  }
  if (!c->record) return;
  reinterpret_cast<MFUNDORANGEENTRY*>(reinterpret_cast<uint8_t*>(c->record) + offset)->exists = range.exists ? 0 : 1;
  NoteTouched(c, e->first, last);
}

void ApplyView(MFUNDOCURSOR* c, MFUNDOVIEWENTRY* e) {
  DOCUMENTSTR* d = c->document;
  VIEWSTR* v = c->view;
  if (d) {
    const uint16_t changed = static_cast<uint16_t>(d->modified);
    d->modified = e->changed;
    e->changed = changed;
  }
  if (!v) return;
  const int32_t block = v->block, side = v->side, design = v->design;
  if (e->block != static_cast<uint16_t>(block) || e->side != static_cast<uint16_t>(side) ||
      e->design != static_cast<uint16_t>(design)) {
    c->block = static_cast<int16_t>(e->block);
    c->side = static_cast<int16_t>(e->side);
    c->design = static_cast<int16_t>(e->design);
    c->cellChanged = 1;
  }
  e->block = static_cast<uint16_t>(block);
  e->side = static_cast<uint16_t>(side);
  e->design = static_cast<uint16_t>(design);
  std::swap(v->currentObject, e->current);
  c->tracked = v->currentObject;
}

}  // namespace

int32_t mfRecordDesignUndo(LAYOUTSETSTR* set, int32_t kind, int32_t layout, int32_t block, int32_t design,
                           const int32_t* pair) {
  if (!set || !set->document || kind < 0 || kind >= 22) return 0;
  MFUNDOCURSOR c{};
  c.kind = kind;
  c.lowDesign = c.highDesign = -1;
  c.set = set;
  c.document = set->document;
  c.view = set->document->firstView;  // the document's design view
  c.tracked = c.view ? c.view->currentObject : nullptr;
  c.side = c.block = c.design = -1;
  const int32_t first = pair ? pair[0] : 0, count = pair ? pair[1] : 0;
  bool ok = true;
  for (int32_t l = layout < 0 ? 0 : layout; ok && l < (layout < 0 ? set->layoutCount : layout + 1); ++l) {
    if (l >= set->layoutCount) break;
    auto* e = static_cast<MFUNDOLAYOUTENTRY*>(mfUndoAddEntry(&c, MFUNDO_LAYOUT, sizeof(MFUNDOLAYOUTENTRY)));
    if (!e) {
      ok = false;
      break;
    }
    *e = MFUNDOLAYOUTENTRY{static_cast<uint16_t>(l), static_cast<uint16_t>(set->layouts[l].labelTemplate),
                           static_cast<uint16_t>(stkBlockCount(set, l))};
    const int32_t blocks = stkBlockCount(set, l);
    for (int32_t k = block < 0 ? 0 : block; ok && k < (block < 0 ? blocks : block + 1) && k < blocks; ++k)
      ok = RecordBlock(&c, kind, l, k, design, first, count, pair != nullptr);
  }
  if (ok) {
    auto* v = static_cast<MFUNDOVIEWENTRY*>(mfUndoAddEntry(&c, MFUNDO_VIEW, sizeof(MFUNDOVIEWENTRY)));
    ok = v != nullptr;
    if (v) {
      VIEWSTR* view = c.view;
      *v = MFUNDOVIEWENTRY{0,
                           static_cast<uint16_t>(view ? view->block : -1),
                           static_cast<uint16_t>(view ? view->side : -1),
                           static_cast<uint16_t>(view ? view->design : -1),
                           static_cast<uint16_t>(c.document->modified),
                           c.tracked,
                           0};
    }
  }
  // A record that could not keep everything the operation may change is
  // not offered: undoing it would lose what it missed.
  if (!ok || !c.record) {
    if (c.record) mfUndoFree(kind, c.record);
    return 0;
  }
  if (!gxSetUndo(kind, c.record, mfUndoCallback)) {
    mfUndoFree(kind, c.record);
    return 0;
  }
  return 1;
}

int32_t mfForEachDesignRow(LAYOUTSETSTR* set, int32_t kind, int32_t layout, int32_t block, int32_t design,
                           const int32_t* pair) {
  return mfRecordDesignUndo(set, kind, layout, block, design, pair);
}

int32_t mfUndoApply(GXUNDOENTRY* undo) {
  if (!undo || !undo->data) return 1;
  auto* record = static_cast<MFUNDOSTR*>(undo->data);
  MFUNDOCURSOR c;
  mfUndoReaderInit(&c, record);
  c.kind = undo->kind;
  const bool removing = Removing(c.kind);
  uint16_t type = 0, length = 0;
  while (void* payload = mfUndoReaderNext(&c, &type, &length)) {
    switch (type) {
      case MFUNDO_LAYOUT: ApplyLayout(&c, static_cast<MFUNDOLAYOUTENTRY*>(payload)); break;
      case MFUNDO_BLOCK: ApplyBlock(&c, static_cast<MFUNDOBLOCKENTRY*>(payload)); break;
      case MFUNDO_ROW:
        if (!removing) ApplyRow(&c, static_cast<MFUNDOROWENTRY*>(payload));
        break;
      case MFUNDO_OBJECTS:
        if (!removing) ApplyObjects(&c, static_cast<MFUNDOOBJECTSENTRY*>(payload));
        else c.objectsChanged = 1;
        break;
      case MFUNDO_RANGE: ApplyRange(&c, static_cast<MFUNDORANGEENTRY*>(payload)); break;
      case MFUNDO_VIEW: ApplyView(&c, static_cast<MFUNDOVIEWENTRY*>(payload)); break;
      default: break;  // sides entries: the row entry restores the sides
    }
    if (!c.record) break;  // memory ran out while an entry was inserted
  }
  if (!c.record) return 1;
  const int32_t partner = (c.kind % 2 == 0) ? c.kind + 1 : c.kind - 1;
  if (!gxSetUndo(partner, c.record, mfUndoCallback)) return 1;
  if (VIEWSTR* v = c.view) {
    // The text being edited may belong to an object the step took away.
    if (c.objectsChanged && v->editStore && txtStoreOwner(v->editStore) != c.tracked) mfResetDesignSelection(v);
    // What the step changed is shown again: the whole window, or the
    // labels of the touched designs and the board around them.
    if (c.repaintAll) {
      if (v->window) InvalidateRect(v->window, nullptr, 1);
    } else if (c.lowDesign >= 0) {
      for (int32_t design = c.lowDesign; design <= c.highDesign; ++design) mfInvalidateCellLabels(c.set, v, design);
      mfInvalidateBoard(v);
    }
  }
  if (VIEWSTR* v = c.view) {
    // The view goes to the cell the step kept, or shows the focus frames
    // of its own cell again over what was repainted.
    if (c.cellChanged) mfSetCurrentCell(c.set, v, v->layout, c.block, c.design, c.side, 0, 0, 0, 0, 0);
    else mfDrawCellFocusAll(c.set, v);
    // The design panel and the property panel show the restored design.
    winFillDesignPanel(v, 1, 1);
  }
  return 0;
}

int32_t mfUndoCallback(GXUNDOENTRY* undo, int32_t command, int32_t size, char16_t* text) {
  switch (command) {
    case GX_UNDO_PERFORM: return mfUndoApply(undo);
    case GX_UNDO_FREE: return undo ? mfUndoFree(undo->kind, static_cast<MFUNDOSTR*>(undo->data)) : 0;
    case GX_UNDO_TEXT: {
      if (text && size > 0) text[0] = 0;
      if (!undo || undo->kind < 0 || undo->kind >= 22 || !text || size <= 0) return 0;
      // Kinds 0-9 have the strings 1972-1981, kinds 10-21 1984-1995.
      const uint32_t id = static_cast<uint32_t>(undo->kind < 10 ? 1972 + undo->kind : 1974 + undo->kind);
      return gxLoadString(nullptr, id, text, size);
    }
    case GX_UNDO_BUSY: return mfBackgroundDragging();  // a background is being dragged in a view
    default: return 0;
  }
}

void mfClearDesignUndo(DOCUMENTSTR* document) {
  mfDropHandOnSteps(document);
  for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e;) {
    GXUNDOENTRY* next = gxGetNextUndo(e);
    if (e->callback == mfUndoCallback &&
        (!document || (e->data && static_cast<MFUNDOSTR*>(e->data)->document == document)))
      gxClearUndo(e);
    e = next;
  }
  if (document) docClearUndoOfDocument(document);
}

// Inline objects as text layout sees them: the object an element names, the
// room it takes in a line, where it goes once its line is placed (in the
// line, or floating beside the text), and making an object inline; and the
// text that flows around an object laid out again when the object changes.
#include "canvas/objinline.h"

#include <algorithm>
#include <climits>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "text/objtable.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/inlineplace.h"
#include "doc/masterpages.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/tablelayout.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr int32_t kUndoInsertObject = 49;
// Bounds of the walks over lists and chains that outside data shapes.
constexpr int32_t kWalkLimit = 0x100000;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t Ascent(const TEXTRUNSTR& r) { return static_cast<uint16_t>(r.ascent) & 0x7FFF; }

// Takes an object out of one entry's floating list; 1 when it was there.
int32_t UnlinkFrom(LAYOUTENTRYSTR& e, OBJECTSTR* o) {
  int32_t n = 0;
  for (OBJECTSTR* f = e.floating; f && n < kWalkLimit; f = f->next, ++n) {
    if (f != o) continue;
    if (o->previous) o->previous->next = o->next;
    else e.floating = o->next;
    if (o->next) o->next->previous = o->previous;
    o->next = o->previous = nullptr;
    return 1;
  }
  return 0;
}

bool InList(const LAYOUTENTRYSTR& e, const OBJECTSTR* o) {
  int32_t n = 0;
  for (const OBJECTSTR* f = e.floating; f && n < kWalkLimit; f = f->next, ++n)
    if (f == o) return true;
  return false;
}

bool Overlaps(int64_t x, int64_t y, int64_t w, int64_t h, const OBJECTSTR* f) {
  return x < int64_t{f->x} + f->width && f->x < x + w && y < int64_t{f->y} + f->height && f->y < y + h;
}

// Floating placement: beside the free stretch of the line (side 2 left, 3
// right), below the line unless option 0x40 keeps it at the text top, moved
// clear of the floating objects the entry already has, then put at the head
// of the entry's list.
void PlaceFloating(TEXTSTORESTR* store, int32_t entry, OBJECTSTR* o, const TEXTRUNSTR& r, int32_t* x, int32_t* y) {
  LAYOUTENTRYSTR& e = store->layout[entry];
  const uint32_t side = (o->options >> 4) & 3;
  int32_t direction = 0;
  if (side == 2) {
    *x = r.left;
    direction = 1;
  } else if (side == 3) {
    *x = Clamp32(int64_t{r.right} - o->width);
    direction = -1;
  }
  if (!(o->options & 0x40)) *y = r.top + r.advance;
  if (direction) {
    int32_t n = 0;
    for (const OBJECTSTR* f = e.floating; f && n < kWalkLimit; f = f->next, ++n) {
      if (f == o || !Overlaps(*x, *y, o->width, o->height, f)) continue;
      *x = direction > 0 ? Clamp32(int64_t{f->x} + f->width) : Clamp32(int64_t{f->x} - o->width);
    }
  }
  if (!InList(e, o)) {
    // An object is in one list at a time: placed in another entry before,
    // it leaves that entry's list first.
    for (int32_t k = 0; k < store->entryCount; ++k)
      if (UnlinkFrom(store->layout[k], o)) break;
    o->previous = nullptr;
    o->next = e.floating;
    if (e.floating) e.floating->previous = o;
    e.floating = o;
  }
  txtSetupWrap(store);
}

}  // namespace

int32_t objInlineExtent(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width, int32_t* height,
                        int32_t* kind) {
  *width = *height = 0;
  *kind = 9;
  OBJECTSTR* o = objInlineObject(document, element);
  if (!o) return 0;
  const int32_t placement = static_cast<int32_t>(o->options & 0x0F);
  if (o->type == OBJ_TABLE) {
    // A table gives the row its line shows.
    int32_t w = 0, h = 0;
    if (!txtTableRowExtent(document, o, element[2], &w, &h)) return -1;
    *width = w;
    *height = h;
    *kind = placement;
    return o->type;
  }
  // A merge picture takes the current record's file first, also where no
  // view lays the text out (a print's labels).
  if (o->type == OBJ_PICTURE) objRefreshMergePicture(document, o);
  *width = o->width;
  *height = o->height;
  *kind = placement;
  return o->type;
}

int32_t objPlaceInline(VIEWSTR*, TEXTSTORESTR* store, OBJECTSTR* o, PARAGRAPHSTR* p, int32_t line) {
  if (!store || !o || !p || !p->runs || line < 0 || line >= p->runCount || !store->layout) return 1;
  const TEXTRUNSTR& r = p->runs[line];
  const int32_t entry = r.entry & TR_ENTRY_MASK;
  if (entry >= store->entryCount) return 1;
  o->holdingStore = store;
  o->holdingParagraph = p;
  o->holdingLine = line;
  // The page of the line: the main flow's entry is its page; a frame's or
  // a cell's text lies on the page of the object that owns it.
  OBJECTSTR* owner = txtStoreOwner(store);
  const int32_t page = owner ? owner->page : store->layout[entry].number;
  int32_t x = r.x, y = r.y;
  if (o->type == OBJ_TABLE) {
    if (r.offset + TC_OBJECT_UNITS > p->length) return 1;
    TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
    const int32_t row = p->text[r.offset + 2];
    if (!grid || !grid->rowArray || row >= grid->rows) return 1;
    if (row == 0) {
      o->page = page;
      o->x = x;
      o->y = y;
    }
    TABLEROWSTR& rr = grid->rowArray[row];
    if (rr.left != x || rr.top != y || rr.layoutEntry != entry) {
      rr.left = static_cast<int16_t>(x);
      rr.top = static_cast<int16_t>(y);
      rr.layoutEntry = static_cast<int16_t>(entry);
      txtLayoutTableRows(store->document, grid, row, 1, entry, x, y,
                         std::max(0, o->width - o->marginLeft - o->marginRight), TL_INLINE);
    }
    return 1;
  }
  if (o->type != OBJ_PICTURE && o->type != OBJ_OLE) return 1;
  const uint32_t placement = o->options & 0x0F;
  const int32_t ascent = Ascent(r);
  switch (placement) {
    case 0: case 6: case 7: case 8:
      y = Clamp32(int64_t{r.y} + ascent - o->height);
      break;
    case 3: case 4: case 5:
      y = Clamp32(int64_t{r.y} + ascent - o->height / 2);
      break;
    case 15:
      PlaceFloating(store, entry, o, r, &x, &y);
      break;
    default:
      break;  // the top at the line's text top
  }
  if (owner) {
    o->design = owner->design;
    o->block = owner->block;
    o->layout = owner->layout;
  }
  o->page = page;
  o->x = x;
  o->y = y;
  return 1;
}

void objForgetFloating(OBJECTSTR* o) {
  if (!o || !(o->flags & OF_INLINE) || !o->holdingStore || !o->holdingStore->layout) return;
  TEXTSTORESTR* s = o->holdingStore;
  for (int32_t k = 0; k < s->entryCount; ++k)
    if (UnlinkFrom(s->layout[k], o)) return;
}

int32_t objRelayoutInlineObjects(TEXTSTORESTR* store) {
  if (!store) return 0;
  DOCUMENTSTR* d = store->document;
  VIEWSTR* view = d ? d->firstView : nullptr;
  const int32_t page = store->layout && store->entryCount > 0 ? store->layout[0].number : 0;
  int32_t n = 0;
  for (PARAGRAPHSTR* p = store->first; p && n < kWalkLimit; p = p->next, ++n) {
    if (!p->text) continue;
    if (p->flags & PF_TABLE) {
      OBJECTSTR* o = p->length >= TC_OBJECT_UNITS ? objInlineObject(d, p->text) : nullptr;
      if (!o || o->type != OBJ_TABLE) continue;
      TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
      if (!grid || !grid->rowArray) return 0;
      // The cells stand in this text: a table not placed yet since it was
      // read or its text was invalidated has no holding store, and its
      // cells would otherwise be laid out from the page's corner instead of
      // the text's origin.
      if (o->holdingStore != store) {
        o->holdingStore = store;
        o->holdingParagraph = p;
        o->holdingLine = 0;
      }
      // Each row's cells get the height the table layout gives them, so
      // that a document laid out on opening keeps the areas it was saved
      // with.
      for (int32_t row = 0; row < grid->rows; ++row)
        if (txtLayoutRowCells(view, grid, row, page, txtRowCellHeight(d, grid, row), grid->width, grid->width, 0) < 0)
          return 0;
      continue;
    }
    if (!(p->flags & PF_OBJECTS)) continue;
    // Walked by elements: a format change is 5 units, an object 6, a
    // field its length + 6, anything else 1.
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      uint32_t step = 1;
      if (u == TC_FORMAT) {
        step = TC_FORMAT_UNITS;
      } else if (u == TC_OBJECT) {
        step = TC_OBJECT_UNITS;
        if (i + TC_OBJECT_UNITS <= p->length) {
          OBJECTSTR* o = objInlineObject(d, p->text + i);
          if (o && o->type == OBJ_TEXTFRAME) txtPlaceFrameText(o, 1);
        }
      } else if (u == TC_FIELD) {
        step = i + 1 < p->length ? p->text[i + 1] + static_cast<uint32_t>(TC_FIELD_EXTRA) : 1;
      }
      i += step;
    }
  }
  return 1;
}

namespace {

// The frames of an object list (groups searched through) whose text wraps
// around their page's objects have their text laid out again from the top;
// `skip` (the object that changed) is left out.
void InvalidateWrappingFrames(OBJECTSTR* list, const OBJECTSTR* skip, int32_t depth) {
  if (depth > 64) return;
  int32_t n = 0;
  for (OBJECTSTR* o = list; o && n < kWalkLimit; o = o->next, ++n) {
    if (o == skip) continue;
    if (o->type == OBJ_GROUP) {
      InvalidateWrappingFrames(static_cast<GROUPSTR*>(o)->firstMember, skip, depth + 1);
    } else if (o->type == OBJ_TEXTFRAME && (o->flags & OF_TYPE_8000)) {
      if (TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store) txtInvalidateFrom(s, nullptr, 0);
    }
  }
}

// The page of the main flow's line that a position names; -1 when the
// position names no laid-out line.
int32_t PageOfPosition(const TEXTSTORESTR* main, const TEXTPOSSTR& pos) {
  const PARAGRAPHSTR* p = pos.paragraph;
  if (!p || !p->runs || pos.line >= p->runCount) return -1;
  const int32_t entry = p->runs[pos.line].entry & TR_ENTRY_MASK;
  if (!main->layout || entry >= main->entryCount) return -1;
  return main->layout[entry].number;
}

// objReflowAround for an object in the text or one that wraps text. Kept
// out of line: an object that does neither (most of a long list put back
// by an undo) is told so at once.
[[gnu::noinline]] void ReflowAroundObject(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (o->flags & OF_INLINE) {
    // The lines around the object's own line: from the line before the
    // first line of the paragraph that holds it.
    TEXTSTORESTR* store = o->holdingStore;
    PARAGRAPHSTR* p = o->holdingParagraph;
    if (!store || !p) return;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    txtPosToParagraphStart(store, &pos);
    txtPosPrevLine(store, &pos, 0, 1);
    txtInvalidateFrom(store, &pos, 0);
    return;
  }
  if ((o->flags & OF_WRAP_MASK) == 0 || o->page < 0) return;
  const bool queued = d->layoutState != 0;
  int32_t page = o->page;
  const bool master = (o->flags & OF_MASTER) != 0;
  if (master) {
    const int32_t first = docFormatFirstPage(d, page);
    if (first >= 0) page = first;
  }
  TEXTSTORESTR* main = d->mainText;
  if (main && main->layout) {
    // Layout still to come before the page lays it out anyway; otherwise
    // the main flow is laid out again from the line before the page's
    // first line (the page, or the last page before it that holds text).
    const int32_t resumePage = main->formatState > 2 ? PageOfPosition(main, main->resume) : -1;
    const bool pendingBefore = main->formatState > 2 && (!main->resume.paragraph || (resumePage >= 0 && resumePage < page));
    if (!pendingBefore) {
      TEXTPOSSTR pos{};
      if (!txtMainPageStart(main, page, &pos)) {
        txtInvalidateFrom(main, nullptr, 0);
      } else {
        txtPosPrevLine(main, &pos, 0, 1);
        txtInvalidateFrom(main, &pos, 0);
      }
    }
  }
  // The frames of the page (and of the master page) that wrap around it.
  if (PAGESTR* rec = objPageRecord(d, page)) InvalidateWrappingFrames(rec->firstObject, o, 0);
  if (master)
    if (PAGESTR* rec = winGetPageRecord(d, page, 0)) InvalidateWrappingFrames(rec->firstObject, o, 0);
  // A document not yet waiting for idle layout starts with its visible part.
  if (!queued) {
    txtQueueDocument(d);
    d->layoutState = 2;
  }
}

}  // namespace

void objReflowAround(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (!d || !o) return;
  if (!(o->flags & OF_INLINE) && ((o->flags & OF_WRAP_MASK) == 0 || o->page < 0)) return;
  ReflowAroundObject(d, o);
}

OBJECTSTR* objMakeInlineRef(DOCUMENTSTR* document, OBJECTSTR* object, GXCHAR units[6]) {
  if (!document || !object) return nullptr;
  const uint32_t handle = txtRegisterObject(document, object);
  if (!handle) return nullptr;
  units[0] = TC_OBJECT;
  units[1] = 0;
  units[2] = 0;
  txtSetElementHandle(units, handle);
  units[5] = TC_OBJECT;
  object->flags = (object->flags & ~static_cast<uint32_t>(OF_WRAP_MASK)) | OF_INLINE;
  return object;
}

int32_t objInsertInline(VIEWSTR* view, OBJECTSTR* object, int32_t recordUndo) {
  if (!view || !view->document || !object) return 0;
  TEXTSTORESTR* store = view->editStore;
  if (!store || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  UNDOSTR* record = nullptr;
  if (recordUndo) {
    gxClearUndo(nullptr);
    record = docBeginTextUndo(store, view, kUndoInsertObject);
    if (!record) return 0;
  }
  GXCHAR units[TC_OBJECT_UNITS];
  const uint32_t oldFlags = object->flags;
  if (!objMakeInlineRef(view->document, object, units)) return 0;
  if (!txtInsertText(store, view, units, TC_OBJECT_UNITS, -1, 0)) {
    object->flags = oldFlags;
    txtForgetObject(view->document, txtElementHandle(units));
    return 0;
  }
  // The caret end is located again when layout lays out its line.
  if (record) docUndoNoteCaret(store, view, record);
  return 1;
}

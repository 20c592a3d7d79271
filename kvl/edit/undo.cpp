// Undo records of the document store: the kinds table, the callback the
// window library calls, the text-range records with the coalescing of
// typing runs, and the freeing of every family.
#include "edit/undo.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>
#include <utility>

#include "edit/editservices.h"
#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "text/objtable.h"
#include "text/sectionfmt.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/tablegrid.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "store/pararecords.h"
#include "edit/playlistshow.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

struct KindRow {
  uint16_t stringId;
  int8_t redo;
  uint8_t family;
};

// By kind: the menu text's string id, the kind a performed record is
// registered under again, and the record family.
constexpr KindRow kKinds[UNDO_KIND_COUNT] = {
    {2101, 1, UF_TEXT},  // 0 &Undo Typing
    {2102, 0, UF_TEXT},  // 1 &Redo Typing
    {2574, 3, UF_TEXT},  // 2 &Undo Delete Object
    {2575, 2, UF_TEXT},  // 3 &Redo Delete Object
    {2103, 5, UF_TEXT},  // 4 &Undo Format
    {2104, 4, UF_TEXT},  // 5 &Redo Format
    {2103, 7, UF_PARA},  // 6 &Undo Format
    {2104, 6, UF_PARA},  // 7 &Redo Format
    {2105, 10, UF_CUT},  // 8 &Undo Cut
    {2105, 10, UF_TEXT},  // 9 &Undo Cut
    {2106, 9, UF_TEXT},  // 10 &Redo Cut
    {2107, 12, UF_TEXT},  // 11 &Undo Paste
    {2108, 11, UF_TEXT},  // 12 &Redo Paste
    {2109, 14, UF_MULTI},  // 13 &Undo Replace
    {2110, 13, UF_MULTI},  // 14 &Redo Replace
    {2111, 16, UF_MULTI},  // 15 &Undo Spell Check
    {2112, 15, UF_MULTI},  // 16 &Redo Spell Check
    {2113, 18, UF_TEXT},  // 17 &Undo Insert Page Break
    {2114, 17, UF_TEXT},  // 18 Re&do Insert Page Break
    {2115, -1, UF_MULTI_NONE},  // 19 &Undo Thesaurus
    {2116, -1, UF_MULTI_NONE},  // 20 Re&do Thesaurus
    {2105, 22, UF_LIST},  // 21 &Undo Cut
    {2106, 21, UF_LIST},  // 22 &Redo Cut
    {2107, 24, UF_LIST},  // 23 &Undo Paste
    {2108, 23, UF_LIST},  // 24 &Redo Paste
    {2153, 26, UF_LIST},  // 25 &Undo Delete Object
    {2154, 25, UF_LIST},  // 26 Re&do Delete Object
    {2155, 28, UF_LIST},  // 27 &Undo New Object
    {2156, 27, UF_LIST},  // 28 Re&do New Object
    {2157, 30, UF_LIST},  // 29 &Undo Move Objects
    {2158, 29, UF_LIST},  // 30 Re&do Move Objects
    {2159, 32, UF_COPIES},  // 31 &Undo Edit Object
    {2160, 31, UF_COPIES},  // 32 Re&do Edit Object
    {2161, 34, UF_COPIES},  // 33 &Undo Resize Object
    {2162, 33, UF_COPIES},  // 34 Re&do Resize Object
    {2163, 36, UF_COPIES},  // 35 &Undo Cut Cells
    {2164, 35, UF_COPIES},  // 36 Re&do Cut Cells
    {2165, 38, UF_COPIES},  // 37 &Undo Paste Cells
    {2166, 37, UF_COPIES},  // 38 Re&do Paste Cells
    {2167, 40, UF_COPIES},  // 39 &Undo Delete Cells
    {2168, 39, UF_COPIES},  // 40 Re&do Delete Cells
    {2169, 42, UF_COPIES},  // 41 &Undo Edit Rows
    {2170, 41, UF_COPIES},  // 42 Re&do Edit Rows
    {2171, 44, UF_COPIES},  // 43 &Undo Edit Cells
    {2172, 43, UF_COPIES},  // 44 Re&do Edit Cells
    {2173, 46, UF_COPIES},  // 45 &Undo Insert Rows
    {2174, 45, UF_COPIES},  // 46 Re&do Insert Rows
    {2175, 48, UF_COPIES},  // 47 &Undo Insert Columns
    {2176, 47, UF_COPIES},  // 48 Re&do Insert Columns
    {2177, 50, UF_TEXT},  // 49 &Undo Insert Object
    {2178, 49, UF_TEXT},  // 50 Re&do Insert Object
    {2179, 52, UF_TEXT},  // 51 &Undo Insert Field
    {2180, 51, UF_TEXT},  // 52 Re&do Insert Field
    {2181, 54, UF_ORDER},  // 53 &Undo Order Objects
    {2182, 53, UF_ORDER},  // 54 Re&do Order Objects
    {2183, 56, UF_TEXT},  // 55 &Undo Edit Character Style
    {2184, 55, UF_TEXT},  // 56 Re&do Edit Character Style
    {2185, 58, UF_PARA},  // 57 &Undo Edit Paragraph Style
    {2186, 57, UF_PARA},  // 58 Re&do Edit Paragraph Style
    {2187, 60, UF_GUIDES},  // 59 &Undo Edit Guides
    {2188, 59, UF_GUIDES},  // 60 &Redo Edit Guides
    {2189, 62, UF_GUIDES},  // 61 &Undo Move Guide
    {2190, 61, UF_GUIDES},  // 62 Re&do Move Guide
    {2191, 64, UF_GUIDES},  // 63 &Undo Add Guide
    {2192, 63, UF_GUIDES},  // 64 Re&do Add Guide
    {2193, 66, UF_TEXT},  // 65 &Undo Section Break
    {2194, 65, UF_TEXT},  // 66 Re&do Section Break
    {2195, 68, UF_TEXT},  // 67 &Undo Column Break
    {2196, 67, UF_TEXT},  // 68 Re&do Column Break
    {2229, 70, UF_COPIES},  // 69 &Undo Edit Column Width
    {2230, 69, UF_COPIES},  // 70 Re&do Edit Column Width
    {2231, 72, UF_COPIES},  // 71 &Undo Format Table
    {2232, 71, UF_COPIES},  // 72 Re&do Format Table
    {2235, 74, UF_SECTION},  // 73 &Undo Format Section
    {2236, 73, UF_SECTION},  // 74 Re&do Format Section
    {2267, -1, UF_NONE},  // 75 &Undo Page Setup
    {2268, -1, UF_NONE},  // 76 &Redo Page Setup
    {2269, 78, UF_COPIES},  // 77 &Undo Insert Table
    {2270, 77, UF_COPIES},  // 78 &Redo Insert Table
    {2314, 80, UF_TEXT},  // 79 &Undo Insert Chapter Break
    {2315, 79, UF_TEXT},  // 80 &Redo Insert Chapter Break
    {2272, 82, UF_TEXT},  // 81 &Undo Numbering
    {2273, 81, UF_TEXT},  // 82 Re&do Numbering
    {2274, 84, UF_PARA},  // 83 &Undo Bullets
    {2275, 83, UF_PARA},  // 84 Re&do Bullets
    {2312, -1, UF_GROUP},  // 85 &Undo Group Objects
    {2313, -1, UF_GROUP},  // 86 &Redo Group Objects
    {2316, -1, UF_GROUP},  // 87 &Undo Ungroup Objects
    {2317, -1, UF_GROUP},  // 88 &Redo Ungroup Objects
    {2318, -1, UF_NONE},  // 89 &Undo Link Objects
    {2319, -1, UF_NONE},  // 90 &Redo Link Objects
    {2320, -1, UF_NONE},  // 91 &Undo Generate Index
    {2321, -1, UF_NONE},  // 92 &Redo Generate Index
    {2322, -1, UF_NONE},  // 93 &Undo Generate Table Of Contents
    {2323, -1, UF_NONE},  // 94 &Redo Generate Table Of Contents
    {2324, -1, UF_NONE},  // 95 &Undo Insert Index Entry
    {2325, -1, UF_NONE},  // 96 &Redo Insert Index Entry
    {2326, 98, UF_TEXT},  // 97 &Undo Insert Footnote
    {2327, 97, UF_TEXT},  // 98 &Redo Insert Footnote
    {2338, 100, UF_PARA},  // 99 &Undo Promote Outline
    {2339, 99, UF_PARA},  // 100 &Redo Promote Outline
    {2340, 102, UF_PARA},  // 101 &Undo Demote Outline
    {2341, 101, UF_PARA},  // 102 &Redo Demote Outline
    {2342, 104, UF_TEXT},  // 103 &Undo Insert Bookmark
    {2343, 103, UF_TEXT},  // 104 &Redo Insert Bookmark
    {2345, -1, UF_NONE},  // 105 &Undo Edit Chapter
    {2346, -1, UF_NONE},  // 106 &Redo Edit Chapter
    {2354, 108, UF_PARA},  // 107 &Undo Edit Dropcap
    {2355, 107, UF_PARA},  // 108 &Redo Edit Dropcap
    {2438, 110, UF_COPIES},  // 109 &Undo Rotate Object
    {2439, 109, UF_COPIES},  // 110 &Redo Rotate Object
    {2541, 112, UF_TEXT},  // 111 &Undo Insert Symbol
    {2542, 112, UF_TEXT},  // 112 Re&do Insert Symbol
    {2559, 114, UF_TEXT},  // 113 &Undo Toggle Case
    {2560, 114, UF_TEXT},  // 114 Re&do Toggle Case
    {2618, -1, UF_PLAYLIST},  // 115 &Undo Edit Playlist
    {2619, -1, UF_PLAYLIST},  // 116 &Redo Edit Playlist
};

bool IsOurs(const GXUNDOENTRY* e) { return e && e->callback == docUndoCallback && e->data; }

// After a change of the document's character or paragraph formats every
// text looks different and frames and table rows take other sizes: every
// view of the document is painted again whole.
void RepaintViews(DOCUMENTSTR* d) {
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument)
    if (v->window) InvalidateRect(v->window, nullptr, 1);
}

UNDOSTR* NewRecord(VIEWSTR* view) {
  auto* r = static_cast<UNDOSTR*>(vmAlloc(sizeof(UNDOSTR), 0));
  if (!r) return nullptr;
  r->view = view;
  r->document = view ? view->document : nullptr;
  return r;
}

}  // namespace

void docUndoSwitchTool(VIEWSTR* view, int32_t mode) {
  if (view && view->toolMode != mode && !docSetViewTool(view, mode)) view->toolMode = static_cast<int8_t>(mode);
}

int32_t docRegisterUndo(int32_t kind, UNDOSTR* r) {
  if (!r) return 0;
  if (kind >= 0 && gxSetUndo(kind, r, docUndoCallback)) return 1;
  docFreeUndo(kind, r);
  return 0;
}

namespace {

int32_t Register(int32_t kind, UNDOSTR* r) { return docRegisterUndo(kind, r); }

// Whether p is in the chain that starts at head; its place in *index.
bool InChain(const PARAGRAPHSTR* head, const PARAGRAPHSTR* p, int32_t* index = nullptr) {
  int32_t i = 0;
  for (const PARAGRAPHSTR* q = head; q; q = q->next, ++i) {
    if (q == p) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// The paragraphs of a chain taken out of a store, each with the paragraph
// put in its place: the one at the same place in the inserted chain (its
// last when that is shorter). Whatever may still name a removed paragraph
// (every layout entry of the store, its resume position, the selection ends
// of the views) is looked up here in a few steps, so that putting back a
// range costs the same in a story of any length: a chain of a few
// paragraphs is searched in place, a longer one through its addresses in
// order.
class RemovedChain {
 public:
  RemovedChain(PARAGRAPHSTR* removed, PARAGRAPHSTR* inserted, int32_t n) : removed_(removed), inserted_(inserted), n_(n) {
    int32_t count = 0;
    for (PARAGRAPHSTR* p = removed; p; p = p->next) {
      if (count < kInPlace) near_[count] = Place{p, count};
      const auto a = reinterpret_cast<uintptr_t>(p);
      low_ = std::min(low_, a);
      high_ = std::max(high_, a);
      entryNames_ += p->entryNames;
      ++count;
    }
    count_ = count;
    if (count <= kInPlace) return;
    sorted_.reset(new (std::nothrow) Place[static_cast<size_t>(count)]);
    if (!sorted_) return;  // short of memory: each look-up walks the chain
    int32_t i = 0;
    for (PARAGRAPHSTR* p = removed; p; p = p->next, ++i) sorted_[i] = Place{p, i};
    std::sort(sorted_.get(), sorted_.get() + count, [](const Place& a, const Place& b) {
      return std::less<const PARAGRAPHSTR*>()(a.p, b.p);
    });
  }

  // Whether p is one of the removed paragraphs. One outside their span of
  // addresses is passed over in one comparison.
  bool Holds(const PARAGRAPHSTR* p) const {
    return reinterpret_cast<uintptr_t>(p) - low_ <= high_ - low_ && PlaceOf(p) >= 0;
  }
  // The layout entries that name removed paragraphs (never fewer), and
  // the entry where the search for them begins.
  uint32_t EntryNames() const { return entryNames_; }
  int32_t Hint(const TEXTSTORESTR* store) const { return txtEntryHint(store, removed_); }

  // The paragraph put in place of p; null when p is not a removed one.
  PARAGRAPHSTR* CounterpartOf(const PARAGRAPHSTR* p) const {
    if (reinterpret_cast<uintptr_t>(p) - low_ > high_ - low_) return nullptr;
    const int32_t index = PlaceOf(p);
    if (index < 0 || !inserted_ || n_ <= 0) return nullptr;
    PARAGRAPHSTR* c = inserted_;
    for (int32_t i = 0; i < index && i < n_ - 1 && c->next; ++i) c = c->next;
    return c;
  }

 private:
  struct Place {
    const PARAGRAPHSTR* p;
    int32_t index;
  };
  static constexpr int32_t kInPlace = 8;

  int32_t PlaceOf(const PARAGRAPHSTR* p) const {
    if (!p) return -1;
    if (count_ <= kInPlace) {
      for (int32_t i = 0; i < count_; ++i)
        if (near_[i].p == p) return i;
      return -1;
    }
    if (!sorted_) {
      int32_t i = 0;
      for (const PARAGRAPHSTR* q = removed_; q; q = q->next, ++i)
        if (q == p) return i;
      return -1;
    }
    const Place* begin = sorted_.get();
    const Place* end = begin + count_;
    const Place* at = std::lower_bound(begin, end, p, [](const Place& a, const PARAGRAPHSTR* key) {
      return std::less<const PARAGRAPHSTR*>()(a.p, key);
    });
    return at != end && at->p == p ? at->index : -1;
  }

  PARAGRAPHSTR* removed_;
  PARAGRAPHSTR* inserted_;
  int32_t n_;
  int32_t count_ = 0;
  uintptr_t low_ = UINTPTR_MAX, high_ = 0;
  uint32_t entryNames_ = 0;
  Place near_[kInPlace] = {};
  std::unique_ptr<Place[]> sorted_;
};

bool RetargetPosition(TEXTPOSSTR* pos, const RemovedChain& removed) {
  PARAGRAPHSTR* c = removed.CounterpartOf(pos->paragraph);
  if (!c) return false;
  pos->paragraph = c;
  pos->sequence = c->sequence;
  if (pos->offset > c->length) pos->offset = c->length;
  pos->line = 0;
  pos->pieceOffset = 0;
  return true;
}

// Nothing may keep pointing into paragraphs taken out of a store: the
// layout entries, the store's resume position and the selection ends of
// every view of the document move to the paragraphs put in their place
// (n of them, from `inserted`).
void Retarget(TEXTSTORESTR* store, const RemovedChain& chain) {
  // The pages that start in the removed paragraphs: found from the first
  // one's page on, as many as name them, so that a store of many pages is
  // not read page by page.
  txtVisitNamingEntries(
      store, chain.Hint(store), chain.EntryNames(), [&chain](const PARAGRAPHSTR* p) { return chain.Holds(p); },
      [&chain](LAYOUTENTRYSTR& e) {
        PARAGRAPHSTR* c = chain.CounterpartOf(e.paragraph);
        if (!c) return;
        txtSetEntryParagraph(&e, c);
        e.sequence = c->sequence;
        if (e.offset > c->length) e.offset = c->length;
        e.line = 0;
        e.pieceOffset = 0;
      });
  RetargetPosition(&store->resume, chain);
  DOCUMENTSTR* d = store->document;
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument)
    for (SELENDSTR& end : v->selEnds)
      if (RetargetPosition(&end.position, chain)) end.state = 0;
}

void Retarget(TEXTSTORESTR* store, PARAGRAPHSTR* removed, PARAGRAPHSTR* inserted, int32_t n) {
  if (n > 0 && removed && inserted) Retarget(store, RemovedChain(removed, inserted, n));
}

bool GridHolds(const TABLEGRIDSTR* grid, const TEXTSTORESTR* store, int32_t depth);

// Calls f for each object named by an object element of the chain's first
// n paragraphs (a table paragraph names its table once per row).
template <typename F>
void ForEachInline(DOCUMENTSTR* d, PARAGRAPHSTR* p, int32_t n, F f) {
  for (int32_t k = 0; p && k < n; p = p->next, ++k) {
    if (!p->text || !(p->flags & (PF_TABLE | PF_OBJECTS))) continue;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] != TC_OBJECT || p->length - i < TC_OBJECT_UNITS) continue;
      if (OBJECTSTR* o = txtElementObject(d, p->text + i)) f(p, o);
      if (p->flags & PF_TABLE) break;
    }
  }
}

bool InlineHolds(const OBJECTSTR* o, const TEXTSTORESTR* store);

}  // namespace

// Paragraphs put back into a store bring copies of their inline objects:
// each names the paragraph and store that hold it again. Views let go of
// the objects of paragraphs taken out: a current object, a pending
// selection, a cell selection in such a table and a text store inside one
// (the view then edits the store the paragraphs were taken from).
void docAdoptInlineObjects(DOCUMENTSTR* d, TEXTSTORESTR* store, PARAGRAPHSTR* inserted, int32_t n) {
  if (!d || !store) return;
  ForEachInline(d, inserted, n, [&](PARAGRAPHSTR* p, OBJECTSTR* o) {
    o->flags |= OF_INLINE;
    o->holdingStore = store;
    o->holdingParagraph = p;
  });
}

namespace {

// A view lets go of its current object. An object selected in the text is
// the view's whole selection list, so it leaves the selection with it and
// the count keeps to the selected objects.
void LetGoOfCurrent(VIEWSTR* v) {
  OBJECTSTR* o = v->currentObject;
  if (o && (o->flags & OF_INLINE) && (o->state & OS_SELECTED)) {
    o->state = static_cast<uint8_t>(o->state & ~OS_SELECTED);
    if (v->selectedCount > 0) --v->selectedCount;
  }
  v->currentObject = nullptr;
}

}  // namespace

void edReleaseInlineObjects(DOCUMENTSTR* d, TEXTSTORESTR* store, PARAGRAPHSTR* removed, int32_t n) {
  if (!d || !store) return;
  ForEachInline(d, removed, n, [&](PARAGRAPHSTR*, OBJECTSTR* o) {
    for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
      if (v->currentObject == o) LetGoOfCurrent(v);
      if (v->pendingSelection == o) v->pendingSelection = nullptr;
      if (v->cellGrid && txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(v->cellGrid)) == o) {
        v->cellGrid = nullptr;
        if (v->selectionMode == 2) v->selectionMode = 0;
      }
      if (v->editStore && InlineHolds(o, v->editStore)) {
        v->editStore = store;
        for (SELENDSTR& e : v->selEnds) {
          e = SELENDSTR{};
          e.position.paragraph = store->first;
          e.position.sequence = store->first ? store->first->sequence : 0;
          e.goalHeight = 0x7FFF;
        }
        v->selectionMode = 0;
      }
    }
  });
}

namespace {

// Whether an object (a frame, a table, a group's members) owns the store.
bool ObjectHolds(const OBJECTSTR* o, const TEXTSTORESTR* store, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return false;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      return static_cast<const TEXTFRAMESTR*>(o)->store == store;
    case OBJ_TABLE: {
      const auto* t = static_cast<const TABLEOBJSTR*>(o);
      return GridHolds(t->grid, store, 0) || GridHolds(t->secondGrid, store, 0);
    }
    case OBJ_GROUP:
      for (const OBJECTSTR* m = static_cast<const GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (ObjectHolds(m, store, depth + 1)) return true;
      return false;
    default:
      return false;
  }
}

bool GridHolds(const TABLEGRIDSTR* grid, const TEXTSTORESTR* store, int32_t depth) {
  if (!grid || depth > OBJ_MAX_GRID_NESTING || !grid->cellArray) return false;
  for (int32_t i = 0; i < grid->cells; ++i) {
    const TABLECELLSTR& c = grid->cellArray[i];
    const uint16_t kind = c.flags & TCF_KIND;
    if (kind == TCF_STORE && c.content == store) return true;
    if (kind == TCF_GRID && GridHolds(static_cast<const TABLEGRIDSTR*>(c.content), store, depth + 1)) return true;
  }
  return false;
}

bool InlineHolds(const OBJECTSTR* o, const TEXTSTORESTR* store) { return ObjectHolds(o, store, 0); }

bool ListHolds(const PAGESTR* list, const TEXTSTORESTR* store) {
  for (const OBJECTSTR* o = list->firstObject; o; o = o->next)
    if (ObjectHolds(o, store, 0)) return true;
  return false;
}

// Whether the object is in one of the document's lists (pointers compared).
bool ObjectHoldsAlive(DOCUMENTSTR* d, const OBJECTSTR* object) {
  auto inList = [&](const PAGESTR& l) {
    for (const OBJECTSTR* o = l.firstObject; o; o = o->next)
      if (o == object) return true;
    return false;
  };
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (inList(d->pages[p])) return true;
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
    const PAGEFMTSTR& f = d->pageFormats.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
      if (inList(f.masterPages[m])) return true;
  }
  return false;
}

// Every text store of the document: the main flow, the stories of the
// frames and the cells of the tables of every page and master page, at any
// depth of groups and nested grids, and those of objects inline in them.
// f(store) answers true to stop the walk; the walk answers whether it was
// stopped.
template <typename F>
bool VisitStore(DOCUMENTSTR* d, TEXTSTORESTR* store, int32_t depth, F& f);

template <typename F>
bool VisitGrid(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t depth, F& f) {
  if (!grid || depth > OBJ_MAX_GRID_NESTING || !grid->cellArray) return false;
  for (int32_t i = 0; i < grid->cells; ++i) {
    TABLECELLSTR& c = grid->cellArray[i];
    const uint16_t kind = c.flags & TCF_KIND;
    if (kind == TCF_STORE && VisitStore(d, static_cast<TEXTSTORESTR*>(c.content), depth + 1, f)) return true;
    if (kind == TCF_GRID && VisitGrid(d, static_cast<TABLEGRIDSTR*>(c.content), depth + 1, f)) return true;
  }
  return false;
}

template <typename F>
bool VisitObject(DOCUMENTSTR* d, OBJECTSTR* o, int32_t depth, F& f) {
  if (!o || depth > OBJ_MAX_NESTING) return false;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      return VisitStore(d, static_cast<TEXTFRAMESTR*>(o)->store, depth + 1, f);
    case OBJ_TABLE:
      return VisitGrid(d, static_cast<TABLEOBJSTR*>(o)->grid, depth + 1, f) ||
             VisitGrid(d, static_cast<TABLEOBJSTR*>(o)->secondGrid, depth + 1, f);
    case OBJ_GROUP:
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (VisitObject(d, m, depth + 1, f)) return true;
      return false;
    default:
      return false;
  }
}

template <typename F>
bool VisitStore(DOCUMENTSTR* d, TEXTSTORESTR* store, int32_t depth, F& f) {
  if (!store || depth > int32_t{OBJ_MAX_NESTING} + int32_t{OBJ_MAX_GRID_NESTING}) return false;
  if (f(store)) return true;
  for (PARAGRAPHSTR* p = store->first; p; p = p->next) {
    if (!p->text || !(p->flags & (PF_TABLE | PF_OBJECTS))) continue;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] != TC_OBJECT || p->length - i < TC_OBJECT_UNITS) continue;
      if (VisitObject(d, txtElementObject(d, p->text + i), depth + 1, f)) return true;
      if (p->flags & PF_TABLE) break;
    }
  }
  return false;
}

template <typename F>
bool VisitDocumentStores(DOCUMENTSTR* d, F f) {
  if (VisitStore(d, d->mainText, 0, f)) return true;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (VisitObject(d, o, 0, f)) return true;
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
    const PAGEFMTSTR& fm = d->pageFormats.entries[i];
    for (int32_t m = 0; fm.masterPages && m < fm.masterCount; ++m)
      for (OBJECTSTR* o = fm.masterPages[m].firstObject; o; o = o->next)
        if (VisitObject(d, o, 0, f)) return true;
  }
  return false;
}

}  // namespace

// Whether a store still belongs to the document: its main flow, the text
// of an object in one of its page or master-page lists, or the text of an
// object inline in one of those stories (a table's cell in a frame's story
// or in the main flow, at any depth). Every store is reached from the
// document down, through the elements its paragraphs hold now: a frame or
// table deleted since, or a paragraph holding an inline table taken out,
// no longer leads to its stores. The lists are looked at first, since
// they need no walk through the text.
int32_t docStoreInDocument(DOCUMENTSTR* d, const TEXTSTORESTR* store) {
  if (!d || !store) return 0;
  if (d->mainText == store) return 1;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (ListHolds(&d->pages[p], store)) return 1;
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
    const PAGEFMTSTR& f = d->pageFormats.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
      if (ListHolds(&f.masterPages[m], store)) return 1;
  }
  return VisitDocumentStores(d, [store](TEXTSTORESTR* s) { return s == store; }) ? 1 : 0;
}

// A whole-document format change (the character or paragraph formats of
// styles): every paragraph of every story is broken into lines again when
// the document is formatted, not only the ones an edit touched, so that
// lines and frames sized to the old formats follow the restored ones.
void docAlignDocumentLines(DOCUMENTSTR* d) {
  if (!d) return;
  VisitDocumentStores(d, [](TEXTSTORESTR* store) {
    txtAlignAllLines(store);
    return false;
  });
}

bool docTextAwaitsLayout(DOCUMENTSTR* d) {
  if (!d) return false;
  return VisitDocumentStores(d, [](TEXTSTORESTR* store) {
    for (PARAGRAPHSTR* p = store->first; p; p = p->next)
      if ((p->flags & PF_REBREAK) || p->runCount == 0) return true;
    return false;
  });
}

void docRebreakDocument(DOCUMENTSTR* d) {
  if (!d) return;
  VisitDocumentStores(d, [](TEXTSTORESTR* store) {
    for (PARAGRAPHSTR* p = store->first; p; p = p->next) p->flags |= PF_REBREAK;
    return false;
  });
}

namespace {

// The stores whose text-changed marks an edit of `store` sets, from the
// store up (as the text engine's marking walks them): a frame's or a
// table's store leads to the store the frame or table is inline in. The
// walk is bounded: stories nest at most OBJ_MAX_NESTING +
// OBJ_MAX_GRID_NESTING deep (the readers refuse deeper ones), so a longer
// chain is a broken one, and each store of it has one bit of a u32.
constexpr int32_t kMarkChain = 32;
static_assert(int32_t{OBJ_MAX_NESTING} + int32_t{OBJ_MAX_GRID_NESTING} + 1 <= kMarkChain, "one bit per store of the chain");

template <typename F>
void ForEachMarkedStore(TEXTSTORESTR* store, F f) {
  for (int32_t i = 0; store && i < kMarkChain; ++i) {
    f(store, i);
    OBJECTSTR* owner = nullptr;
    switch (store->flags & TS_KIND) {
      case TS_KIND_FRAME:
        owner = static_cast<OBJECTSTR*>(store->owner);
        break;
      case TS_KIND_CELL:
        owner = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(store->owner));
        break;
      default:
        break;
    }
    store = owner && (owner->flags & OF_INLINE) ? owner->holdingStore : nullptr;
  }
}

}  // namespace

uint32_t docStoreMarks(TEXTSTORESTR* store) {
  uint32_t marks = 0;
  ForEachMarkedStore(store, [&](TEXTSTORESTR* s, int32_t i) {
    if (s->flags & TS_CHANGED) marks |= 1u << i;
  });
  return marks;
}

void docSwapStoreMarks(TEXTSTORESTR* store, uint32_t* marks) {
  if (!marks) return;
  const uint32_t now = docStoreMarks(store);
  ForEachMarkedStore(store, [&](TEXTSTORESTR* s, int32_t i) {
    if (*marks & (1u << i)) s->flags |= TS_CHANGED;
    else s->flags &= ~static_cast<int32_t>(TS_CHANGED);
  });
  *marks = now;
}

int32_t docFindInlineHolder(DOCUMENTSTR* d, OBJECTSTR* object, TEXTSTORESTR** store, PARAGRAPHSTR** paragraph) {
  if (!d || !object || !store || !paragraph) return 0;
  *store = nullptr;
  *paragraph = nullptr;
  VisitDocumentStores(d, [&](TEXTSTORESTR* s) {
    for (PARAGRAPHSTR* p = s->first; p; p = p->next) {
      if (!p->text || !(p->flags & (PF_TABLE | PF_OBJECTS))) continue;
      for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
        if (p->text[i] == TC_OBJECT && p->length - i >= TC_OBJECT_UNITS && txtElementObject(d, p->text + i) == object) {
          *store = s;
          *paragraph = p;
          return true;
        }
    }
    return false;
  });
  if (!*store) return 0;
  object->holdingStore = *store;
  object->holdingParagraph = *paragraph;
  return 1;
}

namespace {

}  // namespace

namespace {

// The section formats the paragraphs of an object's stores start.
std::vector<uint16_t> ObjectSections(DOCUMENTSTR* d, OBJECTSTR* o) {
  std::vector<uint16_t> out;
  auto collect = [&](TEXTSTORESTR* s) {
    for (PARAGRAPHSTR* p = s->first; p; p = p->next)
      if (p->flags & (PF_SECTION | PF_PAGE_FORMAT)) out.push_back(p->sectionFormat);
    return false;
  };
  VisitObject(d, o, 0, collect);
  return out;
}

}  // namespace

void docFreeUndoObject(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (!d || !o) return;
  // The section formats an undo step's object names are not its own to
  // release: neither those its paragraphs start nor its store's own.
  auto strip = [](TEXTSTORESTR* s) {
    for (PARAGRAPHSTR* p = s->first; p; p = p->next)
      p->flags = static_cast<uint16_t>(p->flags & ~(PF_SECTION | PF_PAGE_FORMAT));
    if (s->first) s->first->sectionFormat = 0;
    return false;
  };
  VisitObject(d, o, 0, strip);
  // No view keeps the object, or one of its members, as its current or
  // pending object once it is freed (an ungrouped group, say, stays
  // current in a view that did not do the ungrouping).
  auto within = [o](const OBJECTSTR* inner) {
    for (int32_t depth = 0; inner && depth <= OBJ_MAX_NESTING; ++depth) {
      if (inner == o) return true;
      inner = (inner->flags & OF_GROUP_MEMBER) ? inner->previous : nullptr;
    }
    return false;
  };
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
    if (within(v->currentObject)) LetGoOfCurrent(v);
    if (within(v->pendingSelection)) v->pendingSelection = nullptr;
  }
  objFree(d, o);
}

void docSwapObjectSections(DOCUMENTSTR* d, OBJECTSTR* out, OBJECTSTR* in) {
  if (!d || !d->sectionFormats.entries) return;
  const std::vector<uint16_t> kept = ObjectSections(d, in);
  for (uint16_t s : kept)
    if (s < d->sectionFormats.count) d->sectionFormats.entries[s].flags &= static_cast<uint16_t>(~SECT_FREE);
  for (uint16_t s : ObjectSections(d, out))
    if (s > 0 && s < d->sectionFormats.count && std::find(kept.begin(), kept.end(), s) == kept.end())
      d->sectionFormats.entries[s].flags |= SECT_FREE;
}

void docFreeUndoChain(DOCUMENTSTR* d, PARAGRAPHSTR* chain) {
  if (!d) return;
  for (PARAGRAPHSTR* p = chain; p; p = p->next) p->flags = static_cast<uint16_t>(p->flags & ~(PF_SECTION | PF_PAGE_FORMAT));
  docFreeParagraphChain(d, chain);
}

void docSwapUndoSections(DOCUMENTSTR* d, const PARAGRAPHSTR* removed, const PARAGRAPHSTR* inserted, int32_t n) {
  if (!d || !d->sectionFormats.entries) return;
  auto starts = [](const PARAGRAPHSTR* p) { return (p->flags & (PF_SECTION | PF_PAGE_FORMAT)) != 0; };
  // The paragraphs put back own their section formats again.
  int32_t k = 0;
  for (const PARAGRAPHSTR* p = inserted; p && k < n; p = p->next, ++k)
    if (starts(p) && p->sectionFormat < d->sectionFormats.count)
      d->sectionFormats.entries[p->sectionFormat].flags &= static_cast<uint16_t>(~SECT_FREE);
  // A format only the paragraphs taken out used is free again, as it was
  // in the state put back.
  for (const PARAGRAPHSTR* p = removed; p; p = p->next) {
    if (!starts(p) || p->sectionFormat == 0 || p->sectionFormat >= d->sectionFormats.count) continue;
    bool kept = false;
    k = 0;
    for (const PARAGRAPHSTR* q = inserted; q && k < n && !kept; q = q->next, ++k)
      kept = starts(q) && q->sectionFormat == p->sectionFormat;
    if (!kept) d->sectionFormats.entries[p->sectionFormat].flags |= SECT_FREE;
  }
}

namespace {

int32_t ChainLength(const PARAGRAPHSTR* p) {
  int32_t n = 0;
  for (; p; p = p->next) ++n;
  return n;
}

}  // namespace

int32_t docUndoStringId(int32_t kind) {
  return kind >= 0 && kind < UNDO_KIND_COUNT ? kKinds[kind].stringId : 0;
}
int32_t docUndoRedoKind(int32_t kind) {
  return kind >= 0 && kind < UNDO_KIND_COUNT ? kKinds[kind].redo : -1;
}
int32_t docUndoFamily(int32_t kind) {
  return kind >= 0 && kind < UNDO_KIND_COUNT ? kKinds[kind].family : static_cast<int32_t>(UF_NONE);
}

// ---------------------------------------------------------------------------
// The store

UNDOSTR* docNewestUndo(int32_t* kind) {
  GXUNDOENTRY* e = gxGetNextUndo(nullptr);
  if (!IsOurs(e)) return nullptr;
  if (kind) *kind = e->kind;
  return static_cast<UNDOSTR*>(e->data);
}

void edSealUndo() {
  if (UNDOSTR* r = docNewestUndo(nullptr)) r->sealed = 1;
}

void edClearUndoOfDocument(DOCUMENTSTR* document) {
  if (!document) return;
  for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e;) {
    GXUNDOENTRY* next = gxGetNextUndo(e);
    if (IsOurs(e) && static_cast<UNDOSTR*>(e->data)->document == document) gxClearUndo(e);
    e = next;
  }
}

void docClearUndoOfView(VIEWSTR* view) {
  if (!view) return;
  for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e;) {
    GXUNDOENTRY* next = gxGetNextUndo(e);
    if (IsOurs(e) && static_cast<UNDOSTR*>(e->data)->view == view) gxClearUndo(e);
    e = next;
  }
}

int32_t docUndoCallback(GXUNDOENTRY* entry, int32_t command, int32_t size, char16_t* buffer) {
  if (!entry) return 0;
  auto* r = static_cast<UNDOSTR*>(entry->data);
  switch (command) {
    case GX_UNDO_PERFORM:
      return r ? docPerformUndo(entry->kind, r) : 0;
    case GX_UNDO_FREE:
      if (r) docFreeUndo(entry->kind, r);
      entry->data = nullptr;
      return 1;
    case GX_UNDO_TEXT: {
      if (!buffer || size <= 0) return 0;
      buffer[0] = 0;
      const int32_t id = docUndoStringId(entry->kind);
      if (!id) return 0;
      return gxLoadString(gxGetAppRes(), static_cast<uint32_t>(id), buffer, size);
    }
    case GX_UNDO_BUSY:
      return r && r->view && viewDragKind(r->view) != 0 ? 1 : 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Text ranges

namespace {

// The selection's start and end in chain order.
void OrderedEnds(VIEWSTR* view, TEXTPOSSTR* start, TEXTPOSSTR* end) {
  const TEXTPOSSTR& c = view->selEnds[SELEND_CARET].position;
  const TEXTPOSSTR& a = view->selEnds[SELEND_ANCHOR].position;
  *start = a;
  *end = c;
  if (!a.paragraph || !c.paragraph) {
    *start = *end = a.paragraph ? a : c;
    return;
  }
  bool anchorFirst = true;
  if (a.paragraph == c.paragraph) {
    anchorFirst = a.offset <= c.offset;
  } else {
    anchorFirst = false;
    for (const PARAGRAPHSTR* p = a.paragraph; p; p = p->next) {
      if (p == c.paragraph) {
        anchorFirst = true;
        break;
      }
    }
  }
  if (!anchorFirst) {
    *start = c;
    *end = a;
  }
}

}  // namespace

namespace {

// Where the search for a record's paragraphs in its store begins: the
// first paragraph of the layout entry (page) that holds the view's caret,
// which an undo of the last edit finds within a few paragraphs.
const PARAGRAPHSTR* NearCaret(const TEXTSTORESTR* store, const VIEWSTR* view) {
  if (!view || view->editStore != store) return nullptr;
  return txtEntryParagraph(store, view->selEnds[SELEND_CARET].entry);
}

// Whether the selection's first end is a paragraph of the store: looked
// for around the caret's page first, so that a key typed anywhere in a
// long story does not walk the chain from its head.
bool SelectionInStore(const TEXTSTORESTR* store, const VIEWSTR* view, const PARAGRAPHSTR* start) {
  return txtChainHolds(store, start, NearCaret(store, view));
}

// An offset of p moved to the end of the element it falls inside: a
// selection end put back by undo or redo must never stand inside an
// object, field or format element (the next insert would cut it).
// Whether n units hold one that starts (or ends) an element of several
// units. A pass of comparisons without a branch, which the compiler does
// many units at a time.
bool HoldsElementUnit(const GXCHAR* t, uint32_t n) {
  // Units 1 to 3 become the three smallest signed values; the smallest of
  // all tells whether one was there.
  int16_t least = INT16_MAX;
  for (uint32_t i = 0; i < n; ++i) {
    const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(t[i] - TC_FORMAT) ^ 0x8000u);
    least = v < least ? v : least;
  }
  return least <= INT16_MIN + (TC_FIELD - TC_FORMAT);
}

uint16_t ElementBoundary(const PARAGRAPHSTR* p, uint32_t offset) {
  if (!p || !p->text) return 0;
  offset = std::min<uint32_t>(offset, p->length);
  const GXCHAR* t = p->text;
  constexpr uint32_t kBlock = 64;
  uint32_t i = 0;
  while (i < offset) {
    // From a boundary, a block of plain units is a block of one-unit
    // elements: stepped over at once, so that a long paragraph of text
    // costs little more than reading it.
    if (offset - i >= kBlock && !HoldsElementUnit(t + i, kBlock)) {
      i += kBlock;
      continue;
    }
    const GXCHAR u = t[i];
    i += u < TC_FORMAT || u > TC_FIELD ? 1 : std::max<uint32_t>(1, txtElementLength(t, i, p->length));
  }
  return static_cast<uint16_t>(std::min<uint32_t>(i, p->length));
}

// The paragraph of `copy` at the place of p in the chain from `from`, or
// null when p is not in the copy's range.
PARAGRAPHSTR* CopyOf(PARAGRAPHSTR* from, PARAGRAPHSTR* copy, const PARAGRAPHSTR* p) {
  for (; from && copy; from = from->next, copy = copy->next)
    if (from == p) return copy;
  return nullptr;
}

// A new text-range record of the view's selection (the store already
// cleared), not yet registered; null when nothing could be recorded.
UNDOSTR* RecordSelection(TEXTSTORESTR* store, VIEWSTR* view) {
  TEXTPOSSTR start{}, end{};
  OrderedEnds(view, &start, &end);
  if (!start.paragraph || !SelectionInStore(store, view, start.paragraph) ||
      !InChain(start.paragraph, end.paragraph))
    return nullptr;
  DOCUMENTSTR* d = view->document;
  UNDOSTR* r = NewRecord(view);
  if (!r) return nullptr;
  r->saved = docCopyParagraphChain(d, d, start.paragraph, end.paragraph, nullptr, DOCCOPY_SHARE_SECTIONS);
  if (!r->saved) {
    vmFree(r);
    return nullptr;
  }
  r->object = view->selectionMode == 3 ? nullptr : view->currentObject;
  r->store = store;
  // Each end of the selection goes back to its own paragraph of the copy:
  // an offset holds only in the paragraph it was taken in.
  const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
  const TEXTPOSSTR& caret = view->selEnds[SELEND_CARET].position;
  r->anchorPara = CopyOf(start.paragraph, r->saved, anchor.paragraph);
  r->anchorOffset = r->anchorPara ? anchor.offset : start.offset;
  if (!r->anchorPara) r->anchorPara = r->saved;
  r->caretPara = CopyOf(start.paragraph, r->saved, caret.paragraph);
  r->caretOffset = r->caretPara ? caret.offset : start.offset;
  r->caretLine = static_cast<int16_t>(view->selEnds[SELEND_CARET].position.line);
  r->rangeFlag = view->selectionMode == 1 ? 1 : 0;
  r->first = start.paragraph;
  r->after = end.paragraph->next;
  std::memcpy(r->textValues, view->textValues, sizeof r->textValues);
  r->storeMarks = docStoreMarks(store);
  return r;
}

// A copy of a format table from the document's pool; a count the block
// cannot hold is refused. True with *out null for an empty table.
template <typename T>
bool CopyTable(DOCUMENTSTR* d, const DOCTABLE<T>& table, T** out, int32_t* count) {
  *out = nullptr;
  *count = 0;
  if (!table.entries || table.count <= 0) return true;
  const uint64_t bytes = static_cast<uint64_t>(table.count) * sizeof(T);
  if (bytes > vmSize(table.entries) || bytes > 0x7FFFFFFFu) return false;
  *out = static_cast<T*>(vpAlloc(d->pools[0], static_cast<uint32_t>(bytes)));
  if (!*out) return false;
  std::memcpy(*out, table.entries, static_cast<size_t>(bytes));
  *count = table.count;
  return true;
}

// Kinds whose edits add to the character-format table (a format change
// makes new entries, a style edit changes them): undone, the document
// gets its tables back, so that it holds no entry the undone edit made.
constexpr int32_t kUndoFormatText = 4;
bool HoldsCharTables(int32_t kind) { return kind == UNDO_CHAR_STYLE || kind == kUndoFormatText; }

bool SaveCharTables(UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  r->holdsFormats = 1;
  // The styles go with the formats: a style the edit deleted, renamed or
  // redefined comes back with the formats that name it. The character
  // and paragraph formats (a change over whole paragraphs gives them
  // formats of their own) the record holds already (SaveEditFormats).
  return CopyTable(d, d->fonts, &r->fonts, &r->fontCount) &&
         CopyTable(d, d->charStyles, &r->charStyles, &r->charStyleCount);
}

// Every text-range record keeps the character- and paragraph-format
// tables: splitting a paragraph, or typing into an emptied one, interns the
// format at the caret, deleting over paragraphs splits twice before it
// joins, and the seam a deletion writes between two formats may intern
// the change. Undone, the document gets the tables back without the
// entries the edit made.
bool SaveEditFormats(UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  r->holdsEditFormats = 1;
  return CopyTable(d, d->charFormats, &r->charFormats, &r->charFormatCount) &&
         CopyTable(d, d->paraFormats, &r->paraFormats, &r->paraFormatCount);
}

}  // namespace

namespace {

// Whether p lies in the record's range, from its first paragraph up to the
// one behind it.
bool InRange(const UNDOSTR* r, const PARAGRAPHSTR* p) {
  for (const PARAGRAPHSTR* q = r->first; q && q != r->after; q = q->next)
    if (q == p) return true;
  return false;
}

// Whether two offsets of p name one place of its text: equal, or apart
// only by format changes. A caret is never told apart by the format
// changes it stands among (no key stops between them), and layout may
// locate a caret that a deletion left in front of them behind them: the
// next key of the run still goes on from where the run left it.
bool SamePlace(const PARAGRAPHSTR* p, uint32_t a, uint32_t b) {
  if (a == b) return true;
  if (!p || !p->text) return false;
  if (a > b) std::swap(a, b);
  if (b > p->length || ElementBoundary(p, a) != a) return false;
  for (uint32_t i = a; i < b; i += TC_FORMAT_UNITS)
    if (p->text[i] != TC_FORMAT || i + TC_FORMAT_UNITS > b) return false;
  return true;
}

// A run that goes on over a selection: the selection grew from the run's
// caret and may reach paragraphs in front of the record's range or behind
// it, which the edit then changes or takes out. Those paragraphs are still
// as they were when the run began, so their copies join the record's and
// the range grows over them. False when the selection is not in the store
// or the range cannot take it in.
bool CoverSelection(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* r) {
  TEXTPOSSTR start{}, end{};
  OrderedEnds(view, &start, &end);
  if (!start.paragraph || !end.paragraph || !SelectionInStore(store, view, start.paragraph) ||
      !InChain(start.paragraph, end.paragraph))
    return false;
  if (!InRange(r, start.paragraph)) {
    // In front of the range: the paragraphs up to the first one join it.
    if (!InChain(start.paragraph, r->first)) return false;
    while (r->first != start.paragraph)
      if (!docUndoSavePrevPara(store, r->first->previous, r)) return false;
  }
  while (!InRange(r, end.paragraph)) {
    // Behind it: the paragraph behind the range joins it, one at a time.
    if (!r->after || !r->after->previous || !docUndoSaveNextPara(store, r->after->previous, r)) return false;
  }
  return true;
}

}  // namespace

UNDOSTR* edBeginTextUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  if (!store || !view || !view->document || docUndoFamily(kind) != UF_TEXT) return nullptr;
  const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
  int32_t newestKind = -1;
  if (UNDOSTR* r = docNewestUndo(&newestKind)) {
    // A run goes on in the view it was typed in only: another view's caret
    // at the same place is a different caret. A selection grown from the
    // run's caret makes the range grow over it first.
    if (!r->sealed && newestKind == kind && r->store == store && r->view == view && r->caretAfterPara &&
        r->caretAfterPara == anchor.paragraph && SamePlace(anchor.paragraph, r->caretAfterOffset, anchor.offset) &&
        CoverSelection(store, view, r))
      return r;
  }
  gxClearUndo(nullptr);
  UNDOSTR* r = RecordSelection(store, view);
  if (r && (!SaveEditFormats(r) || (HoldsCharTables(kind) && !SaveCharTables(r)))) {
    docFreeUndo(kind, r);
    return nullptr;
  }
  return r && Register(kind, r) ? r : nullptr;
}

UNDOSTR* edBeginCharStyleUndo(VIEWSTR* view, int32_t kind) {
  int32_t newestKind = -1;
  // A run of style edits goes on in its own view only: the record of
  // another document (or view) would be undone in place of this edit.
  if (UNDOSTR* r = docNewestUndo(&newestKind))
    if (!r->sealed && newestKind == UNDO_CHAR_STYLE && view && r->view == view) return r;
  gxClearUndo(nullptr);
  if (!view) return nullptr;
  return docBeginTextUndo(view->editStore, view, kind);
}

// A text cut keeps its own copy of the paragraphs the selection spans, as
// a text-range record does, and undo puts that copy back. Pasting the
// clipboard back instead would restore whatever the clipboard holds by
// then: a later Copy replaces the cut text without touching the undo
// store. Undone, the record becomes the redo of the cut (kind 10).
UNDOSTR* docUndoTextCut(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view || !view->document) return nullptr;
  gxClearUndo(nullptr);
  UNDOSTR* r = RecordSelection(store, view);
  if (r && !SaveEditFormats(r)) {
    docFreeUndo(UNDO_CUT_TEXT, r);
    return nullptr;
  }
  return r && Register(UNDO_CUT_TEXT, r) ? r : nullptr;
}

void docUndoNoteCutCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record) {
  docUndoNoteCaret(store, view, record);
}

void edUndoNoteCaret(TEXTSTORESTR*, VIEWSTR* view, UNDOSTR* record) {
  if (!view || !record) return;
  record->caretAfterPara = view->selEnds[SELEND_ANCHOR].position.paragraph;
  record->caretAfterOffset = view->selEnds[SELEND_ANCHOR].position.offset;
}

int32_t edUndoSavePrevPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record) {
  if (!store || !paragraph || !record || !record->saved || record->store != store ||
      paragraph->next != record->first)
    return 0;
  PARAGRAPHSTR* c = docCopyParagraph(record->document, record->document, paragraph, DOCCOPY_SHARE_SECTIONS);
  if (!c) return 0;
  c->next = record->saved;
  record->saved->previous = c;
  record->saved = c;
  record->first = paragraph;
  return 1;
}

int32_t edUndoSaveNextPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record) {
  if (!store || !paragraph || !record || !record->saved || record->store != store ||
      !record->after || paragraph->next != record->after)
    return 0;
  // The range ends at `paragraph`; the one behind it joins the copy.
  PARAGRAPHSTR* next = record->after;
  PARAGRAPHSTR* c = docCopyParagraph(record->document, record->document, next, DOCCOPY_SHARE_SECTIONS);
  if (!c) return 0;
  PARAGRAPHSTR* last = docLastParagraph(record->saved);
  last->next = c;
  c->previous = last;
  record->after = next->next;
  return 1;
}

namespace {

int32_t PerformText(int32_t kind, UNDOSTR* r) {
  TEXTSTORESTR* store = r->store;
  VIEWSTR* view = r->view;
  if (!store || !r->saved || !r->first || !docStoreInDocument(r->document, store)) return 0;
  const PARAGRAPHSTR* near = NearCaret(store, view);
  if (!txtChainHolds(store, r->first, near)) return 0;
  // The range must still end where it did: `after` behind `first` (or the end).
  if (r->after && !InChain(r->first, r->after)) return 0;
  PARAGRAPHSTR* before = r->first->previous;
  PARAGRAPHSTR* inserted = r->saved;
  const int32_t n = ChainLength(inserted);
  // Put the copy in first, so that the chain is never empty, then take the
  // range out.
  txtInsertParagraphs(store, before, inserted);
  if (!txtUnlinkParagraphs(store, r->first, r->after, r->first)) {
    // Cannot happen after the checks above; leave the store as it was.
    PARAGRAPHSTR* last = docLastParagraph(inserted);
    PARAGRAPHSTR* stop = last->next;
    last->next = nullptr;
    if (before) before->next = r->first; else store->first = r->first;
    r->first->previous = before;
    (void)stop;
    return 0;
  }
  PARAGRAPHSTR* removed = r->first;
  Retarget(store, removed, inserted, n);
  docReleaseInlineObjects(r->document, store, removed, ChainLength(removed));
  docAdoptInlineObjects(r->document, store, inserted, n);
  docSwapUndoSections(r->document, removed, inserted, n);
  docSwapStoreMarks(store, &r->storeMarks);

  // The selection as it was before the edit.
  if (view) {
    PARAGRAPHSTR* anchorPara = InChain(inserted, r->anchorPara) ? r->anchorPara : inserted;
    SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
    SELENDSTR& c = view->selEnds[SELEND_CARET];
    a = SELENDSTR{};
    c = SELENDSTR{};
    a.position.paragraph = anchorPara;
    a.position.sequence = anchorPara->sequence;
    a.position.offset = ElementBoundary(anchorPara, r->anchorOffset);
    PARAGRAPHSTR* caretPara = r->caretPara && InChain(inserted, r->caretPara) ? r->caretPara : inserted;
    c.position.paragraph = caretPara;
    c.position.sequence = caretPara->sequence;
    c.position.offset = ElementBoundary(caretPara, r->caretOffset);
    c.position.line = static_cast<uint16_t>(r->caretLine);
    a.goalHeight = c.goalHeight = 0x7FFF;
    view->selectionMode = r->rangeFlag ? 1 : 0;
    view->editStore = store;
    std::memcpy(view->textValues, r->textValues, sizeof r->textValues);
    if (r->object && ObjectHoldsAlive(r->document, r->object)) view->currentObject = r->object;
    docUndoSwitchTool(view, 1);
  }

  // Turn the record around: it now restores the state just left.
  PARAGRAPHSTR* caretPara = InChain(removed, r->caretAfterPara) ? r->caretAfterPara : removed;
  uint16_t caretOffset = r->caretAfterOffset <= caretPara->length ? r->caretAfterOffset : caretPara->length;
  r->saved = removed;
  r->first = inserted;
  r->anchorPara = caretPara;
  r->anchorOffset = caretOffset;
  r->caretPara = caretPara;
  r->caretOffset = caretOffset;
  r->caretLine = 0;
  r->rangeFlag = 0;
  if (view) {
    r->caretAfterPara = view->selEnds[SELEND_ANCHOR].position.paragraph;
    r->caretAfterOffset = view->selEnds[SELEND_ANCHOR].position.offset;
  } else {
    r->caretAfterPara = nullptr;
  }

  if (r->holdsEditFormats) {
    // The character and paragraph formats change places with the record's.
    // Paragraphs outside the range name only entries both tables share:
    // the edit changed none of them, and any entry it made or reused is
    // named only from inside the range. Measures kept by entry go with it.
    DOCUMENTSTR* d = r->document;
    std::swap(d->charFormats.entries, r->charFormats);
    std::swap(d->charFormats.count, r->charFormatCount);
    std::swap(d->paraFormats.entries, r->paraFormats);
    std::swap(d->paraFormats.count, r->paraFormatCount);
    txtFreeFontCache(d);
  }
  if (r->holdsFormats) {
    // The fonts and styles change places with the record's, and the whole
    // document is formatted again in them.
    DOCUMENTSTR* d = r->document;
    std::swap(d->fonts.entries, r->fonts);
    std::swap(d->fonts.count, r->fontCount);
    std::swap(d->charStyles.entries, r->charStyles);
    std::swap(d->charStyles.count, r->charStyleCount);
    txtFreeFontCache(d);
    docRebreakDocument(d);
    txtReformatDocument(d, view);
    RepaintViews(d);
  } else {
    TEXTPOSSTR from{};
    from.paragraph = inserted->previous ? inserted->previous : inserted;
    from.sequence = from.paragraph->sequence;
    txtInvalidateFrom(store, &from, 1);
  }
  // Performed: the record becomes the redo (freed when it cannot be kept).
  Register(docUndoRedoKind(kind), r);
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// An inline object's paragraph (object copies of an object in the text)

UNDOSTR* docUndoInlineObject(VIEWSTR* view, int32_t kind) {
  if (!view || !view->document || docUndoFamily(kind) != UF_COPIES) return nullptr;
  gxClearUndo(nullptr);
  OBJECTSTR* o = view->currentObject;
  DOCUMENTSTR* d = view->document;
  if (!o || !(o->flags & OF_INLINE)) return nullptr;
  TEXTSTORESTR* store = nullptr;
  PARAGRAPHSTR* p = nullptr;
  // The holding store and paragraph are found in the document's text, not
  // taken on trust from the object.
  if (!docFindInlineHolder(d, o, &store, &p)) return nullptr;
  UNDOSTR* r = NewRecord(view);
  if (!r) return nullptr;
  r->saved = docCopyParagraph(d, d, p, DOCCOPY_SHARE_SECTIONS);
  if (!r->saved) {
    vmFree(r);
    return nullptr;
  }
  r->saved->next = r->saved->previous = nullptr;
  r->store = store;
  r->first = p;
  r->storeMarks = docStoreMarks(store);
  return Register(kind, r) ? r : nullptr;
}

int32_t docPerformInlineCopy(int32_t kind, UNDOSTR* r) {
  TEXTSTORESTR* store = r->store;
  DOCUMENTSTR* d = r->document;
  PARAGRAPHSTR* current = r->first;
  PARAGRAPHSTR* copy = r->saved;
  if (!d || !store || !copy || !current || !InChain(store->first, current)) return 0;
  // The store must still be the document's: a frame's or the main flow, or
  // one held by an inline object of those.
  if (!docStoreInDocument(d, store)) return 0;
  txtInsertParagraphs(store, current, copy);
  if (!txtUnlinkParagraphs(store, current, copy)) return 0;
  Retarget(store, current, copy, 1);
  docReleaseInlineObjects(d, store, current, 1);
  docAdoptInlineObjects(d, store, copy, 1);
  docSwapUndoSections(d, current, copy, 1);
  docSwapStoreMarks(store, &r->storeMarks);
  if (VIEWSTR* view = r->view) {
    // The caret at the start of the restored paragraph; the view's current
    // object is the one whose text the store is.
    for (SELENDSTR& e : view->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = copy;
      e.position.sequence = copy->sequence;
      e.goalHeight = 0x7FFF;
    }
    view->selectionMode = 0;
    view->editStore = store;
    LetGoOfCurrent(view);
    switch (store->flags & TS_KIND) {
      case TS_KIND_FRAME:
        view->currentObject = static_cast<OBJECTSTR*>(store->owner);
        break;
      case TS_KIND_CELL:
        view->currentObject = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(store->owner));
        break;
      default:
        view->currentObject = nullptr;
        break;
    }
  }
  copy->flags |= PF_REBREAK;
  copy->runCount = 0;
  TEXTPOSSTR from{};
  from.paragraph = copy->previous ? copy->previous : copy;
  from.sequence = from.paragraph->sequence;
  txtInvalidateFrom(store, &from, 1);
  // A table the restored paragraph holds is formatted again, its cells
  // and its rows.
  txtReformatInlineObjects(store, r->view, copy, copy);
  current->next = current->previous = nullptr;
  r->saved = current;
  r->first = copy;
  Register(docUndoRedoKind(kind), r);
  return 1;
}

// ---------------------------------------------------------------------------
// Several stores

namespace {

// A copy of first..last appended to the node's copy; the range grows to
// the paragraph behind last.
bool GrowNode(DOCUMENTSTR* d, UNDONODESTR* node, PARAGRAPHSTR* first, PARAGRAPHSTR* last) {
  PARAGRAPHSTR* c = docCopyParagraphChain(d, d, first, last, nullptr, DOCCOPY_SHARE_SECTIONS);
  if (!c) return false;
  PARAGRAPHSTR* end = docLastParagraph(node->saved);
  end->next = c;
  c->previous = end;
  node->after = last->next;
  return true;
}

void FreeObjectTexts(UNDOOBJTEXTSTR* entry) {
  while (entry) {
    UNDOOBJTEXTSTR* next = entry->next;
    vmFree(entry->saved);
    vmFree(entry);
    entry = next;
  }
}

// Whether the object stands in a list of the document (a page's, a master
// page's, or a group's of those), found by comparing pointers only: a
// recorded object may be gone, so it is not followed before it is found.
bool HeldIn(const OBJECTSTR* first, const OBJECTSTR* object, int32_t depth) {
  for (const OBJECTSTR* o = first; o; o = o->next) {
    if (o == object) return true;
    if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING &&
        HeldIn(static_cast<const GROUPSTR*>(o)->firstMember, object, depth + 1))
      return true;
  }
  return false;
}
bool ObjectHeld(DOCUMENTSTR* d, const OBJECTSTR* object) {
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (HeldIn(d->pages[p].firstObject, object, 0)) return true;
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
    const PAGEFMTSTR& f = d->pageFormats.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
      if (HeldIn(f.masterPages[m].firstObject, object, 0)) return true;
  }
  return false;
}

// Puts the recorded texts back into their objects, keeping the texts they
// replace for the redo; false (nothing changed) when an object is gone.
bool SwapObjectTexts(DOCUMENTSTR* d, VIEWSTR* view, UNDOOBJTEXTSTR* entries) {
  for (const UNDOOBJTEXTSTR* e = entries; e; e = e->next)
    if (!ObjectHeld(d, e->object) || !docObjectTextSlot(e->object, e->slot)) return false;
  for (UNDOOBJTEXTSTR* e = entries; e; e = e->next) {
    char16_t** text = docObjectTextSlot(e->object, e->slot);
    std::swap(*text, e->saved);
  }
  for (UNDOOBJTEXTSTR* e = entries; e; e = e->next) {
    OBJECTSTR* o = e->object;
    if (view) viewInvalidateObject(view, o);
    if (o->page >= 0 || (o->flags & OF_MASTER)) objRelayout(d, o, -1, 1, 1, 1, 0);
    if (view) viewInvalidateObject(view, o);
  }
  return true;
}

void FreeNodes(DOCUMENTSTR* d, UNDONODESTR* node) {
  while (node) {
    UNDONODESTR* next = node->next;
    docFreeUndoChain(d, node->saved);
    vmFree(node);
    node = next;
  }
}

// Whether the node's range is still a run of its store: its first
// paragraph in the chain and the paragraph behind it after that.
bool NodeInPlace(DOCUMENTSTR* d, const UNDONODESTR* n) {
  return n->store && n->saved && n->first && docStoreInDocument(d, n->store) && InChain(n->store->first, n->first) &&
         (!n->after || InChain(n->first, n->after));
}

int32_t PerformMulti(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  if (!d || (!r->nodes && !r->objectTexts)) return 0;
  if (r->nodes && !NodeInPlace(d, r->nodes)) return 0;
  if (r->objectTexts && !SwapObjectTexts(d, r->view, r->objectTexts)) return 0;
  if (!r->nodes) {
    d->modified = 1;
    RepaintViews(d);
    Register(docUndoRedoKind(kind), r);
    return 1;
  }
  // Ranges of one store may overlap (an edit of a paragraph an older range
  // holds): each is checked when its turn comes, after the ones before it
  // have put their paragraphs back, and the list is reversed for the redo.
  TEXTSTORESTR* last = nullptr;
  UNDONODESTR* done = nullptr;  // performed nodes, in reverse: the redo's order
  while (UNDONODESTR* n = r->nodes) {
    if (!NodeInPlace(d, n)) {
      // An earlier range took this one's paragraphs: the ranges performed
      // so far stay, the record is dropped.
      FreeNodes(d, done);
      docFreeUndo(kind, r);
      return 1;
    }
    r->nodes = n->next;
    TEXTSTORESTR* store = n->store;
    PARAGRAPHSTR* before = n->first->previous;
    PARAGRAPHSTR* inserted = n->saved;
    const int32_t count = ChainLength(inserted);
    txtInsertParagraphs(store, before, inserted);
    txtUnlinkParagraphs(store, n->first, n->after);
    PARAGRAPHSTR* removed = n->first;
    const RemovedChain chain(removed, inserted, count);
    Retarget(store, chain);
    docReleaseInlineObjects(d, store, removed, ChainLength(removed));
    docAdoptInlineObjects(d, store, inserted, count);
    docSwapUndoSections(d, removed, inserted, count);
    // Newest range first: a store edited in several ranges ends with the
    // marks of before its first range (and the redo, oldest first, with
    // those of after its last).
    docSwapStoreMarks(store, &n->marks);
    // Ranges still to come that started in or stopped at what left follow
    // it to the paragraphs put back.
    for (UNDONODESTR* o = r->nodes; o; o = o->next) {
      if (o->store != store) continue;
      if (PARAGRAPHSTR* c = chain.CounterpartOf(o->first)) o->first = c;
      if (PARAGRAPHSTR* c = chain.CounterpartOf(o->after)) o->after = c;
    }
    n->saved = removed;
    n->first = inserted;
    TEXTPOSSTR from{};
    from.paragraph = inserted->previous ? inserted->previous : inserted;
    from.sequence = from.paragraph->sequence;
    txtInvalidateFrom(store, &from, 1);
    last = store;
    n->next = done;
    done = n;
  }
  r->nodes = done;
  if (VIEWSTR* view = r->view; view && last && last->first) {
    view->editStore = last;
    for (SELENDSTR& e : view->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = last->first;
      e.position.sequence = last->first->sequence;
      e.goalHeight = 0x7FFF;
    }
    view->selectionMode = 0;
  }
  Register(docUndoRedoKind(kind), r);
  return 1;
}

}  // namespace

UNDOSTR* edBeginMultiUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind, PARAGRAPHSTR* first,
                           PARAGRAPHSTR* last) {
  if (!store || !view || !view->document || !first || docUndoFamily(kind) != UF_MULTI) return nullptr;
  if (!last) last = first;
  DOCUMENTSTR* d = view->document;
  int32_t newestKind = -1;
  UNDOSTR* r = docNewestUndo(&newestKind);
  // A run of replacements goes on in its own view only, as typing and
  // style runs do: a record that took in another view's edits would be
  // dropped with its first view and take the other view's step with it.
  if (r && (r->sealed || newestKind != kind || r->document != d || r->view != view || (!r->nodes && !r->objectTexts)))
    r = nullptr;
  if (!r) gxClearUndo(nullptr);
  if (!InChain(store->first, first) || !InChain(first, last)) return nullptr;
  if (r && r->nodes) {
    UNDONODESTR* node = r->nodes;
    if (node->store == store && node->after && node->after == first)
      return GrowNode(d, node, first, last) ? r : nullptr;
    if (node->store == store && first->next == node->after) {
      if (first == last) return r;
      return GrowNode(d, node, first->next, last) ? r : nullptr;
    }
  }
  auto* node = static_cast<UNDONODESTR*>(vpAlloc(d->pools[0], sizeof(UNDONODESTR)));
  if (!node) return nullptr;
  *node = UNDONODESTR{};
  node->saved = docCopyParagraphChain(d, d, first, last, nullptr, DOCCOPY_SHARE_SECTIONS);
  if (!node->saved) {
    vmFree(node);
    return nullptr;
  }
  node->store = store;
  node->first = first;
  node->after = last->next;
  node->marks = docStoreMarks(store);
  if (r) {
    node->next = r->nodes;
    r->nodes = node;
    return r;
  }
  r = NewRecord(view);
  if (!r) {
    FreeNodes(d, node);
    return nullptr;
  }
  r->nodes = node;
  return Register(kind, r) ? r : nullptr;
}

char16_t** edObjectTextSlot(OBJECTSTR* object, int32_t slot) {
  if (!object) return nullptr;
  if (object->type == OBJ_TEXTEFFECT && slot == 0) return &static_cast<TEXTEFFECTSTR*>(object)->text;
  if (object->type == OBJ_CIRCTEXT && slot == 0) return &static_cast<CIRCTEXTSTR*>(object)->text;
  if (object->type == OBJ_CIRCTEXT && slot == 1) return &static_cast<CIRCTEXTSTR*>(object)->secondText;
  return nullptr;
}

UNDOSTR* edUndoObjectText(VIEWSTR* view, int32_t kind, OBJECTSTR* object, int32_t slot) {
  char16_t** text = docObjectTextSlot(object, slot);
  if (!view || !view->document || !text || docUndoFamily(kind) != UF_MULTI) return nullptr;
  DOCUMENTSTR* d = view->document;
  int32_t newestKind = -1;
  UNDOSTR* r = docNewestUndo(&newestKind);
  if (r && (r->sealed || newestKind != kind || r->document != d || r->view != view || (!r->nodes && !r->objectTexts)))
    r = nullptr;
  if (r)
    for (const UNDOOBJTEXTSTR* e = r->objectTexts; e; e = e->next)
      if (e->object == object && e->slot == slot) return r;  // the text before the step's first change
  if (!r) gxClearUndo(nullptr);
  auto* entry = static_cast<UNDOOBJTEXTSTR*>(vpAlloc(d->pools[0], sizeof(UNDOOBJTEXTSTR)));
  if (!entry) return nullptr;
  *entry = UNDOOBJTEXTSTR{};
  entry->object = object;
  entry->slot = slot;
  if (*text) {
    size_t n = 0;
    while ((*text)[n]) ++n;
    entry->saved = n < 0x3FFFFFFF ? static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>((n + 1) * 2)))
                                  : nullptr;
    if (!entry->saved) {
      vmFree(entry);
      return nullptr;
    }
    std::memcpy(entry->saved, *text, (n + 1) * sizeof(char16_t));
  }
  if (r) {
    entry->next = r->objectTexts;
    r->objectTexts = entry;
    return r;
  }
  r = NewRecord(view);
  if (!r) {
    vmFree(entry->saved);
    vmFree(entry);
    return nullptr;
  }
  r->objectTexts = entry;
  return Register(kind, r) ? r : nullptr;
}

UNDOSTR* edUndoSelectionText(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  if (!view) return nullptr;
  TEXTPOSSTR start{}, end{};
  OrderedEnds(view, &start, &end);
  return docBeginMultiUndo(store, view, kind, start.paragraph, end.paragraph);
}

// ---------------------------------------------------------------------------
// Paragraph formats

namespace {

// Kinds whose edits change the paragraph-format and paragraph-style tables
// themselves: Edit Paragraph Style and the outline kinds; and those that
// add entries to them or to the tab-list, bullet and border tables their
// formats name (Format, Numbering, Bullets), so that undone they leave
// none behind.
constexpr int32_t kUndoFormatPara = 6;
bool HoldsParaTables(int32_t kind) {
  return kind == kUndoFormatPara || kind == 57 || kind == 81 || kind == 83 || (kind >= 99 && kind <= 102);
}

}  // namespace

UNDOSTR* docUndoParaFormats(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                            int32_t kind) {
  if (!store || !view || !view->document || !start || !end || docUndoFamily(kind) != UF_PARA) return nullptr;
  gxClearUndo(nullptr);
  if (!start->paragraph || !InChain(store->first, start->paragraph) || !InChain(start->paragraph, end->paragraph))
    return nullptr;
  UNDOSTR* r = NewRecord(view);
  if (!r) return nullptr;
  int32_t n = 0;
  for (PARAGRAPHSTR* p = start->paragraph; p; p = p->next) {
    ++n;
    if (p == end->paragraph) break;
  }
  // Room in steps of 10 entries.
  const int32_t room = (n + 9) / 10 * 10;
  r->formats = static_cast<uint16_t*>(vpAlloc(view->document->pools[0], static_cast<uint32_t>(room) * 2u));
  if (!r->formats) {
    vmFree(r);
    return nullptr;
  }
  for (PARAGRAPHSTR* p = start->paragraph; p; p = p->next) {
    r->formats[r->formatCount++] = p->paraFormat;
    if (p == end->paragraph) break;
  }
  if (HoldsParaTables(kind)) {
    DOCUMENTSTR* d = view->document;
    r->holdsParaTables = 1;
    if (!CopyTable(d, d->paraFormats, &r->paraFormats, &r->paraFormatCount) ||
        !CopyTable(d, d->paraStyles, &r->paraStyles, &r->paraStyleCount) ||
        !CopyTable(d, d->tabLists, &r->tabLists, &r->tabListCount) ||
        !CopyTable(d, d->bullets, &r->bullets, &r->bulletCount) ||
        !CopyTable(d, d->paraBorders, &r->paraBorders, &r->paraBorderCount)) {
      docFreeUndo(kind, r);
      return nullptr;
    }
  }
  r->object = view->selectionMode == 3 ? nullptr : view->currentObject;
  r->store = store;
  r->first = start->paragraph;
  r->anchorOffset = start->offset;
  r->last = end->paragraph;
  r->caretOffset = end->offset;
  r->rangeFlag = view->selectionMode == 1 ? 1 : 0;
  r->storeMarks = docStoreMarks(store);
  return Register(kind, r) ? r : nullptr;
}

UNDOSTR* edBeginParaStyleUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  int32_t newestKind = -1;
  // As for character styles: only a run of this view goes on.
  if (UNDOSTR* r = docNewestUndo(&newestKind))
    if (!r->sealed && newestKind == 57 && view && r->view == view) return r;
  if (!view) return nullptr;
  TEXTPOSSTR start{}, end{};
  OrderedEnds(view, &start, &end);
  return docUndoParaFormats(store, view, &start, &end, kind);
}

namespace {

int32_t PerformParaFormats(int32_t kind, UNDOSTR* r) {
  TEXTSTORESTR* store = r->store;
  if (!store || !r->formats || !docStoreInDocument(r->document, store) || !InChain(store->first, r->first))
    return 0;
  int32_t i = 0;
  for (PARAGRAPHSTR* p = r->first; p && i < r->formatCount; p = p->next, ++i) {
    const uint16_t was = p->paraFormat;
    p->paraFormat = r->formats[i];
    r->formats[i] = was;
    p->flags |= PF_REBREAK;
    if (p == r->last) break;
  }
  docSwapStoreMarks(store, &r->storeMarks);
  if (VIEWSTR* view = r->view) {
    PARAGRAPHSTR* last = InChain(r->first, r->last) ? r->last : r->first;
    SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
    SELENDSTR& c = view->selEnds[SELEND_CARET];
    a = SELENDSTR{};
    c = SELENDSTR{};
    a.position.paragraph = r->first;
    a.position.offset = ElementBoundary(r->first, r->anchorOffset);
    c.position.paragraph = last;
    c.position.offset = ElementBoundary(last, r->caretOffset);
    a.goalHeight = c.goalHeight = 0x7FFF;
    view->selectionMode = r->rangeFlag ? 1 : 0;
    view->editStore = store;
  }
  if (r->holdsParaTables) {
    // The tables change places with the record's, and the whole document
    // is formatted again in them.
    DOCUMENTSTR* d = r->document;
    std::swap(d->paraFormats.entries, r->paraFormats);
    std::swap(d->paraFormats.count, r->paraFormatCount);
    std::swap(d->paraStyles.entries, r->paraStyles);
    std::swap(d->paraStyles.count, r->paraStyleCount);
    std::swap(d->tabLists.entries, r->tabLists);
    std::swap(d->tabLists.count, r->tabListCount);
    std::swap(d->bullets.entries, r->bullets);
    std::swap(d->bullets.count, r->bulletCount);
    std::swap(d->paraBorders.entries, r->paraBorders);
    std::swap(d->paraBorders.count, r->paraBorderCount);
    docRebreakDocument(d);
    txtReformatDocument(d, r->view);
    RepaintViews(d);
  } else {
    TEXTPOSSTR from{};
    from.paragraph = r->first;
    from.sequence = r->first->sequence;
    txtInvalidateFrom(store, &from, 1);
  }
  Register(docUndoRedoKind(kind), r);
  return 1;
}

// ---------------------------------------------------------------------------
// Guides

// The page's own guide list of a direction, or (master) that of the
// page's master record, made when missing with make.
int16_t** GuideList(DOCUMENTSTR* d, int32_t page, int32_t horizontal, int32_t master, int32_t make) {
  if (!d || !d->pages || page < 0 || page >= d->pageCount) return nullptr;
  PAGESTR* record = master ? winGetPageRecord(d, page, make) : &d->pages[page];
  if (!record) return nullptr;
  return horizontal ? &record->horizontalGuides : &record->verticalGuides;
}

int32_t PerformGuides(int32_t kind, UNDOSTR* r) {
  int16_t** list = GuideList(r->document, r->list, r->listSwitch, r->guideMaster, 1);
  if (!list) return 0;
  int16_t* was = *list;
  *list = r->guides;
  r->guides = was;
  Register(docUndoRedoKind(kind), r);
  return 1;
}

}  // namespace

int32_t edUndoGuides(VIEWSTR* view, int32_t page, int32_t horizontal, int32_t master, int32_t kind) {
  if (!view || !view->document || docUndoFamily(kind) != UF_GUIDES) return 0;
  gxClearUndo(nullptr);
  int16_t** list = GuideList(view->document, page, horizontal ? 1 : 0, master ? 1 : 0, 1);
  if (!list) return 0;
  UNDOSTR* r = NewRecord(view);
  if (!r) return 0;
  r->list = page;
  r->listSwitch = horizontal ? 1 : 0;
  r->guideMaster = master ? 1 : 0;
  if (const int16_t* g = *list) {
    // An i16 count, then the positions; a count the block cannot hold is
    // not copied.
    const int32_t count = g[0];
    const uint32_t bytes = static_cast<uint32_t>(count + 1) * sizeof(int16_t);
    if (count < 0 || bytes > vmSize(g)) {
      vmFree(r);
      return 0;
    }
    r->guides = static_cast<int16_t*>(vpAlloc(view->document->pools[0], bytes));
    if (!r->guides) {
      vmFree(r);
      return 0;
    }
    std::memcpy(r->guides, g, bytes);
  }
  return Register(kind, r);
}

// ---------------------------------------------------------------------------
// Section formats

namespace {

bool StartsSection(const PARAGRAPHSTR* p) { return (p->flags & (PF_SECTION | PF_PAGE_FORMAT)) || !p->next; }

// The section-break list of the range first .. before `after`: a pool
// array (null for an empty list). False when memory runs out.
bool BreakList(DOCUMENTSTR* d, PARAGRAPHSTR* first, PARAGRAPHSTR* after, UNDOSECTBREAKSTR** out, int32_t* count) {
  *out = nullptr;
  *count = 0;
  int32_t n = 0;
  for (PARAGRAPHSTR* p = first; p && p != after; p = p->next)
    if (StartsSection(p)) ++n;
  if (!n) return true;
  if (static_cast<uint64_t>(n) * sizeof(UNDOSECTBREAKSTR) > 0x7FFFFFFFu) return false;
  auto* list = static_cast<UNDOSECTBREAKSTR*>(vpAlloc(d->pools[0], static_cast<uint32_t>(n) * sizeof(UNDOSECTBREAKSTR)));
  if (!list) return false;
  int32_t i = 0, k = 0;
  for (PARAGRAPHSTR* p = first; p && p != after && i < n; p = p->next, ++k)
    if (StartsSection(p))
      list[i++] = UNDOSECTBREAKSTR{k, p->sectionFormat, static_cast<uint16_t>(p->flags & (PF_SECTION | PF_PAGE_FORMAT))};
  *out = list;
  *count = n;
  return true;
}

// Whether p lies in the range first .. before `after`.
bool InRange(const PARAGRAPHSTR* first, const PARAGRAPHSTR* after, const PARAGRAPHSTR* p) {
  for (const PARAGRAPHSTR* q = first; q && q != after; q = q->next)
    if (q == p) return true;
  return false;
}

int32_t PerformSection(int32_t kind, UNDOSTR* r) {
  TEXTSTORESTR* store = r->store;
  DOCUMENTSTR* d = r->document;
  if (!store || !d || !r->first || !docStoreInDocument(d, store) || !InChain(store->first, r->first)) return 0;
  if (r->after && !InChain(r->first, r->after)) return 0;
  const bool undo = kind == UNDO_FORMAT_SECTION;
  // Every paragraph to join or split again must still be in the range; one
  // that is joined must have its second half there too, and that half may
  // not be the story's end paragraph (which is never joined).
  for (PARAGRAPHSTR* s : r->splits) {
    if (!s) continue;
    if (!InRange(r->first, r->after, s)) return 0;
    if (undo && (!s->next || s->next == r->after || !s->next->next)) return 0;
    if (!undo && !s->next) return 0;
  }
  if (undo && !r->breaksAfterMade) {
    if (!BreakList(d, r->first, r->after, &r->breaksAfter, &r->breaksAfterCount)) return 0;
    r->breaksAfterMade = 1;
  }
  if (undo) {
    // Joined in the order they were named; redo splits in the opposite
    // order, so that a paragraph split twice comes apart at the same places.
    for (int32_t i = 0; i < 2; ++i) {
      if (!r->splits[i]) continue;
      uint32_t offset = 0;
      if (!r->splits[i]->next || !r->splits[i]->next->next) return 0;
      if (!txtJoinParagraphs(store, r->splits[i], 0, &offset)) return 0;
      r->splitOffsets[i] = static_cast<uint16_t>(offset);
    }
  } else {
    for (int32_t i = 1; i >= 0; --i) {
      if (!r->splits[i]) continue;
      TEXTPOSSTR at{};
      at.paragraph = r->splits[i];
      at.sequence = at.paragraph->sequence;
      at.offset = r->splitOffsets[i] <= at.paragraph->length ? r->splitOffsets[i] : at.paragraph->length;
      if (!txtSplitParagraph(store, &at, 0)) return 0;
    }
  }
  docSwapStoreMarks(store, &r->storeMarks);
  const UNDOSECTBREAKSTR* list = undo ? r->breaksBefore : r->breaksAfter;
  const int32_t count = undo ? r->breaksBeforeCount : r->breaksAfterCount;
  std::swap(d->sectionFormats.entries, r->sectionFormats);
  std::swap(d->sectionFormats.count, r->sectionFormatCount);
  int32_t k = 0, i = 0;
  for (PARAGRAPHSTR* p = r->first; p && p != r->after; p = p->next, ++k) {
    while (i < count && list[i].ordinal < k) ++i;
    if (i < count && list[i].ordinal == k) {
      // The bits are put back as recorded: a chain's last paragraph is
      // listed for its section format without starting a section. An
      // index the restored table does not hold is not given.
      p->flags = static_cast<uint16_t>((p->flags & ~(PF_SECTION | PF_PAGE_FORMAT)) | list[i].flags);
      if (list[i].sectionFormat < d->sectionFormats.count) {
        p->sectionFormat = list[i].sectionFormat;
        d->sectionFormats.entries[list[i].sectionFormat].flags &= static_cast<uint16_t>(~SECT_FREE);
      }
    } else {
      p->flags = static_cast<uint16_t>(p->flags & ~PF_SECTION);
    }
    p->flags |= PF_REBREAK;
  }
  if (VIEWSTR* view = r->view) {
    // The caret goes to the start of the range: the positions it had may
    // have been joined away.
    for (SELENDSTR& e : view->selEnds) {
      e = SELENDSTR{};
      e.position.paragraph = r->first;
      e.position.sequence = r->first->sequence;
      e.goalHeight = 0x7FFF;
    }
    view->selectionMode = 0;
    view->editStore = store;
  }
  TEXTPOSSTR from{};
  from.paragraph = store->first;
  from.sequence = store->first->sequence;
  txtInvalidateFrom(store, &from, 1);
  Register(docUndoRedoKind(kind), r);
  return 1;
}

void FreeSection(UNDOSTR* r) {
  vmFree(r->breaksBefore);
  vmFree(r->breaksAfter);
  vmFree(r->sectionFormats);
  r->breaksBefore = r->breaksAfter = nullptr;
  r->sectionFormats = nullptr;
}

}  // namespace

UNDOSTR* docUndoSectionFormats(VIEWSTR* view, PARAGRAPHSTR* first, PARAGRAPHSTR* last, PARAGRAPHSTR* third,
                               PARAGRAPHSTR* fourth) {
  if (!view || !view->document || !view->editStore) return nullptr;
  gxClearUndo(nullptr);
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = view->document;
  if (!first || !last || !InChain(store->first, first) || !InChain(first, last)) return nullptr;
  PARAGRAPHSTR* after = last->next;
  // A paragraph to be split lies in the range and is not the story's end
  // paragraph: its halves could not be joined again.
  for (PARAGRAPHSTR* s : {third, fourth})
    if (s && (!InRange(first, after, s) || !s->next)) return nullptr;
  UNDOSTR* r = NewRecord(view);
  if (!r) return nullptr;
  r->store = store;
  r->first = first;
  r->after = after;
  r->splits[0] = third;
  r->splits[1] = fourth;
  r->storeMarks = docStoreMarks(store);
  if (!BreakList(d, first, after, &r->breaksBefore, &r->breaksBeforeCount) ||
      !CopyTable(d, d->sectionFormats, &r->sectionFormats, &r->sectionFormatCount)) {
    FreeSection(r);
    vmFree(r);
    return nullptr;
  }
  return Register(UNDO_FORMAT_SECTION, r) ? r : nullptr;
}

// ---------------------------------------------------------------------------
// Performing and freeing

namespace {

// "Working..." on the wait cursor while a record is performed.
constexpr int32_t kWorking = 2260;

int32_t PerformRecord(int32_t kind, UNDOSTR* record) {
  record->sealed = 1;
  DOCUMENTSTR* document = record->document;
  // A performer answers 1 once the record is re-registered or freed, 0
  // when it failed with the record untouched.
  int32_t done = 0;
  switch (docUndoFamily(kind)) {
    case UF_TEXT:
    case UF_CUT:
      done = PerformText(kind, record);
      break;
    case UF_LIST:
      done = docPerformObjectList(kind, record);
      break;
    case UF_ORDER:
      done = docPerformObjectOrder(kind, record);
      break;
    case UF_COPIES:
      done = docPerformObjectCopies(kind, record);
      break;
    case UF_PARA:
      done = PerformParaFormats(kind, record);
      break;
    case UF_MULTI:
      done = PerformMulti(kind, record);
      break;
    case UF_GUIDES:
      done = PerformGuides(kind, record);
      break;
    case UF_SECTION:
      done = PerformSection(kind, record);
      break;
    case UF_GROUP:
      done = docPerformGroup(kind, record);
      break;
    case UF_PLAYLIST:
      done = plUndoEdit(record->view, reinterpret_cast<PLEDITSTR*>(record));
      break;
    default:
      done = 0;
      break;
  }
  if (!done) {
    docFreeUndo(kind, record);
    return 0;
  }
  if (document) document->modified = 1;
  return 1;
}

}  // namespace

int32_t docPerformUndo(int32_t kind, UNDOSTR* record) {
  if (!record) return 0;
  // The record may be freed by its performer: its view is taken first (a
  // record never outlives its view).
  VIEWSTR* view = record->view;
  mnSetWaitCursor(kWorking);
  const int32_t done = PerformRecord(kind, record);
  // The wait cursor ends on every way out; the view's tool shows its own.
  mnSetWaitCursor(-1);
  if (view) gxSetCursor(winToolCursor(view->toolMode));
  return done;
}

int32_t docFreeUndo(int32_t kind, UNDOSTR* record) {
  if (!record) return 1;
  DOCUMENTSTR* d = record->document;
  switch (docUndoFamily(kind)) {
    case UF_TEXT:
    case UF_CUT:
      docFreeUndoChain(d, record->saved);
      vmFree(record->charFormats);
      vmFree(record->fonts);
      vmFree(record->charStyles);
      vmFree(record->paraFormats);
      break;
    case UF_LIST:
    case UF_ORDER:
    case UF_COPIES:
      docFreeObjectRecord(record);
      break;
    case UF_PARA:
      vmFree(record->formats);
      vmFree(record->paraFormats);
      vmFree(record->paraStyles);
      vmFree(record->tabLists);
      vmFree(record->bullets);
      vmFree(record->paraBorders);
      break;
    case UF_MULTI:
    case UF_MULTI_NONE:
      FreeNodes(d, record->nodes);
      FreeObjectTexts(record->objectTexts);
      break;
    case UF_GUIDES:
      vmFree(record->guides);
      break;
    case UF_SECTION:
      FreeSection(record);
      break;
    case UF_GROUP:
      docFreeGroupRecord(record);
      break;
    case UF_PLAYLIST:
      plFreeEditRecord(reinterpret_cast<PLEDITSTR*>(record));
      break;
    default:
      break;
  }
  vmFree(record);
  return 1;
}

// Undo records of objects: lists of removed or selected objects (delete,
// cut, paste, new object, move), the order of an object chain, and copies
// of objects as they were before an edit; deleting the selected objects
// into such a record and linking them back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "canvas/groups.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "edit/editservices.h"
#include "edit/objclipboard.h"
#include "store/objclone.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

// The list the view works in: the master-page list of its current object
// when that is a master-page object, else its current page's own list.
PAGESTR* ViewList(VIEWSTR* view, int32_t* master) {
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* current = view->currentObject;
  if (current && (current->flags & OF_MASTER) && current->page >= 0) {
    if (master) *master = 1;
    return objListOf(d, current);
  }
  if (master) *master = 0;
  return objPageRecord(d, view->currentPage);
}

int32_t ViewListPage(VIEWSTR* view) {
  OBJECTSTR* current = view->currentObject;
  if (current && (current->flags & OF_MASTER) && current->page >= 0) return current->page;
  return view->currentPage;
}

bool InList(const PAGESTR* list, const OBJECTSTR* object) {
  for (const OBJECTSTR* o = list ? list->firstObject : nullptr; o; o = o->next)
    if (o == object) return true;
  return false;
}

// The selected objects of a list in its order, gathered in one walk: the
// chain is followed once, and what is done to them then goes by the array
// (a second walk to count them first costs as much as the work itself for
// a long list). False when there is no memory for the array.
bool GatherSelected(const PAGESTR* list, std::vector<OBJECTSTR*>* out) {
  out->clear();
  try {
    for (OBJECTSTR* o = list ? list->firstObject : nullptr; o; o = o->next)
      if (o->state & OS_SELECTED) out->push_back(o);
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
  return true;
}

// The list (a page's own or a master page's) that holds the object, found
// by comparing pointers only: a recorded object may be gone, so it is not
// followed before it is found in a list.
PAGESTR* FindList(DOCUMENTSTR* d, const OBJECTSTR* object) {
  if (!d || !object) return nullptr;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
    if (InList(&d->pages[p], object)) return &d->pages[p];
  for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
    PAGEFMTSTR& f = d->pageFormats.entries[i];
    for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
      if (InList(&f.masterPages[m], object)) return &f.masterPages[m];
  }
  return nullptr;
}

template <typename T>
T* PoolArray(DOCUMENTSTR* d, int32_t n) {
  if (n <= 0 || static_cast<uint64_t>(n) * sizeof(T) > 0x7FFFFFFFu) return nullptr;
  return static_cast<T*>(vpAlloc(d->pools[0], static_cast<uint32_t>(n * sizeof(T))));
}

// Room for n objects (and, for removed ones, where each stood). `spare`,
// when given, is an array of the document's pool with room for n that the
// record takes for the objects instead of a new one.
int32_t ReserveObjects(UNDOSTR* r, int32_t n, bool removed, OBJECTSTR** spare = nullptr) {
  r->objects = spare ? spare : PoolArray<OBJECTSTR*>(r->document, n);
  if (!r->objects) return 0;
  if (removed) {
    r->previous = PoolArray<OBJECTSTR*>(r->document, n);
    r->pages = PoolArray<int32_t>(r->document, n);
    r->masters = PoolArray<uint8_t>(r->document, n);
    r->kept = n <= INT32_MAX / 4 ? PoolArray<int32_t>(r->document, 4 * n) : nullptr;
    if (!r->previous || !r->pages || !r->masters || !r->kept) return 0;
  }
  return 1;
}

UNDOSTR* NewObjectRecord(VIEWSTR* view) {
  if (!view || !view->document) return nullptr;
  auto* r = static_cast<UNDOSTR*>(vmAlloc(sizeof(UNDOSTR), 0));
  if (!r) return nullptr;
  r->view = view;
  r->document = view->document;
  return r;
}

// A view whose editing store went out of the document with its object
// edits the main flow from its start instead: both selection ends move
// there, so neither keeps pointing into the paragraphs that left.
void LeaveLostStore(VIEWSTR* view) {
  DOCUMENTSTR* d = view->document;
  if (view->editStore && !docStoreInDocument(d, view->editStore)) {
    if (d->mainText) {
      txtActivateStore(d->mainText, view);
      view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
    } else {
      view->editStore = nullptr;
      view->selEnds[SELEND_CARET] = SELENDSTR{};
      view->selEnds[SELEND_ANCHOR] = SELENDSTR{};
      view->selectionMode = 0;
    }
  }
}

// Whether `inner` is the object `o` or one of its group members at any
// depth (a member's previous link is its group).
bool Within(const OBJECTSTR* o, const OBJECTSTR* inner) {
  for (int32_t depth = 0; inner && depth <= OBJ_MAX_NESTING; ++depth) {
    if (inner == o) return true;
    inner = (inner->flags & OF_GROUP_MEMBER) ? inner->previous : nullptr;
  }
  return false;
}

// Every view of the document lets go of an object that leaves its page:
// its current object, a pending selection, a cell selection in its table.
// Called before the object is unlinked, while it can still be followed.
void DropFromViews(DOCUMENTSTR* d, OBJECTSTR* o) {
  viewDropFromDrag(o);
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
    if (v->currentObject && Within(o, v->currentObject)) v->currentObject = nullptr;
    if (v->pendingSelection && Within(o, v->pendingSelection)) v->pendingSelection = nullptr;
    if (v->cellGrid && Within(o, txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(v->cellGrid)))) {
      v->cellGrid = nullptr;
      if (v->selectionMode == 2) v->selectionMode = 0;
    }
  }
}

// What the document's views hold that an object leaving its page may take
// with it (DropFromViews): each view's current object, pending selection
// and the table of its cell selection, with the groups that hold each.
// An object that is none of them leaves every view as it is, and is told
// so without a walk of the views. Unlinking objects of a list does not
// change which groups hold an object; a view that lets go of something
// has its holds gathered again.
class ViewHolds {
 public:
  explicit ViewHolds(DOCUMENTSTR* d) : d_(d), drag_(viewDragHoldsObjects() != 0) { Gather(); }

  // DropFromViews(d, o).
  void Drop(OBJECTSTR* o) {
    if (all_ || Holds(o)) {
      DropFromViews(d_, o);
      Gather();
      return;
    }
    // A drag that holds nothing gets nothing while objects leave.
    if (drag_) {
      viewDropFromDrag(o);
      drag_ = viewDragHoldsObjects() != 0;
    }
  }

 private:
  bool Holds(const OBJECTSTR* o) const {
    for (int32_t i = 0; i < count_; ++i)
      if (held_[i] == o) return true;
    return false;
  }

  void Gather() {
    count_ = 0;
    all_ = false;
    for (VIEWSTR* v = d_->firstView; v && !all_; v = v->nextOfDocument) {
      Add(v->currentObject);
      Add(v->pendingSelection);
      if (v->cellGrid) Add(txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(v->cellGrid)));
    }
  }
  // The object and its groups, as far as Within follows them.
  void Add(const OBJECTSTR* inner) {
    for (int32_t depth = 0; inner && depth <= OBJ_MAX_NESTING; ++depth) {
      if (count_ == kRoom) {
        all_ = true;  // too many to keep: every object goes by the views
        return;
      }
      held_[count_++] = inner;
      inner = (inner->flags & OF_GROUP_MEMBER) ? inner->previous : nullptr;
    }
  }

  static constexpr int32_t kRoom = 64;
  DOCUMENTSTR* d_;
  bool drag_;
  const OBJECTSTR* held_[kRoom];
  int32_t count_ = 0;
  bool all_ = false;
};

// After objects left: every view whose editing store went with them moves
// to the main flow.
void LeaveLostStores(DOCUMENTSTR* d) {
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) LeaveLostStore(v);
}

void FreeRecord(UNDOSTR* r) {
  docFreeObjectRecord(r);
  vmFree(r);
}

void SetSelected(VIEWSTR* view, OBJECTSTR* o, bool on) {
  const bool is = (o->state & OS_SELECTED) != 0;
  if (is == on) return;
  if (on) {
    o->state |= OS_SELECTED;
    ++view->selectedCount;
  } else {
    o->state &= static_cast<uint8_t>(~OS_SELECTED);
    if (view->selectedCount > 0) --view->selectedCount;
  }
  viewInvalidateObject(view, o);
}

// An object selected in the text is the view's whole selection: objects
// selected in a list replace it, so it lets go of its selection first and
// the count keeps to the selected objects.
void LetGoOfObjectInText(VIEWSTR* view) {
  OBJECTSTR* inText = view->currentObject;
  if (!inText || !(inText->flags & OF_INLINE)) return;
  SetSelected(view, inText, false);
  view->currentObject = nullptr;
}

}  // namespace

void docFreeObjectRecord(UNDOSTR* r) {
  if (!r) return;
  DOCUMENTSTR* d = r->document;
  docFreeTableRowsRecord(r);
  if (r->owns && r->objects) {
    for (int32_t i = 0; i < r->count; ++i)
      if (r->objects[i]) objFree(d, r->objects[i]);
  }
  if (r->copies) {
    for (int32_t i = 0; i < r->count; ++i)
      if (r->copies[i]) docFreeUndoObject(d, r->copies[i]);
  }
  if (r->saved) docFreeUndoChain(d, r->saved);
  r->saved = nullptr;
  vmFree(r->objects);
  vmFree(r->previous);
  vmFree(r->pages);
  vmFree(r->masters);
  vmFree(r->kept);
  r->kept = nullptr;
  vmFree(r->copies);
  r->objects = r->previous = r->copies = nullptr;
  r->pages = nullptr;
  r->masters = nullptr;
  r->count = 0;
  r->owns = 0;
}

// ---------------------------------------------------------------------------
// Object lists

namespace {

// docNewObjectListUndo; the record takes `spare` (see ReserveObjects), and
// frees it when it cannot be made.
UNDOSTR* NewListRecord(VIEWSTR* view, int32_t n, OBJECTSTR** spare) {
  gxClearUndo(nullptr);
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) {
    vmFree(spare);
    return nullptr;
  }
  r->list = ViewListPage(view);
  if (n > 0 && !ReserveObjects(r, n, true, spare)) {
    FreeRecord(r);
    return nullptr;
  }
  if (n <= 0) vmFree(spare);
  return r;
}

}  // namespace

UNDOSTR* docNewObjectListUndo(VIEWSTR* view, int32_t n) { return NewListRecord(view, n, nullptr); }

UNDOSTR* edUndoSelectionEx(VIEWSTR* view, int32_t kind, int32_t dx, int32_t dy) {
  if (!view || !view->document || docUndoFamily(kind) != UF_LIST) return nullptr;
  gxClearUndo(nullptr);
  PAGESTR* list = ViewList(view, nullptr);
  std::vector<OBJECTSTR*> selected;
  if (!GatherSelected(list, &selected)) return nullptr;
  const int32_t n = static_cast<int32_t>(std::min<size_t>(selected.size(), INT32_MAX));
  if (n == 0) return nullptr;
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) return nullptr;
  r->list = ViewListPage(view);
  if (!ReserveObjects(r, n, false)) {
    FreeRecord(r);
    return nullptr;
  }
  std::memcpy(r->objects, selected.data(), static_cast<size_t>(n) * sizeof(OBJECTSTR*));
  r->count = n;
  r->dx = dx;
  r->dy = dy;
  return docRegisterUndo(kind, r) ? r : nullptr;
}

UNDOSTR* docUndoSelection(VIEWSTR* view, int32_t kind) { return docUndoSelectionEx(view, kind, 0, 0); }

namespace {

// The record of the objects an undo just put back into the view's list,
// when they are that list's whole selection in the order given: the same
// record docUndoSelection makes, taken from the array instead of a walk
// of the list. The array is the document pool's and the record takes it
// (it is freed when no record is made). The caller vouches that nothing
// else of the list is selected; the order is checked here (each object
// follows the one before it in the chain), and anything else makes the
// record from the list.
UNDOSTR* SelectionRecordOf(VIEWSTR* view, int32_t kind, OBJECTSTR** objects, int32_t n, PAGESTR* list) {
  bool chained = n > 0 && objects && list && ViewList(view, nullptr) == list;
  for (int32_t i = 0; chained && i < n; ++i) {
    const OBJECTSTR* o = objects[i];
    chained = o && (o->state & OS_SELECTED) && (i == 0 || o->previous == objects[i - 1]);
  }
  if (!chained) {
    vmFree(objects);
    return docUndoSelection(view, kind);
  }
  gxClearUndo(nullptr);
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) {
    vmFree(objects);
    return nullptr;
  }
  r->list = ViewListPage(view);
  r->objects = objects;
  r->count = n;
  return docRegisterUndo(kind, r) ? r : nullptr;
}

}  // namespace

namespace {

// Where each recorded object stands in the record, found without following
// the pointers: an open-addressed table of record positions keyed by the
// pointer, made on first use for the positions from `from` on. A walk of
// the record for every object of the chain that is none of the recorded
// ones would cost the record's length for each of them.
class RecordIndex {
 public:
  RecordIndex(OBJECTSTR* const* objects, int32_t n) : objects_(objects), n_(n) {}

  // The first position at or after `next` that holds `o`, or -1.
  int32_t Find(const OBJECTSTR* o, int32_t next) {
    if (n_ - next <= kShort || failed_ || (!built_ && !Build(next))) return Scan(o, next);
    const size_t mask = slots_.size() - 1;
    for (size_t k = Hash(o) & mask;; k = (k + 1) & mask) {
      const int32_t at = slots_[k] - 1;
      if (at < 0) return -1;
      if (objects_[at] != o) continue;
      if (at >= next) return at;
      // Held before `next` too: only a record naming it twice may hold it
      // again further on.
      return twice_ ? Scan(o, next) : -1;
    }
  }

 private:
  static constexpr int32_t kShort = 16;

  static size_t Hash(const OBJECTSTR* o) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
  }
  int32_t Scan(const OBJECTSTR* o, int32_t next) const {
    for (int32_t i = next; i < n_; ++i)
      if (objects_[i] == o) return i;
    return -1;
  }
  // False when there is no memory for the table (the record is walked).
  bool Build(int32_t from) {
    size_t size = 64;
    while (size < static_cast<size_t>(n_ - from) * 2) size *= 2;
    try {
      slots_.assign(size, 0);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      return false;
    }
    const size_t mask = size - 1;
    for (int32_t i = from; i < n_; ++i) {
      const OBJECTSTR* o = objects_[i];
      if (!o) continue;
      for (size_t k = Hash(o) & mask;; k = (k + 1) & mask) {
        if (slots_[k] == 0) {
          slots_[k] = i + 1;
          break;
        }
        if (objects_[slots_[k] - 1] == o) {
          twice_ = true;  // the first position is kept
          break;
        }
      }
    }
    built_ = true;
    return true;
  }

  OBJECTSTR* const* objects_;
  int32_t n_;
  std::vector<int32_t> slots_;
  bool built_ = false;
  bool failed_ = false;
  bool twice_ = false;
};

// Selects the recorded objects (docSelectObjects); with `chosen`, the
// objects selected are also gathered there in chain order and *chainOut
// names their list (null when the array could not be had).
int32_t SelectRecorded(VIEWSTR* view, OBJECTSTR* const* objects, int32_t n, int32_t list,
                       std::vector<OBJECTSTR*>* chosen, PAGESTR** chainOut) {
  if (chainOut) *chainOut = nullptr;
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  // The recorded list: the one that holds the first recorded object (a
  // master-page list for master-page objects), else the page's own list.
  PAGESTR* chain = n > 0 ? FindList(d, objects[0]) : nullptr;
  if (!chain) chain = objPageRecord(d, list);
  if (!chain) return 0;
  // Everything else of the view is deselected first.
  LetGoOfObjectInText(view);
  PAGESTR* current = ViewList(view, nullptr);
  if (current && current != chain) {
    for (OBJECTSTR* o = current->firstObject; o; o = o->next) SetSelected(view, o, false);
  }
  if (chain == objPageRecord(d, list)) view->currentPage = list;
  // Recorded objects are met in chain order; the pointers are compared,
  // never followed, so a recorded object that is gone selects nothing.
  // An object of the chain that is not the next one recorded is looked up
  // in the rest of the record by the index.
  int32_t next = 0;
  int32_t selected = 0;
  bool gathered = chosen != nullptr;
  if (chosen) {
    chosen->clear();
    try {
      chosen->reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      gathered = false;
    }
  }
  RecordIndex index(objects, n);
  for (OBJECTSTR* o = chain->firstObject; o; o = o->next) {
    bool want = false;
    if (next < n && objects[next] == o) {
      want = true;  // the usual case: the record follows the chain
      ++next;
    } else if (next < n) {
      const int32_t at = index.Find(o, next);
      if (at >= 0) {
        want = true;
        next = at + 1;
      }
    }
    if (want && !mfObjectEditable(view, d, o)) want = false;
    SetSelected(view, o, want);
    if (want) {
      view->currentObject = o;
      ++selected;
      if (gathered) {
        try {
          chosen->push_back(o);
        } catch (const std::bad_alloc&) {
          gathered = false;
        }
      }
    }
  }
  if (gathered && chainOut) *chainOut = chain;
  return selected;
}

}  // namespace

int32_t docSelectObjects(VIEWSTR* view, OBJECTSTR* const* objects, int32_t n, int32_t list) {
  return SelectRecorded(view, objects, n, list, nullptr, nullptr);
}

namespace {

// The design, block, layout and design flags an object had before it was
// taken, as a removed-objects record keeps them (four values an object).
void RestoreKept(OBJECTSTR* o, const int32_t* kept) {
  o->design = kept[0];
  o->block = kept[1];
  o->layout = kept[2];
  o->designFlags = static_cast<decltype(o->designFlags)>(kept[3]);
}

// txtPasteObjects; with `kept`, each object first gets back what it had
// before it was taken (RestoreKept), in the same pass that links it: an
// object not yet linked is in no list, so nothing met while the others
// are linked sees it.
int32_t PasteObjects(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* const* objects, OBJECTSTR* const* previous,
                     const int32_t* pages, const uint8_t* masters, int32_t n, const int32_t* kept) {
  if (!document || !view || !objects || n <= 0) return 0;
  // The pasted objects replace the selection.
  LetGoOfObjectInText(view);
  if (PAGESTR* current = ViewList(view, nullptr)) {
    for (OBJECTSTR* o = current->firstObject; o; o = o->next) SetSelected(view, o, false);
  }
  int32_t linked = 0;
  // Objects taken out together mostly share the object in front of them:
  // the list found for the last one is kept. Objects are only linked here,
  // so an object found in a list stays in it.
  const OBJECTSTR* foundAfter = nullptr;
  PAGESTR* foundList = nullptr;
  // The page record of the last page met: the objects mostly share it.
  int32_t recordPage = -1;
  PAGESTR* record = nullptr;
  // The areas of the objects linked are invalidated a run at a time (the
  // objects from `shown` up to `unshown`, all linked but for empty
  // entries): an object's area stays as linking left it while the others
  // are linked.
  int32_t unshown = n;
  auto show = [&](int32_t shown) {
    viewInvalidateObjects(view, objects + shown, unshown - shown);
    unshown = shown;
  };
  for (int32_t i = n - 1; i >= 0; --i) {
    OBJECTSTR* o = objects[i];
    if (!o) continue;
    if (kept) RestoreKept(o, kept + 4 * i);
    const int32_t page = pages ? pages[i] : view->currentPage;
    const int32_t master = masters ? masters[i] : 0;
    // The object in front of it, when it is still in that list.
    OBJECTSTR* after = previous ? previous[i] : nullptr;
    if (!master && (page != recordPage || !record)) {
      record = objPageRecord(document, page);
      recordPage = page;
    }
    PAGESTR* list = master ? nullptr : record;
    if (after) {
      PAGESTR* afterList = after == foundAfter ? foundList : FindList(document, after);
      if (afterList) {
        foundAfter = after;
        foundList = afterList;
      }
      if (!afterList || after->page != page ||
          ((after->flags & OF_MASTER) != 0) != (master != 0) || (list && afterList != list))
        after = nullptr;
    }
    // Linking gives the object (and a group's members) the page.
    if (!objLinkToPage(document, o, after, page, master)) {
      show(i + 1);
      unshown = i;
      continue;
    }
    ++linked;
    // Selected (SetSelected), its area invalidated with its run.
    o->state |= OS_SELECTED;
    ++view->selectedCount;
    view->currentObject = o;
    objReflowAround(document, o);
  }
  show(0);
  return linked;
}

}  // namespace

int32_t txtPasteObjects(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* const* objects,
                        OBJECTSTR* const* previous, const int32_t* pages, const uint8_t* masters,
                        int32_t n) {
  return PasteObjects(document, view, objects, previous, pages, masters, n, nullptr);
}

namespace {

// Design flag bit 1 (a design's playlist frame) does not travel with an
// object taken for the clipboard: a paste makes an ordinary frame.
constexpr uint32_t kTakenFlagsCleared = 0x2;

// txtTakeObjectForClipboard; a cut object's area is invalidated unless the
// caller has invalidated it already.
OBJECTSTR* TakeObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t cut, int32_t bounds[4],
                      bool invalidate) {
  if (!document || !view || !object) return nullptr;
  OBJECTSTR* taken = object;
  if (cut) {
    // The adaptive designs bind it to the design the user works in: a
    // paste places it there.
    if (txtBindTakenObject) txtBindTakenObject(document, view, object);
    if (view->currentObject == object) view->currentObject = nullptr;
    if (invalidate) viewInvalidateObject(view, object);
    objReflowAround(document, object);
    objUnlinkFromPage(document, object);
    if ((object->state & OS_SELECTED) && view->selectedCount > 0) --view->selectedCount;
    object->state &= static_cast<uint8_t>(~OS_SELECTED);
  } else {
    taken = txtCloneObject(document, document, object, 1);
    if (!taken) return nullptr;
    taken->flags &= ~OF_INLINE;
    taken->holdingStore = nullptr;
    taken->holdingParagraph = nullptr;
    taken->state &= static_cast<uint8_t>(~OS_SELECTED);
    // A group's members stand where the group does: they move with it.
    txtShiftObject(taken, 600, 600);
  }
  taken->designFlags &= ~kTakenFlagsCleared;
  if (bounds) txtGrowBounds(bounds, taken);
  return taken;
}

}  // namespace

OBJECTSTR* txtTakeObjectForClipboard(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t cut,
                                     int32_t bounds[4]) {
  return TakeObject(document, view, object, cut, bounds, true);
}

namespace {

// An array for the clipboard: it outlives the undo store and may outlive
// the document's pools, so it comes from the global heap.
OBJECTSTR** ClipboardArray(int32_t n) {
  if (n <= 0 || static_cast<uint64_t>(n) * sizeof(OBJECTSTR*) > 0x7FFFFFFFu) return nullptr;
  return static_cast<OBJECTSTR**>(vmAlloc(static_cast<uint32_t>(n * sizeof(OBJECTSTR*)), 0));
}

// The clipboard takes the objects (their array from vmAlloc, or the one
// object) from the document; what it held before is freed. The bounds are
// those given, or those of the objects as they stand.
void FillClipboard(DOCUMENTSTR* d, OBJECTSTR** objects, int32_t n, const int32_t* bounds = nullptr) {
  int32_t around[4];
  txtEmptyBounds(around);
  if (bounds) std::copy(bounds, bounds + 4, around);
  else
    for (int32_t i = 0; i < n; ++i) txtGrowBounds(around, objects[i]);
  CLIPBOARDSTR* clip = txtInternalClipboard();
  txtClearClipboard(clip);
  if (n == 1) {
    clip->kind = CLIP_OBJECT;
    clip->data = objects[0];
    vmFree(objects);
  } else {
    clip->kind = CLIP_OBJECTS;
    clip->data = objects;
  }
  clip->count = n;
  clip->source = d;
  clip->scratch = 0;
  std::copy(around, around + 4, clip->bounds);
}

// Copy: copies of the selected objects, 600 units right and down of them
// and never inline, go to the clipboard; the document does not change. A
// copy that cannot be made ends the walk with the ones made so far.
int32_t CopySelectedObjects(DOCUMENTSTR* d, VIEWSTR* view, PAGESTR* list, int32_t n) {
  gxClearUndo(nullptr);
  OBJECTSTR** copies = ClipboardArray(n);
  if (!copies) return 0;
  int32_t bounds[4];
  txtEmptyBounds(bounds);
  int32_t taken = 0;
  for (OBJECTSTR* o = list->firstObject; o && taken < n; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    OBJECTSTR* copy = txtTakeObjectForClipboard(d, view, o, 0, bounds);
    if (!copy) break;
    copies[taken++] = copy;
  }
  if (taken == 0) {
    vmFree(copies);
    return 0;
  }
  FillClipboard(d, copies, taken, bounds);
  return 1;
}

}  // namespace

namespace {

// After a cut or delete the view edits the main story again: the caret
// stands at the start of the text laid on the current page, or on the
// nearest earlier page that holds text (the first paragraph when none
// does). Label documents keep the caret switched off; there the main
// story is not typed into. 0 when the main story cannot be made current.
int32_t CaretToMainStory(DOCUMENTSTR* d, VIEWSTR* view) {
  TEXTSTORESTR* main = d->mainText;
  if (!main || !txtActivateStore(main, view)) return 0;
  SELENDSTR& caret = view->selEnds[SELEND_CARET];
  // The start of the current page's text, or of the nearest page before it
  // that holds text.
  txtMainPageStart(main, std::max<int32_t>(view->currentPage, 0), &caret.position);
  // Nothing stays selected: the anchor must not name text of a store that
  // has just left with its object.
  view->selEnds[SELEND_ANCHOR] = caret;
  if (d->flags & (DOCF_LABEL | DOCF_LABEL_B)) view->caretAllowed = 0;
  txtLocateEndInLine(main, view, SELEND_CARET);
  txtShowCaret(view);
  return 1;
}

// An array of the document's pool, freed unless it is taken.
struct SpareArray {
  OBJECTSTR** array = nullptr;
  int32_t room = 0;
  ~SpareArray() { vmFree(array); }
  // The array for n objects, now the taker's; null when it has less room.
  OBJECTSTR** Take(int32_t n) {
    if (!array || room < n) return nullptr;
    OBJECTSTR** taken = array;
    array = nullptr;
    return taken;
  }
};

// txtDeleteSelectedObjects; `known`, when given, holds the selected objects
// of `knownList` in its order (just selected by the caller), used instead
// of a walk of the list when that is the view's list. The record of the
// deletion takes `spare` for its objects when it has room for them.
int32_t DeleteSelected(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode, int32_t kind,
                       std::vector<OBJECTSTR*>* known, const PAGESTR* knownList, SpareArray* spare = nullptr) {
  if (!document || !view || mode < 0 || mode > 2) return 0;
  if (mode != 0 && docUndoFamily(kind) != UF_LIST) return 0;
  // An inline object is cut or deleted as the text that holds it.
  if (mode != 0 && view->currentObject && (view->currentObject->flags & OF_INLINE))
    return txtCutInlineObject(view, view->currentObject, UNDO_DELETE_TEXT_OBJECT, mode);
  int32_t master = 0;
  PAGESTR* list = ViewList(view, &master);
  std::vector<OBJECTSTR*> selected;
  if (known && knownList && knownList == list) selected.swap(*known);
  else if (!GatherSelected(list, &selected)) return 0;
  const int32_t n = static_cast<int32_t>(std::min<size_t>(selected.size(), INT32_MAX));
  if (n == 0) return 0;
  // A counter field's frame goes only when the user says so; a redo
  // (`known` given) repeats what was confirmed.
  if (mode != 0 && !known) {
    int32_t asked = 0;
    for (OBJECTSTR* o : selected)
      if (!mrgConfirmMergeFieldDelete(document, view, o, &asked)) return 0;
  }
  // The clipboard remembers where the objects stood in the window.
  if (mode == 0) {
    const int32_t copied = CopySelectedObjects(document, view, list, n);
    if (copied) txtNoteWindowPlace(view);
    return copied;
  }
  // Cut takes the objects into the clipboard: without room for them there
  // nothing changes.
  OBJECTSTR** cut = mode == 1 ? ClipboardArray(n) : nullptr;
  if (mode == 1 && !cut) return 0;
  UNDOSTR* r = NewListRecord(view, n, spare ? spare->Take(n) : nullptr);
  // Without a record the objects are deleted (or cut) all the same.
  const int32_t page = ViewListPage(view);
  int32_t taken = 0;
  OBJECTSTR** gone = r ? r->objects : nullptr;
  // In list order; each is taken out before the next, so the object in
  // front of each is the nearest one that stays.
  ViewHolds holds(document);
  int32_t bounds[4];
  txtEmptyBounds(bounds);
  // Their areas are invalidated together first, while they are still on
  // the page and selected, as each would be as it is taken.
  viewInvalidateObjects(view, selected.data(), n);
  for (OBJECTSTR* o : selected) {
    if (r) {
      r->previous[taken] = o->previous;
      r->pages[taken] = page;
      r->masters[taken] = static_cast<uint8_t>(master);
      int32_t* kept = r->kept + 4 * taken;
      kept[0] = o->design;
      kept[1] = o->block;
      kept[2] = o->layout;
      kept[3] = static_cast<int32_t>(o->designFlags);
    }
    // Let go of by every view (and a drag) before it leaves its page; the
    // adaptive designs bind it to the view's design while it is away, and
    // undo gives it back its own (kept above).
    holds.Drop(o);
    // Only the clipboard needs the objects' bounds: a delete skips them.
    TakeObject(document, view, o, 1, cut ? bounds : nullptr, false);
    // A cut record names the objects only to know them again on the
    // clipboard; a delete record owns them.
    if (gone) gone[taken] = o;
    if (cut) cut[taken] = o;
    else if (!gone) objFree(document, o);
    ++taken;
  }
  document->modified = 1;
  LeaveLostStores(document);
  // The objects are gone from the page either way: when the main story
  // cannot take the caret, the record (and the clipboard) still keep them
  // and only the caret stays where it is.
  CaretToMainStory(document, view);
  if (cut) {
    FillClipboard(document, cut, taken, bounds);
    txtNoteWindowPlace(view);
  }
  if (r) {
    r->count = taken;
    r->owns = cut ? 0 : 1;
    r->clipGeneration = txtClipboardGeneration();
    docRegisterUndo(kind, r);
  }
  return 1;
}

}  // namespace

void txtEmptyBounds(int32_t bounds[4]) {
  bounds[0] = bounds[1] = INT32_MAX;
  bounds[2] = bounds[3] = INT32_MIN;
}

void txtGrowBounds(int32_t bounds[4], const OBJECTSTR* o) {
  if (!o) return;
  const int32_t right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{o->x} + o->width, INT32_MIN, INT32_MAX));
  const int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{o->y} + o->height, INT32_MIN, INT32_MAX));
  bounds[0] = std::min(bounds[0], o->x);
  bounds[1] = std::min(bounds[1], o->y);
  bounds[2] = std::max(bounds[2], right);
  bounds[3] = std::max(bounds[3], bottom);
}

int32_t txtDeleteSelectedObjects(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode, int32_t kind) {
  return DeleteSelected(document, view, mode, kind, nullptr, nullptr);
}

namespace {

// The objects of a cut record, when the clipboard still holds exactly them:
// they go back to the record, which then owns them, and the clipboard keeps
// copies of them. 1, or 0 (the clipboard holds something else; nothing
// changes).
int32_t TakeBackFromClipboard(UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  CLIPBOARDSTR* clip = txtInternalClipboard();
  int32_t n = 0;
  OBJECTSTR** held = txtClipboardObjects(clip, &n);
  if (!held || clip->source != d || n != r->count || !r->objects) return 0;
  // Emptied since the cut: whatever it holds now is new, wherever it lies.
  if (r->clipGeneration != txtClipboardGeneration()) return 0;
  for (int32_t i = 0; i < n; ++i)
    if (held[i] != r->objects[i]) return 0;
  OBJECTSTR** copies = txtCloneObjectArray(d, d, held, n);
  // The objects leave the clipboard without being freed.
  if (clip->kind == CLIP_OBJECTS) vmFree(clip->data);
  *clip = CLIPBOARDSTR{};
  if (copies) FillClipboard(d, copies, n);
  r->owns = 1;
  return 1;
}

}  // namespace

void docUndoKeepStoreMarks(TEXTSTORESTR* store, uint32_t before) {
  int32_t kind = -1;
  UNDOSTR* r = docNewestUndo(&kind);
  if (!r || !store || docUndoFamily(kind) != UF_LIST) return;
  r->store = store;
  r->storeMarks = before;
}

namespace {

int32_t PerformObjectList(int32_t kind, UNDOSTR* r);

}  // namespace

int32_t docPerformObjectList(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  if (!d || !r->view) return 0;
  // The marks the step keeps go back first; the ones they replace are the
  // marks of the state the step leaves, which the step it turns into
  // keeps (the record itself is gone by then).
  TEXTSTORESTR* marked = r->store && docStoreInDocument(d, r->store) ? r->store : nullptr;
  uint32_t marks = r->storeMarks;
  if (marked) docSwapStoreMarks(marked, &marks);
  const int32_t redo = docUndoRedoKind(kind);
  const int32_t done = PerformObjectList(kind, r);
  if (!marked) return done;
  int32_t newestKind = -1;
  UNDOSTR* next = done ? docNewestUndo(&newestKind) : nullptr;
  if (next && newestKind == redo && next->document == d) {
    next->store = marked;
    next->storeMarks = marks;
  } else if (!done) {
    docSwapStoreMarks(marked, &marks);
  }
  return done;
}

namespace {

int32_t PerformObjectList(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  VIEWSTR* view = r->view;
  const int32_t redo = docUndoRedoKind(kind);
  switch (kind) {
    case 21: case 24: case 25: case 28: {
      // A cut put its objects on the clipboard: those are put back.
      if (!r->owns && kind == UNDO_CUT_OBJECTS && !TakeBackFromClipboard(r)) return 0;
      if (!r->owns || r->count <= 0) return 0;
      // The list whose selection the pasting clears: when the objects all
      // go back into it, they are its whole selection afterwards.
      LetGoOfObjectInText(view);
      PAGESTR* cleared = ViewList(view, nullptr);
      // The objects come back as they were before they were taken (the
      // clipboard's copies keep what taking them made of them), each as it
      // is linked.
      const int32_t linked =
          PasteObjects(d, view, r->objects, r->previous, r->pages, r->masters, r->count, r->kept);
      // What could not be linked stays the record's and is freed with it.
      // Objects put back are worked on with the object tool; a new text
      // frame or table put back (kind 28) with the text tool.
      int32_t tool = 5;
      const int32_t list = r->list;
      PAGESTR* target = objPageRecord(d, list);
      OBJECTSTR** objects = r->objects;
      const int32_t* pages = r->pages;
      const uint8_t* masters = r->masters;
      const int32_t count = r->count;
      bool whole = linked == count && cleared == target;
      for (int32_t i = 0; i < count; ++i) {
        OBJECTSTR* o = objects[i];
        if (!o || o->page < 0) {
          whole = false;
          continue;
        }
        // A new text frame or table put back lays its text out again.
        if (kind == 28 && (o->type == OBJ_TEXTFRAME || o->type == OBJ_TABLE)) {
          objRelayoutContent(view, o, 0);
          tool = 1;
        }
        if (whole && (pages[i] != list || masters[i])) whole = false;
      }
      // The objects put back are no longer the record's: with all of them
      // back in the list, its array of them becomes the redo's; otherwise
      // those put back leave it, and the record frees what stayed out.
      OBJECTSTR** back = nullptr;
      if (whole) {
        back = objects;
        r->objects = nullptr;
      } else {
        for (int32_t i = 0; i < count; ++i)
          if (objects[i] && objects[i]->page >= 0) objects[i] = nullptr;
      }
      docFreeUndo(kind, r);
      if (linked == 0) {
        vmFree(back);
        return 1;
      }
      docUndoSwitchTool(view, tool);
      view->currentPage = list;
      if (whole) SelectionRecordOf(view, redo, back, count, target);
      else docUndoSelection(view, redo);
      return 1;
    }
    case 22: case 23: case 26: case 27: {
      // The objects selected are handed on: the deletion need not look
      // for them in the list again.
      // The record's array of them is the deletion's record's.
      std::vector<OBJECTSTR*> chosen;
      PAGESTR* chain = nullptr;
      SelectRecorded(view, r->objects, r->count, r->list, &chosen, &chain);
      SpareArray spare;
      if (!r->owns) {
        spare.array = r->objects;
        spare.room = r->count;
        r->objects = nullptr;
      }
      docFreeUndo(kind, r);
      DeleteSelected(d, view, 2, redo, &chosen, chain, &spare);
      return 1;
    }
    case 29: case 30: {
      // The recorded objects are selected again and moved back by the
      // recorded distances; the move records the opposite step.
      const int32_t dx = r->dx, dy = r->dy;
      const int32_t selected = docSelectObjects(view, r->objects, r->count, r->list);
      docFreeUndo(kind, r);
      if (selected == 0) return 1;
      objMoveSelectionBy(view, -dx, -dy, redo);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Object order

int32_t edUndoObjectChain(VIEWSTR* view, int32_t kind, int32_t page, int32_t master) {
  if (!view || !view->document || docUndoFamily(kind) != UF_ORDER) return 0;
  DOCUMENTSTR* d = view->document;
  gxClearUndo(nullptr);
  PAGESTR* list = nullptr;
  if (master) {
    list = view->currentObject && (view->currentObject->flags & OF_MASTER) ? objListOf(d, view->currentObject)
                                                                           : nullptr;
  } else {
    list = objPageRecord(d, page);
  }
  if (!list) return 0;
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) return 0;
  r->list = page;
  r->listSwitch = master ? 0 : 1;
  int32_t n = 0;
  for (OBJECTSTR* o = list->firstObject; o; o = o->next) ++n;
  if (n > 0 && !ReserveObjects(r, n, false)) {
    FreeRecord(r);
    return 0;
  }
  for (OBJECTSTR* o = list->firstObject; o && r->count < n; o = o->next) r->objects[r->count++] = o;
  return docRegisterUndo(kind, r);
}

int32_t docPerformObjectOrder(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  VIEWSTR* view = r->view;
  if (!d || !view) return 0;
  PAGESTR* list = nullptr;
  if (r->listSwitch) {
    list = objPageRecord(d, r->list);
  } else {
    for (int32_t i = 0; i < r->count && !list; ++i) list = FindList(d, r->objects[i]);
  }
  if (!list) return 0;
  // The order now, as the redo; view->currentObject names the master list.
  if (!r->listSwitch) view->currentObject = list->firstObject;
  docUndoObjectChain(view, docUndoRedoKind(kind), r->list, r->listSwitch ? 0 : 1);
  // Each recorded object still in the chain goes to its head, last first,
  // which leaves them in the recorded order in front of any others.
  for (int32_t i = r->count - 1; i >= 0; --i) {
    OBJECTSTR* o = r->objects[i];
    if (!InList(list, o)) continue;
    if (o->previous) o->previous->next = o->next; else list->firstObject = o->next;
    if (o->next) o->next->previous = o->previous;
    o->previous = nullptr;
    o->next = list->firstObject;
    if (list->firstObject) list->firstObject->previous = o;
    list->firstObject = o;
    viewInvalidateObject(view, o);
  }
  docFreeUndo(kind, r);
  return 1;
}

// ---------------------------------------------------------------------------
// Object copies

namespace {

// The pieces of each paragraph of a store whose line was aligned.
struct AlignedLines {
  PARAGRAPHSTR* paragraph;
  std::vector<int32_t> pieces;
};

std::vector<AlignedLines> NoteAlignedLines(const TEXTSTORESTR* store) {
  std::vector<AlignedLines> out;
  for (PARAGRAPHSTR* p = store ? store->first : nullptr; p; p = p->next) {
    AlignedLines a{p, {}};
    for (int32_t q = 0; p->runs && q < p->runCount; ++q)
      if ((p->runs[q].flags & TR_STRETCH_START) && (p->runs[q].flags & TR_ALIGNED)) a.pieces.push_back(q);
    if (!a.pieces.empty()) out.push_back(std::move(a));
  }
  return out;
}

// Aligns again the noted lines that laying out left unaligned; a
// paragraph that is gone or a piece that no longer starts a line is
// passed over.
void RealignLines(TEXTSTORESTR* store, const std::vector<AlignedLines>& noted) {
  if (!store) return;
  for (const AlignedLines& a : noted) {
    PARAGRAPHSTR* p = store->first;
    while (p && p != a.paragraph) p = p->next;
    if (!p || !p->runs) continue;
    for (int32_t q : a.pieces)
      if (q < p->runCount && (p->runs[q].flags & TR_STRETCH_START) && !(p->runs[q].flags & TR_ALIGNED))
        txtAlignLine(store, p, q);
  }
}

// The list an object lies in, for a group member the list of its
// outermost group; null when it is in none.
PAGESTR* ListHolding(DOCUMENTSTR* d, const OBJECTSTR* o) {
  for (int32_t depth = 0; o && (o->flags & OF_GROUP_MEMBER) && depth <= OBJ_MAX_NESTING; ++depth) o = o->previous;
  return FindList(d, o);
}

// A copy takes a group member's place: in the group's member chain and in
// its anchor table. False when the object is not in its group's chain.
bool SwapMember(OBJECTSTR* o, OBJECTSTR* c) {
  OBJECTSTR* group = o->previous;
  if (!group || group->type != OBJ_GROUP) return false;
  auto* g = static_cast<GROUPSTR*>(group);
  OBJECTSTR** link = &g->firstMember;
  int32_t n = 0;
  while (*link && *link != o && n++ < 1000000) link = &(*link)->next;
  if (*link != o) return false;
  *link = c;
  c->next = o->next;
  c->previous = g;
  c->flags |= OF_GROUP_MEMBER;
  o->next = o->previous = nullptr;
  if (g->anchors) {
    const uint32_t entries = vmSize(g->anchors) / sizeof(GROUPANCHORSTR);
    for (uint32_t i = 0; i < entries && static_cast<int64_t>(i) < g->memberCount; ++i)
      if (g->anchors[i].member == o) g->anchors[i].member = c;
  }
  objSetPageIndex(c, g->page);
  return true;
}

}  // namespace

int32_t edUndoObjectCopies(VIEWSTR* view, int32_t kind) {
  if (!view || !view->document || docUndoFamily(kind) != UF_COPIES) return 0;
  DOCUMENTSTR* d = view->document;
  gxClearUndo(nullptr);
  OBJECTSTR* current = view->currentObject;
  // An object in the text is kept as the paragraph that holds it.
  if (current && (current->flags & OF_INLINE)) return docUndoInlineObject(view, kind) ? 1 : 0;
  PAGESTR* list = ViewList(view, nullptr);
  int32_t n = 0;
  for (OBJECTSTR* o = list ? list->firstObject : nullptr; o; o = o->next)
    if (o->state & OS_SELECTED) ++n;
  if (n == 0 && current) n = 1;
  if (n == 0) return 0;
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) return 0;
  r->list = ViewListPage(view);
  r->objects = PoolArray<OBJECTSTR*>(d, n);
  r->copies = PoolArray<OBJECTSTR*>(d, n);
  if (!r->objects || !r->copies) {
    FreeRecord(r);
    return 0;
  }
  auto take = [&](OBJECTSTR* o) -> bool {
    OBJECTSTR* c = docCloneObjectForUndo(d, o);
    if (!c) return false;
    c->state = 0;
    c->next = c->previous = nullptr;
    r->objects[r->count] = o;
    r->copies[r->count] = c;
    ++r->count;
    return true;
  };
  bool ok = true;
  for (OBJECTSTR* o = list ? list->firstObject : nullptr; o && ok && r->count < n; o = o->next)
    if (o->state & OS_SELECTED) ok = take(o);
  if (ok && r->count == 0 && current) ok = take(current);
  if (!ok || r->count == 0) {
    FreeRecord(r);
    return 0;
  }
  return docRegisterUndo(kind, r);
}

int32_t docPerformObjectCopies(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  VIEWSTR* view = r->view;
  if (r->rowGrid) return docPerformTableRows(kind, r);
  if (r->saved) return docPerformInlineCopy(kind, r);
  if (!d || !view || !r->copies || r->count <= 0) return 0;
  // Every object of the record must still be in a list: the copies take
  // their places.
  for (int32_t i = 0; i < r->count; ++i)
    if (!ListHolding(d, r->objects[i])) return 0;
  // The copies are selected in the list they go into: when the view shows
  // another list now (another page, or an object in the text), its
  // selection is let go first and the view goes to the record's page.
  PAGESTR* chain = ListHolding(d, r->objects[0]);
  LetGoOfObjectInText(view);
  if (PAGESTR* current = ViewList(view, nullptr); current && current != chain) {
    for (OBJECTSTR* o = current->firstObject; o; o = o->next) SetSelected(view, o, false);
    view->currentObject = nullptr;
  }
  if (!(r->objects[0]->flags & OF_MASTER) && r->objects[0]->page >= 0) view->currentPage = r->objects[0]->page;
  // Edits and resizes of objects come back in the object tool, the other
  // steps of the family (cells, rows, tables) in the text tool.
  docUndoSwitchTool(view, kind >= 31 && kind <= 34 ? 5 : 1);
  for (int32_t i = 0; i < r->count; ++i) {
    OBJECTSTR* o = r->objects[i];
    OBJECTSTR* c = r->copies[i];
    const int32_t page = o->page;
    const int32_t master = (o->flags & OF_MASTER) ? 1 : 0;
    if (o->flags & OF_GROUP_MEMBER) {
      // A member edited in the group tools: the copy takes its place in
      // the group, which is fitted to its members again (and their rules).
      OBJECTSTR* group = o->previous;
      viewInvalidateObject(view, group);
      const bool wasCurrent = view->currentObject == o;
      const bool wasSelected = (o->state & OS_SELECTED) != 0;
      DropFromViews(d, o);
      if (!SwapMember(o, c)) {
        if (i == 0) return 0;
        docFreeUndo(kind, r);
        return 1;
      }
      c->state = 0;
      if (wasSelected) SetSelected(view, o, false);
      o->state = 0;
      SetSelected(view, c, true);
      if (i == 0 || wasCurrent) view->currentObject = c;
      docSwapObjectSections(d, o, c);
      if (c->type == OBJ_TEXTFRAME) {
        TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(c)->store;
        const std::vector<AlignedLines> aligned = NoteAlignedLines(store);
        txtReformatObject(view, c, 1);
        RealignLines(store, aligned);
      }
      objFitGroupToMembers(d, group);
      objReflowAround(d, group);
      viewInvalidateObject(view, group);
      r->objects[i] = c;
      r->copies[i] = o;
      continue;
    }
    objReflowAround(d, o);
    c->state = 0;
    if (!objLinkToPage(d, c, o, page, master)) {
      if (i == 0) return 0;
      // The pairs swapped so far stay; the record is dropped.
      docFreeUndo(kind, r);
      return 1;
    }
    objSetPageIndex(c, page);
    viewInvalidateObject(view, o);
    const bool wasCurrent = view->currentObject == o;
    DropFromViews(d, o);
    objUnlinkFromPage(d, o);
    const bool wasSelected = (o->state & OS_SELECTED) != 0;
    o->state &= static_cast<uint8_t>(~OS_SELECTED);
    if (wasSelected && view->selectedCount > 0) --view->selectedCount;
    SetSelected(view, c, true);
    if (i == 0 || wasCurrent) view->currentObject = c;
    docSwapObjectSections(d, o, c);
    // A frame's copy keeps the lines it had where it stands again; its
    // text is laid out once more in them, which also gives the section
    // formats it shares with the edited object back the column tops of
    // its own lines. Then the text around it flows again.
    if (c->type == OBJ_TEXTFRAME) {
      // Lines are aligned when they are first drawn or measured, and the
      // mark is kept with them: the lines the copy had aligned are aligned
      // again, so the frame comes back exactly as it was kept.
      TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(c)->store;
      const std::vector<AlignedLines> aligned = NoteAlignedLines(store);
      txtReformatObject(view, c, 1);
      RealignLines(store, aligned);
    }
    objReflowAround(d, c);
    // The pair changes places: the record now holds the edited object.
    r->objects[i] = c;
    r->copies[i] = o;
  }
  LeaveLostStores(d);
  docRegisterUndo(docUndoRedoKind(kind), r);
  return 1;
}

// ---------------------------------------------------------------------------
// Groups

int32_t edUndoGroupStep(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page, OBJECTSTR* const* entries,
                         int32_t count) {
  if (!view || !view->document || !group || docUndoFamily(kind) != UF_GROUP || count < 0) return 0;
  gxClearUndo(nullptr);
  UNDOSTR* r = NewObjectRecord(view);
  if (!r) return 0;
  r->object = group;
  r->list = page;
  // A step that undoes or redoes an ungrouping holds the group out of
  // every list.
  r->owns = kind == UNDO_REDO_GROUP || kind == UNDO_UNGROUP;
  if (count > 0) {
    r->objects = PoolArray<OBJECTSTR*>(r->document, count);
    if (!r->objects) {
      r->owns = 0;
      FreeRecord(r);
      return 0;
    }
    std::memcpy(r->objects, entries, sizeof(OBJECTSTR*) * static_cast<size_t>(count));
    r->count = count;
  }
  return docRegisterUndo(kind, r);
}

int32_t docPerformGroup(int32_t kind, UNDOSTR* r) {
  VIEWSTR* view = r->view;
  DOCUMENTSTR* d = r->document;
  if (!view || !d || !r->object) return 0;
  int32_t done = 0;
  if (kind == UNDO_GROUP || kind == UNDO_REDO_UNGROUP) {
    // The group stands in its page's list: its members go back to the
    // places recorded (undo of a grouping) or where it stands.
    done = objUngroup(view, r->object, kind == UNDO_GROUP ? UNDO_REDO_GROUP : UNDO_UNGROUP,
                      kind == UNDO_GROUP ? r->objects : nullptr, kind == UNDO_GROUP ? r->count : 0);
  } else {
    // The former members, still in the page's list, are grouped again in
    // the kept group.
    PAGESTR* list = objPageRecord(d, r->list);
    if (!list) return 0;
    viewSelectObject(view, nullptr, 0);
    int32_t found = 0;
    for (int32_t i = 0; i < r->count; ++i) {
      OBJECTSTR* m = r->objects[i];
      if (!m || !InList(list, m)) continue;
      viewSelectObject(view, m, found ? 1 : 0);
      ++found;
    }
    if (found) {
      done = objGroupSelection(view, kind == UNDO_REDO_GROUP ? UNDO_GROUP : UNDO_REDO_UNGROUP, r->object, r->list);
      // The group is back in the list: the step no longer keeps it.
      if (done) r->owns = 0;
    }
  }
  if (!done) return 0;
  if (kind == UNDO_GROUP || kind == UNDO_REDO_UNGROUP) r->object = nullptr;  // kept by the new step
  docFreeUndo(kind, r);
  return 1;
}

void docFreeGroupRecord(UNDOSTR* r) {
  if (!r) return;
  if (r->owns && r->object) docFreeUndoObject(r->document, r->object);
  r->object = nullptr;
  r->owns = 0;
  docFreeObjectRecord(r);
}

// The internal clipboard and pasting the objects it holds.
#include "edit/objclipboard.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "edit/editservices.h"
#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "canvas/groups.h"
#include "canvas/objselect.h"
#include "canvas/oleobjects.h"
#include "gxwin/clipboard.h"
#include "gxwin/gdi.h"
#include "gxwin/ole.h"
#include "store/objclone.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/textedit.h"

namespace {

CLIPBOARDSTR g_clipboard{};

enum : int32_t { kUndoPasteObjects = 23, kUndoPasteText = 11 };

}  // namespace

CLIPBOARDSTR* txtInternalClipboard() { return &g_clipboard; }

OBJECTSTR** txtClipboardObjects(CLIPBOARDSTR* clip, int32_t* count) {
  if (count) *count = 0;
  if (!clip || !clip->data) return nullptr;
  if (clip->kind == CLIP_OBJECT) {
    if (count) *count = 1;
    return reinterpret_cast<OBJECTSTR**>(&clip->data);
  }
  if (clip->kind == CLIP_OBJECTS && clip->count > 0) {
    if (count) *count = clip->count;
    return static_cast<OBJECTSTR**>(clip->data);
  }
  return nullptr;
}

OBJECTSTR** txtCloneObjectArray(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* const* objects, int32_t count) {
  if (!target || !source || !objects || count <= 0 ||
      static_cast<uint64_t>(count) * sizeof(OBJECTSTR*) > 0x7FFFFFFFu)
    return nullptr;
  auto** copies = static_cast<OBJECTSTR**>(vmAlloc(static_cast<uint32_t>(count) * sizeof(OBJECTSTR*), 1));
  if (!copies) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    copies[i] = objects[i] ? txtCloneObject(target, source, objects[i], 1) : nullptr;
    if (!copies[i]) {
      txtFreeObjectArray(target, copies, i);
      return nullptr;
    }
  }
  return copies;
}

void txtFreeObjectArray(DOCUMENTSTR* document, OBJECTSTR** objects, int32_t count) {
  if (!objects) return;
  for (int32_t i = 0; document && i < count; ++i)
    if (objects[i]) objFree(document, objects[i]);
  vmFree(objects);
}

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The view's client area in design units; false for a view without a
// window (nothing limits a place there).
bool ClientUnits(const VIEWSTR* view, int32_t* width, int32_t* height) {
  if (!view->window) return false;
  RECT r{};
  if (!GetClientRect(view->window, &r)) return false;
  const int64_t zoom = view->zoom > 0 ? view->zoom : 1200;
  *width = Clamp32(int64_t{std::max<int32_t>(0, r.right - r.left)} * zoom / gxWindowDpi());
  *height = Clamp32(int64_t{std::max<int32_t>(0, r.bottom - r.top)} * zoom / gxWindowDpi());
  return true;
}

int32_t PageTop(const DOCUMENTSTR* d, int32_t page) {
  return d->pages && page >= 0 && page < d->pageCount ? d->pages[page].top : 0;
}

}  // namespace

void txtShiftObject(OBJECTSTR* o, int64_t dx, int64_t dy) {
  // Nesting is limited by the reader; a damaged chain stops the walk.
  static thread_local int32_t depth = 0;
  if (!o || depth > 64) return;
  o->x = Clamp32(o->x + dx);
  o->y = Clamp32(o->y + dy);
  if (o->type != OBJ_GROUP) return;
  auto* g = static_cast<GROUPSTR*>(o);
  g->originX = Clamp32(g->originX + dx);
  g->originY = Clamp32(g->originY + dy);
  ++depth;
  int32_t n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < g->memberCount; m = m->next, ++n) txtShiftObject(m, dx, dy);
  --depth;
}

int32_t txtPageAtWindowY(VIEWSTR* view, int32_t y) {
  if (!view || !view->document || !view->document->pages) return 0;
  const DOCUMENTSTR* d = view->document;
  // Pages that do not stand one below the other (a label's designs, each
  // shown alone) leave the window on the view's current page.
  for (int32_t i = 1; i < d->pageCount; ++i)
    if (d->pages[i].top <= d->pages[i - 1].top)
      return view->currentPage >= 0 && view->currentPage < d->pageCount ? view->currentPage : 0;
  const int64_t at = int64_t{view->scrollY} + y;
  int32_t page = 0;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (d->pages[i].top <= at) page = i;
  return page;
}

void txtNoteWindowPlace(VIEWSTR* view) {
  if (!view || !view->document) return;
  CLIPBOARDSTR* clip = &g_clipboard;
  const int32_t page = view->currentPage;
  clip->windowX = Clamp32(int64_t{clip->bounds[0]} - view->scrollX);
  clip->windowY = Clamp32(int64_t{clip->bounds[1]} + PageTop(view->document, page) - view->scrollY);
}

namespace {

// The selection of the view's list gives way to pasted objects; the
// page's master objects too (the selection may have been there).
void ClearSelectionFor(DOCUMENTSTR* d, VIEWSTR* view, PAGESTR* list, int32_t page) {
  for (OBJECTSTR* first : {list->firstObject, objMasterFirstObject(d, page)}) {
    for (OBJECTSTR* o = first; o; o = o->next) {
      if (o->state & OS_SELECTED) viewInvalidateObject(view, o);
      o->state &= static_cast<uint8_t>(~OS_SELECTED);
    }
  }
  view->selectedCount = 0;
  view->currentPage = page;
}

// Links a pasted object into the page after `after` and selects it. With
// `master`, an object of a master list (flag 0x40) goes into the master
// list of the page; otherwise it goes into the page's own list and stops
// counting as a master object; when no master record can be had, the
// page's own list takes it after `fallback` (null: after its last
// object). False when no list takes it.
bool LinkAndSelect(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, OBJECTSTR* after, OBJECTSTR* const* fallback,
                   int32_t page, int32_t master) {
  const bool toMaster = master && (o->flags & OF_MASTER);
  if (!toMaster) o->flags &= ~OF_MASTER;
  if (!objLinkToPage(d, o, after, page, toMaster ? 1 : 0)) {
    if (!toMaster) return false;
    // No master record can be had: the page's own list takes it.
    o->flags &= ~OF_MASTER;
    OBJECTSTR* behind = nullptr;
    if (fallback) {
      behind = *fallback;
    } else if (PAGESTR* own = objPageRecord(d, page)) {
      for (behind = own->firstObject; behind && behind->next;) behind = behind->next;
    }
    if (!objLinkToPage(d, o, behind, page, 0)) return false;
  }
  objSetPageIndex(o, page);
  objRelayout(d, o, -1, 1, 1, 1, 0);
  o->state |= OS_SELECTED;
  ++view->selectedCount;
  view->currentObject = o;
  viewInvalidateObject(view, o);
  return true;
}

// The objects the pasted ones are linked after: the last of the page's
// own list and of its master list.
struct PasteLinks {
  OBJECTSTR* last = nullptr;
  OBJECTSTR* lastMaster = nullptr;
  PasteLinks(DOCUMENTSTR* d, PAGESTR* list, int32_t page) {
    last = list->firstObject;
    while (last && last->next) last = last->next;
    lastMaster = objMasterFirstObject(d, page);
    while (lastMaster && lastMaster->next) lastMaster = lastMaster->next;
  }
  OBJECTSTR* For(const OBJECTSTR* o, int32_t master) const {
    return master && (o->flags & OF_MASTER) ? lastMaster : last;
  }
};

}  // namespace

OBJECTSTR* txtPasteObject(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object, OBJECTSTR* after, int32_t page,
                          int64_t dx, int64_t dy, int32_t clone, int32_t master, int32_t replace) {
  if (!d || !view || !object) return nullptr;
  PAGESTR* list = objPageRecord(d, page);
  if (!list) return nullptr;
  OBJECTSTR* o = object;
  if (clone) {
    if (!g_clipboard.source) return nullptr;
    // A pasted copy is the user's own, not made by an adaptive design.
    const uint32_t generated = object->designFlags & 1u;
    object->designFlags &= ~1u;
    o = txtCloneObject(d, g_clipboard.source, object, 1);
    object->designFlags |= generated;
    if (!o) return nullptr;
  }
  auto drop = [&]() -> OBJECTSTR* {
    if (clone) objFree(d, o);
    return nullptr;
  };
  // A free object, wherever it came from.
  o->flags &= ~OF_INLINE;
  o->holdingStore = nullptr;
  o->holdingParagraph = nullptr;
  txtShiftObject(o, dx, dy);
  // It belongs to the design the view shows, its members with it; one the
  // adaptive designs refuse is not pasted.
  if (txtRebindPastedObject && txtRebindPastedObject(d, view, o)) return drop();
  if (o->type == OBJ_GROUP) objSetGroupDesignIds(o, o->layout, o->design, o->block, 0, 0);
  if (replace) ClearSelectionFor(d, view, list, page);
  if (!LinkAndSelect(d, view, o, after, nullptr, page, master)) return drop();
  objReflowAround(d, o);
  return o;
}

int32_t txtGetPasteOrigin(DOCUMENTSTR* d, VIEWSTR* view, int32_t page) {
  if (!d || !view || view->document != d) return 0;
  int32_t n = 0;
  OBJECTSTR** held = txtClipboardObjects(&g_clipboard, &n);
  if (!held || n <= 0 || !g_clipboard.source) return 0;
  int64_t dx = 0, dy = 0;
  if (page < 0) {
    // Where the objects stood in the window when they were taken, kept
    // inside the window, on the page under that place.
    int32_t x = g_clipboard.windowX, y = g_clipboard.windowY;
    int32_t width = 0, height = 0;
    if (ClientUnits(view, &width, &height)) {
      if (x < 0 || x > width) x = 0;
      if (y < 0 || y > height) y = 0;
    }
    page = txtPageAtWindowY(view, y);
    const int32_t* b = g_clipboard.bounds;
    dy = int64_t{view->scrollY} + y - PageTop(d, page) - b[1];
    dx = int64_t{view->scrollX} + x - b[0];
    int16_t limits[4] = {};
    if (objGetPositionLimits(view, nullptr, limits, nullptr, page, 0)) {
      if (b[3] + dy > limits[3]) dy = int64_t{limits[3]} - b[3];
      if (b[1] + dy < limits[1]) dy = int64_t{limits[1]} - b[1];
      if (b[2] + dx > limits[2]) dx = int64_t{limits[2]} - b[2];
      if (b[0] + dx < limits[0]) dx = int64_t{limits[0]} - b[0];
    }
  }
  PAGESTR* list = objPageRecord(d, page);
  if (!list) return 0;
  // Copies are made first: pasting never uses up the clipboard, and a
  // copy that cannot be made leaves the page as it was. A pasted copy is
  // the user's own, not made by an adaptive design.
  std::vector<uint32_t> generated(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (!held[i]) continue;
    generated[static_cast<size_t>(i)] = held[i]->designFlags & 1u;
    held[i]->designFlags &= ~1u;
  }
  OBJECTSTR** copies = txtCloneObjectArray(d, g_clipboard.source, held, n);
  for (int32_t i = 0; i < n; ++i)
    if (held[i]) held[i]->designFlags |= generated[static_cast<size_t>(i)];
  if (!copies) return 0;
  // A paste puts the copies among the page's own objects, master-page
  // copies too (only undo puts objects back into a master list): in the
  // clipboard's order after the page's last object, linked from the last
  // to the first. The first one pasted replaces the selection.
  const PasteLinks links(d, list, page);
  OBJECTSTR* front = nullptr;
  for (int32_t i = n - 1; i >= 0; --i) {
    OBJECTSTR* o = txtPasteObject(d, view, copies[i], links.For(copies[i], 0), page, dx, dy, 0, 0, front ? 0 : 1);
    if (!o) {
      objFree(d, copies[i]);
      continue;
    }
    front = o;
  }
  vmFree(copies);
  if (!front) return 0;
  view->currentObject = front;
  d->modified = 1;
  docUndoSelection(view, kUndoPasteObjects);
  return 1;
}

int32_t txtLinkPastedObjects(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, OBJECTSTR* const* pasted, int32_t n,
                             int32_t master) {
  PAGESTR* list = objPageRecord(d, page);
  if (!list || !pasted || n <= 0) return 0;
  std::vector<OBJECTSTR*> copies(pasted, pasted + n);
  ClearSelectionFor(d, view, list, page);
  // In front of the page's objects, in the given order: each one is
  // linked after the page's last object, from the last to the first.
  const PasteLinks links(d, list, page);
  for (int32_t i = n - 1; i >= 0; --i) {
    OBJECTSTR* o = copies[static_cast<size_t>(i)];
    LinkAndSelect(d, view, o, links.For(o, master), &links.last, page, master);
  }
  view->currentObject = copies.front();
  d->modified = 1;
  docUndoSelection(view, kUndoPasteObjects);
  return 1;
}

namespace {

enum : int32_t { kToolPointer = 5, kToolCrop = 10, kToolRotate = 18 };
enum : int32_t { kUndoCutObjects = 21, kUndoDeleteObject = 25 };

bool TextTool(const VIEWSTR* view) { return view->toolMode >= 1 && view->toolMode <= 4; }

// An object tool, or a text tool whose current object is selected as a
// whole.
bool ObjectTool(const VIEWSTR* view) {
  const int32_t mode = view->toolMode;
  return mode == kToolPointer || mode == kToolCrop || mode == kToolRotate ||
         (TextTool(view) && view->selectionMode == 3);
}

}  // namespace

int32_t txtCutCopyCommand(VIEWSTR* view, int32_t mode) {
  if (!view || !view->document || mode < 0 || mode > 2) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t done = 0;
  if (ObjectTool(view)) {
    if (view->selectedCount <= 0) return 0;
    gxClearUndo(nullptr);
    done = txtDeleteSelectedObjects(d, view, mode, mode == 2 ? kUndoDeleteObject : kUndoCutObjects);
    // One object offers its picture to other programs; several only the
    // private format.
    if (done && mode != 2 && (g_clipboard.kind == CLIP_OBJECT || g_clipboard.kind == CLIP_OBJECTS)) {
      txtPublishClipboard(view, g_clipboard.kind == CLIP_OBJECT ? uint32_t{GXCF_DIB} : 0u, 0);
      // An OLE object is offered to other programs (and other designers)
      // as an object, with its data.
      auto* one = g_clipboard.kind == CLIP_OBJECT ? static_cast<OBJECTSTR*>(g_clipboard.data) : nullptr;
      if (one && one->type == OBJ_OLE) objCopyOleToClipboard(g_clipboard.source, one);
    }
  } else if (TextTool(view) && view->selectionMode == 2 && view->cellGrid) {
    done = docCutCopyCells(d, view, mode, &g_clipboard);
    if (done && mode != 2 && g_clipboard.kind != CLIP_EMPTY) txtPublishClipboard(view, 0, 0);
  } else if (TextTool(view) && mode != 2 && txtHasRange(view)) {
    done = txtCutCopyTextCommand(view, mode);
  }
  if (done && mode != 0) d->modified = 1;
  return done;
}

int32_t edDeleteCells(VIEWSTR* view) {
  if (!view || view->selectionMode != 2 || !view->cellGrid) return 0;
  return txtCutCopyCommand(view, 2);
}

namespace {

// Every paste, also one that found nothing to take, leaves the document,
// the view's store and its current grid marked changed: what the paste
// command touched is saved with them. The step of pasted objects keeps
// the store's marks as they were, so that undoing it gives the store back
// unmarked. Answers `done`.
int32_t PasteMarks(VIEWSTR* view, int32_t done) {
  view->document->modified = 1;
  if (TEXTSTORESTR* store = view->editStore) {
    const uint32_t before = docStoreMarks(store);
    txtMarkStoreChanged(store);
    if (done) docUndoKeepStoreMarks(store, before);
  }
  if (view->cellGrid) txtMarkGridChanged(static_cast<TABLEGRIDSTR*>(view->cellGrid));
  return done;
}

}  // namespace

int32_t txtPasteCommand(VIEWSTR* view, int32_t pasteFlags) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  const bool textMode = TextTool(view) && view->selectionMode != 3;
  TEXTSTORESTR* store = view->editStore;
  int32_t done = 0;
  // The caret (or a cell range) in a cell of a table in the text tool:
  // cells, and the cells of a table taken whole, go into that table.
  const bool inCell = textMode && view->currentObject && view->currentObject->type == OBJ_TABLE &&
                      (view->cellGrid || (store && (store->flags & TS_KIND) == TS_KIND_CELL));
  const bool own = txtClipboardIsOwn(txtPrivateClipboardFormat()) != 0;
  const int32_t kind = g_clipboard.kind;
  const bool tableOnClipboard =
      kind == CLIP_OBJECT && g_clipboard.data && static_cast<OBJECTSTR*>(g_clipboard.data)->type == OBJ_TABLE;
  // Text (for the text tool) or a picture another program put on the
  // system clipboard since the designer last published is the newer
  // content: it is what Paste takes.
  const bool otherText = !own && textMode && store && gxIsClipboardFormatAvailable(GXCF_TEXT);
  const bool otherPicture = !own && (gxIsClipboardFormatAvailable(GXCF_DIB) ||
                                     gxIsClipboardFormatAvailable(GXCF_BITMAP) ||
                                     gxIsClipboardFormatAvailable(GXCF_METAFILEPICT));
  if (own || (!otherText && !otherPicture && (kind == CLIP_OBJECT || kind == CLIP_OBJECTS || kind == CLIP_GRID))) {
    // The designer's own content (objects and cells also when another
    // program has put neither text for the text tool nor a picture on the
    // system clipboard since: the designer's clipboard is what its menu
    // offers then).
    if (inCell && (kind == CLIP_GRID || tableOnClipboard)) {
      done = docPasteCells(d, view, &g_clipboard);
    } else if (kind == CLIP_TEXT && own) {
      if (textMode && store) done = txtPasteText(store, view, nullptr, nullptr, 0, kUndoPasteText);
      else if (!textMode && g_clipboard.singleObject) done = txtPasteSingleObjectFree(view);
    } else if (kind == CLIP_OBJECT || kind == CLIP_OBJECTS) {
      done = txtGetPasteOrigin(d, view, -1);
      if (done) docUndoSwitchTool(view, kToolPointer);
    } else if (kind == CLIP_GRID && textMode && store && store == d->mainText) {
      done = txtPasteTableGrid(view);
    }
    if (done || own) return PasteMarks(view, done);
  }
  if (textMode && store && gxIsClipboardFormatAvailable(GXCF_TEXT)) {
    done = txtPasteText(store, view, nullptr, nullptr, 0, kUndoPasteText);
  } else if (!gxIsClipboardFormatAvailable(GXCF_DIB) && !gxIsClipboardFormatAvailable(GXCF_BITMAP) &&
             !gxIsClipboardFormatAvailable(GXCF_METAFILEPICT)) {
    // No picture: an OLE object another program (or designer) offers,
    // pasted on the page; the text at the caret takes none.
    if (gxOleIsClipboardFormatAvailable(nullptr)) {
      if (textMode) {
        done = viewPasteOleInText(view);
      } else {
        done = viewPasteOle(view, pasteFlags);
        if (done) docUndoSwitchTool(view, kToolPointer);
      }
    }
  } else {
    // Another program's picture: at the place objects are pasted, or into
    // the text at the caret.
    if (txtPastePictureFromClipboard(d, view, 0)) {
      if (!textMode) {
        done = txtGetPasteOrigin(d, view, -1);
        if (done) docUndoSwitchTool(view, kToolPointer);
      } else if (store) {
        done = txtPasteObjectInline(d, view, nullptr);
      }
    }
  }
  return PasteMarks(view, done);
}

int32_t txtPasteOleObject(DOCUMENTSTR* d, VIEWSTR* view, GXOLEOBJECT* object) {
  if (!object) return 0;
  if (!d || !view) {
    gxOleObjDestroy(object);
    return 0;
  }
  OLEOBJSTR* record = objOleToClipboardRecord(d, view, object);
  if (!record) {
    gxOleObjDestroy(object);
    return 0;
  }
  auto* o = reinterpret_cast<OBJECTSTR*>(record);
  txtClearClipboard(&g_clipboard);
  g_clipboard.kind = CLIP_OBJECT;
  g_clipboard.data = o;
  g_clipboard.source = d;
  g_clipboard.count = 1;
  g_clipboard.scratch = 0;
  g_clipboard.windowX = g_clipboard.windowY = 0;
  txtEmptyBounds(g_clipboard.bounds);
  txtGrowBounds(g_clipboard.bounds, o);
  return txtGetPasteOrigin(d, view, -1);
}

int32_t viewPasteOle(VIEWSTR* view, int32_t) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->oleContainer) return 0;
  return txtPasteOleObject(d, view, objOleFromClipboard(view, 0, nullptr));
}

// Paste while text is edited: an object offered on the system clipboard
// does not go into the text.
int32_t viewPasteOleInText(VIEWSTR*) { return 0; }

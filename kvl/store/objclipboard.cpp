// The internal clipboard and pasting the objects it holds.
#include "store/objclipboard.h"

#include <algorithm>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "store/objclone.h"
#include "store/tablecells.h"
#include "store/undo.h"

namespace {

CLIPBOARDSTR g_clipboard{};

enum : int32_t { kUndoPasteObjects = 23 };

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

void txtDetachClipboard(DOCUMENTSTR* document) {
  if (document && g_clipboard.source == document) txtClearClipboard(&g_clipboard);
}

int32_t txtGetPasteOrigin(DOCUMENTSTR* d, VIEWSTR* view, int32_t page) {
  if (!d || !view || view->document != d) return 0;
  int32_t n = 0;
  OBJECTSTR** held = txtClipboardObjects(&g_clipboard, &n);
  if (!held || n <= 0 || !g_clipboard.source) return 0;
  if (page < 0) page = view->currentPage;
  PAGESTR* list = objPageRecord(d, page);
  if (!list) return 0;
  // Copies are made first: pasting never uses up the clipboard, and a
  // copy that cannot be made leaves the page as it was.
  std::vector<OBJECTSTR*> copies;
  copies.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    OBJECTSTR* copy = held[i] ? txtCloneObject(d, g_clipboard.source, held[i], 1) : nullptr;
    if (!copy) {
      for (OBJECTSTR* c : copies) objFree(d, c);
      return 0;
    }
    copy->flags &= ~OF_INLINE;
    copy->holdingStore = nullptr;
    copy->holdingParagraph = nullptr;
    copies.push_back(copy);
  }
  // The selection of the view's list is replaced by the pasted objects.
  for (OBJECTSTR* o = list->firstObject; o; o = o->next) {
    if (o->state & OS_SELECTED) viewInvalidateObject(view, o);
    o->state &= static_cast<uint8_t>(~OS_SELECTED);
  }
  view->selectedCount = 0;
  view->currentPage = page;
  // In front of the page's objects, in the clipboard's order: each one is
  // linked after the page's last object, from the last to the first.
  OBJECTSTR* last = list->firstObject;
  while (last && last->next) last = last->next;
  for (int32_t i = n - 1; i >= 0; --i) {
    OBJECTSTR* o = copies[static_cast<size_t>(i)];
    objLinkToPage(d, o, last, page, 0);
    objSetPageIndex(o, page);
    objRelayout(d, o, -1, 1, 1, 1, 0);
    o->state |= OS_SELECTED;
    ++view->selectedCount;
    view->currentObject = o;
    viewInvalidateObject(view, o);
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
  } else if (TextTool(view) && view->selectionMode == 2 && view->cellGrid) {
    done = docCutCopyCells(d, view, mode, &g_clipboard);
  }
  if (done && mode != 0) d->modified = 1;
  return done;
}

int32_t docDeleteCells(VIEWSTR* view) {
  if (!view || view->selectionMode != 2 || !view->cellGrid) return 0;
  return txtCutCopyCommand(view, 2);
}

int32_t txtPasteCommand(VIEWSTR* view, int32_t) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  const bool textMode = TextTool(view) && view->selectionMode != 3;
  int32_t done = 0;
  // The caret (or a cell range) in a cell of a table in the text tool:
  // cells, and the cells of a table taken whole, go into that table.
  const TEXTSTORESTR* store = view->editStore;
  const bool inCell = textMode && view->currentObject && view->currentObject->type == OBJ_TABLE &&
                      (view->cellGrid || (store && (store->flags & TS_KIND) == TS_KIND_CELL));
  const bool tableOnClipboard = g_clipboard.kind == CLIP_OBJECT && g_clipboard.data &&
                                static_cast<OBJECTSTR*>(g_clipboard.data)->type == OBJ_TABLE;
  if (inCell && (g_clipboard.kind == CLIP_GRID || tableOnClipboard)) {
    done = docPasteCells(d, view, &g_clipboard);
  } else if (g_clipboard.kind == CLIP_OBJECT || g_clipboard.kind == CLIP_OBJECTS) {
    done = txtGetPasteOrigin(d, view, -1);
    if (done) docUndoSwitchTool(view, kToolPointer);
  }
  // A grid pasted into the main story as a new table is not offered.
  if (done) d->modified = 1;
  return done;
}

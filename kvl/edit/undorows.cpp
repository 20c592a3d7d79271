// The undo step of rows inserted into a table (kinds 45 "Insert Rows" and
// 46, its redo). A copy of the whole table would make every inserted row
// cost as much as the table is long; the step notes only where the rows
// went. Undo takes them out again and keeps them, with their cells and
// contents, for the redo, which puts them back where they were. Both lay
// the table out as the insertion did, so a table that was laid out before
// the insertion comes back to what it was.
#include <cstring>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "edit/editservices.h"
#include "edit/undo.h"
#include "text/tablegrid.h"
#include "text/tablestruct.h"

namespace {

bool InChain(const PARAGRAPHSTR* p, const PARAGRAPHSTR* target) {
  for (; p; p = p->next)
    if (p == target) return true;
  return false;
}

bool InPage(const PAGESTR* list, const OBJECTSTR* o) {
  for (const OBJECTSTR* x = list ? list->firstObject : nullptr; x; x = x->next)
    if (x == o) return true;
  return false;
}

// Whether the table is still one of the document's: a free table in a
// page's or master page's list, an inline one in the paragraph that holds
// it, in a store of the document (or of a table held inline by one). The
// pointers are compared, never followed, before they are found.
bool TableInDocument(DOCUMENTSTR* d, OBJECTSTR* table) {
  if (!d || !table) return false;
  if (!(table->flags & OF_INLINE)) {
    for (int32_t p = 0; d->pages && p < d->pageCount; ++p)
      if (InPage(&d->pages[p], table)) return true;
    for (int32_t i = 0; d->pageFormats.entries && i < d->pageFormats.count; ++i) {
      const PAGEFMTSTR& f = d->pageFormats.entries[i];
      for (int32_t m = 0; f.masterPages && m < f.masterCount; ++m)
        if (InPage(&f.masterPages[m], table)) return true;
    }
    return false;
  }
  TEXTSTORESTR* store = nullptr;
  PARAGRAPHSTR* paragraph = nullptr;
  return docFindInlineHolder(d, table, &store, &paragraph) != 0 && store == table->holdingStore &&
         paragraph == table->holdingParagraph && InChain(store->first, paragraph);
}

void FreeHeld(UNDOSTR* r) {
  txtFreeHeldRows(r->heldCells, r->heldCellCount);
  vmFree(r->heldRows);
  vmFree(r->heldCells);
  r->heldRows = nullptr;
  r->heldCells = nullptr;
  r->heldCellCount = 0;
}

}  // namespace

int32_t edUndoTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count) {
  if (!view || !view->document || !table || table->type != OBJ_TABLE || !grid || at < 0 || count < 1) return 0;
  gxClearUndo(nullptr);
  auto* r = static_cast<UNDOSTR*>(vmAlloc(sizeof(UNDOSTR), 0));
  if (!r) return 0;
  r->view = view;
  r->document = view->document;
  r->object = table;
  r->rowGrid = grid;
  r->rowAt = at;
  r->rowCount = count;
  // The text-changed marks of the store that holds an inline table: the
  // insertion sets them, undo gives back the ones it found.
  if ((table->flags & OF_INLINE) && table->holdingStore) r->store = table->holdingStore;
  if (r->store) r->storeMarks = docStoreMarks(r->store);
  return docRegisterUndo(45, r);
}

int32_t docPerformTableRows(int32_t kind, UNDOSTR* r) {
  DOCUMENTSTR* d = r->document;
  VIEWSTR* view = r->view;
  if (!d || !view || !TableInDocument(d, r->object)) return 0;
  if (r->store && r->store != r->object->holdingStore) return 0;
  // The marks as the step finds them, which the opposite step gives back
  // (taken before the rows move: moving them marks the store changed).
  const uint32_t marks = r->store ? docStoreMarks(r->store) : 0;
  if (!r->heldRows) {
    // Undo: the rows leave the grid and the record keeps them.
    if (!txtTakeTableRows(view, r->object, r->rowGrid, r->rowAt, r->rowCount, &r->heldRows, &r->heldCells,
                          &r->heldCellCount))
      return 0;
  } else {
    // Redo: the kept rows go back; their contents are the grid's again.
    if (!txtPutBackTableRows(view, r->object, r->rowGrid, r->rowAt, r->rowCount, r->heldRows, r->heldCells,
                             r->heldCellCount))
      return 0;
    vmFree(r->heldRows);
    vmFree(r->heldCells);
    r->heldRows = nullptr;
    r->heldCells = nullptr;
    r->heldCellCount = 0;
  }
  if (r->store) {
    docSwapStoreMarks(r->store, &r->storeMarks);
    r->storeMarks = marks;
  }
  docRegisterUndo(docUndoRedoKind(kind), r);
  return 1;
}

void docFreeTableRowsRecord(UNDOSTR* r) {
  if (r) FreeHeld(r);
}

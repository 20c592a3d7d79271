// The document's colour table in the dialogs' colour lists, and an edited
// colour table taken into its document.
#include "dialogs/colortable.h"

#include <algorithm>
#include <cstring>

#include "dialogs/chardlg.h"
#include "doc/document.h"
#include "doc/viewhooks.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "text/textstore.h"

namespace {

// Upper limit on the entries accepted by dlgColorTableChanged: 250 are stored, 251 are refused
// before a byte size is worked out.
constexpr int32_t kMaxColours = 250;

int32_t DrawEntry(const DRAWITEMSTRUCT* item, const GXCOLORTAB* table, int32_t count, void*) {
  // An empty list's field asks for entry -1, past every entry: nothing is drawn.
  if (!item || !table || count <= 0 || item->itemID >= static_cast<uint32_t>(count)) return 0;
  // At most 29 units go into 31 zeroed ones, so the name handed on is terminated even when the
  // entry's own text fills all 29.
  char16_t name[31] = {};
  std::copy_n(table[item->itemID].name, 29, name);
  return gxCtlDrawColorItem(item, table, count, name, 0, 0);
}

}  // namespace

void dlgFillColorList(DOCUMENTSTR* document, GXGENDIALOGSTR* item) {
  if (!item || item->kind != GXDLG_KIND_COLORLIST || !item->colorList) return;
  GXCOLORLISTSTR* list = item->colorList;
  list->table = document ? document->colours.entries : nullptr;
  list->count = list->table ? std::max(document->colours.count, 0) : 0;
  list->draw = DrawEntry;
  list->changed = document ? dlgColorTableChangedProc : nullptr;
  list->user = document;
  // Once the user has changed the item, its value counts even if the indeterminate mark is still
  // set.
  const bool indeterminate = (item->flags & DLG_ITEM_INDETERMINATE) && !(item->flags & GXDLG_CHANGED);
  list->chosen = indeterminate ? 0 : static_cast<int32_t>(item->value);
  // Ten colours with two hidden give eight entries and bounds 0 to 7. A hidden count above the
  // table's gives an empty list.
  item->entryCount = std::max(list->count - std::max(list->hidden, 0), 0);
  if (item->entryCount > 0) {
    item->lower = 0;
    item->upper = item->entryCount - 1;
  }
}

GXCOLORTAB* dlgColorTableChanged(GXCOLORTAB* table, int32_t count, intptr_t propagate, DOCUMENTSTR* document) {
  if (!document || !table || count < 1 || count > kMaxColours) return nullptr;
  const auto bytes = static_cast<uint32_t>(count) * sizeof(GXCOLORTAB);
  GXCOLORTAB* kept = document->colours.entries;
  if (count != document->colours.count || !kept) {
    void* grown = kept ? vpRealloc(kept, bytes) : vpAlloc(txtDocPool(document), bytes);
    if (!grown) return nullptr;
    // Resizing may move the block, so the pointer and the count are stored together, and a holder
    // of the old pointer must go on with the one returned.
    kept = static_cast<GXCOLORTAB*>(grown);
    document->colours.entries = kept;
    document->colours.count = count;
  }
  std::memcpy(kept, table, bytes);
  document->modified = 1;
  VIEWSTR* first = document->firstView;
  if (first && first->window) InvalidateRect(first->window, nullptr, 1);
  if (propagate) dlgSyncAllViewColors(first);
  // Freed last, after the copy. The failing returns above come before this, so the block still
  // belongs to the caller there.
  vmFree(table);
  return kept;
}

void* dlgColorTableChangedProc(GXCOLORTAB* table, int32_t count, int32_t propagate, void* document) {
  return dlgColorTableChanged(table, count, propagate, static_cast<DOCUMENTSTR*>(document));
}

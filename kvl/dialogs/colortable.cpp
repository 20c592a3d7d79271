// An edited colour table taken into its document.
#include "dialogs/colortable.h"

#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"

namespace {
constexpr int32_t kMaxColours = 250;
}

GXCOLORTAB* dlgColorTableChanged(GXCOLORTAB* table, int32_t count, intptr_t, DOCUMENTSTR* document) {
  if (!document || !table || count < 1 || count > kMaxColours) return nullptr;
  GXCOLORTAB* old = document->colours.entries;
  document->colours.entries = table;
  document->colours.count = count;
  if (old && old != table) vmFree(old);
  document->modified = 1;
  for (VIEWSTR* v = document->firstView; v; v = v->nextOfDocument)
    if (v->window) InvalidateRect(v->window, nullptr, 1);
  return table;
}

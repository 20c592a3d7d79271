// Blank pages appended to the end of a document's main flow.
#include "canvas/pageappend.h"

#include "canvas/objects.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "text/layout.h"

int32_t objAppendPages(DOCUMENTSTR* document, VIEWSTR* view, int32_t count) {
  if (!document || count < 0) return 0;
  TEXTSTORESTR* store = document->mainText;
  if (!store || (store->flags & TS_KIND) != TS_KIND_MAIN || !store->layout || store->entryCount == 0) return 0;
  const int32_t n = store->entryCount;
  if (!document->pages || document->pageCount < n) return 0;  // the page table must match the entries
  if (static_cast<int64_t>(n) + count > 0xFFFF) return 0;
  const LAYOUTENTRYSTR last = store->layout[n - 1];
  if (count > 0 && !objResizeLayoutTable(store, n + count)) return 0;
  // New pages follow the last one in the continuous layout.
  int64_t top = static_cast<int64_t>(document->pages[n - 1].top) + last.bottom + 2 * document->pageSpacing;
  for (int32_t i = 0; i < count; ++i) {
    LAYOUTENTRYSTR& e = store->layout[n + i];
    e = LAYOUTENTRYSTR{};
    e.left = last.left;
    e.top = last.top;
    e.right = last.right;
    e.bottom = last.bottom;
    e.marginLeft = last.marginLeft;
    e.marginTop = last.marginTop;
    e.marginRight = last.marginRight;
    e.marginBottom = last.marginBottom;
    e.width = static_cast<int16_t>(last.right - last.left);
    e.number = static_cast<int16_t>(n + i);
    PAGESTR& page = document->pages[n + i];
    page = PAGESTR{};
    page.top = top > INT32_MAX ? INT32_MAX : static_cast<int32_t>(top);
    top += last.bottom + 2 * static_cast<int64_t>(document->pageSpacing);
  }
  txtPagesAdded(store, view, n + count - 1);
  return 1;
}

namespace {

// Set and removed on the user-interface thread by the job runner; read by
// the print pump on the same thread.
VIEWPRINTPUMPHOOK g_pumpHook = nullptr;
void* g_pumpData = nullptr;

}  // namespace

void viewSetPrintPumpHook(VIEWPRINTPUMPHOOK callback, void* data) {
  g_pumpHook = callback;
  g_pumpData = callback ? data : nullptr;
}

int32_t viewRunPrintPumpHook(int32_t argument, int32_t* stop) {
  if (!g_pumpHook) return 0;
  const int32_t answer = g_pumpHook(g_pumpData, argument);
  if (stop) *stop = answer != 0;
  return 1;
}

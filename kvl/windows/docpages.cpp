// Master-page records of page formats, the page rectangle of a page format,
// and the initial scroll position of a view.
#include <cstring>

#include "doc/pages.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/fmttables.h"
#include "windows/docpending.h"
#include "windows/docservices.h"
#include "windows/docrec.h"

namespace {

// Facing pages: left and right master pages.
constexpr uint32_t kFacingPages = 0x80;

PAGEFMTSTR* PageFormatOf(DOCUMENTSTR* document, int32_t page) {
  if (!document || page < 0 || page >= document->pageCount || !document->pages) return nullptr;
  int32_t index = document->pages[page].pageFormat;
  if (index < 0 || index >= document->pageFormats.count) return nullptr;
  return &document->pageFormats.entries[index];
}

}  // namespace

void winPageFormatToDef(const PAGEFMTSTR* format, WINPAGEDEF* def) {
  // The four 32-bit measures hold the eight 16-bit values of the page
  // rectangle, two to a measure with the first in the low half.
  int16_t v[8];
  for (int i = 0; i < 4; ++i) {
    uint32_t m = static_cast<uint32_t>(format->measures[i]);
    v[2 * i] = static_cast<int16_t>(m & 0xFFFFu);
    v[2 * i + 1] = static_cast<int16_t>(m >> 16);
  }
  *def = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

void winPageDefToFormat(const WINPAGEDEF* def, PAGEFMTSTR* format) {
  const int16_t v[8] = {def->x,    def->y,   def->width, def->height,
                        def->left, def->top, def->right, def->bottom};
  for (int i = 0; i < 4; ++i) {
    uint32_t m = static_cast<uint16_t>(v[2 * i]) | (static_cast<uint32_t>(static_cast<uint16_t>(v[2 * i + 1])) << 16);
    format->measures[i] = static_cast<int32_t>(m);
  }
}

int32_t winEnsurePageGuides(DOCUMENTSTR* document, int32_t page) {
  PAGEFMTSTR* format = PageFormatOf(document, page);
  if (!format) return 0;
  if (format->masterPages && format->masterCount > 0) return 1;
  int32_t n = (format->flags & kFacingPages) ? 2 : 1;
  auto* records = static_cast<PAGESTR*>(vpAlloc(winMainPool(document), sizeof(PAGESTR) * n));
  if (!records) return 0;
  int32_t index = document->pages[page].pageFormat;
  for (int32_t i = 0; i < n; ++i) records[i].pageFormat = index;
  format->masterPages = records;
  format->masterCount = n;
  return 1;
}

PAGESTR* win::GetPageRecord(DOCUMENTSTR* document, int32_t page, int32_t mode) {
  PAGEFMTSTR* format = PageFormatOf(document, page);
  if (!format) return nullptr;
  if (mode != 0 && !(format->masterPages && format->masterCount > 0)) {
    winEnsurePageGuides(document, page);
  }
  if (!format->masterPages || format->masterCount <= 0) return nullptr;
  if (!(format->flags & kFacingPages)) return &format->masterPages[0];
  // Unsigned so that the last page index cannot overflow.
  uint32_t i = static_cast<uint32_t>(page) + (mode < 0 ? 1u : 0u);
  i &= 1u;
  if (i >= static_cast<uint32_t>(format->masterCount)) i = 0;
  return &format->masterPages[i];
}

void winSetInitialScroll(VIEWSTR* view) {
  if (!view || !view->document) return;
  DOCUMENTSTR* document = view->document;
  // Client width in design units through the context's own mapping (0
  // without a held context).
  int32_t w = 0;
  if (view->dc && view->window) {
    RECT r{};
    if (GetClientRect(view->window, &r)) w = gxDdxToLdx(view->dc, r.right - r.left);
  }
  int32_t x = 0;
  int32_t y = 0;
  if (document->pageFormats.count > 0 && document->pageFormats.entries) {
    WINPAGEDEF def;
    winPageFormatToDef(&document->pageFormats.entries[0], &def);
    int32_t left = def.left;
    int32_t top = def.top;
    int32_t textWidth = def.width - def.left - def.right;
    if (textWidth < w) {
      x = left - (w - textWidth) / 2;
      if (x < 0) x = 0;
      y = top / 2;
    } else {
      x = left;
      y = top;
    }
  }
  view->scrollX = x - 120;
  view->scrollY = y - 120;
  if (view->dc) viewUpdateScrollRanges(view);
}

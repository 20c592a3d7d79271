// Pages of the main flow in the view's continuous layout: the page under a
// point of the window.
#include <climits>

#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "text/layout.h"

int32_t txtPageAtLayoutY(const DOCUMENTSTR* d, int32_t y) {
  if (!d || !d->pages) return 0;
  const int64_t gap = 2 * int64_t{d->pageSpacing};
  int32_t page = 0;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (int64_t{d->pages[i].top} - gap <= y) page = i;
  return page;
}

int32_t txtPageFromViewY(const VIEWSTR* view, int32_t y) {
  if (!view || !view->document) return 0;
  int32_t dpi = view->dc ? gxGetDeviceCaps(view->dc, GX_LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  const int32_t zoom = view->zoom > 0 ? view->zoom : 1200;
  int64_t ly = int64_t{y} * zoom / dpi + view->scrollY;
  if (ly > INT32_MAX) ly = INT32_MAX;
  if (ly < INT32_MIN) ly = INT32_MIN;
  return txtPageAtLayoutY(view->document, static_cast<int32_t>(ly));
}

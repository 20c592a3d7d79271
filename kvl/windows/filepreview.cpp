// The file preview window "PxViewWindow": one label of a design or
// template file, zoomed to fit the window and centred across its shorter
// side, painted as the design window paints it. The window keeps its own
// document and view, loaded without a window; an empty or failed load shows
// only the window's fill.
#include "windows/filepreview.h"

#include <algorithm>

#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/findfile.h"
#include "gxwin/gdi.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "windows/designdefaults.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/shell.h"

namespace {

constexpr char16_t kRecordProp[] = u"PxViewRecord";
constexpr int32_t kFillBrush = 4;

PREVIEWSTR* Record(HWND window) { return reinterpret_cast<PREVIEWSTR*>(GetProp(window, kRecordProp)); }

void Clear(PREVIEWSTR* r) {
  if (r->view) winFreeLoadedDocument(r->view);
  r->view = nullptr;
  r->loaded = 0;
}

// The view's zoom and scroll that fit the current label with its margins
// into the window, centred across the side with room to spare.
void Fit(PREVIEWSTR* r) {
  VIEWSTR* v = r->view;
  LAYOUTSETSTR* set = v && v->document ? v->document->layoutSet : nullptr;
  if (!set) return;
  const int32_t layout = std::max(v->layout, 0), block = std::max(v->block, 0);
  RECT label{};
  int32_t angle = 0;
  if (!stkLabelRect(set, block, 0, 5, 0, &label, &angle, layout)) return;
  SIZE margin{};
  stkBlockExtent(set, block, &margin, 0xA, layout);
  const int32_t W = label.right - label.left + 2 * margin.cx, H = label.bottom - label.top + 2 * margin.cy;
  RECT client{};
  GetClientRect(r->window, &client);
  const int32_t CW = std::max<int32_t>(1, client.right - client.left), CH = std::max<int32_t>(1, client.bottom - client.top);
  const int64_t zx = int64_t{std::max(W, 1)} * r->dpi / CW, zy = int64_t{std::max(H, 1)} * r->dpi / CH;
  const int64_t Z = std::max<int64_t>(1, std::max(zx, zy));
  r->zoom = static_cast<int32_t>(std::min<int64_t>(Z, 1 << 24));
  r->page = stkDesignPageIndex(set, block, 0, 5, layout);
  int64_t x = label.left - margin.cx, y = label.top - margin.cy;
  if (zx > zy) y -= (int64_t{CH} * r->zoom / r->dpi - H) / 2;
  else x -= (int64_t{CW} * r->zoom / r->dpi - W) / 2;
  r->originX = static_cast<int32_t>(x);
  r->originY = static_cast<int32_t>(y);
}

void Paint(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  PREVIEWSTR* r = Record(window);
  if (dc) {
    RECT client{};
    GetClientRect(window, &client);
    gxFillRect(dc, &client, gxGetStockBrush(kFillBrush));
    DOCUMENTSTR* d = r && r->loaded && r->view ? r->view->document : nullptr;
    TEXTSTORESTR* main = d ? d->mainText : nullptr;
    if (main && main->layout && r->page >= 0 && r->page < main->entryCount && r->page < d->pageCount) {
      RECT e{};
      viewGetLayoutEntryRect(main, r->page, &e);
      VIEWSTR paint{};
      paint.document = d;
      paint.zoom = r->zoom;
      paint.design = paint.block = -1;
      paint.currentPage = -1;
      paint.scrollX = e.left + r->originX;
      paint.scrollY = d->pages[r->page].top + r->originY;
      gxSaveDC(dc);
      if (viewSetupPageDC(main, &paint, r->page, dc)) viewPaintPage(d, &paint, r->page, dc, 0, 0);
      gxRestoreDC(dc, -1);
      txtReleaseDCFonts(dc);
    }
  }
  EndPaint(window, &ps);
}

}  // namespace

LRESULT winPreviewProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* r = new (std::nothrow) PREVIEWSTR{};
      if (!r) return -1;
      r->window = window;
      r->dpi = 96;
      SetProp(window, kRecordProp, reinterpret_cast<intptr_t>(r));
      return 0;
    }
    case WM_DESTROY:
      if (PREVIEWSTR* r = Record(window)) {
        Clear(r);
        RemoveProp(window, kRecordProp);
        delete r;
      }
      return 0;
    case WM_SIZE:
      if (PREVIEWSTR* r = Record(window); r && r->loaded) Fit(r);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

int32_t winRegisterPreviewClass(HINSTANCE instance) {
  if (gxClassExists(WIN_PREVIEW_CLASS)) return 1;
  GXWNDCLASS c{};
  c.proc = winPreviewProc;
  c.instance = instance;
  c.className = WIN_PREVIEW_CLASS;
  return gxRegisterClass(&c) ? 1 : 0;
}

int32_t winGetPreviewRecord(HWND window, PREVIEWSTR** out) {
  PREVIEWSTR* r = Record(window);
  if (out) *out = r;
  return r ? 1 : 0;
}

int32_t winMakePreviewDocument(PREVIEWSTR* record) {
  if (!record) return 0;
  // An empty document of a 26,400-unit page, shown only: no scroll
  // ranges, no selection.
  VIEWSTR* view = winLoadDocument(nullptr);
  if (!view) return 0;
  view->passive = 1;
  view->optionFlags |= 0x0580;
  record->view = view;
  return 1;
}

int32_t winPreviewLoad(HWND window, const char16_t* path) {
  PREVIEWSTR* r = Record(window);
  if (!r) return 0;
  Clear(r);
  // A folder, a missing file or anything not a design leaves the fill.
  if (path && path[0] && gxFileExists(path) && winMakePreviewDocument(r)) {
    DOCUMENTSTR* d = r->view->document;
    d->state |= DOCS_BUSY;
    DOCLOADSTR q{};
    q.document = d;
    q.view = r->view;
    q.path = path;
    q.finish = 1;
    q.quiet = 1;
    r->loaded = docOpenFile(&q) && d->layoutSet ? 1 : 0;
    // A file holding only a stock shows as a new design on it starts: with
    // the remembered background, layout and font.
    if (r->loaded && q.isStockFile) winApplyDefaultDesignChoices(r->view, d);
    d->state &= static_cast<uint16_t>(~DOCS_BUSY);
    if (r->loaded) {
      r->view->layout = r->view->block = 0;
      r->dpi = 96;  // the screen's pixels per inch
      Fit(r);
    } else {
      Clear(r);
    }
  }
  InvalidateRect(window, nullptr, 1);
  return r->loaded;
}

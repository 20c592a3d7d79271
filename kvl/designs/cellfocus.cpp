// The focus frame of the current design cell on the sheet, and the parts
// of the board a cell change repaints: the labels of a design and the
// guide lines of the document's design area.
//
// The focus is drawn in the inverting write mode: drawing it a second time
// on the same place gives the board back. A paint of the board draws it
// once over what it painted; a cell change draws the old cell's frame once
// more (taking it away) and then the new cell's.
#include <algorithm>
#include <cstdlib>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr uint16_t kNoFocus = 0x0100;  // the view does not track the current cell
constexpr int32_t kLabelGrowth = 20;   // pixels invalidated around a label

bool SheetView(const LAYOUTSETSTR* set) { return set && set->viewMode == 1; }

int32_t ViewLayout(const VIEWSTR* view) { return view->layout >= 0 ? view->layout : 0; }

// The page of a side of a design (0 front, 1 back) in the view's layout.
int32_t SidePage(LAYOUTSETSTR* set, const VIEWSTR* view, int32_t design, int32_t side) {
  return stkDesignPageIndex(set, view->block, design, side == 1 ? 6 : 5, ViewLayout(view));
}

// The context a view draws on outside a paint: the one the view holds
// while it handles a message, else the window's own for the time of the
// call. Null when the view has neither.
class ViewContext {
 public:
  explicit ViewContext(VIEWSTR* view) : view_(view) {
    if (view->dc) {
      dc_ = view->dc;
    } else if (view->window) {
      dc_ = gxGetDC(view->window);
      own_ = dc_ != nullptr;
    }
  }
  ~ViewContext() {
    if (own_) gxReleaseDC(view_->window, dc_);
  }
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;
  HDC dc() const { return dc_; }

 private:
  VIEWSTR* view_;
  HDC dc_ = nullptr;
  bool own_ = false;
};

// A logical rectangle of the page the context is set up for, in device
// pixels, ordered.
RECT ToDevice(HDC dc, const RECT& r) {
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  gxLPtoDP(dc, p, 2);
  return RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
              std::max(p[0].y, p[1].y)};
}

// The document's view that its design area is shown in: the active one,
// else the first.
VIEWSTR* ActiveView(DOCUMENTSTR* document) {
  for (VIEWSTR* v = document->firstView; v; v = v->nextOfDocument)
    if (v->active) return v;
  return document->firstView;
}

}  // namespace

namespace mf {

int32_t DrawCellFocus(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc) {
  if (!set || !document || !view || !dc || (view->optionFlags & kNoFocus) || !SheetView(set)) return 0;
  const int32_t layout = ViewLayout(view);
  if (view->block < 0 || view->design < 0 || view->block >= stkBlockCount(set, layout)) return 0;
  // Only on a page of one of the design's sides.
  const int32_t front = SidePage(set, view, view->design, 0);
  const int32_t back = SidePage(set, view, view->design, 1);
  const int32_t d = page == front ? 5 : page == back ? 6 : 0;
  if (!d) return 0;
  RECT r{};
  int32_t rotation = 0;
  if (!stkLabelRect(set, view->block, view->design, d, 0, &r, &rotation, layout)) return 0;
  // Two pixels outside the label.
  const int32_t px = gxDdxToLdx(dc, 2), py = gxDdyToLdy(dc, 2);
  const RECT frame{r.left - px, r.top - py, r.right + px, r.bottom + py};
  const int32_t mode = gxSetWriteMode(dc, 3);
  if (stkBlockFlags(set, view->block, layout) & GEO_DISC) {
    HPEN pen = gxCreatePen(0, px, 0xFFFFFF);
    HPEN oldPen = gxSelectPen(dc, pen);
    HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
    gxEllipse(dc, frame.left, frame.top, frame.right, frame.bottom);
    gxSelectBrush(dc, oldBrush);
    gxSelectPen(dc, oldPen);
    gxDeletePen(pen);
  } else {
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    gxFrame(dc, &frame, px, py, white);
    gxDeleteBrush(white);
  }
  gxSetWriteMode(dc, mode >= 0 ? mode : 0);
  return 0;
}

}  // namespace mf

int32_t mfPageVisible(VIEWSTR* view, int32_t page) {
  if (!view || !view->document || page < 0 || page >= view->document->pageCount) return 0;
  return viewPageVisibility(nullptr, view, page) == 2 ? 1 : 0;
}

int32_t mfDrawCellFocusAll(LAYOUTSETSTR* set, VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!set || !d || view->block < 0 || view->design < 0 || view->block >= stkBlockCount(set, ViewLayout(view)))
    return 0;
  ViewContext context(view);
  HDC dc = context.dc();
  if (!dc) return 0;
  if (!(d->firstView && (d->firstView->optionFlags & kNoFocus))) {
    for (int32_t side = 0; side < 2; ++side) {
      if (stkBlockSidePrintable(set, view->block, ViewLayout(view), side)) continue;
      const int32_t page = SidePage(set, view, view->design, side);
      if (!mfPageVisible(view, page) || !viewSetupPageDC(nullptr, view, page, dc)) continue;
      mf::DrawCellFocus(set, d, view, page, dc);
    }
  }
  const int32_t current = SidePage(set, view, view->design, view->side);
  return current >= 0 ? viewSetupPageDC(nullptr, view, current, dc) : 0;
}

void mfInvalidateCellLabels(LAYOUTSETSTR* set, VIEWSTR* view, int32_t design) {
  if (!set || !view || !view->document || !view->window) return;
  if (design == -1) {
    InvalidateRect(view->window, nullptr, 1);
    return;
  }
  const int32_t layout = ViewLayout(view);
  if (design < 0 || view->block < 0 || view->block >= stkBlockCount(set, layout)) return;
  ViewContext context(view);
  HDC dc = context.dc();
  if (!dc) return;
  for (int32_t side = 0; side < 2; ++side) {
    if (stkBlockSidePrintable(set, view->block, layout, side)) continue;
    const int32_t page = SidePage(set, view, design, side);
    RECT label{};
    int32_t rotation = 0;
    if (!mfPageVisible(view, page) || !viewSetupPageDC(nullptr, view, page, dc) ||
        !stkLabelRect(set, view->block, design, side == 1 ? 6 : 5, 0x2, &label, &rotation, layout))
      continue;
    RECT r = ToDevice(dc, label);
    r.left -= kLabelGrowth;
    r.top -= kLabelGrowth;
    r.right += kLabelGrowth;
    r.bottom += kLabelGrowth;
    InvalidateRect(view->window, &r, 1);
  }
  if (view->design >= 0) {
    const int32_t current = SidePage(set, view, view->design, view->side);
    if (current >= 0) viewSetupPageDC(nullptr, view, current, dc);
  }
}

void mfInvalidateGuideLines(VIEWSTR* view, const int16_t* guides, int32_t across, int32_t alongStart,
                            int32_t alongLength, int32_t horizontal) {
  if (!view || !view->window || !guides || guides[0] <= 0) return;
  HDC dc = view->dc;
  if (!dc) return;
  for (int32_t i = 1; i <= guides[0]; ++i) {
    const int32_t at = across + guides[i];
    const RECT line = horizontal ? RECT{alongStart, at, alongStart + alongLength, at}
                                 : RECT{at, alongStart, at, alongStart + alongLength};
    RECT r = ToDevice(dc, line);
    // One pixel across the line.
    if (horizontal) r.bottom = r.top + 1;
    else r.right = r.left + 1;
    InvalidateRect(view->window, &r, 1);
  }
}

void mfInvalidateCellGuides(DOCUMENTSTR* document) {
  VIEWSTR* view = document ? ActiveView(document) : nullptr;
  if (!view || !view->window || !mfPageVisible(view, document->cellPage)) return;
  const int32_t page = document->cellPage;
  // The guides are drawn from the label's corner, across the label with
  // its bleed (viewDrawPageGuides): the page's own and its master page's.
  PAGESTR* lists[] = {objPageRecord(document, page), winGetPageRecord(document, page, 0)};
  ViewContext context(view);
  HDC dc = context.dc();
  if (!dc) return;
  const int32_t saved = gxSaveDC(dc);
  // The lines are converted on the view's context set up for the page.
  HDC held = view->dc;
  view->dc = dc;
  if (viewSetupPageDC(nullptr, view, page, dc)) {
    for (PAGESTR* record : lists) {
      if (!record) continue;
      mfInvalidateGuideLines(view, record->horizontalGuides, document->cellOrigin[1],
                             document->cellOriginLessOffset[0], document->cellExtent[0], 1);
      mfInvalidateGuideLines(view, record->verticalGuides, document->cellOrigin[0],
                             document->cellOriginLessOffset[1], document->cellExtent[1], 0);
    }
  }
  view->dc = held;
  if (saved > 0) gxRestoreDC(dc, saved);
}

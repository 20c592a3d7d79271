// The board view of a label document: the current design cell, the zoom
// (a fixed value, a fit of the label or of the sheet, remembered per
// block), the switch between sheet view and label view, and the scroll
// limits that keep label view on the current label.
//
// A view's scroll limits are kept in its scroll state: minimum x, minimum
// y, maximum x and maximum y (design units), then the centring offsets x
// and y (0 or negative); sheet view leaves the limits open.
#include <algorithm>
#include <cstdlib>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "text/fmtstrip.h"
#include "designs/docservices.h"
#include "designs/editingtarget.h"
#include "designs/rowinsert.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/frameservices.h"
#include "doc/fieldservices.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/zoomask.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "stocks/layoutgeom.h"
#include "text/textcaret.h"
#include "text/textenter.h"

namespace {

// The strips' Zoom Fit button and the strips' state message.
constexpr int32_t kZoomFitItem = 268;
constexpr uint32_t kMsgStripState = 1243;

}  // namespace

namespace {

// View flags of the board view (VIEWSTR::optionFlags).
constexpr uint16_t kFollowsLayout = 0x0004;   // set by the view-mode switch
constexpr uint16_t kHideFitBars = 0x0040;     // an axis that fits has no scroll bar
constexpr uint16_t kNoFocus = 0x0100;
constexpr uint16_t kHoldRedraw = 0x0200;      // while the zoom changes
constexpr uint16_t kRecomputing = 0x0400;

constexpr int32_t kOpenLimit = 2147483647;
constexpr int32_t kMinZoom = 300, kMaxZoom = 4000;  // 400 % and 30 %
constexpr int32_t kFitInset = 20;                   // pixels kept free around a fit
constexpr int32_t kLimitMargin = 20;                // pixels around the label in label view
constexpr uint32_t kMsgRelayout = 1132;
constexpr uint32_t kMsgBlockListRedraw = 1266;  // with 1: the list draws again

int32_t ZoomOf(const VIEWSTR* view) { return view->zoom > 0 ? view->zoom : 1200; }

// Screen pixels in design units at the view's zoom.
int32_t PixelsToUnits(const VIEWSTR* view, int32_t pixels) { return gxSMulDiv(pixels, ZoomOf(view), gxWindowDpi()); }

bool LabelView(const LAYOUTSETSTR* set) { return set && set->viewMode == 2; }

void Relayout(VIEWSTR* view) {
  if (HWND frame = view->window ? GetParent(view->window) : HWND()) SendMessage(frame, kMsgRelayout, 0, 0);
}

bool ObjectTool(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

// A design position on a whole screen pixel at the view's zoom (towards
// zero, as the rulers count their pixels).
int32_t SnapToPixel(const VIEWSTR* view, int32_t value) {
  const int64_t z = ZoomOf(view), ppi = gxWindowDpi();
  return static_cast<int32_t>(int64_t{value} * ppi / z * z / ppi);
}

void SetRulersZoom(VIEWSTR* view) {
  if (view->horizontalRuler) rulerHorzCommand(view->horizontalRuler, RULER_ZOOM, view->zoom, 0);
  if (view->verticalRuler) rulerVertCommand(view->verticalRuler, RULER_ZOOM, view->zoom, 0);
}

// In label view the rulers count from the current label's corner, snapped
// to a screen pixel at the view's zoom: a new zoom snaps it again, or the
// rulers' zero would stand a fraction of a pixel off the label.
void RulersToLabel(VIEWSTR* view) {
  const DOCUMENTSTR* d = view->document;
  if (!d || !LabelView(d->layoutSet) || view->block < 0) return;
  mfSetRulerLabelOrigin(view->window, view, d->cellOrigin[0], d->cellOrigin[1], d->cellPage);
}

// The label of the view's current design side grown by its bleed, on its
// design page placed in the view's continuous layout; false when the view
// has no such cell.
bool CurrentLabel(LAYOUTSETSTR* set, VIEWSTR* view, RECT* out) {
  DOCUMENTSTR* d = view->document;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  const int32_t design = view->design >= 0 ? view->design : 0;
  const int32_t side = view->side == 1 ? 6 : 5;
  if (!d || view->block < 0 || view->block >= stkBlockCount(set, layout)) return false;
  int32_t rotation = 0;
  if (!stkLabelRect(set, view->block, design, side, 0x2 | 0x8, out, &rotation, layout)) return false;
  const int32_t page = stkDesignPageIndex(set, view->block, design, side, layout);
  const int32_t top = d->pages && page >= 0 && page < d->pageCount ? d->pages[page].top : 0;
  out->top += top;
  out->bottom += top;
  return true;
}

// The document's current design area for a cell: the page of the side,
// the label's top-left corner (the origin of grid snapping and of guide
// positions) and the label grown by the block's bleed. Left as it was when
// the label cannot be had.
void StoreDesignArea(LAYOUTSETSTR* set, DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t design, int32_t side,
                     int32_t page) {
  if (!d) return;
  const int32_t code = side == 1 ? 6 : 5;
  RECT label{}, grown{};
  int32_t rotation = 0;
  if (!stkLabelRect(set, block, design, code, 0x8, &label, &rotation, layout) ||
      !stkLabelRect(set, block, design, code, 0x2 | 0x8, &grown, &rotation, layout))
    return;
  const int32_t bleedX = label.left - grown.left, bleedY = label.top - grown.top;
  d->cellPage = page;
  d->cellOrigin[0] = label.left;
  d->cellOrigin[1] = label.top;
  d->cellOriginLessOffset[0] = grown.left;
  d->cellOriginLessOffset[1] = grown.top;
  d->cellExtent[0] = (label.right - label.left) + 2 * bleedX;
  d->cellExtent[1] = (label.bottom - label.top) + 2 * bleedY;
}

// The width and height of the current block's label with its bleed on
// both sides.
// The extent answers nothing without 0x4 (the label's own size); 0x2 adds
// the bleed on both sides and 0x8 keeps the label unturned.
bool LabelSize(LAYOUTSETSTR* set, VIEWSTR* view, int32_t* width, int32_t* height) {
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  SIZE size{0, 0};
  if (!stkBlockExtent(set, view->block, &size, 0x4 | 0x2 | 0x8, layout)) return false;
  *width = size.cx;
  *height = size.cy;
  return *width > 0 && *height > 0;
}

}  // namespace

int32_t mfShowLabelView(LAYOUTSETSTR* set, VIEWSTR* view, int32_t fromToggle) {
  if (!set || !view) return 0;
  if (!fromToggle) Relayout(view);
  view->optionFlags = static_cast<uint16_t>(view->optionFlags | kHideFitBars);
  if (!fromToggle) mfSetScrollLimits(set, view, 1, 0);
  return 1;
}

int32_t mfShowSheetView(LAYOUTSETSTR* set, VIEWSTR* view, int32_t fromToggle) {
  if (!set || !view) return 0;
  Relayout(view);
  view->optionFlags = static_cast<uint16_t>(view->optionFlags | kHideFitBars);
  if (fromToggle) view->scrollX = view->scrollY = 0;
  txtShowCaret(view);
  mfSetScrollLimits(set, view, 1, 0);
  return 1;
}

int32_t mfLabelPixelSize(LAYOUTSETSTR* set, VIEWSTR* view, SIZE* out) {
  if (!out) return 0;
  *out = SIZE{0, 0};
  // The label grown by its bleed on both sides, not turned.
  SIZE label{0, 0};
  if (!set || !view || !stkBlockExtent(set, view->block, &label, 0x4 | 0x2 | 0x8, std::max(0, view->layout)) ||
      label.cx <= 0 || label.cy <= 0)
    return 0;
  const int64_t w = label.cx, h = label.cy;
  const int64_t z = ZoomOf(view), ppi = gxWindowDpi();
  out->cx = static_cast<LONG>((w * ppi + z - 1) / z);
  out->cy = static_cast<LONG>((h * ppi + z - 1) / z);
  return 1;
}

int32_t mfNoOp(VIEWSTR*, int32_t) { return 0; }

int32_t mfFitZoom(VIEWSTR* view, int32_t width, int32_t height, int32_t* zoom, int32_t* boardWidth,
                  int32_t* boardHeight) {
  RECT area{};
  if (!view || !zoom || !mfBoardRect(view, &area, nullptr)) return 1;
  const int32_t w = std::max<int32_t>(1, area.right - area.left - 2 * kFitInset);
  const int32_t h = std::max<int32_t>(1, area.bottom - area.top - 2 * kFitInset);
  if (boardWidth) *boardWidth = w;
  if (boardHeight) *boardHeight = h;
  int32_t z = std::max(gxSMulDiv(width, gxWindowDpi(), w), gxSMulDiv(height, gxWindowDpi(), h));
  if (z % 25 != 0) z = (z / 25 + 1) * 25;
  *zoom = std::clamp(z, kMinZoom, kMaxZoom);
  return 0;
}

namespace {

// The caret at the new zoom: a zoom leaves the caret's end unplaced in its
// line, so it is placed again before the caret is shown (else the caret
// stays where the old zoom put it until the next key).
void ShowCaretAfterZoom(VIEWSTR* view) {
  if (view->editStore && view->selectionMode == 0 && !view->selEnds[SELEND_CARET].state)
    txtLocateEndInLine(view->editStore, view, SELEND_CARET);
  txtShowCaret(view);
}

}  // namespace

void mfSetZoomPercent(VIEWSTR* view, int32_t zoom) {
  if (!view) return;
  if (zoom > 0) {
    view->zoom = zoom;
    view->zoomMode = 0;
    SetRulersZoom(view);
    RulersToLabel(view);
  }
  // The top of the window stays on the nearest screen pixel, above the
  // page as well (a label centred in a larger window scrolls to a negative
  // position): the divisions round down, not toward zero.
  const int64_t z = ZoomOf(view), py = gxWindowDpi();
  const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); };
  const int64_t pixel = floorDiv(int64_t{view->scrollY} * py + z / 2, z);
  view->scrollY = static_cast<int32_t>(floorDiv(pixel * z + py / 2, py));
  // Both rulers' zero points move with the scale, held redraw or not.
  txtUpdateRulerOrigin(view);
  viewUpdateVRulerOrigin(view);
  viewUpdateRulerSelectionMarks(view);
  if (view->optionFlags & kHoldRedraw) return;
  // In label view the scroll limits and the centring of a label smaller
  // than the window are those of the zoom: a new zoom sets them again
  // (scroll ranges, redraw and caret with them), or the label would stay
  // where the old zoom put it.
  LAYOUTSETSTR* set = view->document ? view->document->layoutSet : nullptr;
  if (zoom > 0 && LabelView(set)) {
    mfSetScrollLimits(set, view, 1, 0);
    ShowCaretAfterZoom(view);
    return;
  }
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  viewUpdateScrollRanges(view);
  ShowCaretAfterZoom(view);
}

namespace {

// A page format's rectangle and margins: eight 16-bit values packed two to
// each of its four measures, the first of each pair in the low half (x, y,
// width, height, then the left, top, right and bottom margins).
struct PageBox {
  int32_t width = 0, height = 0, marginLeft = 0, marginRight = 0;
};

bool PageBoxOf(const DOCUMENTSTR* d, int32_t page, PageBox* out) {
  if (!d || !d->pages || page < 0 || page >= d->pageCount) return false;
  const int32_t format = d->pages[page].pageFormat;
  if (!d->pageFormats.entries || format < 0 || format >= d->pageFormats.count) return false;
  const PAGEFMTSTR& f = d->pageFormats.entries[format];
  const auto lo = [](int32_t m) { return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint32_t>(m) & 0xFFFFu)); };
  const auto hi = [](int32_t m) { return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint32_t>(m) >> 16)); };
  out->width = lo(f.measures[1]);
  out->height = hi(f.measures[1]);
  out->marginLeft = lo(f.measures[2]);
  out->marginRight = lo(f.measures[3]);
  return out->width > 0 && out->height > 0;
}

// The height of the view's window less a horizontal scroll bar (17 pixels
// at 96 dpi), in design units at the view's zoom.
int32_t ClientHeightBelowBar(const VIEWSTR* view) {
  RECT client{};
  if (view->window) GetClientRect(view->window, &client);
  const int32_t bar = gxDPIScale(17);
  const int32_t pixels = std::max<int32_t>(0, client.bottom - client.top - bar);
  return PixelsToUnits(view, pixels);
}

// Sets the zoom that fits a width and height (design units) into the
// board area; false when the view has no board to fit.
bool ZoomToFit(VIEWSTR* view, int32_t width, int32_t height) {
  const DOCUMENTSTR* d = view->document;
  if (!d || d->documentKind != DOCKIND_LABEL) return false;
  int32_t zoom = 0;
  if (mfFitZoom(view, width, height, &zoom, nullptr, nullptr) != 0) return false;
  mfSetZoomPercent(view, zoom);
  return true;
}

}  // namespace

void mfZoomToFit(VIEWSTR* view, int32_t width, int32_t height, int32_t) {
  if (view) ZoomToFit(view, width, height);
}

namespace {

// The page in view: the first page whose top is at or below the window's
// top; when that page starts below the window, the page before it. -1
// without pages.
int32_t PageInView(const VIEWSTR* view) {
  const DOCUMENTSTR* d = view->document;
  if (!d || !d->pages || d->pageCount <= 0) return -1;
  const int32_t bottom = static_cast<int32_t>(
      std::min<int64_t>(INT32_MAX, int64_t{view->scrollY} + ClientHeightBelowBar(view)));
  int32_t page = d->pageCount - 1;
  for (int32_t i = 0; i < d->pageCount; ++i)
    if (d->pages[i].top >= view->scrollY) {
      page = i;
      break;
    }
  if (page > 0 && d->pages[page].top > bottom) --page;
  return page;
}

}  // namespace

int32_t mfScrollToPage(VIEWSTR* view, int32_t scroll) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  const int32_t page = view ? PageInView(view) : -1;
  if (!d || page < 0) return 0;
  PageBox box;
  if (!PageBoxOf(d, page, &box)) return 0;
  if (scroll) viewScrollTo(view, 0, d->pages[page].top, 0);
  if (!ZoomToFit(view, box.width, box.height)) return 0;
  view->zoomMode = 1;
  txtShowCaret(view);
  return 1;
}

int32_t mfScrollToFirstPage(VIEWSTR* view, int32_t scroll) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  PageBox box;
  if (!d || !PageBoxOf(d, 0, &box)) return 0;
  if (scroll) viewScrollTo(view, box.marginLeft, view->scrollY, 0);
  if (!ZoomToFit(view, std::max(1, box.width - box.marginLeft - box.marginRight), 0)) return 0;
  view->zoomMode = 2;
  txtShowCaret(view);
  return 1;
}

void mfSetZoom(DOCUMENTSTR* document, VIEWSTR* view, HDC, int32_t request) {
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  RECT board{};
  if (!set || !view || !mfBoardRect(view, &board, nullptr)) return;
  BLOCKSTR* block = mfBlock(set, view->layout >= 0 ? view->layout : 0, view->block);
  if (!block) return;
  const int32_t oldBlockZoom = block->zoom, oldZoom = view->zoom;
  // The strips' Zoom Fit button shows whether this is a fit.
  gxSendCtlStrips(kZoomFitItem, kMsgStripState, request == -1 ? 1 : 0, 0);
  RECT client{}, clientAfter{};
  if (view->window) GetClientRect(view->window, &client);
  const uint16_t held = view->optionFlags & kHoldRedraw;
  view->optionFlags = static_cast<uint16_t>(view->optionFlags | kHoldRedraw);
  const bool empty = board.right <= board.left || board.bottom <= board.top;
  if (request == -1) {
    int32_t zoom = 0;
    if (LabelView(set)) {
      int32_t w = 0, h = 0;
      if (!empty && LabelSize(set, view, &w, &h) && mfFitZoom(view, w, h, &zoom, nullptr, nullptr) == 0)
        mfSetZoomPercent(view, zoom);
      view->zoomMode = 2;
    } else {
      // The sheet of the page in view, whole, from that page's top: the
      // view stays on the page it shows. The sheet is the stock's (the
      // document's own page is the larger area the board is drawn on).
      SIZE sheet{0, 0};
      const int32_t layout = view->layout >= 0 ? view->layout : 0;
      const int32_t page = PageInView(view);
      if (!empty && stkLayoutPageSize(set, &sheet, 0x4, layout) &&
          mfFitZoom(view, sheet.cx, sheet.cy, &zoom, nullptr, nullptr) == 0) {
        view->scrollX = 0;
        if (page >= 0) view->scrollY = document->pages[page].top;
        mfSetZoomPercent(view, zoom);
      }
      view->zoomMode = 1;
    }
  } else if (request > 0) {
    mfSetZoomPercent(view, request);
  } else {
    // The user is asked; a cancelled dialog leaves everything as it was,
    // a chosen zoom becomes the request.
    if (!winAskZoom(set, view->currentPage, view)) {
      view->optionFlags = static_cast<uint16_t>((view->optionFlags & ~kHoldRedraw) | held);
      return;
    }
    request = view->zoom;
  }
  block->zoom = request;
  if (view->window) GetClientRect(view->window, &clientAfter);
  const bool clientChanged = client.right != clientAfter.right || client.bottom != clientAfter.bottom;
  if (request != oldBlockZoom || view->zoom != oldZoom || clientChanged) {
    if (LabelView(set)) mfShowLabelView(set, view, 0);
    else mfShowSheetView(set, view, 0);
    mfSetScrollLimits(set, view, 1, 0);
  }
  view->optionFlags = static_cast<uint16_t>((view->optionFlags & ~kHoldRedraw) | held);
  if (!held && view->zoom != oldZoom) {
    if (view->window) InvalidateRect(view->window, nullptr, 1);
    viewUpdateScrollRanges(view);
  }
  // The zoom and the scroll position the view took place the rulers' zero
  // and the caret (the zoom itself ran held, so it left the caret where
  // the old zoom had it).
  txtUpdateRulerOrigin(view);
  viewUpdateVRulerOrigin(view);
  if (!held) ShowCaretAfterZoom(view);
  // The design panel shows the block's zoom.
  appUpdateDesignPanel(set, 0, 0);
}

void mfToggleSheetView(DOCUMENTSTR* document, VIEWSTR* view, HDC, int32_t sheet) {
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!set || !view) return;
  if (!sheet) {
    set->viewMode = 2;
    if (mfShowLabelView(set, view, 1)) view->optionFlags = static_cast<uint16_t>(view->optionFlags | kFollowsLayout);
    else set->viewMode = 1;
  } else {
    set->viewMode = 1;
    if (mfShowSheetView(set, view, 1)) view->optionFlags = static_cast<uint16_t>(view->optionFlags | kFollowsLayout);
    else set->viewMode = 2;
  }
  Relayout(view);
  mfSetRulerOrigins(view->window, view, 0, rulerHorzCommand(view->horizontalRuler, RULER_SIZE, 0, 0));
}

void mfSetRulerOrigins(HWND, VIEWSTR* view, int32_t horizontal, int32_t vertical) {
  if (!view) return;
  rulerHorzCommand(view->horizontalRuler, RULER_TOP_OFFSET, horizontal, 0);
  rulerVertCommand(view->verticalRuler, RULER_TOP_OFFSET, vertical, 0);
  txtUpdateRulerOrigin(view);
  viewUpdateVRulerOrigin(view);
  if (view->horizontalRuler) InvalidateRect(view->horizontalRuler, nullptr, 1);
  if (view->verticalRuler) InvalidateRect(view->verticalRuler, nullptr, 1);
}

void mfRulerRedraw(VIEWSTR* view, int32_t on) {
  if (!view) return;
  rulerHorzCommand(view->horizontalRuler, RULER_REDRAW, on ? 1 : 0, 0);
  rulerVertCommand(view->verticalRuler, RULER_REDRAW, on ? 1 : 0, 0);
  if (!on) {
    rulerHorzCommand(view->horizontalRuler, RULER_MARKS, RULER_NO_MARK, RULER_NO_MARK);
    rulerVertCommand(view->verticalRuler, RULER_MARKS, RULER_NO_MARK, RULER_NO_MARK);
  }
}

void mfSetRulerLabelOrigin(HWND, VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  if (!view) return;
  rulerHorzCommand(view->horizontalRuler, RULER_OBJECT_ZERO, SnapToPixel(view, x), 0);
  txtUpdateRulerOrigin(view);
  rulerVertCommand(view->verticalRuler, RULER_OBJECT_ZERO, SnapToPixel(view, y), 0);
  rulerVertCommand(view->verticalRuler, RULER_DESIGN_PAGE, page, 0);
  viewUpdateVRulerOrigin(view);
}

int32_t mfDeselectOutsideCell(VIEWSTR* view) {
  if (!view || !view->document) return 1;
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  bool dropped = false;
  for (int32_t i = 0; o && i < count; o = o->next, ++i) {
    if (!(o->state & OS_SELECTED)) continue;
    if (o->design == view->design && o->layout == view->layout && o->block == view->block) continue;
    o->state = static_cast<uint8_t>(o->state & ~OS_SELECTED);
    if (view->selectedCount > 0) --view->selectedCount;
    if (view->selectionShown && ObjectTool(view->toolMode)) viewDrawObjectSelectionMarks(view, o, 0);
    dropped = true;
  }
  // The current object is one of those still selected, or none.
  if (dropped && view->currentObject && !(view->currentObject->state & OS_SELECTED)) viewPickCurrentObject(view);
  return 1;
}

void mfSetScrollLimits(LAYOUTSETSTR* set, VIEWSTR* view, int32_t recompute, int32_t) {
  if (!set || !view || !view->document) return;
  int32_t* limits = view->scrollState;
  RECT label{};
  if (!LabelView(set) || !CurrentLabel(set, view, &label)) {
    limits[0] = limits[1] = -kOpenLimit;
    limits[2] = limits[3] = kOpenLimit;
    limits[4] = limits[5] = 0;
  } else {
    const int32_t margin = PixelsToUnits(view, kLimitMargin);
    limits[0] = label.left - margin;
    limits[1] = label.top - margin;
    limits[2] = label.right + margin;
    limits[3] = label.bottom + margin;
    // A label smaller than the window stands in its middle.
    RECT client{};
    if (view->window) GetClientRect(view->window, &client);
    const int32_t clientWidth = PixelsToUnits(view, client.right - client.left);
    const int32_t clientHeight = PixelsToUnits(view, client.bottom - client.top);
    const int32_t width = limits[2] - limits[0], height = limits[3] - limits[1];
    // The centring offsets stay with the limits: every later scroll is
    // moved by them.
    limits[4] = width < clientWidth ? (clientWidth - width) / -2 : 0;
    limits[5] = height < clientHeight ? (clientHeight - height) / -2 : 0;
    view->scrollX = limits[0] + limits[4];
    view->scrollY = limits[1] + limits[5];
  }
  if (view->optionFlags & kHoldRedraw) return;
  const uint16_t before = view->optionFlags;
  if (recompute) view->optionFlags = static_cast<uint16_t>(view->optionFlags | kRecomputing);
  viewUpdateScrollRanges(view);
  view->optionFlags = static_cast<uint16_t>((view->optionFlags & ~kRecomputing) | (before & kRecomputing));
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  if (!(view->optionFlags & kNoFocus)) txtShowCaret(view);
}

void mfScrollToDesign(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  if (set && document && view && !LabelView(set)) {
    RECT label{};
    const int32_t layout = view->layout >= 0 ? view->layout : 0;
    const int32_t design = view->design >= 0 ? view->design : 0;
    const int32_t side = view->side == 1 ? 6 : 5;
    int32_t rotation = 0;
    if (document->mainText && view->block >= 0 &&
        stkLabelRect(set, view->block, design, side, 0x2 | 0x8, &label, &rotation, layout)) {
      const int32_t page = stkDesignPageIndex(set, view->block, design, side, layout);
      // When the view must move, the label's top comes to the window's top.
      if (page >= 0 && page < document->pageCount)
        viewScrollRectIntoView(document->mainText, view, page, label.left, label.top, label.right - label.left,
                               label.bottom - label.top, 0, 1, 0);
    }
  }
  winRefreshBlocks(view, view ? view->layout : -1);
}

int32_t mfSetCurrentCell(LAYOUTSETSTR* set, VIEWSTR* view, int32_t layout, int32_t block, int32_t design,
                         int32_t side, int32_t panel, int32_t select, int32_t keepLimits, int32_t scroll,
                         int32_t zoomFlag) {
  if (!set || !view || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS ||
      !set->blocks[layout] || block < 0 || block >= std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS))
    return 0;
  BLOCKSTR* target = &set->blocks[layout][block];
  // The frames of the cell shown so far go: drawn once more, they are
  // taken off the board.
  if (view->layout >= 0 && view->block >= 0 && view->design >= 0 && view->side >= 0) mfDrawCellFocusAll(set, view);
  const bool layoutChanged = layout != view->layout;
  const bool changed = layoutChanged || block != view->block;
  if (changed && view->window) InvalidateRect(view->window, nullptr, 1);
  // On the sheet only the current design's objects are drawn: the label
  // left and the label coming are both repainted.
  const int32_t leftDesign = view->design;
  const bool relabel = !changed && design != leftDesign && set->viewMode == 1;
  if (relabel && leftDesign >= 0) mfInvalidateCellLabels(set, view, leftDesign);
  view->layout = layout;
  view->block = block;
  view->design = design;
  view->side = side;
  if (relabel && design >= 0) mfInvalidateCellLabels(set, view, design);
  const int32_t page = stkDesignPageIndex(set, block, design >= 0 ? design : 0, side == 1 ? 6 : 5, layout);
  // The guide lines follow the design area: repainted where they were and
  // where they come.
  mfInvalidateCellGuides(view->document);
  StoreDesignArea(set, view->document, layout, block, design >= 0 ? design : 0, side, page);
  mfInvalidateCellGuides(view->document);
  // The rulers wait while the scroll limits and the zoom settle.
  const bool holdRulers = scroll && !keepLimits;
  if (holdRulers) mfRulerRedraw(view, 0);
  // The selection is of the cell: what lies outside it is let go (on the
  // page the view showed so far).
  mfDeselectOutsideCell(view);
  if (select) {
    // The object tools start the cell with nothing selected; the others
    // with the cell's editing target, or with nothing and the pointer when
    // the cell offers none.
    viewSelectObject(view, nullptr, 0);
    if (page >= 0) view->currentPage = page;
    if (ObjectTool(view->toolMode)) winShowSelectionIfAny(view, 1);
    else if (!mfSelectDesignCell(set, view, 1, 1)) mfResetDesignSelection(view);
  }
  if (page >= 0) view->currentPage = page;
  const bool labelView = LabelView(set);
  if (labelView && view->document)
    mfSetRulerLabelOrigin(view->window, view, view->document->cellOrigin[0], view->document->cellOrigin[1], page);
  if (keepLimits && scroll) mfSetScrollLimits(set, view, 1, 0);
  if (labelView && scroll && !keepLimits && (!changed || (!zoomFlag && target->zoom == 0))) {
    mfSetScrollLimits(set, view, 1, 0);
    if (view->window) InvalidateRect(view->window, nullptr, 1);
    if (view->document)
      mfSetRulerLabelOrigin(view->window, view, view->document->cellOrigin[0], view->document->cellOrigin[1], page);
  }
  if (holdRulers) mfRulerRedraw(view, 1);
  mfDrawCellFocusAll(set, view);
  // The design property panel shows the new cell, unless the caller
  // scrolls to it and refills the panel itself.
  if ((panel || !select || keepLimits || scroll) && (!scroll || keepLimits)) winFillDesignPanel(view, 1, 1);
  if (changed && (zoomFlag || target->zoom != 0) && view->document) {
    mfSetZoom(view->document, view, view->dc, target->zoom);
    mfSetScrollLimits(set, view, 1, 0);
  }
  if (layoutChanged) mfLayoutPaperBrush(set, layout, -1);  // the layout keeps its label-template number
  return 1;
}

int32_t mfSyncCellFromObject(DOCUMENTSTR* document, VIEWSTR* view) {
  if (!document || !view || !document->layoutSet) return 0;
  if (!view->currentObject || view->selectedCount <= 0) {
    view->field = -2;
    return 0;
  }
  const OBJECTSTR* o = txtOutermostContainer(view->currentObject);
  if (!o) o = view->currentObject;
  switch (o->type) {
    case OBJ_TEXTFRAME:
    case OBJ_TABLE:
    case OBJ_PICTURE:
    case OBJ_TEXTEFFECT:
    case OBJ_CIRCTEXT:
      if (o->fieldNumber > 0) {
        view->field = o->fieldNumber;
        break;
      }
      [[fallthrough]];
    default:
      view->field = (o->designFlags & 0x1) ? 0 : -1;
      break;
  }
  if (view->optionFlags & VIEWF_PRINT) return 1;
  LAYOUTSETSTR* set = document->layoutSet;
  if (o->layout < 0 || o->block < 0) return 1;
  const int32_t sides = std::max(1, stkLayoutSides(set, o->layout));
  const int32_t side = o->page >= 0 ? o->page % sides : view->side;
  if (o->layout != view->layout || o->block != view->block || o->design != view->design || side != view->side)
    mfSetCurrentCell(set, view, o->layout, o->block, o->design, side, 0, 0, 1, 1, 1);
  return 1;
}

int32_t mf::SyncCellOnSelect(VIEWSTR* view, int32_t skip) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!skip && d && d->documentKind == DOCKIND_LABEL && d->layoutSet) {
    // Leaving the cell's text for another object or cell: what was typed
    // into it reaches the other labels first.
    mfHandOnTypedFields(view);
    mfSyncCellFromObject(d, view);
  }
  return 1;
}

int32_t mfMoveToDesign(DOCUMENTSTR* document, VIEWSTR* view, int32_t step, int32_t block, int32_t append,
                       int32_t absoluteBlock, int32_t refresh, int32_t layout) {
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!set || !view || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  const bool blockGiven = absoluteBlock || block != 0;
  int64_t targetBlock = view->block;
  if (blockGiven) {
    targetBlock = absoluteBlock ? int64_t{block} : int64_t{view->block} + block;
    if (targetBlock < 0 || targetBlock >= blocks) {
      MessageBeep(MB_OK);
      return 0;
    }
  }
  if (targetBlock < 0 || targetBlock >= blocks) return 0;
  BLOCKSTR* target = mfBlock(set, layout, static_cast<int32_t>(targetBlock));
  if (!target) return 0;
  int32_t design = view->design >= 0 ? view->design : 0;
  const bool stepped = layout == view->layout && !blockGiven;
  if (stepped) {
    // Along the designs of the current block.
    const int32_t count = target->designCount;
    int64_t next = int64_t{design} + step;
    if (next >= count) {
      if (append && next > design) {
        next = count;
        const int32_t before = target->designCount;
        mfInsertRowInAllBlocks(set, view, count, design);
        view->design = design;
        if (target->designCount <= before) return 0;
        document->modified = 1;
      } else {
        next = count - 1;
      }
    }
    if (next < 0) next = 0;
    if (next == view->design) return 0;
    design = static_cast<int32_t>(next);
  } else if (layout != view->layout || targetBlock != view->block) {
    // The block left remembers its design; unless the blocks share their
    // designs, the block entered shows the one it showed last.
    if (BLOCKSTR* left = mfBlock(set, view->layout, view->block)) left->shownDesign = design;
    if (!mfBlocksLinked(set)) design = target->shownDesign;
  }
  if (design >= target->designCount) design = target->designCount - 1;
  if (design < 0) design = 0;
  const bool attention = target->attention != 0;
  target->attention = 0;
  const bool labelView = LabelView(set);
  const int32_t side = view->side == 1 ? 1 : 0;
  mfSetCurrentCell(set, view, layout, static_cast<int32_t>(targetBlock), design, side, 0, 1,
                   stepped || !labelView ? 1 : 0, refresh || stepped ? 1 : 0, 1);
  mfScrollToDesign(set, document, view);
  mfMarkPanelDirty(view);
  // Another block or layout in label view (or a refresh asked for): the
  // cell change left the design panel as it was, and the board's frame and
  // block list show the new block.
  if ((!stepped || refresh) && labelView) {
    winFillDesignPanel(view, 1, 1);
    Relayout(view);
    winBlockListMessage(set, kMsgBlockListRedraw, 1, 0);
  }
  if (attention && view->window) {
    if (HWND frame = GetParent(view->window)) InvalidateRect(frame, nullptr, 1);
  }
  txtShowCaret(view);
  return 1;
}

namespace mf {

void SetScrollRange(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page,
                    int32_t redraw) {
  if (document && document->documentKind == DOCKIND_TEMPLATE_PREVIEW) return;
  gxSetScrollRange(window, bar, minimum, maximum, page, redraw);
}

void SetScrollPos(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t position, int32_t redraw) {
  if (document && document->documentKind == DOCKIND_TEMPLATE_PREVIEW) return;
  gxSetScrollPos(window, bar, position, redraw);
}

int32_t DrawSafeMargins(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row) {
  if (!dc || !block || !row || !(row->flags & MFROW_WRAP)) return 0;
  return mfDrawWrapOutline(dc, block, row);
}

}  // namespace mf

void mfZoomToRect(DOCUMENTSTR* document, VIEWSTR* view) {
  if (!document || !view || document->documentKind != DOCKIND_LABEL || !document->layoutSet) return;
  // The rectangle the zoom tool left, on its page.
  const DRAGSTATESTR* g = viewDragState();
  const int32_t left = std::min(g->dragRect[0], g->dragRect[2]), top = std::min(g->dragRect[1], g->dragRect[3]);
  const int64_t width = std::abs(int64_t{g->dragRect[2]} - g->dragRect[0]);
  const int64_t height = std::abs(int64_t{g->dragRect[3]} - g->dragRect[1]);
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;
  int32_t zoom = 0;
  if (mfFitZoom(view, static_cast<int32_t>(width), static_cast<int32_t>(height), &zoom, nullptr, nullptr) != 0)
    return;
  mfSetZoom(document, view, view->dc, zoom);
  const int32_t pageTop =
      document->pages && g->page >= 0 && g->page < document->pageCount ? document->pages[g->page].top : 0;
  // The corner comes to the view's top-left, inside the scroll limits, the
  // pages down to it laid out and the window updated at once.
  viewScrollTo(view, left, static_cast<int32_t>(std::clamp<int64_t>(int64_t{top} + pageTop, INT32_MIN, INT32_MAX)),
               1);
  // The rulers show the new top-left corner.
  if (view->horizontalRuler) InvalidateRect(view->horizontalRuler, nullptr, 1);
  if (view->verticalRuler) InvalidateRect(view->verticalRuler, nullptr, 1);
}

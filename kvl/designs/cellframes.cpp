// Objects a command needs on the current design side: a new text frame in
// the visible part of the current label, and the address frames found by
// their role (bits 2-3 of the design flags: 4, 8 or 12), and the address
// block's barcode (role bit 4).
#include <algorithm>

#include "canvas/barcode.h"
#include "canvas/frameinsert.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "designs/artpictures.h"
#include "designs/designcmds.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr uint32_t kYourTextHere = 1615;
constexpr int32_t kMostWidth = 1320;  // 1.1 inch
constexpr uint32_t kRoleMask = 12;

// The page of the view's current design side, or -1.
int32_t DesignPage(VIEWSTR* view, RECT* label) {
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || view->layout < 0 || view->block < 0) return -1;
  const int32_t design = view->design >= 0 ? view->design : 0;
  const int32_t kind = view->side == 1 ? 6 : 5;
  const int32_t page = stkDesignPageIndex(set, view->block, design, kind, view->layout);
  if (page < 0 || page >= d->pageCount) return -1;
  int32_t rotation = 0;
  *label = RECT{};
  stkLabelRect(set, view->block, design, kind, 0, label, &rotation, view->layout);
  return page;
}

// The part of the label the view's window shows (the whole label when the
// window cannot be mapped to the page).
RECT VisibleLabel(VIEWSTR* view, int32_t page, const RECT& label) {
  RECT client{};
  if (!view->window || !view->dc || !GetClientRect(view->window, &client) ||
      !viewSetupPageDC(nullptr, view, page, view->dc))
    return label;
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  if (!gxDPtoLP(view->dc, corners, 2)) return label;
  RECT shown{std::max(label.left, std::min(corners[0].x, corners[1].x)),
             std::max(label.top, std::min(corners[0].y, corners[1].y)),
             std::min(label.right, std::max(corners[0].x, corners[1].x)),
             std::min(label.bottom, std::max(corners[0].y, corners[1].y))};
  return shown.right > shown.left && shown.bottom > shown.top ? shown : label;
}

// A frame at the default place of the current label: at most 1.1 inch
// wide, centred across the visible part, its top at a tenth of the visible
// height; its height is left to the frame (a new frame's own height). With
// enter the caret goes into it, it is selected and the new object is one
// undo step.
// With a rectangle (relative to the label's top-left corner) the frame
// takes it, cut to the visible part of the label.
TEXTFRAMESTR* NewDesignFrame(VIEWSTR* view, const GXCHAR* text, uint32_t length, const RECT* place = nullptr) {
  RECT label{};
  const int32_t page = DesignPage(view, &label);
  if (page < 0) return nullptr;
  const RECT shown = VisibleLabel(view, page, label);
  RECT at{};
  if (place) {
    at = RECT{label.left + place->left, label.top + place->top, label.left + place->right, label.top + place->bottom};
    // A place starting above or left of the visible label starts at its
    // edge; fitting then cuts what is too large and moves back inside what
    // runs off the right or bottom.
    at.left = std::max(at.left, shown.left);
    at.top = std::max(at.top, shown.top);
    artFitRect(&at, &shown, 0);
    // The frame's outer edge stands at the place: its text area is the
    // place less the document's default frame margins (left and top, right
    // and bottom, packed low first), which the new frame puts around it.
    const DOCUMENTSTR* d = view->document;
    const auto low = [](int32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); };
    const auto high = [](int32_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16); };
    RECT inner{at.left + low(d->frameMargins[0]), at.top + high(d->frameMargins[0]),
               at.right - low(d->frameMargins[1]), at.bottom - high(d->frameMargins[1])};
    if (inner.right > inner.left && inner.bottom > inner.top) at = inner;
  } else {
    const int32_t w = shown.right - shown.left, h = shown.bottom - shown.top;
    const int32_t width = std::min(kMostWidth, w);
    at.left = shown.left + (w - width) / 2;
    at.top = shown.top + h * 10 / 100;
    at.right = at.left + width;
    at.bottom = at.top;
  }
  TEXTFRAMESTR* frame = nullptr;
  if (!objNewTextFrame(view->document, view, &at, page, 0, 1, -1, -1, text, &frame)) return nullptr;
  return frame;
}

// The default place of a new object on the current label: at most 1.1 inch
// wide, centred across the visible part, its top at a tenth of the visible
// height.
RECT DefaultPlace(const RECT& shown) {
  const int32_t w = shown.right - shown.left, h = shown.bottom - shown.top;
  const int32_t width = std::min(kMostWidth, w);
  RECT at{};
  at.left = shown.left + (w - width) / 2;
  at.top = shown.top + h * 10 / 100;
  at.right = at.left + width;
  at.bottom = at.top;
  return at;
}

constexpr int32_t kBarcodeHeight = 600;  // half an inch of bars and text

}  // namespace

int32_t artCreateBarcodeObject(VIEWSTR* view, OBJECTSTR** result) {
  if (result) *result = nullptr;
  if (!view || !view->document) return 0;
  RECT label{};
  const int32_t page = DesignPage(view, &label);
  if (page < 0) return 0;
  RECT at = DefaultPlace(VisibleLabel(view, page, label));
  at.bottom = at.top + kBarcodeHeight;
  BARCODESTR* b = objNewBarcode(view, &at, page);
  if (!b) return 0;
  if (!objLinkToPage(view->document, b, nullptr, page, 0)) {
    objFree(view->document, b);
    return 0;
  }
  view->document->modified = 1;
  viewInvalidateObject(view, b);
  objReflowAround(view->document, b);
  if (result) *result = b;
  return 0;
}

OBJECTSTR* artAddressBlockObject(VIEWSTR* view) {
  if (!view || !view->document) return nullptr;
  RECT label{};
  const int32_t page = DesignPage(view, &label);
  if (page < 0) return nullptr;
  for (OBJECTSTR* o = view->document->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_BARCODE && o->layout == view->layout && o->block == view->block &&
        o->design == view->design && (o->designFlags & 4))
      return o;
  OBJECTSTR* made = nullptr;
  artCreateBarcodeObject(view, &made);
  if (made) made->designFlags |= 4;
  return made;
}

int32_t artCreateTextFrame(VIEWSTR* view, const RECT* rect, const GXCHAR* text, OBJECTSTR** result) {
  if (result) *result = nullptr;
  if (!view || !view->document) return 0;
  uint32_t length = 0;
  while (text && text[length] && length < 0x7FFF) ++length;
  TEXTFRAMESTR* frame = NewDesignFrame(view, length ? text : nullptr, length, rect);
  if (result) *result = frame;
  return 0;
}

int32_t artInsertPlaceholderText(VIEWSTR* view, int32_t withText) {
  if (!view || !view->document) return 0;
  GXCHAR text[64] = {};
  uint32_t length = 0;
  if (withText) {
    const int32_t n = gxLoadString(gxGetAppRes(), kYourTextHere, text, 64);
    length = n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  return NewDesignFrame(view, length ? text : nullptr, length) ? 1 : 0;
}

int32_t artFindDesignTextFrames(VIEWSTR* view, OBJECTSTR** first, OBJECTSTR** second, OBJECTSTR** third) {
  OBJECTSTR** out[3] = {first, second, third};
  for (OBJECTSTR** o : out)
    if (o) *o = nullptr;
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  RECT label{};
  const int32_t page = DesignPage(view, &label);
  if (page < 0) return 0;
  bool any = false;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
    if (o->type != OBJ_TEXTFRAME || o->layout != view->layout || o->block != view->block ||
        o->design != view->design)
      continue;
    const uint32_t role = o->designFlags & kRoleMask;
    if (!role) continue;
    // The last frame of each role wins.
    if (out[role / 4 - 1]) *out[role / 4 - 1] = o;
    any = true;
  }
  if (any) return 1;
  // None: an empty frame becomes the first.
  TEXTFRAMESTR* frame = NewDesignFrame(view, nullptr, 0);
  if (!frame) return 0;
  frame->designFlags = (frame->designFlags & ~kRoleMask) | 4u;
  if (first) *first = frame;
  return 1;
}

// Barcode objects (see barcode.h).
#include "canvas/barcode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "text/charfmt.h"

namespace {

// Creates barcode objects, draws them, and resizes POSTNET objects to fit their symbol. Painting
// and measuring both go through objPaintBarcode, which copies the object's settings into a
// GXBARCODE, adds fonts, colours and expanded text, and passes it to gxPaintBarCode.
// objDrawBarcode puts rotation and transparency layers around that call, while objBarcodeFitSize
// makes it without a device context to learn the size. A dragged barcode is built unlinked, and
// the document counts as modified only once the page has taken it.
constexpr int32_t kUndoNewObject = 27;
constexpr int32_t kUnitsPerInch = 1200;

const CHARFMTSTR* FormatAt(const DOCUMENTSTR* d, int32_t index) {
  if (!d || !d->charFormats.entries || index < 0 || index >= d->charFormats.count) return nullptr;
  return &d->charFormats.entries[index];
}

// The screen font of a character format, or null.
HFONT FontOf(DOCUMENTSTR* d, int32_t index) {
  // Checks the index against the table before it is used to look up a font slot.
  if (!FormatAt(d, index)) return nullptr;
  const int32_t slot = txtGetScreenFontSlot(d, index, false);
  TXTFONTSLOTINFO info{};
  if (slot < 0 || !txtFontSlotInfo(slot, &info)) return nullptr;
  return info.font;
}

bool IsUpcEan(int32_t type) {
  return type == GX_BC_UPCA || type == GX_BC_UPCE || type == GX_BC_EAN13 || type == GX_BC_EAN8;
}

}  // namespace

// The record's text points at the object's own string, not a copy, so the record must not be used
// after that string is freed. Array indexes are one less than the setting numbers in the header.
void objBarcodeToRecord(const BARCODESTR* b, GXBARCODE* r) {
  *r = GXBARCODE{};
  r->type = b->settings[0];
  r->paramA = b->settings[1];
  r->paramB = b->settings[2];
  r->paramC = b->settings[3];
  r->paramD = b->settings[4];
  r->paramE = b->settings[5];
  r->paramF = b->settings[6];
  r->flags = static_cast<uint32_t>(b->values[0]);
  r->barWidth = b->values[1];
  r->paramG = b->values[2];
  r->word = b->values[5];
  r->unitsPerInch = kUnitsPerInch;
  r->text = b->text;
}

void objBarcodeFromRecord(BARCODESTR* b, const GXBARCODE* r) {
  // Settings are 16 bits wide: 40000 is held at 32767 instead of wrapping to -25536.
  auto i16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  b->settings[0] = i16(r->type);
  b->settings[1] = i16(r->paramA);
  b->settings[2] = i16(r->paramB);
  b->settings[3] = i16(r->paramC);
  b->settings[4] = i16(r->paramD);
  b->settings[5] = i16(r->paramE);
  b->settings[6] = i16(r->paramF);
  b->values[0] = static_cast<int32_t>(r->flags);
  b->values[1] = r->barWidth;
  b->values[2] = r->paramG;
  b->values[5] = r->word;
}

BARCODESTR* objNewBarcode(VIEWSTR* view, const RECT* rect, int32_t page) {
  if (!view || !view->document || !rect) return nullptr;
  DOCUMENTSTR* d = view->document;
  auto* b = static_cast<BARCODESTR*>(objAllocate(d, OBJ_BARCODE));
  if (!b) return nullptr;
  // The last digit is the UPC-A check digit: 3 x (0+2+4+6+8+0) + (1+3+5+7+9) = 85, and 5 more
  // makes a multiple of 10.
  b->text = gxCloneString(d->pools[DOCPOOL_MAIN], u"012345678905");
  if (!b->text) {
    objFree(d, b);
    return nullptr;
  }
  b->flags |= 1;  // the text is printed
  b->settings[0] = GX_BC_UPCA;
  b->values[5] = 1;
  b->values[2] = 120;  // parameter G
  b->design = view->design;
  b->block = view->block;
  b->layout = view->layout;
  b->designFlags = 0;
  b->fieldNumber = 0;
  objInitHeader(OBJ_BARCODE, b, rect, page, kBarcodeMargin, nullptr);
  for (auto& inset : b->insets) inset = kBarcodeInset;
  // The content keeps the size of the rectangle, and the margins lie outside it. A drag of 2400 by
  // 1200 leaves 2160 by 960 for the bars after the 120 inset on each side.
  b->content = OBJROTRECT{b->marginLeft, b->marginTop, rect->right - rect->left, rect->bottom - rect->top};
  return b;
}

int32_t objCreateBarcodeByDrag(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  const DRAGSTATESTR* g = viewDragState();
  // A drag up or to the left has its corners swapped, so they are put in order first.
  const RECT r{std::min(g->dragRect[0], g->dragRect[2]), std::min(g->dragRect[1], g->dragRect[3]),
               std::max(g->dragRect[0], g->dragRect[2]), std::max(g->dragRect[1], g->dragRect[3])};
  if (r.right == r.left || r.bottom == r.top) return 0;
  BARCODESTR* b = objNewBarcode(view, &r, g->page);
  if (!b) return 0;
  // Until the link succeeds nothing else holds the object, so a failure has to free it here.
  if (!objLinkToPage(d, b, nullptr, g->page, 0)) {
    objFree(d, b);
    return 0;
  }
  d->modified = 1;
  txtMarkObjectTextChanged(b);
  // Done before the undo call, which gets the view but not the object and so can find the new
  // barcode only through the selection.
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, b, 0);
  viewInvalidateObject(view, b);
  docUndoSelectionEx(view, kUndoNewObject, 0, 0);
  objReflowAround(d, b);
  return 1;
}

int32_t objCreateBarcodeFromDrag(VIEWSTR* view, int32_t, int32_t) { return objCreateBarcodeByDrag(view); }

int32_t objPaintBarcode(DOCUMENTSTR* d, HDC dc, HDC referenceDc, BARCODESTR* b, RECT* rect, const RECT* clip,
                        int32_t print) {
  if (!d || !b || !rect || !b->text) return 0;
  GXBARCODE copy{};
  objBarcodeToRecord(b, &copy);
  // The record's fonts and colours as the caller set them.
  copy.barColour = objGetColorValue(d, objBarcodeColour(b), print);
  // The setting is a signed 16-bit value; the cast brings an index above 32767 back, so a stored
  // -25536 reads as 40000.
  const int32_t format = static_cast<uint16_t>(objBarcodeCharFormat(b));
  // With the text switched off this stays null, which also rules out the small font and the text
  // drawn here.
  HFONT stored = (b->flags & 1) ? FontOf(d, format) : nullptr;
  copy.textFont = stored;
  if (const CHARFMTSTR* f = FormatAt(d, format)) copy.textColour = objGetColorValue(d, f->color, print);
  // The small font: the format at 90 %, made for this paint only. Adding
  // it to the document's table would change the file by viewing it.
  HFONT small = nullptr;
  if (stored && IsUpcEan(copy.type)) {
    if (const CHARFMTSTR* f = FormatAt(d, format)) {
      CHARFMTSTR smaller = *f;
      smaller.size = static_cast<int16_t>(gxSMulDiv(f->size, 90, 100));
      small = txtCreateFormatFont(d, &smaller, false);
      copy.smallFont = small;
    }
  }
  // A separate string, freed at the end; if the expansion fails, the stored text is painted as it
  // is.
  GXCHAR* expanded = objExpandFields(d, b, b->text, 0);
  if (expanded) copy.text = expanded;
  const bool fields = expanded && std::u16string_view(expanded) != std::u16string_view(b->text);
  // Without a font the painter leaves the text out, so it isn't printed a second time under the
  // bars.
  if (fields) copy.textFont = nullptr;
  int32_t saved = 0;
  RECT textRect{};
  const bool ownText = dc && stored && fields && copy.type != GX_BC_POSTNET;
  if (dc) {
    saved = gxSaveDC(dc);
    if (clip) gxIntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  }
  if (ownText) {
    // The designer prints an expanded text itself, centred under the bars.
    gxSelectFont(dc, stored);
    SIZE size{0, 0};
    gxGetTextExtent(dc, copy.text, -1, &size);
    gxSetTextColor(dc, copy.textColour);
    gxSetTextAlign(dc, 0);
    // Centred, but never left of the rectangle: between 1000 and 3000 a text 600 wide starts at
    // 1700, while one 2400 wide would start at 800 and is moved to 1000.
    const int32_t left = std::max<int32_t>(rect->left, (rect->left + rect->right - size.cx) / 2);
    const int32_t top = std::max<int32_t>(rect->top, rect->bottom - size.cy);
    textRect = RECT{left, top, left + size.cx, top + size.cy};
    // Keeps the bars out of the area where the text will stand.
    gxExcludeClipRect(dc, textRect.left, textRect.top, textRect.right, textRect.bottom + 1);
  }
  const BOOL result = gxPaintBarCode(dc, referenceDc, &copy, rect);
  if (dc) {
    if (ownText && result) {
      // Drops the exclusion, which would otherwise clip away the text itself. The restore also
      // undoes the caller's clip, the font and the colour, so they are set again.
      gxRestoreDC(dc, saved);
      saved = gxSaveDC(dc);
      if (clip) gxIntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
      gxSelectFont(dc, stored);
      gxSetTextColor(dc, copy.textColour);
      gxSetTextAlign(dc, 0);
      gxExtTextOut(dc, textRect.left, textRect.top, 4, &textRect, copy.text, -1, nullptr);
    }
    gxRestoreDC(dc, saved);
  }
  // Freed only now, because the record's text pointed at this string through both the painter and
  // the text output.
  if (expanded) vmFree(expanded);
  if (small) gxDeleteFont(small);
  return result;
}

int32_t objDrawBarcode(DOCUMENTSTR* d, VIEWSTR*, OBJECTSTR* o, HDC dc, uint32_t flags) {
  if (!d || !o || !dc || o->type != OBJ_BARCODE) return 0;
  auto* b = static_cast<BARCODESTR*>(o);
  const int32_t print = (flags & DF_PRINT) ? 1 : 0;
  RECT frame{};
  objGetRotationRect(o, &frame);
  GXROTATEPARAMS old{};
  gxGetDCRotateParams(dc, &old);
  gxRotateDC(dc, b->rotation, frame.left, frame.top, nullptr);
  const int16_t back = b->settings[8], content = b->settings[9];
  HDC target = dc;
  BOOL backMade = FALSE, barsMade = FALSE;
  if (back || content) target = gxBeginCosmeticDC(dc, &frame, 3, &backMade);
  objDrawBox(d, target, frame.left, frame.top, frame.right, frame.bottom, nullptr, &b->shade, print);
  // Opened after the box is drawn, so that the transparency of the bars doesn't apply to the
  // background.
  if (backMade) target = gxBeginCosmeticDC(target, &frame, content < 0 ? 9 : 6, &barsMade);
  RECT bars{frame.left + b->insets[0], frame.top + b->insets[1], frame.right - b->insets[2],
            frame.bottom - b->insets[3]};
  // Insets can use up a small frame; then only the box is drawn.
  if (bars.right > bars.left && bars.bottom > bars.top)
    objPaintBarcode(d, target, prnMeasuringContext(), b, &bars, &frame, print);
  // The layers are closed in reverse order, as ending the inner one gives back the context that
  // the outer one needs.
  if (barsMade) {
    GXCOSMETICDCEX rec{};
    rec.alpha = objTransparencyAlpha(content);
    target = gxEndCosmeticDCEx(target, &rec);
  }
  if (backMade) {
    GXCOSMETICDCEX rec{};
    rec.alpha = objTransparencyAlpha(back);
    gxEndCosmeticDCEx(target, &rec);
  }
  gxSetDCRotateParams(dc, &old);
  return 0;
}

int32_t objBarcodeFitSize(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (!d || !o || o->type != OBJ_BARCODE) return 0;
  auto* b = static_cast<BARCODESTR*>(o);
  if (b->settings[0] != GX_BC_POSTNET) return 0;
  RECT content{};
  objGetRotationRect(o, &content);
  RECT bars{content.left + b->insets[0], content.top + b->insets[1], content.right - b->insets[2],
            content.bottom - b->insets[3]};
  // With no device context nothing is drawn, and the painter leaves the symbol's size in bars.
  if (!objPaintBarcode(d, nullptr, prnMeasuringContext(), b, &bars, nullptr, 1)) return 0;
  const int32_t w = bars.right - bars.left + b->insets[0] + b->insets[2];
  const int32_t h = bars.bottom - bars.top + b->insets[1] + b->insets[3];
  if (w == content.right - content.left && h == content.bottom - content.top) return 0;
  // The content keeps its top left corner, about which the object turns.
  const RECT fresh{content.left, content.top, content.left + w, content.top + h};
  // The rotation is in hundredths of a degree: 9000 gives pi / 2.
  const double a = b->rotation * 3.14159265358979323846 / 18000.0;
  const double dx = w / 2.0, dy = h / 2.0;
  // The new centre is half the size, turned about the top left corner. For 2000 by 400 at 90
  // degrees it lies 200 to the left of the corner and 1000 below it.
  const POINT centre{content.left + static_cast<int32_t>(std::lround(dx * std::cos(a) - dy * std::sin(a))),
                     content.top + static_cast<int32_t>(std::lround(dx * std::sin(a) + dy * std::cos(a)))};
  objSetRotatedRect(o, &fresh, centre);
  return 0;
}

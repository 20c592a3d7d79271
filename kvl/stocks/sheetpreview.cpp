// Sheet previews and the label hit test. The geometry of a drawing comes
// either from a stock loaded from the preview's location (with its paper
// and part colours and its artwork) or from a layout's sheet and parts;
// drawing and hit testing share one computation of where each sheet band
// and label lies, so a click finds exactly what was drawn.
#include "stocks/sheetpreview.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "doc/catentry.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdiclip.h"
#include "gxwin/gxwin.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// The font of the feed captions, borrowed from whoever called stkSetPreviewFont. Nothing here
// deletes it, so it must stay valid while previews are drawn; while it is null, DrawCaption uses
// the font already selected in the context.
HFONT g_previewFont = nullptr;

constexpr COLORREF kBlack = 0;

// Takes the bytes in the order blue, green, red but puts red in the low byte, as a COLORREF needs:
// Rgb(0x10, 0x20, 0x30) gives 0x102030. Swapping two arguments compiles silently and swaps the
// colours.
COLORREF Rgb(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}

// What one part contributes to the drawing.
struct PartLook {
  int32_t labels = 0;
  SIZE extent{0, 0};  // the label's width and height, not exchanged
  int32_t holeSize = 0, holeBleed = 0;
  // 1 to 4 from the stock's part flags, 0 when none is set or the part comes from a layout. Kind 3
  // gets no fill of its own when drawn.
  int32_t kind = 0;
  bool disc = false, noOutline = false;
  // Stays false for a layout's parts, so these have no fill brush of their own and are filled only
  // if the callback supplies one.
  bool hasColour = false;
  uint8_t blue = 255, green = 255, red = 255;
  LABELARTREFSTR art{};
  bool hasArt = false;
};

// The sheet being previewed: its geometry and, with a stock, its looks.
struct Source {
  const SHEETLAYOUTSTR* sheet = nullptr;
  const LABELPARTSTR* parts = nullptr;
  // Bytes from one part to the next, not a count of elements: a layout may keep its LABELPARTSTR
  // inside a larger record, so the parts must not be indexed as a plain array.
  int32_t stride = 0;
  int32_t partCount = 0;
  // The size of one sheet in stock units. Several sheets are drawn stacked downwards, so the
  // drawing as a whole is height times sheets high.
  int32_t width = 0, height = 0, sheets = 1;
  bool landscape = false;
  // Also tells the destructor that stock and ownSheet have to be freed, so it may be set only when
  // both were built.
  bool stockLoaded = false;
  uint8_t paperBlue = 255, paperGreen = 255, paperRed = 255;
  LABELARTREFSTR sheetArt{};
  bool hasSheetArt = false;
  // Owned when loaded from a location.
  LABELSTOCKSTR stock{};
  SHEETLAYOUTSTR ownSheet{};
  LABELPARTSTR ownParts[STK_MAX_ITEMS] = {};

  // A source cannot be copied: sheet, parts and appearParts may point into the object itself or
  // its loaded stock, and a copy would free the same stock twice.
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (stockLoaded) {
      stkFreeSheetLayout(&ownSheet);
      stkFreeStock(&stock);
    }
  }

  // Gathers the look of part i, which must be below partCount. Counts, size and hole come from the
  // geometry in both cases; flags, colour and artwork come from the stock's tables when one is
  // loaded, while a layout's part has just the two flags of its geometry.
  PartLook Part(int32_t i) {
    PartLook look;
    look.labels = stkPartLabelCount(sheet, parts, i, stride);
    const auto* g = reinterpret_cast<const LABELPARTSTR*>(reinterpret_cast<const uint8_t*>(parts) +
                                                          static_cast<int64_t>(stride) * i);
    look.extent = SIZE{g->width, g->height};
    stkPartCentreHole(sheet, parts, i, stride, &look.holeSize, &look.holeBleed);
    if (!stockLoaded) {
      look.disc = (g->flags & GEO_DISC) != 0;
      look.noOutline = (g->flags & GEO_NO_OUTLINE) != 0;
      return look;
    }
    const uint32_t f = stkPartFlags(&stock, i);
    look.disc = (f & STK_PART_DISC) != 0;
    look.noOutline = (f & STK_PART_NO_OUTLINE) != 0;
    // When several kind bits are set the highest wins, so a part with both the kind 2 and the kind
    // 3 bit counts as 3.
    look.kind = (f & STK_PART_KIND4) ? 4 : (f & STK_PART_KIND3) ? 3 : (f & STK_PART_KIND2) ? 2 : (f & STK_PART_KIND1) ? 1 : 0;
    const STKAPPEARPART ap = stkReadAppearPart(appearParts + STK_APPEAR_PART_BYTES * static_cast<uint32_t>(i));
    look.hasColour = true;
    // A part whose colour bytes are all 0 has no colour of its own: it is
    // white, as installing the stock in a layout makes it.
    const bool unset = ap.blue == 0 && ap.green == 0 && ap.red == 0;
    look.blue = unset ? 255 : ap.blue;
    look.green = unset ? 255 : ap.green;
    look.red = unset ? 255 : ap.red;
    if (file) look.hasArt = stkSetArtRef(&look.art, file, ap.art) != 0;
    return look;
  }

  LABELSTOCKFILESTR* file = nullptr;
  const uint8_t* appearParts = nullptr;
};

// Sets the source up from the preview's location, or from the layout.
// false when nothing can be drawn (a location that does not load, a layout
// sheet without parts); *empty when only the background is filled.
bool Prepare(SHEETPREVIEWSTR* p, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts, int32_t stride,
             Source* src, bool* empty) {
  *empty = false;
  // A location takes precedence: when the preview has one, the layout's sheet and parts passed in
  // are ignored.
  if (p->location) {
    if (stkLoadStock(p->owner, p->file, p->location, &src->stock) != 1) return false;
    if (!stkBuildSheetLayout(nullptr, &src->stock, &src->ownSheet, src->ownParts)) {
      // stockLoaded is not set yet, so the destructor would not free the stock on this path.
      stkFreeStock(&src->stock);
      return false;
    }
    src->stockLoaded = true;
    LABELSTOCKSTR& s = src->stock;
    const LABELSTOCKLOCSTR* loc = p->location;
    // An index past the stock's appearances falls back to the first: with 3 appearances, 0 to 2
    // are kept and 3 becomes 0. A location of kind STKLOC_FILE uses the first in any case.
    const int32_t appearance = (loc->kind == STKLOC_FILE || loc->appearance >= s.appearances) ? 0 : loc->appearance;
    const uint8_t* app = s.tables + static_cast<uint32_t>(appearance) * s.appearanceSize;
    src->appearParts = app + STK_APPEAR_HEAD_BYTES;
    const STKAPPEARHEAD head = stkReadAppearHead(app);
    src->paperBlue = head.blue;
    src->paperGreen = head.green;
    src->paperRed = head.red;
    src->file = p->file;
    if (p->file) src->hasSheetArt = stkSetArtRef(&src->sheetArt, p->file, head.art) != 0;
    src->sheet = &src->ownSheet;
    src->parts = src->ownParts;
    src->stride = sizeof(LABELPARTSTR);
    // Limited to the size of ownParts, since the drawing and hit loops index the parts up to this
    // count.
    src->partCount = static_cast<int32_t>(std::min<uint32_t>(src->ownSheet.blocks, STK_MAX_ITEMS));
    // A quick-start stock shows its first part alone, however many blocks its sheet has.
    if (stkIsQuickStart(&s)) src->partCount = std::min(src->partCount, 1);
    // Lets the callback look at the loaded stock. It points into the caller's local Source, so
    // Draw and Hit set it back to null before that Source is destroyed.
    p->stock = &src->stock;
  } else if (layoutSheet) {
    if (!parts) return false;
    src->sheet = layoutSheet;
    src->parts = parts;
    src->stride = stride > 0 ? stride : static_cast<int32_t>(sizeof(LABELPARTSTR));
    src->partCount = static_cast<int32_t>(std::min<uint32_t>(layoutSheet->blocks, STK_MAX_ITEMS));
  } else {
    *empty = true;
    return true;
  }
  // The limits on size and sheet count belong together: at most 33554431 units times at most 64
  // sheets is 2147483584, which still fits 32 bits. Raising one means lowering the other.
  src->width = static_cast<int32_t>(std::min<uint32_t>(src->sheet->pageWidth, INT32_MAX / 64));
  src->height = static_cast<int32_t>(std::min<uint32_t>(src->sheet->pageHeight, INT32_MAX / 64));
  // A sheet count of 0 is taken as 1, so there is at least one band to draw.
  src->sheets = static_cast<int32_t>(std::clamp<uint32_t>(src->sheet->sheets, 1, 64));
  src->landscape = (src->sheet->flags & 1) != 0;
  return src->width > 0 && src->height > 0;
}

// The frame of one drawing: where the sheet goes on the caller's context
// and how it is turned.
struct Frame {
  int32_t orientation = 0;  // 0 portrait feed, 1 and 2 sideways
  bool turned = false;      // drawn turned by 90 degrees
  RECT inner{};             // the caller's rectangle after margins and caption room
  RECT logical{};           // the rectangle in the drawing's own (possibly turned) units
  RECT fitted{};
  // Stock units per 32 pixels, so a larger scale makes a smaller drawing: at 64, a length of 200
  // units is drawn 100 pixels long. It is at least 1 because lengths are divided by it.
  int32_t scale = 1;
  int32_t bandHeight = 0;
};

// Asks the screen, not the context being drawn on, so drawing and hit testing reserve the same
// caption room even when the hit test has no context. Without a usable answer it assumes 96.
int32_t ScreenDpiY() {
  HDC screen = gxGetScreenDC();
  const int32_t dpi = screen ? gxGetDeviceCaps(screen, GX_LOGPIXELSY) : 0;
  if (screen) gxReleaseDC(HWND(), screen);
  return dpi > 0 ? dpi : 96;
}

// Works out the placement from the rectangle, the margins, the source and the options alone. A hit
// test must therefore pass the same rectangle, margins and options as the drawing did, or its
// labels lie elsewhere.
Frame MakeFrame(const SHEETPREVIEWSTR* p, const Source& src, uint32_t options) {
  Frame f;
  f.inner = RECT{p->rect.left + p->marginX, p->rect.top + p->marginY, p->rect.right - p->marginX,
                 p->rect.bottom - p->marginY};
  if (options & (PREVIEW_FEED_CAPTION | PREVIEW_FEED_TURN | PREVIEW_FEED_ARROWS))
    f.orientation = prnSheetFeedOrientation(src.landscape ? 1 : 0, src.width,
                                            static_cast<int32_t>(std::min<int64_t>(
                                                static_cast<int64_t>(src.height) * src.sheets, INT32_MAX)));
  if (options & (PREVIEW_FEED_CAPTION | PREVIEW_FEED_TURN)) {
    // A quarter inch is taken off both top and bottom, 24 pixels each at 96 dpi. This happens even
    // when the orientation turns out to be 0 and no caption is drawn.
    const int32_t quarter = ScreenDpiY() / 4;
    f.inner.top += quarter;
    f.inner.bottom -= quarter;
  }
  const int32_t width = f.inner.right - f.inner.left, height = f.inner.bottom - f.inner.top;
  // The caption option wins over turning: with it the sheet stays upright and the text alone tells
  // the feed. The orientation is 0 unless one of the feed options asked for it.
  f.turned = !(options & PREVIEW_FEED_CAPTION) && f.orientation != 0;
  // Turned, width and height change places and y runs below zero. For an inner area 300 wide and
  // 200 high the rectangle is (0, -300) to (200, 0), and ToCaller takes these corners to (300, 0)
  // and (0, 200), the area's top right and bottom left.
  f.logical = f.turned ? RECT{0, -width, height, 0} : RECT{0, 0, width, height};
  f.fitted = f.logical;
  const SIZE extent{src.width, static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(src.height) * src.sheets,
                                                                      INT32_MAX))};
  f.scale = stkFitPreviewScale(&f.fitted, extent);
  // One sheet's height is scaled by itself, so the bands are equally high and meet without gaps.
  f.bandHeight = gxSMulDiv(src.height, 32, f.scale);
  return f;
}

// A length in stock units as drawn.
int32_t Scaled(int32_t v, int32_t scale) { return gxSMulDiv(v, 32, scale); }

// The drawing's own units back to the caller's device units.
POINT ToCaller(const Frame& f, POINT q) {
  // Turns first and then adds the inner corner; FromCaller undoes the two steps in the opposite
  // order.
  if (f.turned) q = POINT{-q.y, q.x};
  return POINT{q.x + f.inner.left, q.y + f.inner.top};
}
// A device pixel to the drawing's pixel it shows: turned, the pixel whose
// centre maps onto the device pixel's centre.
POINT FromCaller(const Frame& f, POINT q) {
  q = POINT{q.x - f.inner.left, q.y - f.inner.top};
  // The -1 is needed because a pixel covers the span from its coordinate to the next. Device
  // column 0 comes from drawing row -1, which spans -1 to 0; without the correction, clicks would
  // land one row off.
  return f.turned ? POINT{q.y, -q.x - 1} : q;
}

// The band of a sheet counted from 0, in the drawing's own units; sheet 2 starts two band heights
// below the top of the fitted rectangle.
RECT Band(const Frame& f, int32_t sheet) {
  const int32_t top = f.fitted.top + sheet * f.bandHeight;
  return RECT{f.fitted.left, top, f.fitted.right, top + f.bandHeight};
}

// Gives a label's rectangle in the drawing's units and its rotation. Draw and Hit both call it,
// which keeps clicks and drawing in step, so any change of placement belongs here.
RECT LabelRect(const Frame& f, const Source& src, const RECT& band, int32_t part, const PartLook& look,
               int32_t label, int32_t* angle) {
  POINT at{0, 0};
  int32_t rotation = 0;
  stkLabelPosition(src.sheet, src.parts, part, src.stride, label, 0, &at, &rotation);
  *angle = rotation;
  // A label on its side takes up its height across and its width down: 200 by 100 units at 90
  // degrees and scale 64 becomes 50 pixels wide and 100 high. The extent itself stays unexchanged
  // for the artwork calls, which get the angle separately.
  const bool swap = rotation == 90 || rotation == 270;
  const int32_t w = Scaled(swap ? look.extent.cy : look.extent.cx, f.scale);
  const int32_t h = Scaled(swap ? look.extent.cx : look.extent.cy, f.scale);
  // The position is scaled apart from the size, so labels of one part and rotation have the same
  // pixel size wherever they lie on the sheet.
  const int32_t left = Scaled(at.x, f.scale) + band.left, top = Scaled(at.y, f.scale) + band.top;
  return RECT{left, top, left + w, top + h};
}

// The fallback is used when the string resource gives no text, so a caption is never blank for
// want of a resource.
std::u16string LoadText(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[128] = {};
  return gxLoadString(nullptr, id, buffer, 128) > 0 ? std::u16string(buffer) : std::u16string(fallback);
}

// Must run before Draw moves the origin and turns the context, because its coordinates are the
// caller's. It is called for orientations 1 and 2 only, hence the plain choice between two texts.
void DrawCaption(HDC dc, const Frame& f) {
  const std::u16string text = f.orientation == 1 ? LoadText(IDS_FEED_LANDSCAPE, u"Landscape")
                                                 : LoadText(IDS_FEED_REVERSE_LANDSCAPE, u"Reverse Landscape");
  const int32_t saved = gxSaveDC(dc);
  if (g_previewFont) gxSelectFont(dc, g_previewFont);
  gxSetTextColor(dc, kBlack);
  gxSetTextAlign(dc, 6);
  const int32_t x = (f.inner.left + f.inner.right) / 2;
  // An eighth of an inch below the inner area, which lies within the quarter inch that MakeFrame
  // kept free: 12 of 24 pixels at 96 dpi.
  const int32_t y = f.inner.bottom + ScreenDpiY() / 8;
  gxExtTextOut(dc, x, y, 0, nullptr, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
  gxRestoreDC(dc, saved);
}

// Puts three arrows at the quarter points of one edge, for example at 50, 100 and 150 of a width
// of 200. They point out over the top for orientation 0, the left for 1 and the right otherwise.
// The coordinates are the drawing's own, so the context must still be turned.
void DrawArrows(HDC dc, const Frame& f, HPEN pen) {
  const RECT& r = f.fitted;
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  for (int32_t k = 1; k <= 3; ++k) {
    if (f.orientation == 0) {
      const int32_t x = width * k / 4 + r.left;
      stkDrawFeedArrow(dc, POINT{x, r.top + 7}, POINT{x, r.top + 1}, pen);
    } else if (f.orientation == 1) {
      const int32_t y = height * k / 4 + r.top;
      stkDrawFeedArrow(dc, POINT{r.left + 7, y}, POINT{r.left + 1, y}, pen);
    } else {
      const int32_t y = height * k / 4 + r.top;
      // The right edge is exclusive, so 8 and 2 here leave the same gap to the edge as 7 and 1 do
      // on the left.
      stkDrawFeedArrow(dc, POINT{r.right - 8, y}, POINT{r.right - 2, y}, pen);
    }
  }
}

// The label-shape outline a stock's part artwork gives (a disc cut straight
// at its sides, a label without an outline of its own), in the drawing's
// units; false when the part has none.
bool ShapeOutline(const Source& src, const PartLook& look, const RECT& r, int32_t angle, std::vector<POINT>* points) {
  if (!src.stockLoaded || !look.hasArt) return false;
  // Room for 1024 points, with the size passed along so that the call knows the limit. Afterwards
  // the vector is cut to the points received, and callers may rely on its size.
  points->assign(1024, POINT{});
  int32_t count = 0;
  // A cut disc's outline lies under the design (not over it, as the
  // outline of a part without an outline of its own does).
  if (stkArtPolygon(&look.art, &r, look.extent, 0, look.noOutline ? 4 : -1, 0, angle, STK_ART_OUTLINE_SHAPE,
                    points->data(), &count,
                    static_cast<int32_t>(points->size())) != 0 ||
      count < 3)
    return false;
  points->resize(static_cast<size_t>(count));
  return true;
}

void FillLabel(HDC dc, const Source& src, const PartLook& look, const RECT& r, int32_t angle, HBRUSH brush) {
  const int32_t saved = gxSaveDC(dc);
  // The hole is clipped out before any filling, so that whichever fill follows leaves it open. The
  // saved context brings the caller's clipping back at the end.
  stkClipCentreHole(dc, &r, look.extent, look.holeSize, look.holeBleed, 1, 0, angle, 1);
  bool filled = false;
  // A label with a shape of its own (no outline, or a disc cut at its
  // sides) is filled inside that shape rather than its rectangle's.
  if ((look.noOutline || look.disc) && src.stockLoaded && look.hasArt) {
    // When the artwork yields no region, filled stays false and the label gets the plain ellipse
    // or rectangle below.
    if (HRGN region = stkArtPolygonRegion(&look.art, dc, &r, look.extent, 0, look.noOutline ? 4 : -1, 0, angle)) {
      gxExtSelectClipRgn(dc, region, GX_RGN_AND);
      gxFillRect(dc, &r, brush);
      gxDeleteRgn(region);
      filled = true;
    }
  }
  if (!filled) {
    if (look.disc) {
      HBRUSH old = gxSelectBrush(dc, brush);
      HPEN oldPen = gxSelectPen(dc, gxGetStockPen(26));
      gxEllipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
      gxSelectPen(dc, oldPen);
      gxSelectBrush(dc, old);
    } else {
      gxFillRect(dc, &r, brush);
    }
  }
  gxRestoreDC(dc, saved);
}

// Draws one label from the bottom up: fill, first artwork pass, centre hole, outline, second
// artwork pass. The order matters, since each step covers the ones before it.
void DrawLabel(SHEETPREVIEWSTR* p, const Source& src, const PartLook& look, const RECT& r, int32_t angle,
               uint32_t options) {
  HDC dc = p->dc;
  const bool art = (options & PREVIEW_ARTWORK) && src.stockLoaded;
  HBRUSH own = nullptr;
  if (!(options & PREVIEW_NO_FILL) && look.kind != 3 && look.hasColour)
    own = stkLabelBrush(look.blue, look.green, look.red);
  // The defaults are set afresh for each label before the callback is asked, so what it changed
  // for one label does not carry over to the next.
  p->labelBrush = own;
  p->outlinePen = gxGetStockPen(27);
  p->frameBrush = look.noOutline ? nullptr : gxGetStockBrush(16);
  p->artColour = 0;
  bool fill = true;
  if (p->callback) {
    // A result of 0 suppresses the fill only; hole, outline and artwork are still drawn. Both
    // calls come before any painting, and the brushes, pen and colour they leave in the preview
    // are the ones used below.
    fill = p->callback(p, PREVIEW_EVENT_FILL, 0) != 0;
    p->callback(p, PREVIEW_EVENT_FILLED, 0);
  }
  if (fill && p->labelBrush) FillLabel(dc, src, look, r, angle, p->labelBrush);
  if (own) gxDeleteBrush(own);  // the callback's brushes stay the caller's
  // The brush may just have been deleted, so the preview must not keep its handle.
  p->labelBrush = nullptr;
  if (art && look.hasArt) stkDrawArt(&look.art, dc, &r, look.extent, 0, 0, 0, p->artColour, angle);
  stkDrawCentreHole(dc, &r, look.extent, look.holeSize, look.holeBleed, p->outlinePen, nullptr, 1, angle);
  std::vector<POINT> shape;
  // A part without an outline goes without one only when artwork is drawn. Otherwise a disc still
  // gets its ellipse, and another shape gets a frame only if the callback set frameBrush, which
  // starts as null for it.
  if (p->outlinePen && !(look.noOutline && art)) {
    if (look.disc && ShapeOutline(src, look, r, angle, &shape)) {
      HPEN old = gxSelectPen(dc, p->outlinePen);
      // The brush is taken out so that the outline does not paint over the fill already there.
      HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
      gxPolygon(dc, shape.data(), static_cast<int32_t>(shape.size()));
      gxSelectBrush(dc, oldBrush);
      gxSelectPen(dc, old);
    } else if (look.disc) {
      HPEN old = gxSelectPen(dc, p->outlinePen);
      HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
      gxEllipse(dc, r.left, r.top, r.right, r.bottom);
      gxSelectBrush(dc, oldBrush);
      gxSelectPen(dc, old);
    } else if (p->frameBrush) {
      gxFrame(dc, &r, 1, 1, p->frameBrush);
    }
  }
  if (art && look.hasArt) stkDrawArt(&look.art, dc, &r, look.extent, 0, 4, 0, p->artColour, angle);
}

// Marks the label's top left pixel even if the scaled rectangle came out empty, so tiny labels do
// not vanish. The fill events are not sent, and the preview's brushes and pens are not used.
void DrawTinyLabel(SHEETPREVIEWSTR* p, const PartLook& look, const RECT& r, uint32_t options) {
  const RECT dot{r.left, r.top, r.left + 1, r.top + 1};
  if (!look.noOutline) {
    gxFillRect(p->dc, &dot, gxGetStockBrush(16));
  } else if (!(options & PREVIEW_NO_FILL) && look.kind != 3 && look.hasColour) {
    HBRUSH brush = stkLabelBrush(look.blue, look.green, look.red);
    gxFillRect(p->dc, &dot, brush);
    gxDeleteBrush(brush);
  }
}

// Sets up source and frame, then paints sheet by sheet and part by part, keeping sheet, part and
// label in the preview current for the callback. The result is 0 on every path, so it tells
// nothing about whether something was drawn.
int32_t Draw(SHEETPREVIEWSTR* p, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts, int32_t stride,
             uint32_t options) {
  if (!p || !p->dc) return 0;
  Source src;
  bool empty = false;
  if (!Prepare(p, layoutSheet, parts, stride, &src, &empty)) {
    p->stock = nullptr;
    return 0;
  }
  HDC dc = p->dc;
  // Comes after Prepare, so a location that fails to load leaves the area untouched, while a
  // preview with neither location nor layout still gets its background.
  if (p->background) gxFillRect(dc, &p->rect, p->background);
  if (empty) return 0;
  const Frame f = MakeFrame(p, src, options);
  if ((options & (PREVIEW_FEED_CAPTION | PREVIEW_FEED_TURN)) && f.orientation != 0) DrawCaption(dc, f);
  POINT oldOrigin{};
  // From here on coordinates are relative to the inner corner. Origin and rotation are remembered
  // because both have to be put back before returning.
  gxSetViewportOrg(dc, f.inner.left, f.inner.top, &oldOrigin);
  GXROTATEPARAMS oldRotation{};
  gxGetDCRotateParams(dc, &oldRotation);
  if (f.turned) gxRotateDC(dc, 9000, 0, 0, nullptr);
  const bool art = (options & PREVIEW_ARTWORK) && src.stockLoaded;
  const SIZE sheetExtent{src.width, src.height};
  for (int32_t sheet = 0; sheet < src.sheets; ++sheet) {
    p->sheet = sheet;
    const RECT band = Band(f, sheet);
    HBRUSH paper = stkLabelBrush(src.paperBlue, src.paperGreen, src.paperRed);
    gxFillRect(dc, &band, paper);
    gxDeleteBrush(paper);
    POINT a = ToCaller(f, POINT{band.left, band.top}), b = ToCaller(f, POINT{band.right, band.bottom});
    // The sheet's rectangle in the caller's units. Turning swaps which corner is which, so the
    // smaller and larger values are sorted out: with the inner corner at (10, 10), a turned band
    // (0, -300) to (200, 0) becomes (10, 10) to (310, 210).
    p->drawn = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    gxFrame(dc, &band, 1, 1, gxGetStockBrush(16));
    if (art && src.hasSheetArt) stkDrawArt(&src.sheetArt, dc, &band, sheetExtent, 0, 0, 0, 0, 0);
    for (int32_t part = 0; part < src.partCount; ++part) {
      p->part = part;
      // A result of 0 skips the whole part. Asking first also saves building the look of a part
      // that is not drawn.
      if (p->callback && !p->callback(p, PREVIEW_EVENT_PART, part)) continue;
      const PartLook look = src.Part(part);
      for (int32_t label = 0; label < look.labels; ++label) {
        p->label = label;
        int32_t angle = 0;
        const RECT r = LabelRect(f, src, band, part, look, label, &angle);
        // Both sides must be that small: a label 1 pixel wide and 40 high is still drawn in full.
        if (r.right - r.left <= 1 && r.bottom - r.top <= 1) {
          // A label of a pixel or less shows as that pixel: its outline's
          // black, or its fill for a part without an outline.
          DrawTinyLabel(p, look, r, options);
          continue;
        }
        DrawLabel(p, src, look, r, angle, options);
      }
    }
    if (art && src.hasSheetArt) stkDrawArt(&src.sheetArt, dc, &band, sheetExtent, 0, 4, 0, 0, 0);
  }
  // The arrows use the fitted rectangle, so they have to be drawn before rotation and origin are
  // restored.
  if (options & PREVIEW_FEED_ARROWS) DrawArrows(dc, f, p->arrowPen ? p->arrowPen : gxGetStockPen(27));
  gxSetDCRotateParams(dc, &oldRotation);
  gxSetViewportOrg(dc, oldOrigin.x, oldOrigin.y, nullptr);
  p->stock = nullptr;
  return 0;
}

// Tests a range that excludes its upper end, widened by t on both sides: for 10 to 20, a tolerance
// of 0 accepts 10 to 19 and a tolerance of 2 accepts 8 to 21.
bool Within(int32_t v, int32_t low, int32_t high, int32_t t) { return v + t >= low && v - t < high; }

// Finds the label under a point given in the caller's units. On 1 the preview's sheet, part and
// label name it; on 0 they mean nothing, since the search writes sheet and part as it goes. Where
// labels overlap, the first in sheet, part and label order wins.
int32_t Hit(SHEETPREVIEWSTR* p, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts, int32_t stride,
            uint32_t options, POINT point) {
  if (!p) return 0;
  Source src;
  bool empty = false;
  if (!Prepare(p, layoutSheet, parts, stride, &src, &empty) || empty) {
    p->stock = nullptr;
    return 0;
  }
  const Frame f = MakeFrame(p, src, options);
  const POINT q = FromCaller(f, point);
  // The second pass's tolerance: 2 device units in the context's units.
  const int32_t wide = p->dc ? std::abs(gxDdxToLdx(p->dc, 2)) : 2;
  // The exact pass runs over all sheets before the tolerant one starts, so a label that contains
  // the point beats an earlier one that is merely close to it.
  for (const int32_t t : {0, wide}) {
    for (int32_t sheet = 0; sheet < src.sheets; ++sheet) {
      const RECT band = Band(f, sheet);
      if (!Within(q.x, band.left, band.right, t) || !Within(q.y, band.top, band.bottom, t)) continue;
      for (int32_t part = 0; part < src.partCount; ++part) {
        p->part = part;
        p->sheet = sheet;
        // The same question as when drawing, so parts the callback hides cannot be hit. It may be
        // asked more than once per part, as the search can pass over a sheet twice.
        if (p->callback && !p->callback(p, PREVIEW_EVENT_PART, part)) continue;
        const PartLook look = src.Part(part);
        for (int32_t label = 0; label < look.labels; ++label) {
          int32_t angle = 0;
          const RECT r = LabelRect(f, src, band, part, look, label, &angle);
          if (!Within(q.x, r.left, r.right, t) || !Within(q.y, r.top, r.bottom, t)) continue;
          if (look.disc) {
            const int64_t radius = (r.right - r.left) / 2;
            const int64_t dx = q.x - (r.left + radius), dy = q.y - (r.top + radius);
            // Compares squares to avoid a root, in 64 bits so they cannot overflow. With radius
            // 20, a point 15 across and 15 down gives 450: outside the exact 400, but inside the
            // 484 of a tolerance of 2.
            if (dx * dx + dy * dy > (radius + t) * (radius + t)) break;  // the part's later labels are not tried
          }
          p->sheet = sheet;
          p->part = part;
          p->label = label;
          p->stock = nullptr;
          return 1;
        }
      }
    }
  }
  p->stock = nullptr;
  return 0;
}

}  // namespace

void stkSetPreviewFont(HFONT font) { g_previewFont = font; }

// Creates a new brush on each call; the caller has to delete it.
HBRUSH stkLabelBrush(uint8_t blue, uint8_t green, uint8_t red) {
  // A true-colour screen without a palette: the nearest colour is the
  // colour itself.
  GXLOGBRUSH brush{0, Rgb(blue, green, red), 0xFFFFFF, 0};
  return gxCreateBrushIndirect(&brush);
}

// Shrinks the rectangle to the shape of the extent, centred, and returns the scale. On a null
// rectangle or an empty size it returns 1, a harmless divisor, and changes nothing.
int32_t stkFitPreviewScale(RECT* rect, SIZE extent) {
  if (!rect) return 1;
  const int32_t rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  if (rw <= 0 || rh <= 0 || extent.cx <= 0 || extent.cy <= 0) return 1;
  // The larger ratio wins so that both directions fit. For 1200 by 2400 units in 160 by 150 pixels
  // the ratios are 240 and 512; at 512 the sheet is 75 by 150, and left moves in by 42.
  const int32_t s = std::max({gxSMulDiv(extent.cx, 32, rw), gxSMulDiv(extent.cy, 32, rh), 1});
  const int32_t w = gxSMulDiv(extent.cx, 32, s), h = gxSMulDiv(extent.cy, 32, s);
  rect->left += (rw - w) >> 1;
  rect->top += (rh - h) >> 1;
  rect->right = rect->left + w;
  rect->bottom = rect->top + h;
  return s;
}

int32_t stkDrawSheetPreview(SHEETPREVIEWSTR* preview, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts,
                            int32_t partStride, uint32_t options) {
  return Draw(preview, layoutSheet, parts, partStride, options);
}

// Without a layout to fall back on, a preview that has no location gets its background only.
int32_t stkDrawStockSheet(SHEETPREVIEWSTR* preview, uint32_t options) {
  return Draw(preview, nullptr, nullptr, 0, options);
}

int32_t stkHitSheetLabels(SHEETPREVIEWSTR* preview, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts,
                          int32_t partStride, uint32_t options, POINT point) {
  return Hit(preview, layoutSheet, parts, partStride, options, point);
}

int32_t stkHitStockSheet(SHEETPREVIEWSTR* preview, uint32_t options, POINT point) {
  return Hit(preview, nullptr, nullptr, 0, options, point);
}

// Draws an arrow that is exactly vertical or horizontal; anything not vertical is treated as
// horizontal. A null context draws nothing, and the earlier pen is selected again at the end.
void stkDrawFeedArrow(HDC dc, POINT tail, POINT tip, HPEN pen) {
  if (!dc) return;
  HPEN old = gxSelectPen(dc, pen);
  if (tail.x == tip.x) {
    // Half the signed length, so one formula serves both directions. From tail (50, 7) to tip (50,
    // 1) it is -3, and the two barbs end at (47, 4) and (53, 4).
    const int32_t d = (tip.y - tail.y) / 2;
    gxMoveTo(dc, tip.x, tip.y, nullptr);
    gxLineTo(dc, tip.x + d, tip.y - d);
    gxMoveTo(dc, tip.x, tip.y, nullptr);
    gxLineTo(dc, tip.x - d, tip.y - d);
  } else {
    const int32_t d = (tip.x - tail.x) / 2;
    gxMoveTo(dc, tip.x, tip.y, nullptr);
    gxLineTo(dc, tip.x - d, tip.y + d);
    gxMoveTo(dc, tip.x, tip.y, nullptr);
    gxLineTo(dc, tip.x - d, tip.y - d);
  }
  gxMoveTo(dc, tip.x, tip.y, nullptr);
  gxLineTo(dc, tail.x, tail.y);
  gxSelectPen(dc, old);
}

// Draws one artwork over the whole rectangle, without margins or background. A named location
// already says where its artwork is, so no stock is loaded for it; for other kinds the stock is
// loaded just long enough to read the sheet artwork of its appearance.
int32_t stkDrawStockArt(SHEETPREVIEWSTR* preview, uint32_t options) {
  if (!preview || !preview->dc || !preview->location) return 0;
  const LABELSTOCKLOCSTR* loc = preview->location;
  if (loc->kind == STKLOC_EMBEDDED) return 0;
  LABELARTREFSTR ref{};
  if (loc->kind == STKLOC_NAMED) {
    // The location keeps its file's full path and the artwork's offset.
    ref.path = reinterpret_cast<const LABELSTOCKNAMEDLOCSTR*>(loc)->path;
    ref.offset = loc->offset;
  } else {
    LABELSTOCKSTR stock{};
    if (stkLoadStock(preview->owner, preview->file, loc, &stock) != 1) return 0;
    const int32_t appearance = (loc->kind == STKLOC_FILE || loc->appearance >= stock.appearances) ? 0 : loc->appearance;
    const STKAPPEARHEAD head = stkReadAppearHead(stock.tables + static_cast<uint32_t>(appearance) * stock.appearanceSize);
    const bool has = preview->file && stkSetArtRef(&ref, preview->file, head.art) != 0;
    // Freed before the result is looked at, so both outcomes release the stock; from here on only
    // the reference is used.
    stkFreeStock(&stock);
    if (!has) return 0;
  }
  if (!ref.path || !ref.path[0] || ref.offset == 0) return 0;
  const RECT& r = preview->rect;
  const SIZE extent{r.right - r.left, r.bottom - r.top};
  const int32_t role = (options & PREVIEW_PICTURE) ? 0x80 : 0x40;
  return stkDrawArt(&ref, preview->dc, &r, extent, role, -1, 0, 0, 0);
}

// Named locations go to the artwork drawing whatever the options say, and the picture option sends
// the other kinds there too; the rest are drawn as sheets.
int32_t stkDrawStockPreview(SHEETPREVIEWSTR* preview, uint32_t options) {
  if (!preview) return 0;
  const bool named = preview->location && preview->location->kind == STKLOC_NAMED;
  if (named || (options & PREVIEW_PICTURE)) return stkDrawStockArt(preview, options);
  return stkDrawStockSheet(preview, options);
}

// Paints a list item through a zeroed preview, which means no callback and no location of its own.
// Online entries return 0 with nothing painted, not even the background.
int32_t winDrawStockPreviewItem(intptr_t, const DRAWITEMSTRUCT* item, const CATENTRYSTR* entry) {
  if (!item || !item->hDC || !entry || entry->kind == CATENTRY_ONLINE) return 0;
  SHEETPREVIEWSTR preview{};
  preview.dc = item->hDC;
  preview.rect = item->rcItem;
  preview.marginX = preview.marginY = 5;
  preview.background = gxGetStockBrush(9);
  return stkPreviewEntry(&preview, entry, PREVIEW_ARTWORK);
}

int32_t stkPreviewEntry(SHEETPREVIEWSTR* preview, const CATENTRYSTR* entry, uint32_t options) {
  if (!preview) return 0;
  bool background = !entry;
  // The kind has to be tested first, because only a user entry may be read as a
  // CATTEMPLATEENTRYSTR. One with designs gets just the background here and returns 1.
  if (entry && entry->kind == CATENTRY_USER &&
      reinterpret_cast<const CATTEMPLATEENTRYSTR*>(entry)->hasDesigns)
    background = true;
  if (background) {
    if (preview->background && preview->dc) gxFillRect(preview->dc, &preview->rect, preview->background);
    return entry ? 1 : 0;
  }
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkLocateCatalogueEntry(entry, &file);
  if (!loc) {
    if (preview->background && preview->dc) gxFillRect(preview->dc, &preview->rect, preview->background);
    return 0;
  }
  // The entry's location and file are only lent to the preview for this one drawing. The caller's
  // own are put back before the location is released, so the preview never holds a released one.
  LABELSTOCKLOCSTR* savedLoc = preview->location;
  LABELSTOCKFILESTR* savedFile = preview->file;
  preview->location = loc;
  preview->file = file;
  const int32_t result = stkDrawStockPreview(preview, options);
  preview->location = savedLoc;
  preview->file = savedFile;
  stkReleaseLoc(loc);
  return result;
}

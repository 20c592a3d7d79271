// Label geometry: label counts, positions and turns, page indexes of design
// sides, extents with and without margins, over a layout of the layout set
// or a loaded stock record (through a temporary sheet layout).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gxmemman/arith.h"
#include "gxmemman/regvalue.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/customstock.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Block geometries lie inside BLOCKDEFSTR records, so stepping by the record size from the first
// geometry[0] reaches the geometry[0] of each following block.
constexpr int32_t kBlockStride = static_cast<int32_t>(sizeof(BLOCKDEFSTR));

// Null for an item outside the sheet, and for every item of a sheet that claims more than 25. The
// other functions rely on this null instead of checking the index themselves.
const LABELPARTSTR* Item(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride) {
  if (!sheet || !items || item < 0 || static_cast<uint32_t>(item) >= sheet->items || sheet->items > 25) return nullptr;
  return reinterpret_cast<const LABELPARTSTR*>(reinterpret_cast<const uint8_t*>(items) +
                                               static_cast<int64_t>(stride) * item);
}

bool Hidden(const LABELPARTSTR* g) { return (g->flags & (GEO_HIDDEN | GEO_HIDDEN_BLOCK)) != 0; }

// The next item of a chain, or null at its end (a link outside the items or
// a loop longer than the item count ends it too).
const LABELPARTSTR* Next(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, const LABELPARTSTR* g,
                         int32_t stride, int32_t* steps) {
  // steps must start at 0 and be kept by the caller for the whole walk, since it is what ends a
  // loop of links. Item 0 can start a chain but not be linked to, because a next of 0 means the
  // end.
  if (g->next <= 0 || ++*steps > static_cast<int32_t>(sheet->items)) return nullptr;
  return Item(sheet, items, g->next, stride);
}

// A layout's sheet layout and block-definition geometries.
bool Layout(LAYOUTSETSTR* set, int32_t n, const SHEETLAYOUTSTR** sheet, const LABELPARTSTR** items) {
  // On false the two out pointers are left unset, so callers must not read them.
  if (!set || n < 0 || n >= set->layoutCount || !set->layouts[n].blockDefs) return false;
  *sheet = &set->layouts[n].sheet[0];
  *items = &set->layouts[n].blockDefs[0].geometry[0];
  return true;
}

// A temporary sheet layout of a loaded record.
struct TempLayout {
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  bool ok = false;
  // The destructor frees the sheet whether or not the build succeeded, which is why sheet starts
  // zeroed. Callers test ok before using either member.
  explicit TempLayout(LABELSTOCKSTR* s) { ok = stkBuildSheetLayout(nullptr, s, &sheet, items) != 0; }
  ~TempLayout() { stkFreeSheetLayout(&sheet); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Primitives.

int32_t stkPartLabelCount(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride) {
  // Adds columns times rows over the visible grids of the chain: a 2 by 3 and a 4 by 1 grid give
  // 10. A missing item or a chain without visible labels gives 256, never 0, so callers can divide
  // by the result.
  const LABELPARTSTR* g = Item(sheet, items, item, stride);
  int32_t sum = 0, steps = 0;
  for (; g; g = Next(sheet, items, g, stride, &steps))
    if (!Hidden(g)) sum += g->columns * g->rows;
  return sum > 0 ? sum : 256;
}

// The hole is read from the part's first item only; chained grids are not consulted. A missing
// item gives zeros.
void stkPartCentreHole(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                       int32_t* size, int32_t* bleed) {
  const LABELPARTSTR* g = Item(sheet, items, item, stride);
  if (size) *size = g ? g->holeSize : 0;
  if (bleed) *bleed = g ? g->holeBleed : 0;
}

void stkPartMargins(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                    int32_t* x, int32_t* y) {
  const LABELPARTSTR* g = Item(sheet, items, item, stride);
  if (x) *x = g ? g->marginX : 0;
  if (y) *y = g ? g->marginY : 0;
}

// Finds the grid of the chain that holds label n, then the column and row in it, and from these
// the corner on the page. The way steps are read depends on the grid's flags. Outputs may be null;
// a missing item gives 0 with zeroed outputs.
int32_t stkLabelPosition(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d, POINT* point, int32_t* rotation) {
  POINT p{0, 0};
  int32_t rot = 0;
  const LABELPARTSTR* first = Item(sheet, items, item, stride);
  if (!first) {
    if (point) *point = p;
    if (rotation) *rotation = 0;
    return 0;
  }
  // With bit 0x4 the caller wants the design by itself, not its place on a sheet, so the fixed
  // design origin without rotation is the answer.
  if (d & 0x4) {
    if (point) *point = POINT{STK_DESIGN_ORIGIN, STK_DESIGN_ORIGIN};
    if (rotation) *rotation = 0;
    return 1;
  }
  const int32_t total = stkPartLabelCount(sheet, items, item, stride);
  // Label numbers wrap round the sheet. The second modulo is for negative numbers, where C++ gives
  // a negative remainder: with 6 labels, 7 becomes 1 and -1 becomes 5.
  const int32_t i = ((n % total) + total) % total;
  int32_t sum = 0, steps = 0;
  const LABELPARTSTR* g = first;
  for (;;) {
    // Set again on each pass, so the result belongs to the grid where the walk stops: 0, 90, 180
    // or 270.
    rot = (g->flags & GEO_ROT90) ? 90 : 0;
    if (g->flags & GEO_ROT180) rot += 180;
    if (!Hidden(g) && i - sum < g->columns * g->rows) break;
    const LABELPARTSTR* next = Next(sheet, items, g, stride, &steps);
    if (!next) break;
    sum += g->columns * g->rows;
    g = next;
  }
  const int32_t k = i - sum;
  int32_t x = g->originX, y = g->originY;
  int32_t c = 0, r = 0;
  // A grid without columns or rows would divide by zero; its label stays at the origin.
  if (g->columns && g->rows) {
    c = k % g->columns;
    r = (k / g->columns) % g->rows;
  }
  const bool turned = (g->flags & GEO_ROT90) != 0;
  // The label size comes from the part's first item even when the label lies in a chained grid;
  // only the turn is the grid's own.
  const int32_t ex = turned ? first->height : first->width;
  const int32_t ey = turned ? first->width : first->height;
  // Here a step is the whole span from the first label's edge to the last one's far edge. With 3
  // columns, a span of 700 and labels of 200, the columns start at 0, 250 and 500. Each position
  // is taken from the span directly, so rounding does not add up.
  if (g->flags & GEO_SPANS) {
    int32_t sx = g->stepX, sy = g->stepY;
    // A negative span keeps the grid where it is but numbers it from the far side: of 4 columns,
    // column 0 becomes 3.
    if (sx < 0) {
      c = g->columns - c - 1;
      sx = -sx;
    }
    if (sy < 0) {
      r = g->rows - r - 1;
      sy = -sy;
    }
    // In a single column c stays 0, so the test also keeps the division by columns - 1 from being
    // a division by zero.
    if (c != 0) x += gxSMulDiv(sx - ex, c, g->columns - 1);
    if (r != 0) y += gxSMulDiv(sy - ey, r, g->rows - 1);
  } else if (g->flags & GEO_ALTERNATE) {
    // In a single column every odd row is shifted by stepX. With more columns every odd column is
    // lowered by stepY instead and rows lie two steps apart: in 4 columns with steps 100 and 60,
    // label 5 is column 1 of row 1, at 100 across and 60 + 120 = 180 down.
    if (g->columns == 1) {
      x += (r % 2) * g->stepX;
      y += r * g->stepY;
    } else {
      x += c * g->stepX;
      y += (c % 2) * g->stepY + r * 2 * g->stepY;
    }
  } else if (g->columns == 1) {
    y += r * (g->stepY + ey);
  } else {
    // In a plain grid a step is the gap between labels, so the label's own size is added to get
    // from one to the next.
    x += c * (g->stepX + ex);
    y += r * (g->stepY + ey);
  }
  // The back of the sheet is seen mirrored, so side 2 counts from the other page edge: a label of
  // 200 at 100 on a page of 1000 moves to 700.
  if (d == 2) x = static_cast<int32_t>(sheet->pageWidth) - ex - x;
  if (point) *point = POINT{x, y};
  if (rotation) *rotation = rot;
  return 1;
}

int32_t stkPartPageIndex(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d) {
  if (!sheet) return 0;
  // A design or label number from a document, times the sides of a stock,
  // can pass what a page index holds: such a page does not exist (-1).
  if (n < 0) return -1;
  // Turns a label number into a sheet number; with bit 0x4 n is used as it is. With 6 labels and 2
  // sides, label 13 is on sheet 2, whose pages are 4 for side 1 and 5 for side 2; side 0 gives 6,
  // the page after that sheet.
  if (!(d & 0x4)) n /= stkPartLabelCount(sheet, items, item, stride);
  const int64_t S = sheet->sides;
  const int32_t side = d & ~0x4;
  // Multiplied in 64 bits so that the range test at the end sees the true value, not an overflowed
  // one.
  int64_t page = static_cast<int64_t>(n) * S;
  if (side == 0) page += S;
  else if (side == 2) page += S - 1;
  return page > INT32_MAX ? -1 : static_cast<int32_t>(page);
}

int32_t stkPartExtent(const LABELPARTSTR* items, int32_t item, int32_t stride, SIZE* out, uint32_t o,
                      int32_t f) {
  if (!out) return 0;
  *out = SIZE{0, 0};
  // There is no sheet here to give the item count, so the fixed limit of 25 stands in for it.
  // Callers that have a sheet check the index first.
  if (!items || item < 0 || item >= 25) return 0;
  const auto* g = reinterpret_cast<const LABELPARTSTR*>(reinterpret_cast<const uint8_t*>(items) +
                                                        static_cast<int64_t>(stride) * item);
  // Sides are exchanged for a grid turned by 90 degrees, unless bit 0x8 asks for the label's own
  // orientation or f is 0.
  const bool swap = f && !(o & 0x8) && (g->flags & GEO_ROT90);
  int32_t a = 0, b = 0;
  // Without bit 0x4 the answer is a distance, not a size: the offsets for 0x10, which wins over
  // 0x2, or else the margins. With neither bit it stays zero.
  if (f && !(o & 0x4) && (o & 0x12)) {
    if (o & 0x10) {
      a = g->offsetX;
      b = g->offsetY;
    } else {
      a = g->marginX;
      b = g->marginY;
    }
  } else if ((o & 0x4) || !f) {
    a = g->width;
    b = g->height;
    // Margins count on both sides: 300 by 200 with margins of 10 gives 320 by 220, or 220 by 320
    // when turned.
    if (f && (o & 0x2)) {
      a += 2 * g->marginX;
      b += 2 * g->marginY;
    }
  }
  *out = swap ? SIZE{b, a} : SIZE{a, b};
  return 1;
}

int32_t stkPartLabelRect(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d, uint32_t rectFlags, RECT* rect, int32_t* rotation) {
  POINT p{};
  int32_t rot = 0;
  if (!rect) return 0;
  *rect = RECT{};
  if (!stkLabelPosition(sheet, items, item, stride, n, d, &p, &rot)) return 0;
  // Cannot be null here, since stkLabelPosition has already succeeded for the same item.
  const LABELPARTSTR* g = Item(sheet, items, item, stride);
  // At 90 and 270 degrees the label lies on its side and width and height change places; bit 0x8
  // keeps them as they are.
  const bool upright = (rectFlags & 0x8) || rot == 0 || rot == 180;
  const int32_t w = upright ? g->width : g->height;
  const int32_t h = upright ? g->height : g->width;
  *rect = RECT{p.x, p.y, p.x + w, p.y + h};
  if (rectFlags & 0x2) {
    // The margins belong to the label, so they change places together with its sides.
    const int32_t mx = upright ? g->marginX : g->marginY;
    const int32_t my = upright ? g->marginY : g->marginX;
    rect->left -= mx;
    rect->right += mx;
    rect->top -= my;
    rect->bottom += my;
  }
  if (rotation) *rotation = rot;
  return 1;
}

// ---------------------------------------------------------------------------
// Layout accessors.

int32_t stkLayoutCount(LAYOUTSETSTR* set) { return set ? set->layoutCount : 0; }

int32_t stkBlockCount(LAYOUTSETSTR* set, int32_t n) {
  const SHEETLAYOUTSTR* s = stkLayoutSheet(set, n);
  return s ? static_cast<int32_t>(s->blocks) : 0;
}

int32_t stkLayoutSheetsPerStock(LAYOUTSETSTR* set, int32_t n) {
  const SHEETLAYOUTSTR* s = stkLayoutSheet(set, n);
  return s ? static_cast<int32_t>(s->sheets & 0xFFFF) : 0;
}

int32_t stkLayoutSides(LAYOUTSETSTR* set, int32_t n) {
  const SHEETLAYOUTSTR* s = stkLayoutSheet(set, n);
  return s ? static_cast<int32_t>(s->sides) : 0;
}

int32_t stkLayoutSide(LAYOUTSETSTR* set, int32_t page, int32_t n) {
  const int32_t sides = stkLayoutSides(set, n);
  // Pages run through the sides in turn: page 5 of a two-sided layout is side 1. A layout without
  // a sheet gives 0 and is not divided by.
  return sides > 0 ? page % sides : 0;
}

int32_t stkLayoutLandscape(LAYOUTSETSTR* set, int32_t n) {
  const SHEETLAYOUTSTR* s = stkLayoutSheet(set, n);
  return s ? (s->flags & 1) : 0;
}

int32_t stkClipTypeOverride(int32_t type) {
  int32_t value = 0;
  if (!gxGetBCDRegValue(u"ClippingType", &value)) return type;
  return value < 0 ? 2 : value > 0 ? 1 : type;
}

int32_t stkLayoutClipType(LAYOUTSETSTR* set, int32_t n) {
  const SHEETLAYOUTSTR* s = stkLayoutSheet(set, n);
  // A layout without a sheet counts as type 1; the registry override is applied last and so wins
  // over the layout's flag.
  return stkClipTypeOverride((s && (s->flags & 2)) ? 2 : 1);
}

int32_t stkLayoutPageSize(LAYOUTSETSTR* set, SIZE* out, uint32_t options, int32_t n) {
  if (!out) return 0;
  *out = SIZE{0, 0};
  // The size is given only when bit 0x4 is set; without it the result is 0 and a zero size. Bit 1
  // picks the second of the layout's two sheet descriptions.
  if (!set || n < 0 || n >= set->layoutCount || !(options & 0x4)) return 0;
  const SHEETLAYOUTSTR& s = set->layouts[n].sheet[(options & 1) ? 1 : 0];
  *out = SIZE{static_cast<LONG>(s.pageWidth), static_cast<LONG>(s.pageHeight)};
  return 1;
}

LABELARTREFSTR* stkLayoutArtRef(LAYOUTSETSTR* set, int32_t n) {
  if (!set || n < 0 || n >= set->layoutCount) return nullptr;
  // Points into the layout set, which keeps ownership; it is valid only as long as that layout is.
  return &set->layouts[n].sheetArtwork;
}

int32_t stkBlockLabelCount(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  const SHEETLAYOUTSTR* s;
  const LABELPARTSTR* g;
  if (!Layout(set, n, &s, &g)) return 0;
  return stkPartLabelCount(s, g, block, kBlockStride);
}

uint16_t stkBlockFlags(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  const LABELPARTSTR* g = stkBlockGeometry(set, block, n);
  return g ? g->flags : 0;
}

void stkBlockCentreHole(LAYOUTSETSTR* set, int32_t block, int32_t n, int32_t* size, int32_t* bleed) {
  const LABELPARTSTR* g = stkBlockGeometry(set, block, n);
  if (size) *size = g ? g->holeSize : 0;
  if (bleed) *bleed = g ? g->holeBleed : 0;
}

LABELARTREFSTR* stkBlockArtRef(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  return d ? &d->artwork : nullptr;
}

int32_t stkBlockExtent(LAYOUTSETSTR* set, int32_t block, SIZE* out, uint32_t options, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  if (!d) {
    if (out) *out = SIZE{0, 0};
    return 0;
  }
  // The wanted geometry is passed as item 0 of a list of its own, so the stride has no effect. Bit
  // 1 of the options picks the block's second geometry.
  return stkPartExtent(&d->geometry[(options & 1) ? 1 : 0], 0, kBlockStride, out, options, 1);
}

int32_t stkLabelRect(LAYOUTSETSTR* set, int32_t block, int32_t design, int32_t d, uint32_t rectFlags, RECT* rect,
                     int32_t* rotation, int32_t n) {
  const SHEETLAYOUTSTR* s;
  const LABELPARTSTR* g;
  if (!Layout(set, n, &s, &g)) {
    if (rect) *rect = RECT{};
    return 0;
  }
  return stkPartLabelRect(s, g, block, kBlockStride, design, d, rectFlags, rect, rotation);
}

int32_t stkDesignPageIndex(LAYOUTSETSTR* set, int32_t block, int32_t design, int32_t d, int32_t n) {
  const SHEETLAYOUTSTR* s;
  const LABELPARTSTR* g;
  if (!Layout(set, n, &s, &g)) return 0;
  return stkPartPageIndex(s, g, block, kBlockStride, design, d);
}

int32_t stkBlockKind(LAYOUTSETSTR* set, int32_t block, int32_t* out, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  // Kinds outside 1 to 4 count as none, and out is then left untouched.
  if (!d || d->kind <= 0 || d->kind > 4) return 0;
  if (out) *out = d->kind;
  return 1;
}

// The frame's question whether a block takes part in background blending:
// the block's kind (1 to 4) into out and 1; 0 for a block of kind 0.
int32_t stkBlockCopies(LAYOUTSETSTR* set, int32_t block, int32_t* out, int32_t n) {
  return stkBlockKind(set, block, out, n);
}

int32_t stkBlockColour(LAYOUTSETSTR* set, int32_t block, uint32_t* out, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  if (!d || !d->colourSet) return 0;
  // Packed with red in the low byte, as in a Windows COLORREF.
  if (out) *out = d->red | (static_cast<uint32_t>(d->green) << 8) | (static_cast<uint32_t>(d->blue) << 16);
  return 1;
}

const GXCHAR* stkBlockTypeName(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  return d ? d->typeName : nullptr;
}

// A block without a name gets a numbered default on the first request. It is stored in the block
// definition, so this getter changes the set and later calls return the same text.
const GXCHAR* stkBlockName(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  if (!d) return nullptr;
  if (!d->name[0]) {
    GXCHAR format[BLOCK_NAME_CHARS] = {};
    gxLoadString(nullptr, IDS_BLOCK_N, format, BLOCK_NAME_CHARS);
    // The text's one "%d" takes the block number counted from 1.
    std::u16string out;
    const std::u16string number = [&] {
      std::u16string t;
      for (char ch : std::to_string(block + 1)) t += static_cast<char16_t>(ch);
      return t;
    }();
    bool used = false;
    for (const GXCHAR* p = format; *p; ++p) {
      // Only the first "%d" is replaced; a further one is copied as text. The extra ++p skips the
      // d.
      if (!used && p[0] == u'%' && p[1] == u'd') {
        out += number;
        used = true;
        ++p;
      } else {
        out += *p;
      }
    }
    gxCopyString(d->name, out.c_str(), BLOCK_NAME_CHARS);
  }
  return d->name;
}

const GXCHAR* stkBlockSideName(LAYOUTSETSTR* set, int32_t side, int32_t block, int32_t n) {
  BLOCKDEFSTR* d = stkBlockDef(set, block, n);
  if (!d) return nullptr;
  // Any side other than 0 is taken as the back. An empty name is filled from the string resources
  // and kept in the block definition, as in stkBlockName.
  GXCHAR* name = side == 0 ? d->frontName : d->backName;
  if (!name[0]) gxLoadString(nullptr, side == 0 ? IDS_FRONT_SIDE : IDS_BACK_SIDE, name, BLOCK_NAME_CHARS);
  return name;
}

int32_t stkBlockSideOption(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  if (stkLayoutSides(set, n) <= 1) return 0;
  // Gives the flag bit itself, so test it against zero, not against 1.
  return stkBlockFlags(set, block, n) & GEO_TWO_SIDED;
}

// A block is hidden only when every grid of its chain carries GEO_HIDDEN_BLOCK; one grid without
// it is enough for 0. GEO_HIDDEN alone does not count here, although Hidden accepts either flag.
int32_t stkBlockHidden(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  const SHEETLAYOUTSTR* s;
  const LABELPARTSTR* items;
  if (!Layout(set, n, &s, &items)) return 0;
  const LABELPARTSTR* g = Item(s, items, block, kBlockStride);
  int32_t steps = 0;
  while (g) {
    if (!(g->flags & GEO_HIDDEN_BLOCK)) return 0;
    if (g->next <= 0) return 1;
    g = Next(s, items, g, kBlockStride, &steps);
  }
  // Reached when the walk ran out of items, by a link outside the sheet or a loop, with each grid
  // seen so far hidden.
  return g ? 0 : 1;
}

// Despite the name, 1 means that the side is left out: the block is hidden, the layout has no
// second side, or the flags do not mark the side as used on a two-sided block. 0 means that it
// takes part.
int32_t stkBlockSidePrintable(LAYOUTSETSTR* set, int32_t block, int32_t n, int32_t side) {
  const uint16_t f = stkBlockFlags(set, block, n);
  if (side == 1 && stkLayoutSides(set, n) < 2) return 1;
  if (stkBlockHidden(set, block, n)) return 1;
  if (side == 0) return ((f & GEO_TWO_SIDED) && !(f & GEO_FRONT_USED)) ? 1 : 0;
  if (side == 1) return ((f & GEO_TWO_SIDED) && (f & GEO_BACK_USED)) ? 0 : 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Stock-record accessors.

int32_t stkStockPartExtent(LABELSTOCKSTR* s, int32_t item, SIZE* out, uint32_t options) {
  // Each of these accessors builds a sheet layout from the record and frees it on return, so a
  // caller that needs many values pays for a build every time.
  TempLayout t(s);
  if (!t.ok || item < 0 || static_cast<uint32_t>(item) >= t.sheet.items) {
    if (out) *out = SIZE{0, 0};
    return 0;
  }
  return stkPartExtent(t.items, item, sizeof(LABELPARTSTR), out, options, 1);
}

int32_t stkStockPartLabelCount(LABELSTOCKSTR* s, int32_t item) {
  TempLayout t(s);
  // A record that cannot be laid out gives 0, while a bad item in a good record gives the 256 of
  // stkPartLabelCount.
  return t.ok ? stkPartLabelCount(&t.sheet, t.items, item, sizeof(LABELPARTSTR)) : 0;
}

int32_t stkStockSheetsPerStock(LABELSTOCKSTR* s) {
  TempLayout t(s);
  return t.ok ? static_cast<int32_t>(t.sheet.sheets & 0xFFFF) : 0;
}

int32_t stkStockLabelPosition(LABELSTOCKSTR* s, int32_t item, int32_t n, int32_t d, POINT* point,
                              int32_t* rotation) {
  TempLayout t(s);
  // On this path point and rotation are not written, unlike the rectangle in stkStockLabelRect,
  // which is cleared.
  if (!t.ok) return 0;
  return stkLabelPosition(&t.sheet, t.items, item, sizeof(LABELPARTSTR), n, d, point, rotation);
}

int32_t stkStockLabelRect(LABELSTOCKSTR* s, int32_t item, int32_t n, int32_t d, uint32_t rectFlags, RECT* rect,
                          int32_t* rotation) {
  TempLayout t(s);
  if (!t.ok) {
    if (rect) *rect = RECT{};
    return 0;
  }
  return stkPartLabelRect(&t.sheet, t.items, item, sizeof(LABELPARTSTR), n, d, rectFlags, rect, rotation);
}

int32_t stkStockPageSize(LABELSTOCKSTR* s, SIZE* out) {
  if (!out) return 0;
  *out = SIZE{0, 0};
  // Page size is read straight from the record, so no temporary layout is needed, only a loaded
  // sheet.
  if (!s || !s->sheet) return 0;
  *out = SIZE{static_cast<LONG>(stkPageWidth(s)), static_cast<LONG>(stkPageHeight(s))};
  return 1;
}

int32_t stkStockSide(LABELSTOCKSTR* s, int32_t page) {
  const int32_t sides = (s && s->sheet) ? stkSidesPerLabel(s) : 0;
  return sides > 0 ? page % sides : 0;
}

uint16_t stkStockPartFlags(LABELSTOCKSTR* s, int32_t item) {
  TempLayout t(s);
  if (!t.ok || item < 0 || static_cast<uint32_t>(item) >= t.sheet.items) return 0;
  return t.items[item].flags;
}

int32_t stkStockClipType(LABELSTOCKSTR* s) {
  return stkClipTypeOverride((stkSheetFlags(s) & STK_SHEET_CLIP2) ? 2 : 1);
}

int32_t stkStockPartKind(LABELSTOCKSTR* s, int32_t part) {
  if (!s || part < 0 || part >= s->parts) return 0;
  const uint32_t f = stkPartFlags(s, part);
  // The order decides when a part has several kind flags: one with both STK_PART_KIND1 and
  // STK_PART_KIND3 is kind 3.
  if (f & STK_PART_KIND3) return 3;
  if (f & STK_PART_KIND4) return 4;
  if (f & STK_PART_KIND2) return 2;
  if (f & STK_PART_KIND1) return 1;
  return 0;
}

uint32_t stkStockPartColour(LABELSTOCKSTR* s, int32_t appearance, int32_t part) {
  if (!s || part < 0 || part >= s->parts || appearance < 0 || appearance >= s->appearances) return 0;
  // Appearances lie one after another, each a head followed by one entry per part, so the range
  // tests above are what keep this address inside the tables.
  const uint8_t* p = s->tables + static_cast<uint32_t>(appearance) * s->appearanceSize + STK_APPEAR_HEAD_BYTES +
                     STK_APPEAR_PART_BYTES * static_cast<uint32_t>(part);
  const STKAPPEARPART a = stkReadAppearPart(p);
  // Blue is in the low byte here, whereas stkBlockColour puts red there, so the two results cannot
  // be compared directly. Black and a bad index both give 0.
  return a.blue | (static_cast<uint32_t>(a.green) << 8) | (static_cast<uint32_t>(a.red) << 16);
}

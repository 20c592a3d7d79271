// Block questions that reach beyond the layout's own geometry: attributes
// and the print engine of a block's stock, how far a block's labels reach
// beyond a printable area, and the matching of a layout's blocks to the
// parts of another stock by adaptive-design type.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

bool Layout(LAYOUTSETSTR* set, int32_t n) { return set && n >= 0 && n < set->layoutCount; }

// The stock reference a block's labels come from: its own, else the
// layout's.
const GXCHAR* BlockStockRef(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  if (!Layout(set, layout) || block < 0 || block >= LAYOUT_MAX_BLOCKS) return nullptr;
  const BLOCKSTR* b = set->blocks[layout] ? &set->blocks[layout][block] : nullptr;
  if (b && b->stockRef[0]) return b->stockRef;
  return set->layouts[layout].stockRef[0] ? set->layouts[layout].stockRef : nullptr;
}

// A stock loaded from a reference, freed with its location.
struct LoadedStock {
  LABELSTOCKSTR record{};
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = nullptr;
  bool ok = false;
  LoadedStock(LAYOUTSETSTR* set, const GXCHAR* reference) {
    if (!reference || !reference[0]) return;
    loc = stkResolveRef(set, &file, reference);
    ok = loc && stkLoadStock(set, file, loc, &record);
  }
  ~LoadedStock() {
    if (ok) stkFreeStock(&record);
    if (loc) stkReleaseLoc(loc);
  }
};

}  // namespace

int32_t stkSheetPageSize(const SHEETLAYOUTSTR* sheet, SIZE* out, uint32_t options) {
  if (!out) return 0;
  *out = SIZE{0, 0};
  if (!sheet || !(options & 0x4)) return 0;
  *out = SIZE{static_cast<LONG>(sheet->pageWidth), static_cast<LONG>(sheet->pageHeight)};
  return 1;
}

int32_t stkLabelOverhang(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         const RECT* insets, RECT* out) {
  if (!out) return 0;
  *out = RECT{0, 0, 0, 0};
  if (!sheet || !items || !insets || item < 0 || item >= static_cast<int32_t>(sheet->items)) return 0;
  SIZE page;
  stkSheetPageSize(sheet, &page, 0x4);
  const RECT area{insets->left, insets->top, page.cx - insets->right, page.cy - insets->bottom};
  const int32_t count = stkPartLabelCount(sheet, items, item, stride);
  const int32_t sheets = sheet->sheets > 0 ? static_cast<int32_t>(sheet->sheets & 0xFFFF) : 1;
  int32_t measured = 0;
  for (int32_t s = 0; s < sheets; ++s)
    for (int32_t i = 0; i < count; ++i) {
      RECT r;
      int32_t rotation = 0;
      if (!stkPartLabelRect(sheet, items, item, stride, s * count + i, 1, 0, &r, &rotation)) continue;
      // Distances from the label's edges to the area's, named in the
      // label's own orientation.
      const int32_t l = r.left - area.left, t = r.top - area.top;
      const int32_t rr = area.right - r.right, b = area.bottom - r.bottom;
      int32_t e[4];
      switch (rotation) {
        case 180: e[0] = rr, e[1] = b, e[2] = l, e[3] = t; break;
        case 90: e[0] = t, e[1] = rr, e[2] = b, e[3] = l; break;
        case 270: e[0] = b, e[1] = l, e[2] = t, e[3] = rr; break;
        default: e[0] = l, e[1] = t, e[2] = rr, e[3] = b; break;
      }
      out->left = e[0] < out->left ? e[0] : out->left;
      out->top = e[1] < out->top ? e[1] : out->top;
      out->right = e[2] < out->right ? e[2] : out->right;
      out->bottom = e[3] < out->bottom ? e[3] : out->bottom;
      measured = 1;
    }
  return measured;
}

int32_t stkTypeBaseName(GXCHAR* dst, const GXCHAR* src, int32_t whole) {
  if (!dst) return 0;
  dst[0] = 0;
  if (!src) return 0;
  int32_t i = 0;
  for (; src[i] && (whole || i == 0 || src[i] != u'-') && i < BLOCK_NAME_CHARS - 1; ++i) dst[i] = src[i];
  dst[i] = 0;
  return (!whole && src[i] == u'-') ? 1 : 0;
}

int32_t stkMatchBlocks(LAYOUTSETSTR* set, int32_t layout, LABELSTOCKSTR* stock, int32_t* values, int32_t* outKind) {
  if (outKind) *outKind = 0;
  if (!Layout(set, layout) || !stock || !values) return 0;
  int32_t blocks = stkBlockCount(set, layout);
  if (blocks > LAYOUT_MAX_BLOCKS) blocks = LAYOUT_MAX_BLOCKS;
  const int32_t parts = stock->parts > 0 ? static_cast<int32_t>(stock->parts) : 0;
  // A part serves one block: the parts the user chose are taken first, and
  // a block matched by name takes the first part of its type that no other
  // block has. Only when every part of the type is taken does it share the
  // first one (more blocks of a type than the stock has parts of it).
  std::vector<bool> taken(static_cast<size_t>(parts), false);
  for (int32_t i = 0; i < blocks; ++i)
    if (values[i] < 0 && values[i] != INT32_MIN && -values[i] <= parts)
      taken[static_cast<size_t>(-values[i] - 1)] = true;
  int32_t result = 0;
  for (int32_t i = 0; i < blocks; ++i) {
    if (values[i] >= 0) {
      const GXCHAR* type = stkBlockTypeName(set, i, layout);
      GXCHAR base[BLOCK_NAME_CHARS];
      stkTypeBaseName(base, type, 0);
      int32_t first = -1, free = -1;
      for (int32_t j = 0; j < parts && free < 0; ++j) {
        const GXCHAR* partType = stkPartTypeName(stock, j);
        GXCHAR partBase[BLOCK_NAME_CHARS];
        stkTypeBaseName(partBase, partType, 0);
        if ((type && partType && type[0] && gxCompareStrings(type, partType, TRUE) == 0) ||
            (base[0] && gxCompareStrings(base, partBase, TRUE) == 0)) {
          if (first < 0) first = j;
          if (!taken[static_cast<size_t>(j)]) free = j;
        }
      }
      const int32_t found = free >= 0 ? free : first;
      if (found >= 0) {
        values[i] = found + 1;
        taken[static_cast<size_t>(found)] = true;
      } else if (blocks > 1) {
        values[i] = 0;
      }
    } else {
      // The user chose part ~values[i]: its 1-based number (none for a
      // value whose complement does not fit).
      values[i] = values[i] == INT32_MIN ? 0 : -values[i];
    }
    MFDESIGNSTR* design = set->designs[layout] ? set->designs[layout][i] : nullptr;
    if (design) {
      result |= 2;  // bit 1
      if (outKind && *outKind == 0) *outKind = docDesignKind(design);
    }
  }
  return result;
}

GXCHAR* stkBlockAttribute(LAYOUTSETSTR* set, int32_t layout, int32_t block, const GXCHAR* name, const GXCHAR* def) {
  if (!set) return def ? gxCloneString(nullptr, def) : nullptr;
  return prnStockRefAttribute(set, BlockStockRef(set, layout, block), name, def);
}

namespace {

// The engine of the catalogue stock asked for last. A catalogue stock
// ('#' reference) is read from the stock files, which do not change while
// they stay loaded; the menus ask for the current block's engine every
// time one opens. Stocks of a file or embedded in the project are read
// each time.
struct EngineMemo {
  std::u16string reference;
  uint32_t generation = 0;
  bool valid = false;
  int32_t kind = 0;
};

EngineMemo& LastEngine() {
  static EngineMemo memo;
  return memo;
}

}  // namespace

int32_t stkBlockPrintEngine(LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  const GXCHAR* reference = set ? BlockStockRef(set, layout, block) : nullptr;
  const bool catalogue = reference && reference[0] == u'#';
  EngineMemo& memo = LastEngine();
  if (catalogue && memo.valid && memo.generation == stkStockFilesGeneration() && memo.reference == reference)
    return memo.kind;
  GXCHAR* engine = stkBlockAttribute(set, layout, block, u"CustomPrintDLL", nullptr);
  int32_t kind = 0;
  if (engine && gxCompareStrings(engine, u"etchcdprint", TRUE) == 0) kind = 1;
  else if (engine && gxCompareStrings(engine, u"flashcdprint", TRUE) == 0) kind = 2;
  vmFree(engine);
  if (catalogue) {
    memo.reference = reference;
    memo.generation = stkStockFilesGeneration();
    memo.valid = true;
    memo.kind = kind;
  }
  return kind;
}

namespace {

struct TypeMemo {
  std::u16string reference;
  uint32_t generation = 0;
  bool valid = false;
  std::u16string type;
};

TypeMemo& LastType() {
  static TypeMemo memo;
  return memo;
}

}  // namespace

int32_t stkBlockPrintType(LAYOUTSETSTR* set, int32_t layout, int32_t block, GXCHAR* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  const GXCHAR* reference = set ? BlockStockRef(set, layout, block) : nullptr;
  if (!reference || !reference[0]) return 0;
  const bool catalogue = reference[0] == u'#';
  TypeMemo& memo = LastType();
  std::u16string type;
  if (catalogue && memo.valid && memo.generation == stkStockFilesGeneration() && memo.reference == reference) {
    type = memo.type;
  } else {
    GXCHAR* value = stkBlockAttribute(set, layout, block, u"CustomPrintType", nullptr);
    if (value) type = value;
    vmFree(value);
    if (catalogue) {
      memo.reference = reference;
      memo.generation = stkStockFilesGeneration();
      memo.valid = true;
      memo.type = type;
    }
  }
  if (type.empty()) return 0;
  const size_t n = std::min<size_t>(type.size(), static_cast<size_t>(size) - 1);
  type.copy(out, n);
  out[n] = 0;
  return 1;
}

int32_t stkBlockOffsetRect(LAYOUTSETSTR* set, int32_t block, int32_t layout, const RECT* insets, RECT* out) {
  if (out) *out = RECT{0, 0, 0, 0};
  if (!Layout(set, layout) || block < 0 || block >= stkBlockCount(set, layout) || !set->layouts[layout].blockDefs)
    return 0;
  const BLOCKSTR* b = set->blocks[layout] ? &set->blocks[layout][block] : nullptr;
  if (!b || !b->stockRef[0])
    return stkLabelOverhang(stkLayoutSheet(set, layout), &set->layouts[layout].blockDefs[0].geometry[0], block,
                            sizeof(BLOCKDEFSTR), insets, out);
  // The block prints on a stock of its own: its labels are those of the
  // part that serves the block there (the first part when the layout has
  // only this block and no type matches).
  LoadedStock own(set, b->stockRef);
  if (!own.ok) return 0;
  int32_t values[LAYOUT_MAX_BLOCKS];
  for (int32_t& v : values) v = 1;
  stkMatchBlocks(set, layout, &own.record, values, nullptr);
  const int32_t part = values[block] - 1;
  if (part < 0 || part >= own.record.parts) return 0;
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  if (!stkBuildSheetLayout(nullptr, &own.record, &sheet, items)) return 0;
  const int32_t ok = stkLabelOverhang(&sheet, items, part, sizeof(LABELPARTSTR), insets, out);
  stkFreeSheetLayout(&sheet);
  return ok;
}

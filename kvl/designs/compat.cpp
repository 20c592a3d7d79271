// Compatible layouts and colour schemes: which of an adaptive design's
// layouts a design row may offer, given the block's stock and the side's
// background, and the colour-scheme name of a design side. Also the render
// context through which the block operations fill and store these values.
#include <cstring>

#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/bitset.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/picture.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Decides which layouts of an adaptive design a design row may offer, and the colour scheme of its
// side. Each layout holds two bit sets, one for backgrounds and one for stocks, where bit 0 is the
// default entry and bit n the nth stored name or key. The mfAdd...Entry functions fill names, keys
// and bits; mfCompatibleLayouts later reads them through the two indexes in an MFLAYOUTFITSTR. The
// mfApply functions load that context from the row and block, let it be changed, and must store it
// back, since the list may have moved.
GXPOOL* DesignPool(MFDESIGNSTR* design) {
  return design->templateDoc ? design->templateDoc->pools[DOCPOOL_MAIN] : nullptr;
}

// A pool block grown to n bytes (new bytes zeroed); null when memory runs
// out (the old block then kept).
void* Grow(GXPOOL* pool, void* p, uint32_t oldBytes, uint32_t n) {
  void* out = p ? vpRealloc(p, n) : vpAlloc(pool, n);
  // Bit sets rely on this zeroing: the bits of entries not yet written must read as "does not
  // suit".
  if (out && n > oldBytes) std::memset(static_cast<uint8_t*>(out) + oldBytes, 0, n - oldBytes);
  return out;
}

// Bit n of a set of `bytes` bytes; a missing set, or one too small to hold
// the bit, does not have it.
bool Has(const uint32_t* set, int32_t bytes, int32_t n) {
  if (!set || n < 0 || appBitSetSize(n) > bytes) return false;
  return appBitTest(set, n) != 0;
}

// Makes every layout's set (background or stock) hold bit index and sets
// it from bit i of the layout bits.
bool SetLayoutBits(MFDESIGNSTR* design, bool stock, int32_t index, const uint32_t* bits) {
  // The incoming bits are numbered by layout, the stored sets by entry, so this turns one into the
  // other. With index 3 and bits for layouts 0 and 2, those two layouts get bit 3 set and layout 1
  // gets it cleared. When growing fails, the layouts before that one keep their change.
  const int32_t need = appBitSetSize(index);
  for (int32_t i = 0; i < design->layoutCount; ++i) {
    MFLAYOUTSTR& l = design->layouts[i];
    uint32_t*& set = stock ? l.stockSet : l.backgroundSet;
    int32_t& size = stock ? l.stockSetSize : l.backgroundSetSize;
    if (size < need) {
      auto* grown = static_cast<uint32_t*>(Grow(DesignPool(design), set, static_cast<uint32_t>(size),
                                                static_cast<uint32_t>(need)));
      if (!grown) return false;
      set = grown;
      size = need;
    }
    // Layouts past MF_COMPAT_LAYOUTS have no bit to read, so they count as not suiting, as does
    // every layout when bits is null.
    const bool on = bits && i < MF_COMPAT_LAYOUTS && appBitTest(bits, i);
    // The bit is written either way, so naming an entry again replaces its earlier layouts instead
    // of adding to them.
    appBitSet(set, index, on ? 1 : 0);
  }
  return true;
}

// The file-name part of a name: after its last backslash (or slash).
const char16_t* FilePart(const char16_t* name) {
  const char16_t* out = name;
  for (const char16_t* p = name; *p; ++p)
    if (*p == u'\\' || *p == u'/') out = p + 1;
  return out;
}

int32_t LayoutStockId(LAYOUTSETSTR* set, int32_t layout) {
  // 0 stands for no stock here; the second limit keeps the index inside the fixed layouts array
  // even if layoutCount is larger.
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS) return 0;
  return stkRefCatalogueId(set->layouts[layout].stockRef);
}

}  // namespace

int32_t mfAddCompatibleLayout(MFLAYOUTFITSTR* compat, MFDESIGNSTR*, int32_t layout) {
  // The list grows by 10 while one slot is still free: with capacity 10 it grows at count 9, and
  // an empty list with capacity 0 gets its first 10 here.
  if (compat->count + 1 >= compat->capacity) {
    const int32_t capacity = compat->capacity + 10;
    auto* grown = static_cast<int32_t*>(Grow(compat->pool, compat->list, 4u * static_cast<uint32_t>(compat->capacity),
                                             4u * static_cast<uint32_t>(capacity)));
    if (!grown) return 0;
    compat->list = grown;
    compat->capacity = capacity;
  }
  compat->list[compat->count++] = layout;
  return 1;
}

// Rebuilds the list from the context's two indexes by trying four rules in turn, stopping at the
// first that yields a layout: the background's own bit, the default background bit, the stock's
// own bit, the default stock bit. The stock therefore matters only when no background is matched
// or no layout suits it. Layouts come out in ascending order, and an empty result is no error.
int32_t mfCompatibleLayouts(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design) {
  compat->count = 0;
  const int32_t b = compat->backgroundIndex, s = compat->stockKeyIndex;
  const int32_t layouts = design ? design->layoutCount : 0;
  for (int32_t rule = 1; rule <= 4 && compat->count == 0; ++rule) {
    // Index 0 means no background was matched, so both background rules are passed over, the
    // default one included, and the stock decides.
    if ((rule == 1 || rule == 2) && b == 0) continue;
    if (rule == 3 && s == 0) continue;
    for (int32_t i = 0; i < layouts; ++i) {
      const MFLAYOUTSTR& l = design->layouts[i];
      bool fits = false;
      switch (rule) {
        case 1: fits = Has(l.backgroundSet, l.backgroundSetSize, b); break;
        case 2: fits = Has(l.backgroundSet, l.backgroundSetSize, 0); break;
        case 3: fits = Has(l.stockSet, l.stockSetSize, s); break;
        default: fits = Has(l.stockSet, l.stockSetSize, 0); break;
      }
      // A list that cannot grow keeps what it has: fewer layouts offered,
      // never a layout that does not suit.
      if (fits && !mfAddCompatibleLayout(compat, design, i)) break;
    }
  }
  // With nothing suitable the block is released and all three list fields agree on empty, so the
  // next add allocates afresh.
  if (compat->count == 0) {
    vmFree(compat->list);
    compat->list = nullptr;
    compat->capacity = 0;
  }
  return 1;
}

// Keys are stored from 0 but indexed from 1, as 0 is the default entry: with keys 10, 20, 30 the
// id 20 gives index 2. An unknown id leaves 0, so only the default stock rule can apply. Without a
// design the list is left untouched.
int32_t mfSelectStockKey(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design, int32_t catalogueId) {
  compat->stockKeyIndex = 0;
  if (!design) return 1;
  for (int32_t n = 0; n < design->stockKeyCount && design->stockKeys; ++n)
    if (design->stockKeys[n] == catalogueId) {
      compat->stockKeyIndex = n + 1;
      break;
    }
  return mfCompatibleLayouts(compat, design);
}

int32_t mfRecomputeCompatible(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design) {
  if (design) mfCompatibleLayouts(compat, design);
  return 1;
}

// The names lie back to back in one block, each with its terminator, and are found by walking. In
// "a", "bc" (length 5) name 2 skips one character and its terminator and starts at offset 2. The
// pointer leads into that block, so it must not be kept across mfAddBackgroundEntry, which may
// move it.
const char16_t* mfBackgroundName(const MFDESIGNSTR* design, int32_t n) {
  if (!design || !design->backgroundNames || n < 1 || n > design->backgroundNameCount) return nullptr;
  const char16_t* p = design->backgroundNames;
  const char16_t* end = p + design->backgroundNamesLength;
  for (int32_t i = 1; i < n; ++i) {
    while (p < end && *p) ++p;
    if (p >= end) return nullptr;
    ++p;
  }
  return p < end ? p : nullptr;
}

int32_t mfBackgroundIndex(const MFDESIGNSTR* design, const char16_t* name) {
  if (!design || !name || !name[0] || !design->backgroundNames) return 0;
  // Only the file part is compared, so the same file name in two folders is one entry.
  const char16_t* file = FilePart(name);
  const char16_t* p = design->backgroundNames;
  const char16_t* end = p + design->backgroundNamesLength;
  for (int32_t n = 1; n <= design->backgroundNameCount && p < end; ++n) {
    if (gxCompareStrings(p, file, TRUE) == 0) return n;
    while (p < end && *p) ++p;
    ++p;
  }
  return 0;
}

int32_t mfAddBackgroundEntry(MFDESIGNSTR* design, const char16_t* name, const uint32_t* bits) {
  if (!design) return 0;
  int32_t index = 0;
  if (name && name[0]) {
    const char16_t* file = FilePart(name);
    index = mfBackgroundIndex(design, name);
    if (!index) {
      // The length counts the terminator, which the walk over the packed names depends on: adding
      // "sky" to a block of 5 units makes 9. Sizes passed to Grow are in bytes, hence the factor
      // 2.
      const int32_t length = gxStrLen(file) + 1;
      const int32_t total = design->backgroundNamesLength + length;
      auto* grown = static_cast<char16_t*>(Grow(DesignPool(design), design->backgroundNames,
                                                2u * static_cast<uint32_t>(design->backgroundNamesLength),
                                                2u * static_cast<uint32_t>(total)));
      if (!grown) return 0;
      std::memcpy(grown + design->backgroundNamesLength, file, 2u * static_cast<uint32_t>(length));
      design->backgroundNames = grown;
      design->backgroundNamesLength = total;
      index = ++design->backgroundNameCount;
    }
  }
  // An empty name leaves index 0, which sets the layouts of the default entry.
  return SetLayoutBits(design, false, index, bits) ? 1 : 0;
}

int32_t mfAddStockEntry(MFDESIGNSTR* design, int32_t catalogueId, const uint32_t* bits) {
  if (!design) return 0;
  int32_t index = 0;
  // Id 0 is never stored as a key; it addresses the default entry at bit 0.
  if (catalogueId != 0) {
    for (int32_t n = 0; n < design->stockKeyCount && !index; ++n)
      if (design->stockKeys[n] == catalogueId) index = n + 1;
    if (!index) {
      const int32_t count = design->stockKeyCount + 1;
      auto* grown = static_cast<int32_t*>(Grow(DesignPool(design), design->stockKeys,
                                               4u * static_cast<uint32_t>(design->stockKeyCount),
                                               4u * static_cast<uint32_t>(count)));
      if (!grown) return 0;
      grown[count - 1] = catalogueId;
      design->stockKeys = grown;
      index = design->stockKeyCount = count;
    }
  }
  return SetLayoutBits(design, true, index, bits) ? 1 : 0;
}

int32_t mfTextSizeDiffers(const char16_t* name, const LABELSIDESTR* side) {
  int32_t options[2] = {};
  // A name whose options cannot be read counts as differing, so the caller does not rely on it.
  if (!name || !mfParseTextOptions(name, options)) return 1;
  const int32_t stored = side ? side->brightness : 0;
  const int32_t difference = options[1] * 10 - stored;
  // A difference of exactly 500 still counts as equal: option 120 gives 1200, which agrees with a
  // stored 700 but not with 699.
  return (difference > 500 || difference < -500) ? 1 : 0;
}

// Works in scheme numbers (-1 dark, 0 mixed, 1 light, 2 no background) and writes the scheme's
// name. A picture takes precedence over a fill; a side with neither, or with a fill kind not
// handled below, stays at 2.
void mfComputeColourScheme(DOCUMENTSTR* document, char16_t* outName, LABELSIDESTR* side) {
  int32_t c = 2;
  if (side && (side->flags & MFSIDE_PICTURE)) {
    mfLoadBackgroundSize(side);
    // The signed word after the picture's path is its kind: a picture
    // without a stored resolution (kind 1) counts as light unasked.
    if (side->picture.secondColourTop == 1) {
      c = 1;
    } else {
      const int32_t level = gxGetPictureBrightnessLevel(&side->picture);
      c = level == 1 ? 0 : level == 2 ? -1 : 1;
    }
  } else if (side && (side->flags & MFSIDE_FILL)) {
    const uint32_t a = objGetColorValue(document, side->colourFill[4], 0);
    const uint32_t b = objGetColorValue(document, side->colourFill[5], 0);
    switch (side->colourFill[1]) {
      case 0: c = mfColourClass(0xFFFFFF); break;
      case 1: c = mfColourClass(mfBlendColours(a, b, side->colourFill[2])); break;
      case 2:
      // Two colours of the same class give that class; a dark and a light one together count as
      // mixed.
      case 240: c = mfColourClass(a) == mfColourClass(b) ? mfColourClass(a) : 0; break;
      default: break;
    }
  }
  gxCopyString(outName, mfSchemeName(c), MF_NAME_CHARS);
}

// Settles the side's scheme name, then picks the background entry and rebuilds the list. The
// scheme comes from the side's override, else from the background's name, else from its computed
// brightness. An entry equal to the name's key wins at once, even over a scheme entry met earlier;
// otherwise the last accepted "$" entry is used.
int32_t mfChooseColourScheme(DOCUMENTSTR* document, MFLAYOUTFITSTR* compat, MFDESIGNSTR* design,
                             LABELSIDESTR* side) {
  char16_t key[MF_NAME_CHARS] = {}, schemes[MF_NAME_CHARS] = {}, scheme[MF_NAME_CHARS] = {};
  const char16_t* name = side ? side->backgroundName : u"";
  if (name[0]) {
    mfLayoutNameKey(name, key);
    mfLayoutNameSchemes(name, schemes);
  }
  // Clearing both makes the name count for nothing: no exact entry can match, and the scheme must
  // come from the override or the computation.
  if (mfTextSizeDiffers(name, side)) key[0] = schemes[0] = 0;
  if (side && side->schemeOverride[0]) gxCopyString(scheme, side->schemeOverride, MF_NAME_CHARS);
  else if (schemes[0]) gxCopyString(scheme, schemes, MF_NAME_CHARS);
  else mfComputeColourScheme(document, scheme, side);
  if (side) gxCopyString(side->schemeName, scheme, MF_SIDE_TEXT);

  compat->backgroundIndex = 0;
  int32_t matched = 0, position = -1;
  for (int32_t n = 1; design && n <= design->backgroundNameCount; ++n) {
    const char16_t* entry = mfBackgroundName(design, n);
    if (!entry) break;
    if (entry[0] == u'$') {
      // The position is carried from one call to the next, so each list is judged with what
      // earlier ones left there.
      if (scheme[0] && mfMatchSchemeList(entry + 1, scheme, &position)) matched = n;
    } else if (key[0] && gxCompareStrings(entry, key, TRUE) == 0) {
      compat->backgroundIndex = n;
      mfCompatibleLayouts(compat, design);
      return 1;
    }
  }
  if (matched) compat->backgroundIndex = matched;
  // Runs even when no entry matched: index 0 then hands the choice to the stock rules.
  if (design) mfCompatibleLayouts(compat, design);
  return 1;
}

// ---------------------------------------------------------------------------
// The render context of the block operations.

void mfSaveContext(MFLAYOUTFITSTR* context, LAYOUTSETSTR* set, int32_t layout, BLOCKSTR* block,
                   LABELDESIGNSTR* row, int32_t side) {
  std::memset(context, 0, sizeof *context);
  if (set && set->document) context->pool = set->document->pools[DOCPOOL_MAIN];
  if (row) {
    // The context borrows the row's list without copying it. Rebuilding may move or free the
    // block, so the row's pointer is not to be used until mfRestoreContext has run.
    context->list = row->allowed;
    context->count = row->allowedCount;
    context->capacity = row->allowedCapacity;
    if (side >= 0 && side < 2) context->backgroundIndex = row->sides[side].backgroundIndex;
  }
  if (block) context->stockKeyIndex = block->stockKeyIndex;
  if (set) context->layoutStockId = LayoutStockId(set, layout);
}

int32_t mfRestoreContext(MFLAYOUTFITSTR* context, LAYOUTSETSTR* set, int32_t layout, BLOCKSTR* block,
                         LABELDESIGNSTR* row, int32_t side) {
  if (row) {
    row->allowed = context->list;
    row->allowedCount = context->count;
    row->allowedCapacity = context->capacity;
    if (side >= 0 && side < 2) row->sides[side].backgroundIndex = context->backgroundIndex;
  }
  if (block) block->stockKeyIndex = context->stockKeyIndex;
  // Answers whether the layout still has the stock it had when the context was saved.
  return !set || LayoutStockId(set, layout) == context->layoutStockId ? 1 : 0;
}

int32_t mfApplyColourScheme(LAYOUTSETSTR* set, LABELDESIGNSTR* row, MFDESIGNSTR* design, int32_t block,
                            int32_t layout, int32_t side, uint16_t) {
  if (!row || side < 0 || side > 1) return 0;
  BLOCKSTR* b = mfBlock(set, layout, block);
  MFLAYOUTFITSTR context;
  mfSaveContext(&context, set, layout, b, row, side);
  const int32_t result = mfChooseColourScheme(set ? set->document : nullptr, &context, design, &row->sides[side]);
  mfRestoreContext(&context, set, layout, b, row, side);
  return result;
}

int32_t mfApplyStockKey(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t block, const GXCHAR* reference,
                        int32_t layout, int32_t side) {
  BLOCKSTR* b = block >= 0 && block < stkBlockCount(set, layout) ? mfBlock(set, layout, block) : nullptr;
  if (!b) return 0;
  MFLAYOUTFITSTR context;
  // This pass has no row: it only finds the key's index and stores it in the block. The loop below
  // depends on that, as each save reads the index back from the block.
  mfSaveContext(&context, set, layout, b, nullptr, -1);
  const int32_t result = mfSelectStockKey(&context, design, reference ? stkRefCatalogueId(reference) : 0);
  mfRestoreContext(&context, set, layout, b, nullptr, -1);
  if (result && design)
    for (int32_t i = 0; i < b->designCount && b->rows; ++i) {
      // The list follows the background of the side being set up.
      mfSaveContext(&context, set, layout, b, &b->rows[i], side);
      mfRecomputeCompatible(&context, design);
      mfRestoreContext(&context, set, layout, b, &b->rows[i], side);
    }
  return result;
}

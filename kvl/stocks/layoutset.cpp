// The layout set: creating it, converting a loaded stock record into a
// sheet layout and item geometries, and installing a stock as layout n.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/customstock.h"
#include "stocks/labeltemplate.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "stocks/templatemru.h"
#include "stocks/stkowned.h"
#include "doc/document.h"
#include "doc/storeservices.h"
#include "doc/view.h"

using gxle::Get16;
using gxle::Get32;

namespace {

// The stored offsets of part items, chained items and the sheet header are
// named in stocks.h.

int16_t S16(uint32_t v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

GXPOOL* DocPool(LAYOUTSETSTR* set) {
  return (set && set->document) ? set->document->pools[DOCPOOL_MAIN] : nullptr;
}

uint16_t ModeFlags(uint32_t partFlags) {
  // Mode 3 falls to the default like mode 0: both get GEO_SPANS later from MakeSpan, because their
  // steps must be converted first. Mode 2 is stored as spans already and takes the flag here.
  switch (partFlags & STK_PART_MODE) {
    case 1: return GEO_ALTERNATE;
    case 2: return GEO_SPANS;
    default: return 0;
  }
}

// Grid (mode 0) and mode 3 items become span layouts.
void MakeSpan(LABELPARTSTR* g) {
  g->flags |= GEO_SPANS;
  // The stored step is the gap between neighbouring labels; it becomes the extent of the whole
  // grid. Three columns 1000 wide with a gap of 100 give 2 * 100 + 3 * 1000 = 3200. A second run
  // on the same item would take that extent for a gap, so convert each item once. GridFits must
  // have passed before: with at most 1000 columns the sum stays within about 65.5 million, well
  // inside 32 bits, before S16 keeps its low 16 bits.
  g->stepX = S16(static_cast<uint32_t>((g->columns - 1) * g->stepX + g->width * g->columns));
  g->stepY = S16(static_cast<uint32_t>((g->rows - 1) * g->stepY + g->height * g->rows));
}

GXCHAR* CloneWide(GXPOOL* pool, const GXCHAR* s) {
  int32_t n = gxStrLen(s);
  if (n > 256) n = 256;
  auto* out = static_cast<GXCHAR*>(pool ? vpAlloc(pool, static_cast<uint32_t>(n + 1) * 2)
                                        : vmAlloc(static_cast<uint32_t>(n + 1) * 2, 1));
  if (!out) return nullptr;
  std::memcpy(out, s, static_cast<size_t>(n) * 2);
  out[n] = 0;
  return out;
}

void LoadText(uint32_t id, GXCHAR* out, int32_t size) {
  out[0] = 0;
  gxLoadString(nullptr, id, out, size);
}

// A grid has at least one label and at most STK_MAX_GRID_LABELS along each
// axis: label positions divide by the counts and the label count of a part
// is their product summed over its items.
bool GridFits(const LABELPARTSTR& part) {
  return part.columns >= 1 && part.rows >= 1 && part.columns <= STK_MAX_GRID_LABELS &&
         part.rows <= STK_MAX_GRID_LABELS;
}

}  // namespace

LAYOUTSETSTR* stkNewLayoutSet(LAYOUTSETSTR* set, DOCUMENTSTR* document, int32_t n) {
  // Room for ten layouts; an eleventh is refused.
  if (n < 0 || n >= LAYOUTSET_MAX_LAYOUTS || (!set && !document)) return nullptr;
  const bool created = !set;
  if (created) {
    GXPOOL* pool = document->pools[DOCPOOL_MAIN];
    set = static_cast<LAYOUTSETSTR*>(pool ? vpAlloc(pool, sizeof(LAYOUTSETSTR)) : nullptr);
    if (!set) return nullptr;
    set->marker = LAYOUTSET_MARKER;
    set->document = document;
    set->shownProperties = LAYOUTSET_SHOWN_ALL;
  }
  // Layouts are added in order up to n: with layoutCount 1 and n 3, three block arrays are made,
  // for layouts 1 to 3. On a failed allocation a set made here is freed whole, while a set passed
  // in keeps the layouts already added, which layoutCount includes.
  while (n >= set->layoutCount) {
    auto* blocks = static_cast<BLOCKSTR*>(vpAlloc(DocPool(set), sizeof(BLOCKSTR) * LAYOUT_MAX_BLOCKS));
    if (!blocks) {
      if (created) stkFreeLayoutSet(set);
      return nullptr;
    }
    set->blocks[set->layoutCount++] = blocks;
  }
  return set;
}

void stkFreeSheetLayout(SHEETLAYOUTSTR* sheet) {
  if (!sheet) return;
  // Frees the pairs but not the sheet structure, which belongs to the caller. Pointer and count
  // are cleared afterwards, so a second call frees nothing twice.
  if (sheet->attributes) {
    for (uint32_t i = 0; i < sheet->attributeCount; ++i) {
      vmFree(sheet->attributes[i].name);
      vmFree(sheet->attributes[i].value);
    }
    vmFree(sheet->attributes);
  }
  sheet->attributes = nullptr;
  sheet->attributeCount = 0;
}

void stkFreeLayoutSet(LAYOUTSETSTR* set) {
  if (!set) return;
  // All slots are walked, not just the first layoutCount ones, and the block loop passes over a
  // layout without blocks, so this also serves the partly built set that stkNewLayoutSet gives up.
  for (int32_t n = 0; n < LAYOUTSET_MAX_LAYOUTS; ++n) {
    LAYOUTSLOTSTR& slot = set->layouts[n];
    // Sheet layout 1 shares the attribute strings of sheet layout 0.
    stkFreeSheetLayout(&slot.sheet[0]);
    slot.sheet[1].attributes = nullptr;
    slot.sheet[1].attributeCount = 0;
    vmFree(slot.blockDefs);
    slot.blockDefs = nullptr;
    for (int32_t b = 0; set->blocks[n] && b < LAYOUT_MAX_BLOCKS; ++b) vmFree(set->blocks[n][b].savedFields);
    vmFree(set->blocks[n]);
    set->blocks[n] = nullptr;
    vmFree(set->designs[n]);
    set->designs[n] = nullptr;
  }
  stkFreeEmbeddedStocks(set);
  while (DOCPICNODESTR* node = set->pictures) {
    set->pictures = node->next;
    vmFree(node);
  }
  vmFree(set->name);
  vmFree(set->templatePath);
  // The document may point at another set by now; its pointer is then left alone.
  if (set->document && set->document->layoutSet == set) set->document->layoutSet = nullptr;
  vmFree(set);
}

SHEETLAYOUTSTR* stkLayoutSheet(LAYOUTSETSTR* set, int32_t n) {
  if (!set || n < 0 || n >= set->layoutCount) return nullptr;
  return &set->layouts[n].sheet[0];
}

BLOCKDEFSTR* stkBlockDef(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  if (!set || n < 0 || n >= set->layoutCount || block < 0 || block >= LAYOUT_MAX_BLOCKS) return nullptr;
  // Null until a stock or a set of parts is installed in the layout. stkInstallStock frees the old
  // array, so a pointer obtained here must not be kept across it. The block number is checked
  // against the array size, not the layout's item count, so an entry past the last item can be
  // returned.
  BLOCKDEFSTR* defs = set->layouts[n].blockDefs;
  return defs ? &defs[block] : nullptr;
}

LABELPARTSTR* stkBlockGeometry(LAYOUTSETSTR* set, int32_t block, int32_t n) {
  BLOCKDEFSTR* def = stkBlockDef(set, block, n);
  return def ? &def->geometry[0] : nullptr;
}

int32_t stkGridsFit(const LABELPARTSTR* items, uint32_t count) {
  if (count && !items) return 0;
  // A single 1000 by 1000 grid uses the whole allowance of 1,000,000 labels; one further item,
  // even of one label, makes the sheet fail. No items at all count as fitting.
  int64_t labels = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!GridFits(items[i])) return 0;
    labels += int64_t{items[i].columns} * items[i].rows;
  }
  return labels <= STK_MAX_SHEET_LABELS ? 1 : 0;
}

int32_t stkSetLayoutParts(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* geometries,
                          int32_t n) {
  if (!set || !sheet || !geometries || n < 0 || n >= set->layoutCount) return 0;
  // All checks come before the first write, so a refused sheet leaves the layout's geometry as it
  // was. blocks may not exceed items, because items counts the blocks plus the chained grids.
  if (sheet->items > LAYOUT_MAX_BLOCKS || sheet->blocks > sheet->items) return 0;
  if (!stkGridsFit(geometries, sheet->items)) return 0;
  LAYOUTSLOTSTR& slot = set->layouts[n];
  if (!slot.blockDefs) {
    slot.blockDefs = static_cast<BLOCKDEFSTR*>(vpAlloc(DocPool(set), sizeof(BLOCKDEFSTR) * LAYOUT_MAX_BLOCKS));
    if (!slot.blockDefs) return 0;
  }
  // The slot keeps its own attribute pairs.
  const uint32_t count = slot.sheet[0].attributeCount;
  // sheet[1] points at the same pairs, so freeing them here would leave it with a stale pointer.
  // The incoming sheet's pairs are not taken over and remain the caller's to free.
  SHEETATTRSTR* pairs = slot.sheet[0].attributes;
  slot.sheet[0] = *sheet;
  slot.sheet[0].attributeCount = count;
  slot.sheet[0].attributes = pairs;
  // geometry[1] and sheet[1] are not touched, and definitions past the new item count keep their
  // old contents.
  for (uint32_t i = 0; i < sheet->items; ++i) slot.blockDefs[i].geometry[0] = geometries[i];
  return 1;
}

int32_t stkBuildSheetLayout(GXPOOL* pool, LABELSTOCKSTR* s, SHEETLAYOUTSTR* sheet, LABELPARTSTR* g) {
  if (!s || !sheet || !g || !s->sheet || s->items > STK_MAX_ITEMS || s->parts > s->items) return 0;
  *sheet = SHEETLAYOUTSTR{};
  // The attribute pairs go again when the stock is refused.
  stk::Owned<SHEETLAYOUTSTR, stkFreeSheetLayout> owned(sheet);
  // Attribute pairs (the loader checked each string against the pool).
  if (s->attributes) {
    const uint32_t count = Get32(s->attributes);
    // A count of 0 or above 4096 is passed over: the sheet is then built without attributes, not
    // refused.
    if (count > 0 && count <= 4096) {
      auto* pairs = static_cast<SHEETATTRSTR*>(pool ? vpAlloc(pool, sizeof(SHEETATTRSTR) * count)
                                                    : vmAlloc(sizeof(SHEETATTRSTR) * count, 1));
      if (!pairs) return 0;
      sheet->attributes = pairs;
      // Pairs are handed out in order by the pool walk of the record.
      uint32_t filled = 0;
      const uint8_t* end = s->pool + s->poolBytes;
      const uint8_t* p = s->attributes + STK_ATTR_COUNT_BYTES;
      const bool wide = (stkSheetFlags(s) & STK_SHEET_UTF16) != 0;
      while (filled < count && p < end) {
        const GXCHAR* texts[2];
        for (int k = 0; k < 2; ++k) {
          texts[k] = stkGetStringAt(s, p);
          // Step over the stored string and its terminator.
          if (wide) {
            while (p + 1 < end && (p[0] | p[1])) p += 2;
            p += 2;
          } else {
            while (p < end && *p) ++p;
            ++p;
          }
        }
        // p may equal end, when the last terminator closes the pool. Beyond end, the text ran out
        // of the pool without a terminator and the pair is dropped: the narrow bytes a, 0, b, 0
        // bring p to 4 of 4, but without the final 0 it reaches 4 of 3.
        if (p > end) break;
        pairs[filled].name = CloneWide(pool, texts[0]);
        pairs[filled].value = CloneWide(pool, texts[1]);
        if (!pairs[filled].name || !pairs[filled].value) {
          // The half-made pair is counted, so that the cleanup by owned frees whichever copy
          // succeeded.
          sheet->attributeCount = filled + 1;
          return 0;
        }
        ++filled;
      }
      sheet->attributeCount = filled;
    }
  }
  // Sheet header.
  const uint32_t sheetFlags = stkSheetFlags(s);
  const STKSHEETHEAD head = stkReadSheetHead(s->sheet);
  sheet->pageWidth = head.width;
  sheet->pageHeight = head.height;
  sheet->sheets = head.sheets;
  sheet->sides = head.sides;
  sheet->flags = static_cast<uint16_t>(((sheetFlags & STK_SHEET_LANDSCAPE) ? 1 : 0) |
                                       ((sheetFlags & STK_SHEET_CLIP2) ? 2 : 0));
  const uint32_t P = s->parts, I = s->items;
  sheet->blocks = P;
  sheet->items = I;
  bool span[STK_MAX_ITEMS] = {};
  // Parts.
  for (uint32_t j = 0; j < P; ++j) {
    const STKPARTITEM it = stkReadPartItem(s->partItems + STK_PART_BYTES * j);
    const uint32_t f = it.flags;
    LABELPARTSTR& o = g[j];
    o = LABELPARTSTR{};
    uint16_t flags = ModeFlags(f);
    if (f & STK_PART_DISC) flags |= GEO_DISC;
    if (f & STK_PART_NO_OUTLINE) flags |= GEO_NO_OUTLINE;
    if (f & STK_PART_ROT90) flags |= GEO_ROT90;
    if (f & STK_PART_TWO_SIDED) flags |= GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;
    if (f & STK_PART_ROT180) flags |= GEO_ROT180;
    o.flags = flags;
    o.columns = S16(it.columns);
    o.rows = S16(it.rows);
    if (!GridFits(o)) return 0;
    o.originX = S16(it.originX);
    o.originY = S16(it.originY);
    o.stepX = S16(it.stepX);
    o.stepY = S16(it.stepY);
    const bool rot = (f & STK_PART_ROT90) != 0;
    const int16_t w = S16(it.width), h = S16(it.height);
    const int16_t mx = S16(it.marginX), my = S16(it.marginY);
    // Size, margins and offsets are turned into the label's own orientation: with STK_PART_ROT90 a
    // stored 3000 by 1000 becomes width 1000, height 3000. Origin and steps are copied unturned.
    o.width = rot ? h : w;
    o.height = rot ? w : h;
    o.marginX = rot ? my : mx;
    o.marginY = rot ? mx : my;
    if (s->offsets) {
      STKPAIR32 e{};
      gxle::Reader r(s->offsets + STK_OFFSET_BYTES * j, STK_OFFSET_BYTES);
      stkPair32Fields(r, e);
      const int16_t ox = S16(e.a), oy = S16(e.b);
      o.offsetX = rot ? oy : ox;
      o.offsetY = rot ? ox : oy;
    }
    int32_t hole = 0, bleed = 0;
    stkStockCentreHole(s, static_cast<int32_t>(j), &hole, &bleed);
    o.holeSize = S16(static_cast<uint32_t>(hole));
    o.holeBleed = S16(static_cast<uint32_t>(bleed));
    const uint16_t chain = it.chain;
    // chain is 1-based among the chained items, which follow the P parts in g: with 3 parts, chain
    // 1 becomes index 3 and chain 2 index 4. 0 ends the chain, which is unambiguous since item 0
    // is a part and no chain leads to it.
    o.next = chain ? S16(chain + P - 1) : 0;
    o.owner = 0;
    const uint32_t mode = f & STK_PART_MODE;
    span[j] = mode == 0 || mode == 3;
  }
  // Chained items.
  for (uint32_t j = P; j < I; ++j) {
    const STKCHAINITEM c = stkReadChainItem(s->chained + STK_CHAIN_BYTES * (j - P));
    const uint32_t f = c.flags;
    const uint16_t ownerPart = c.owner;
    // The owner's entry in g is read below, so it must be a part that the first loop has filled.
    if (ownerPart >= P) return 0;
    const LABELPARTSTR& owner = g[ownerPart];
    const STKPARTITEM oi = stkReadPartItem(s->partItems + STK_PART_BYTES * ownerPart);
    const uint32_t of = oi.flags;
    LABELPARTSTR& o = g[j];
    o = LABELPARTSTR{};
    // Mode and rotation are the chained item's own; disc, outline and two-sidedness come from its
    // owner, since the same label is printed there.
    uint16_t flags = ModeFlags(f);
    if (of & STK_PART_DISC) flags |= GEO_DISC;
    if (of & STK_PART_NO_OUTLINE) flags |= GEO_NO_OUTLINE;
    if (of & STK_PART_TWO_SIDED) flags |= GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED;
    if (f & STK_PART_ROT90) flags |= GEO_ROT90;
    if (f & STK_PART_ROT180) flags |= GEO_ROT180;
    o.flags = flags;
    o.columns = S16(c.columns);
    o.rows = S16(c.rows);
    if (!GridFits(o)) return 0;
    o.originX = S16(c.originX);
    o.originY = S16(c.originY);
    o.stepX = S16(c.stepX);
    o.stepY = S16(c.stepY);
    // Size and margins of the owner as stored (sheet orientation), turned by
    // the chained item's own rotation; offsets by the owner's.
    const int16_t w = S16(oi.width), h = S16(oi.height);
    const int16_t mx = S16(oi.marginX), my = S16(oi.marginY);
    const bool rot = (f & STK_PART_ROT90) != 0;
    o.width = rot ? h : w;
    o.height = rot ? w : h;
    o.marginX = rot ? my : mx;
    o.marginY = rot ? mx : my;
    o.offsetX = owner.offsetX;
    o.offsetY = owner.offsetY;
    o.holeSize = owner.holeSize;
    o.holeBleed = owner.holeBleed;
    const uint16_t next = c.next;
    o.next = next ? S16(next + P - 1) : 0;
    o.owner = S16(ownerPart);
    const uint32_t mode = f & STK_PART_MODE;
    span[j] = mode == 0 || mode == 3;
  }
  // Grids become span layouts.
  for (uint32_t j = 0; j < I; ++j)
    if (span[j]) MakeSpan(&g[j]);
  // Each grid has passed GridFits alone; this bounds the sum over the sheet. Two grids of 800 by
  // 800 pass singly but make 1,280,000 labels and are refused.
  if (!stkGridsFit(g, I)) return 0;
  // From here the caller owns the attribute pairs and must call stkFreeSheetLayout.
  owned.release();
  return 1;
}

namespace {
// A layout slot built from the stock at loc, aside from the layout set
// (whose pool and embedded stocks it uses): its reference, paper, sheet
// layout and block definitions. The stock's appearance name goes to name
// when asked for (for the most-recently-used list).
int32_t BuildSlot(LABELSTOCKFILESTR* file, LAYOUTSETSTR* set, const LABELSTOCKLOCSTR* loc, LAYOUTSLOTSTR* out,
                  std::u16string* name);
}  // namespace

int32_t stkStockSlot(LAYOUTSETSTR* set, LABELSTOCKFILESTR* file, const LABELSTOCKLOCSTR* loc, LAYOUTSLOTSTR* slot) {
  if (!slot) return 0;
  *slot = LAYOUTSLOTSTR{};
  // The slot was cleared first, so stkFreeStockSlot may be called after either result. Nothing is
  // entered in the most-recently-used list on this path.
  if (!set || !loc || loc->kind == STKLOC_NAMED) return 0;
  return BuildSlot(file, set, loc, slot, nullptr);
}

void stkFreeStockSlot(LAYOUTSLOTSTR* slot) {
  if (!slot) return;
  stkFreeSheetLayout(&slot->sheet[0]);
  slot->sheet[1].attributes = nullptr;
  slot->sheet[1].attributeCount = 0;
  vmFree(slot->blockDefs);
  slot->blockDefs = nullptr;
}

int32_t stkInstallStock(LABELSTOCKFILESTR* file, LAYOUTSETSTR* set, const LABELSTOCKLOCSTR* loc, int32_t n) {
  if (!set || !loc || n < 0 || n >= set->layoutCount) return 0;
  if (loc->kind == STKLOC_NAMED) return 0;  // cannot be installed
  LAYOUTSLOTSTR slot{};
  std::u16string name;
  if (!BuildSlot(file, set, loc, &slot, &name)) return 0;
  // Replace layout n's block definitions; its BLOCKSTR records (the
  // designs) stay.
  LAYOUTSLOTSTR& target = set->layouts[n];
  stkFreeSheetLayout(&target.sheet[0]);
  vmFree(target.blockDefs);
  // The assignment hands the attribute pairs and block definitions to the set, so the local slot
  // must not be freed. It replaces the whole slot, label-template number, paper colour and
  // reference included.
  target = slot;
  // A stock installed from the stock catalogue is a use of that stock.
  if (loc->kind >= 0) stkTouchTemplateMRU(target.stockRef, name.c_str());
  return 1;
}

namespace {
int32_t BuildSlot(LABELSTOCKFILESTR* file, LAYOUTSETSTR* set, const LABELSTOCKLOCSTR* loc, LAYOUTSLOTSTR* out,
                  std::u16string* name) {
  LABELSTOCKSTR s{};
  if (!stkLoadStock(set, file, loc, &s)) return 0;
  const stk::Owned<LABELSTOCKSTR, stkFreeStock> stock(&s);
  // Everything is built aside first, so a failure leaves layout n as it was.
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR g[STK_MAX_ITEMS] = {};
  // The array has the full LAYOUT_MAX_BLOCKS entries, though the stock fills just its items, so
  // stkSetLayoutParts can install more items later without a new allocation.
  stk::Owned<BLOCKDEFSTR, vmFree> defs(
      static_cast<BLOCKDEFSTR*>(vpAlloc(DocPool(set), sizeof(BLOCKDEFSTR) * LAYOUT_MAX_BLOCKS)));
  if (!defs.get() || !stkBuildSheetLayout(nullptr, &s, &sheet, g)) return 0;
  // A stock file of the user's own (a template the wizard or the editor
  // wrote, or one damaged since) is held to the editor's limits: labels
  // of no size, or off the page, are not laid out.
  std::u16string why;
  if (loc->kind == STKLOC_FILE && file && viaStore::docProbeStockFile(file->path, nullptr, nullptr) &&
      stkCheckReadSheet(&sheet, g, &why)) {
    std::fprintf(stderr, "stocks: %s: the stock is not used: %s\n", kvos::ToUtf8(file->path).c_str(),
                 kvos::ToUtf8(why).c_str());
    // Unlike defs and the stock, sheet has no owner object, so it is freed by hand. No return lies
    // between this check and the handover to out; a new one would have to free it too.
    stkFreeSheetLayout(&sheet);
    return 0;
  }
  // A stock file installs its first appearance. For other locations a number past the last one
  // falls back to 0: appearance 5 of a stock with 3 gives 0.
  const int32_t appearance = (loc->kind == STKLOC_FILE || loc->appearance >= s.appearances) ? 0 : loc->appearance;
  const uint8_t* app = s.tables + static_cast<uint32_t>(appearance) * s.appearanceSize;
  const uint8_t* appParts = app + STK_APPEAR_HEAD_BYTES;

  LAYOUTSLOTSTR slot{};
  // Each appearance of the stock is one of the layout's label templates;
  // the one installed is its label-template number.
  slot.labelTemplateCount = std::max<int32_t>(s.appearances, 1);
  slot.labelTemplate = appearance;
  slot.paperColourSet = 1;
  slot.paperRed = slot.paperGreen = slot.paperBlue = 255;
  if (file) {
    stkSetArtRef(&slot.sheetArtwork, file, Get32(app + AH_ART));
    slot.file = file;
  }
  // stkApplyLabelTemplate later finds the stock again by passing this text to stkResolveRef, so
  // each kind of location needs its matching form.
  switch (loc->kind) {
    case STKLOC_FILE:
      stkFormatPathRef(slot.stockRef, BLOCK_REF_CHARS, file ? file->path : u"");
      break;
    case STKLOC_SELECTION: {
      const auto* sel = reinterpret_cast<const LABELSTOCKSELLOCSTR*>(loc);
      stkFormatCatalogueRef(slot.stockRef, BLOCK_REF_CHARS, static_cast<int32_t>(sel->catalogueId), sel->selection);
      break;
    }
    case STKLOC_EMBEDDED:
      stkFormatEmbeddedRef(slot.stockRef, BLOCK_REF_CHARS, static_cast<int32_t>(loc->offset), loc->appearance);
      break;
    default:
      // An id index entry: a plain catalogue id.
      stkFormatCatalogueRef(slot.stockRef, BLOCK_REF_CHARS, loc->kind, 0);
      break;
  }
  slot.sheet[0] = sheet;
  slot.sheet[1] = sheet;
  const uint32_t P = s.parts;
  for (uint32_t i = 0; i < s.items; ++i) {
    // A chained grid takes the names, colour, kind and artwork of its owner: with 2 parts, item 2
    // owned by part 1 reads part 1's entries.
    const uint32_t part = i < P ? i : static_cast<uint32_t>(g[i].owner);
    BLOCKDEFSTR& d = defs.get()[i];
    const STKSIDENAMES* sideNames = nullptr;
    STKSIDENAMES names{};
    if (s.sideNames) {
      names = stkReadSideNames(s.sideNames + STK_SIDENAME_BYTES * part);
      sideNames = &names;
    }
    // Side names fall back in three steps: the part's own, then the sheet header's, then the
    // program's text for front or back. Each side does so by itself, so a part may name just its
    // front.
    const GXCHAR* front = sideNames ? stkGetString(&s, sideNames->front) : u"";
    const GXCHAR* back = sideNames ? stkGetString(&s, sideNames->back) : u"";
    const STKSHEETHEAD head = stkReadSheetHead(s.sheet);
    if (!front || !front[0]) front = stkGetString(&s, head.front);
    if (!back || !back[0]) back = stkGetString(&s, head.back);
    if (front && front[0]) gxCopyString(d.frontName, front, BLOCK_NAME_CHARS);
    else LoadText(IDS_FRONT_SIDE, d.frontName, BLOCK_NAME_CHARS);
    if (back && back[0]) gxCopyString(d.backName, back, BLOCK_NAME_CHARS);
    else LoadText(IDS_BACK_SIDE, d.backName, BLOCK_NAME_CHARS);
    const STKAPPEARPART ap = stkReadAppearPart(appParts + STK_APPEAR_PART_BYTES * part);
    stkTakePartColour(&d, ap);
    const uint32_t f = stkPartFlags(&s, static_cast<int32_t>(part));
    // The highest kind flag wins: a part with both STK_PART_KIND2 and STK_PART_KIND3 is kind 3;
    // none gives 0.
    d.kind = (f & STK_PART_KIND4) ? 4 : (f & STK_PART_KIND3) ? 3 : (f & STK_PART_KIND2) ? 2 : (f & STK_PART_KIND1) ? 1 : 0;
    if (file) stkSetArtRef(&d.artwork, file, ap.art);
    const GXCHAR* blockName = stkPartBlockName(&s, static_cast<int32_t>(part));
    const GXCHAR* typeName = stkPartTypeName(&s, static_cast<int32_t>(part));
    gxCopyString(d.name, blockName ? blockName : u"", BLOCK_NAME_CHARS);
    gxCopyString(d.typeName, typeName ? typeName : u"", BLOCK_NAME_CHARS);
    d.geometry[0] = g[i];
    d.geometry[1] = g[i];
  }
  slot.blockDefs = defs.release();
  *out = slot;
  if (name) {
    // The name is copied into the caller's string because the stock record is freed on return.
    const GXCHAR* shown = stkAppearanceName(&s, appearance);
    *name = shown ? shown : u"";
  }
  return 1;
}
}  // namespace

int32_t stkApplyStockFile(LABELSTOCKFILESTR** file, LAYOUTSETSTR* set, const GXCHAR* path, uint32_t offset,
                          int32_t n) {
  LABELSTOCKFILESTR* f = nullptr;
  LABELSTOCKLOCSTR* loc = stkMakeFileLoc(&f, path, offset, 0);
  if (file) *file = f;
  if (!loc) return 0;
  const int32_t ok = stkInstallStock(f, set, loc, n);
  stkReleaseLoc(loc);
  return ok;
}

int32_t stkApplyStockRef(LABELSTOCKFILESTR** file, LAYOUTSETSTR* set, const GXCHAR* reference,
                         int32_t checkOnly, int32_t n) {
  // An empty reference returns before file is written, so the caller must set its own pointer
  // beforehand.
  if (!reference || !reference[0]) return 0;
  LABELSTOCKFILESTR* f = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &f, reference);
  if (file) *file = f;
  if (!loc) return 0;
  // With checkOnly a reference that resolves is enough: the stock is not loaded, n is not checked
  // and the layout stays as it is.
  const int32_t ok = checkOnly ? 1 : stkInstallStock(f, set, loc, n);
  stkReleaseLoc(loc);
  return ok;
}

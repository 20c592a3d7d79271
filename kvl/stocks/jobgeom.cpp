// Label geometry of a print job that prints onto its own stock: the block
// is mapped to a part of that stock and the stock record is asked.
#include "doc/services.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// The job's own stock and the part of `block` in it: -1 for an unmapped
// block; false when the job has no own stock.
bool OwnStock(PRINTJOBSTR* job, int32_t block, LABELSTOCKSTR** record, int32_t* part, int32_t* appearance = nullptr,
              LABELSTOCKFILESTR** file = nullptr) {
  int32_t a = 0;
  LABELSTOCKFILESTR* f = nullptr;
  // The record, appearance and file come from one call, so they describe the same stock.
  const int32_t* table = prnLabelOrderTable(job, record, &a, &f);
  if (appearance) *appearance = a;
  if (file) *file = f;
  // The table holds 1-based part numbers, 0 for none. With a stock of 4 parts, an entry of 3 gives
  // part 2, while 0, 5 or a block outside the table gives -1. On false, part is left unwritten,
  // though appearance and file have already been set.
  if (!table || !*record) return false;
  *part = (block >= 0 && block < LAYOUT_MAX_BLOCKS && table[block] > 0 && table[block] <= (*record)->parts)
              ? table[block] - 1
              : -1;
  return true;
}

}  // namespace

int32_t stkJobBlockHidden(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  // An own stock can hide a block by leaving it unmapped, but it cannot bring one back: a mapped
  // block still goes through the layout's own test below, as does a block of a job without an own
  // stock.
  if (OwnStock(job, block, &s, &part) && part < 0) return 1;
  int32_t layout = 0;
  LAYOUTSETSTR* set = prnJobLayoutSet(job, &layout);
  return stkBlockHidden(set, block, layout);
}

// Blocks are counted on the layout even when the job has an own stock, because block numbers are
// the layout's and the table maps them to parts.
int32_t stkJobBlockCount(PRINTJOBSTR* job) {
  int32_t layout = 0;
  LAYOUTSETSTR* set = prnJobLayoutSet(job, &layout);
  return stkBlockCount(set, layout);
}

int32_t stkJobLandscape(PRINTJOBSTR* job) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  // Sheet-wide questions pass block 0 and ignore part, since OwnStock answers true for an unmapped
  // block too. The result is the masked flag bit itself, so test it for non-zero rather than for
  // 1.
  return OwnStock(job, 0, &s, &part) ? static_cast<int32_t>(stkSheetFlags(s) & STK_SHEET_LANDSCAPE) : 0;
}

int32_t stkJobSheetsPerStock(PRINTJOBSTR* job) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  return OwnStock(job, 0, &s, &part) ? stkStockSheetsPerStock(s) : 1;
}

const GXCHAR* stkJobGetAttribute(PRINTJOBSTR* job, const GXCHAR* name, const GXCHAR* def) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  // def goes to the own stock's lookup; a job without an own stock gets null instead, so the
  // caller must be ready for that.
  return OwnStock(job, 0, &s, &part) ? stkGetAttribute(s, name, def) : nullptr;
}

int32_t stkJobBlockLabelCount(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  if (!OwnStock(job, block, &s, &part)) return 1;
  // An unmapped block counts 0 labels, whereas a block of a job without an own stock counts 1.
  return part < 0 ? 0 : stkStockPartLabelCount(s, part);
}

int32_t stkJobSides(PRINTJOBSTR* job) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  if (!OwnStock(job, 0, &s, &part)) return 1;
  // Every part of the stock is looked at, mapped or not, so one two-sided part makes the whole job
  // two-sided.
  for (int32_t j = 0; j < s->parts; ++j)
    if (stkPartFlags(s, j) & STK_PART_TWO_SIDED) return 2;
  return 1;
}

int32_t stkJobLabelRect(PRINTJOBSTR* job, int32_t block, int32_t n, int32_t d, uint32_t rectFlags, RECT* rect,
                        int32_t* rotation) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  if (!OwnStock(job, block, &s, &part) || part < 0) {
    // The rectangle is cleared so that a caller that ignores the 0 result sees an empty one;
    // rotation is not written on this path.
    if (rect) *rect = RECT{};
    return 0;
  }
  return stkStockLabelRect(s, part, n, d, rectFlags, rect, rotation);
}

int32_t stkJobSheetSize(PRINTJOBSTR* job, SIZE* out) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  if (!OwnStock(job, 0, &s, &part)) {
    if (out) *out = SIZE{0, 0};
    return 0;
  }
  return stkStockPageSize(s, out);
}

int32_t stkJobSheetSide(PRINTJOBSTR* job, int32_t page) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  return OwnStock(job, 0, &s, &part) ? stkStockSide(s, page) : 0;
}

void stkJobCentreHole(PRINTJOBSTR* job, int32_t block, int32_t* size, int32_t* bleed) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  // Without an own stock the values are left as they are.
  if (OwnStock(job, block, &s, &part) && part >= 0) stkStockCentreHole(s, part, size, bleed);
}

uint32_t stkJobBlockColourKey(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1, appearance = 0;
  if (!OwnStock(job, block, &s, &part, &appearance) || part < 0) return 0;
  return stkStockPartColour(s, appearance, part);
}

int32_t stkJobPartKind(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  return (OwnStock(job, block, &s, &part) && part >= 0) ? stkStockPartKind(s, part) : 0;
}

int32_t stkJobBlockExtent(PRINTJOBSTR* job, int32_t block, SIZE* out, uint32_t options) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  if (!OwnStock(job, block, &s, &part) || part < 0) {
    if (out) *out = SIZE{0, 0};
    return 0;
  }
  return stkStockPartExtent(s, part, out, options);
}

uint16_t stkJobBlockFlags(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  return (OwnStock(job, block, &s, &part) && part >= 0) ? stkStockPartFlags(s, part) : 0;
}

int32_t stkJobClipType(PRINTJOBSTR* job) {
  LABELSTOCKSTR* s = nullptr;
  int32_t part;
  return OwnStock(job, 0, &s, &part) ? stkStockClipType(s) : 0;
}

// A job stock that comes from no stock file was made from the layout's
// own geometry: its artwork is the layout's.
void* stkJobBlockArt(PRINTJOBSTR* job, int32_t block) {
  LABELSTOCKSTR* s = nullptr;
  LABELSTOCKFILESTR* file = nullptr;
  int32_t part = -1, appearance = 0;
  if (!OwnStock(job, block, &s, &part, &appearance, &file) || part < 0) return nullptr;
  if (!file) {
    int32_t layout = 0;
    LABELARTREFSTR* ref = stkBlockArtRef(prnJobLayoutSet(job, &layout), part, layout);
    return ref ? stkGetArtData(ref, 0) : nullptr;
  }
  return stkStockPartArt(s, file, appearance, part);
}

void* stkJobSheetArt(PRINTJOBSTR* job) {
  LABELSTOCKSTR* s = nullptr;
  LABELSTOCKFILESTR* file = nullptr;
  int32_t part, appearance = 0;
  if (!OwnStock(job, 0, &s, &part, &appearance, &file)) return nullptr;
  if (!file) {
    int32_t layout = 0;
    LABELARTREFSTR* ref = stkLayoutArtRef(prnJobLayoutSet(job, &layout), layout);
    return ref ? stkGetArtData(ref, 0) : nullptr;
  }
  return stkStockSheetArt(s, file, appearance);
}

int32_t stkJobPartOffsets(PRINTJOBSTR* job, int32_t block, const RECT* insets, RECT* out) {
  // Cleared first, so each early return below leaves zero offsets behind.
  if (out) *out = RECT{0, 0, 0, 0};
  LABELSTOCKSTR* s = nullptr;
  int32_t part = -1;
  if (!OwnStock(job, block, &s, &part) || part < 0) return 0;
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  // The null pool makes the attribute copies plain vmAlloc blocks, which stkFreeSheetLayout gives
  // back below. A refused build has already released its own, so this return needs no free. items
  // has room for STK_MAX_ITEMS, the most stkBuildSheetLayout accepts.
  if (!stkBuildSheetLayout(nullptr, s, &sheet, items)) return 0;
  const int32_t ok = stkLabelOverhang(&sheet, items, part, sizeof(LABELPARTSTR), insets, out);
  stkFreeSheetLayout(&sheet);
  return ok;
}

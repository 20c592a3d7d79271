// The layout set of a document (its layouts, sheet layouts, block
// definitions), label geometry over layouts and loaded stock records, and
// the re-layout of design objects onto a new geometry. Lengths are design
// units (1/1200 inch).
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxmemman/pool.h"
#include "win32/wintypes.h"

struct LABELSTOCKSTR;
struct LABELSTOCKFILESTR;
struct LABELSTOCKLOCSTR;
struct DOCUMENTSTR;

// Design-page placement of a label: its top-left corner on its own page,
// and the size of such a page.
enum : int32_t { STK_DESIGN_ORIGIN = 6600, STK_DESIGN_PAGE = 26400 };

// Texts of block and side names.
enum : uint32_t { IDS_BLOCK_N = 1583, IDS_FRONT_SIDE = 1593, IDS_BACK_SIDE = 1594 };

// ---------------------------------------------------------------------------
// Layout set.

LAYOUTSETSTR* stkNewLayoutSet(LAYOUTSETSTR* set, DOCUMENTSTR* document, int32_t n);
// Frees what the layout set owns outside the document's pools' lifetime
// (attribute strings, block arrays, embedded stocks) and the set.
void stkFreeLayoutSet(LAYOUTSETSTR* set);
SHEETLAYOUTSTR* stkLayoutSheet(LAYOUTSETSTR* set, int32_t n);
BLOCKDEFSTR* stkBlockDef(LAYOUTSETSTR* set, int32_t block, int32_t n);
LABELPARTSTR* stkBlockGeometry(LAYOUTSETSTR* set, int32_t block, int32_t n);
// Installs the sheet and its item geometries as layout n's; 0, and nothing
// changed, when the items do not fit stkGridsFit.
int32_t stkSetLayoutParts(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* geometries,
                          int32_t n);
// The grid limits every installed layout keeps, whatever it came from (a
// stock record, a document's part records): each of the count items has 1
// to STK_MAX_GRID_LABELS columns and rows, and all items together hold at
// most STK_MAX_SHEET_LABELS labels, so that no label count or walk over
// the labels of a part, a chain or a sheet can overflow or run away.
enum : int32_t { STK_MAX_GRID_LABELS = 1000, STK_MAX_SHEET_LABELS = 1000 * 1000 };
int32_t stkGridsFit(const LABELPARTSTR* items, uint32_t count);
// geometries must hold room for every item of the record (at most 25).
int32_t stkBuildSheetLayout(GXPOOL* pool, LABELSTOCKSTR* record, SHEETLAYOUTSTR* sheet,
                            LABELPARTSTR* geometries);
void stkFreeSheetLayout(SHEETLAYOUTSTR* sheet);
int32_t stkInstallStock(LABELSTOCKFILESTR* file, LAYOUTSETSTR* set, const LABELSTOCKLOCSTR* loc, int32_t n);
int32_t stkApplyStockFile(LABELSTOCKFILESTR** file, LAYOUTSETSTR* set, const GXCHAR* path, uint32_t offset,
                          int32_t n);
int32_t stkApplyStockRef(LABELSTOCKFILESTR** file, LAYOUTSETSTR* set, const GXCHAR* reference,
                         int32_t checkOnly, int32_t n);

// ---------------------------------------------------------------------------
// Geometry primitives over a sheet layout and an item array. `items` is the
// first geometry; consecutive items are `stride` bytes apart (a plain
// LABELPARTSTR array, or geometry 0 of a BLOCKDEFSTR array). Items are
// checked against the sheet layout's item count.

int32_t stkPartLabelCount(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride);
void stkPartCentreHole(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                       int32_t* size, int32_t* bleed);
void stkPartMargins(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                    int32_t* x, int32_t* y);
int32_t stkLabelPosition(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d, POINT* point, int32_t* rotation);
int32_t stkPartPageIndex(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d);
int32_t stkPartExtent(const LABELPARTSTR* items, int32_t item, int32_t stride, SIZE* out, uint32_t options,
                      int32_t sheetOrientation);
int32_t stkPartLabelRect(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         int32_t n, int32_t d, uint32_t rectFlags, RECT* rect, int32_t* rotation);
// Page width and height with option 0x4, else (0, 0) and 0.
int32_t stkSheetPageSize(const SHEETLAYOUTSTR* sheet, SIZE* out, uint32_t options);
// How far the labels of an item's chain reach beyond the page less the
// insets (left, top, right, bottom), per edge in each label's own
// orientation: out keeps the smallest distance of each edge, capped at 0
// (0 = inside, negative = beyond). 1 when a label was measured.
int32_t stkLabelOverhang(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                         const RECT* insets, RECT* out);

// ---------------------------------------------------------------------------
// Layout accessors (layout n of a layout set).

int32_t stkLayoutCount(LAYOUTSETSTR* set);
int32_t stkBlockCount(LAYOUTSETSTR* set, int32_t n);
int32_t stkLayoutSheetsPerStock(LAYOUTSETSTR* set, int32_t n);
int32_t stkLayoutSides(LAYOUTSETSTR* set, int32_t n);
int32_t stkLayoutSide(LAYOUTSETSTR* set, int32_t page, int32_t n);
int32_t stkLayoutLandscape(LAYOUTSETSTR* set, int32_t n);
int32_t stkLayoutClipType(LAYOUTSETSTR* set, int32_t n);
int32_t stkLayoutPageSize(LAYOUTSETSTR* set, SIZE* out, uint32_t options, int32_t n);
LABELARTREFSTR* stkLayoutArtRef(LAYOUTSETSTR* set, int32_t n);
int32_t stkBlockLabelCount(LAYOUTSETSTR* set, int32_t block, int32_t n);
uint16_t stkBlockFlags(LAYOUTSETSTR* set, int32_t block, int32_t n);
void stkBlockCentreHole(LAYOUTSETSTR* set, int32_t block, int32_t n, int32_t* size, int32_t* bleed);
LABELARTREFSTR* stkBlockArtRef(LAYOUTSETSTR* set, int32_t block, int32_t n);
int32_t stkBlockExtent(LAYOUTSETSTR* set, int32_t block, SIZE* out, uint32_t options, int32_t n);
int32_t stkLabelRect(LAYOUTSETSTR* set, int32_t block, int32_t design, int32_t d, uint32_t rectFlags, RECT* rect,
                     int32_t* rotation, int32_t n);
int32_t stkDesignPageIndex(LAYOUTSETSTR* set, int32_t block, int32_t design, int32_t d, int32_t n);
int32_t stkBlockKind(LAYOUTSETSTR* set, int32_t block, int32_t* out, int32_t n);
// The block option value the frame's Blend Background entry asks for: the
// block's kind, as stkBlockKind gives it (non-zero only).
int32_t stkBlockCopies(LAYOUTSETSTR* set, int32_t block, int32_t* out, int32_t n);
int32_t stkBlockColour(LAYOUTSETSTR* set, int32_t block, uint32_t* out, int32_t n);
const GXCHAR* stkBlockTypeName(LAYOUTSETSTR* set, int32_t block, int32_t n);
const GXCHAR* stkBlockName(LAYOUTSETSTR* set, int32_t block, int32_t n);
const GXCHAR* stkBlockSideName(LAYOUTSETSTR* set, int32_t side, int32_t block, int32_t n);
int32_t stkBlockSideOption(LAYOUTSETSTR* set, int32_t block, int32_t n);
int32_t stkBlockSidePrintable(LAYOUTSETSTR* set, int32_t block, int32_t n, int32_t side);
int32_t stkBlockHidden(LAYOUTSETSTR* set, int32_t block, int32_t n);
// The named attribute of the stock the block prints on (its own stock
// reference, else the layout's): a copy the caller frees with vmFree, the
// default (copied) when the stock lacks it, null when the stock cannot be
// loaded. Without a layout set, a copy of the default.
GXCHAR* stkBlockAttribute(LAYOUTSETSTR* set, int32_t layout, int32_t block, const GXCHAR* name, const GXCHAR* def);
// The print engine named by the block's "CustomPrintDLL" attribute: 1
// "etchcdprint", 2 "flashcdprint", else 0.
int32_t stkBlockPrintEngine(LAYOUTSETSTR* set, int32_t layout, int32_t block);
// The block's "CustomPrintType" attribute copied into out (size characters
// with the end, cut when longer): 1, or 0 with out empty when the stock
// names none or cannot be loaded. The menus ask each time one opens, so a
// catalogue stock's answer is kept until the stock files are read again.
int32_t stkBlockPrintType(LAYOUTSETSTR* set, int32_t layout, int32_t block, GXCHAR* out, int32_t size);
// stkLabelOverhang of the block's labels; a block with its own stock
// reference is measured on the part of that stock that serves it.
int32_t stkBlockOffsetRect(LAYOUTSETSTR* set, int32_t block, int32_t layout, const RECT* insets, RECT* out);
// Gives every block of the layout the part of `stock` that serves it, by
// adaptive-design type (whole names, then the names up to a "-"): values
// hold one entry per block; an entry >= 0 becomes the 1-based matching
// part, or 0 when none matches and the layout has several blocks (a single
// block keeps its value); an entry < 0 (~part chosen by the user) becomes
// that part's 1-based number. Result bit 1 (value 2): a matched block carries an
// adaptive design; outKind receives the first such design's kind.
int32_t stkMatchBlocks(LAYOUTSETSTR* set, int32_t layout, LABELSTOCKSTR* stock, int32_t* values, int32_t* outKind);
// Copies a type name whole (whole != 0, result 0) or up to the first "-"
// that is not its first character (result 1 when it stopped there).
int32_t stkTypeBaseName(GXCHAR* dst, const GXCHAR* src, int32_t whole);

// ---------------------------------------------------------------------------
// Stock-record accessors: geometry questions through a temporary sheet
// layout. Item n counts parts first, then chained items.

int32_t stkStockPartExtent(LABELSTOCKSTR* s, int32_t item, SIZE* out, uint32_t options);
int32_t stkStockPartLabelCount(LABELSTOCKSTR* s, int32_t item);
int32_t stkStockSheetsPerStock(LABELSTOCKSTR* s);
int32_t stkStockLabelPosition(LABELSTOCKSTR* s, int32_t item, int32_t n, int32_t d, POINT* point,
                              int32_t* rotation);
int32_t stkStockLabelRect(LABELSTOCKSTR* s, int32_t item, int32_t n, int32_t d, uint32_t rectFlags, RECT* rect,
                          int32_t* rotation);
int32_t stkStockPageSize(LABELSTOCKSTR* s, SIZE* out);
int32_t stkStockSide(LABELSTOCKSTR* s, int32_t page);
uint16_t stkStockPartFlags(LABELSTOCKSTR* s, int32_t item);
int32_t stkStockClipType(LABELSTOCKSTR* s);
int32_t stkStockPartKind(LABELSTOCKSTR* s, int32_t part);
uint32_t stkStockPartColour(LABELSTOCKSTR* s, int32_t appearance, int32_t part);
// The artwork data of an appearance's sheet or part artwork (the record
// read from `file`), through the artwork cache; each kept in one static
// reference, valid until the next call of the same accessor. Null when
// there is none.
void* stkStockSheetArt(LABELSTOCKSTR* s, LABELSTOCKFILESTR* file, int32_t appearance);
void* stkStockPartArt(LABELSTOCKSTR* s, LABELSTOCKFILESTR* file, int32_t appearance, int32_t part);

// ---------------------------------------------------------------------------
// Artwork blocks by reference. Blocks of stock files are read whole into a
// cache of 32 blocks; blocks of embedded stocks are addressed in place and
// remembered in the reference. With copy the result is a new block the
// caller frees with vmFree; otherwise it must not be kept across other
// artwork access. Null when the reference names no readable block.
void* stkGetArtData(LABELARTREFSTR* ref, int32_t copy);
// Empties the cache (program end, tests).
void stkFreeArtCache();

// ---------------------------------------------------------------------------
// Re-layout of design objects. 0 when done; -1 when the pages the moved
// designs need cannot be added (nothing has moved then: the caller shows
// the failure); 0 too for arguments that name no layout.

int32_t stkRelayout(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride,
                    int32_t newStock, int32_t n, const int32_t* mapping);
int32_t stkRelayoutToStock(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items,
                           int32_t stride, int32_t n, const int32_t* mapping);
int32_t stkRelayoutToParts(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items,
                           int32_t stride, int32_t n);
int32_t stkRelayoutInPlace(LAYOUTSETSTR* set, int32_t n);

// ---------------------------------------------------------------------------
// Print-job accessors: a job may print the layout onto its own stock; each
// question maps the block to that stock's part and asks the stock-record
// accessor, or answers the default for a job without an own stock or for an
// unmapped block.

struct PRINTJOBSTR;
int32_t stkJobBlockHidden(PRINTJOBSTR* job, int32_t block);
int32_t stkJobBlockCount(PRINTJOBSTR* job);
int32_t stkJobLandscape(PRINTJOBSTR* job);
int32_t stkJobSheetsPerStock(PRINTJOBSTR* job);
const GXCHAR* stkJobGetAttribute(PRINTJOBSTR* job, const GXCHAR* name, const GXCHAR* def);
int32_t stkJobBlockLabelCount(PRINTJOBSTR* job, int32_t block);
int32_t stkJobSides(PRINTJOBSTR* job);
int32_t stkJobLabelRect(PRINTJOBSTR* job, int32_t block, int32_t n, int32_t d, uint32_t rectFlags, RECT* rect,
                        int32_t* rotation);
int32_t stkJobSheetSize(PRINTJOBSTR* job, SIZE* out);
int32_t stkJobSheetSide(PRINTJOBSTR* job, int32_t page);
void stkJobCentreHole(PRINTJOBSTR* job, int32_t block, int32_t* size, int32_t* bleed);
uint32_t stkJobBlockColourKey(PRINTJOBSTR* job, int32_t block);
int32_t stkJobPartKind(PRINTJOBSTR* job, int32_t block);
int32_t stkJobBlockExtent(PRINTJOBSTR* job, int32_t block, SIZE* out, uint32_t options);
uint16_t stkJobBlockFlags(PRINTJOBSTR* job, int32_t block);
int32_t stkJobClipType(PRINTJOBSTR* job);
// Artwork data of the part the block maps to, and of the sheet, in the own
// stock's appearance; null without an own stock or for an unmapped block.
void* stkJobBlockArt(PRINTJOBSTR* job, int32_t block);
void* stkJobSheetArt(PRINTJOBSTR* job);
// stkLabelOverhang of the mapped part of the own stock; 0 (out all 0)
// without an own stock or for an unmapped block.
int32_t stkJobPartOffsets(PRINTJOBSTR* job, int32_t block, const RECT* insets, RECT* out);

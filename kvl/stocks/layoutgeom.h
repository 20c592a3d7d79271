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
int32_t stkSetLayoutParts(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* geometries,
                          int32_t n);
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
int32_t stkBlockColour(LAYOUTSETSTR* set, int32_t block, uint32_t* out, int32_t n);
const GXCHAR* stkBlockTypeName(LAYOUTSETSTR* set, int32_t block, int32_t n);
const GXCHAR* stkBlockName(LAYOUTSETSTR* set, int32_t block, int32_t n);
const GXCHAR* stkBlockSideName(LAYOUTSETSTR* set, int32_t side, int32_t block, int32_t n);
int32_t stkBlockSideOption(LAYOUTSETSTR* set, int32_t block, int32_t n);
int32_t stkBlockSideSkipped(LAYOUTSETSTR* set, int32_t block, int32_t n, int32_t side);
int32_t stkBlockHidden(LAYOUTSETSTR* set, int32_t block, int32_t n);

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

// ---------------------------------------------------------------------------
// Re-layout of design objects.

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

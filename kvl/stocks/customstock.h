// The custom stock editor (Page Setup) opened on a block's stock.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gxwin.h"

struct LAYOUTSETSTR;
struct VIEWSTR;

// Edits the stock `stockRef` of a block of a layout; the document's path
// (null when untitled) and the layout set's category name (null when none)
// name the stock that is saved. 1 when a stock was saved and installed, 0
// when cancelled.
int32_t stkEditCustomStock(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* stockRef, int32_t layout,
                           int32_t block, int32_t install, int32_t ask, const char16_t* documentPath, int32_t mode,
                           int32_t flags, const char16_t* categoryName);

struct SHEETLAYOUTSTR;
struct LABELPARTSTR;

// Messages of the custom stock editor and wizard (string ids).
enum : uint32_t {
  STK_MSG_TOO_SMALL = 1666,       // "The width and/or height in block %ld is smaller than %s"
  STK_MSG_PARTS = 1667,           // "Number of parts must be a number 1 through 10"
  STK_MSG_PAGE_SMALL = 1669,      // "The Page width/height is too small"
  STK_MSG_OUTSIDE = 1497,         // "Designs in block %ld exceed the page bounds."
  STK_MSG_OVERLAP = 1494,         // "Designs in block %ld overlap each other."
  STK_MSG_TOTAL_HEIGHT = 1492,    // "Total height (# Parts times Page Height) must not exceed %s."
  STK_MSG_BAD_NAME = 1840,        // "Name must be a valid filename."
  STK_STR_EDITOR_CAPTION = 1491,  // "Custom Template"
};
// The smallest label and page side, and the height of the label page all
// parts of a sheet share, in design units.
enum : int32_t { STK_MIN_SIDE = 120, STK_MAX_TOTAL_HEIGHT = 26400, STK_MAX_SHEETS = 10 };
// The field a problem names (the caller focuses its control).
enum : int32_t {
  STK_FIELD_NONE = 0,
  STK_FIELD_SHEETS,
  STK_FIELD_PAGE_WIDTH,
  STK_FIELD_PAGE_HEIGHT,
  STK_FIELD_WIDTH,
  STK_FIELD_HEIGHT,
  STK_FIELD_STEP,
};

// The check of a sheet layout and its item geometries (items every
// `stride` bytes): the switches choose the sheet, sizes and spacing
// checks; the first problem found is left in message (0 none), block
// (numbered from 1), text (the second argument) and field.
struct CUSTOMCHECKSTR {
  const SHEETLAYOUTSTR* sheet;
  const LABELPARTSTR* items;
  int32_t stride;
  int32_t checkSheet, checkSizes, checkSpacing;
  uint32_t message;
  int32_t block;
  char16_t text[32];
  int32_t field;
};
// 1 when a problem was found.
int32_t stkCheckCustomSheet(CUSTOMCHECKSTR* check);
// The help topic of an editor message (0 none).
uint32_t stkEditorHelpTopic(uint32_t message);
// An editor message formatted with up to three arguments (a number, a
// text, a text; unused ones null or 0).
std::u16string stkEditorMessageText(uint32_t message, int32_t first, const char16_t* second, const char16_t* third);
// A sheet read from a stock file of the user's own checked against the
// editor's limits (the sheet, each part's size on the page, and every
// item's smallest side): 1 with the editor's message in `why` when it
// fails them, 0 when it keeps them.
int32_t stkCheckReadSheet(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, std::u16string* why);
// Shows an editor message ("Custom Template") formatted with up to three
// arguments (a number, a text, a text; unused ones null or 0); the answer.
int32_t stkEditorMessage(HWND owner, uint32_t style, uint32_t message, int32_t first, const char16_t* second,
                         const char16_t* third);
// name with each of \ / : * ? < > | " ' replaced by a blank and the digit
// of its place in that list, then suffix; out holds capacity units.
void stkSafeFileName(char16_t* out, int32_t capacity, const char16_t* name, const char16_t* suffix);
// The number of items in the chain of part `item` (the part included).
int32_t stkChainLength(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride);
// The position in that chain of the item that holds label number `label`
// (labels counted through the chain's visible items); -1 when none does.
int32_t stkLabelGridIndex(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t item, int32_t stride,
                          int32_t label);
// Turns the sheet by 180 degrees: every item's origin moves to the
// opposite corner and its 180-degree flag (0x8000) toggles.
void stkTurnSheet(const SHEETLAYOUTSTR* sheet, LABELPARTSTR* items, int32_t stride);

// Dialogs of the custom stock editor and their items.
enum : uint32_t { STK_DLG_EDITOR = 1058, STK_DLG_PAGE_SIZE = 1059 };
enum : uint32_t { STK_MSG_OVERWRITE = 1687, STK_MSG_SAVED = 1857 };
enum : int32_t {
  STK_EDIT_NAME = 0,
  STK_EDIT_PART,
  STK_EDIT_GRID,
  STK_EDIT_COLUMNS,
  STK_EDIT_ROWS,
  STK_EDIT_WIDTH,
  STK_EDIT_HEIGHT,
  STK_EDIT_STAGGERED,
  STK_EDIT_ORIGIN_X,
  STK_EDIT_ORIGIN_Y,
  STK_EDIT_STEP_X,
  STK_EDIT_STEP_Y,
  STK_EDIT_ROTATION,
  STK_EDIT_HBLEED,
  STK_EDIT_VBLEED,
  STK_EDIT_HOLE,
  STK_EDIT_HOLE_BLEED,
  STK_EDIT_GRID_CAPTION,
  STK_EDIT_HELP,
  STK_EDIT_PREVIEW,
};
// The procedure of the editor's part page: a grid picked in the grid list
// fills the page for that grid; a changed field of the page (columns to
// hole bleed) shows its help line and is applied to the picked grid. 1
// when the item is the page's, else 0 (the name, the part choice and the
// dialog's buttons are the dialog's).
LRESULT stkEditorPageProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The help line of a field of the editor's pages (string id): the
// staggered texts for the counts and steps of a staggered grid.
uint32_t stkEditorHelpString(int32_t control, int32_t staggered);

// The stock wizard: at most nine blocks; the messages of its own pages.
enum : int32_t { STK_WIZARD_MAX_BLOCKS = 9 };
enum : uint32_t { STK_MSG_NO_NAME = 1686, STK_MSG_DESCRIBE = 1668 };
// Runs the stock wizard (stockwizard.cpp): 0 cancelled (nothing written), 1
// finished with the user template written to path (capacity units), 2
// finished but the file could not be written. createProject receives
// whether the user asked for a new project on it.
int32_t stkRunStockWizard(HWND owner, char16_t* path, int32_t capacity, int32_t* createProject);

// The clipping type after the user's override: the program's registry
// value "ClippingType", when there is one, gives 2 below 0 and 1 above 0;
// 0, or no value, keeps type (geometry.cpp).
int32_t stkClipTypeOverride(int32_t type);

// The layout slot that stkInstallStock would install, built aside
// (layoutset.cpp): the set gives its pool and embedded stocks but is not
// changed. Free it with stkFreeStockSlot. 1 or 0 (the slot then holds
// nothing to free).
struct LABELSTOCKFILESTR;
struct LABELSTOCKLOCSTR;
struct LAYOUTSLOTSTR;
struct CUSTOMSTOCKSTR;
int32_t stkStockSlot(LAYOUTSETSTR* set, LABELSTOCKFILESTR* file, const LABELSTOCKLOCSTR* loc, LAYOUTSLOTSTR* slot);
void stkFreeStockSlot(LAYOUTSLOTSTR* slot);
// A stock description of such a slot, as stkLayoutCustomStock gives one of
// a layout (stkrecord.cpp); the name is looked up through the set only when
// named is non-zero.
int32_t stkSlotCustomStock(LAYOUTSETSTR* set, const LAYOUTSLOTSTR* slot, int32_t named, CUSTOMSTOCKSTR* stock);

// The stock selection dialog: gives blocks of a layout another stock,
// offering only the stocks of the current template category that fit the
// blocks (by adaptive-design type), and remembers the last choice per
// group and subgroup.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct GXHLIST;
struct VIEWSTR;

// The request and its result; zeroed by the caller before it fills it.
struct SELECTSTOCKSTR {
  GXCHAR reference[262];  // in: the stock in use (may be empty); out: the chosen one
  int32_t blockParts[LAYOUT_MAX_BLOCKS];  // in: marks of the blocks to change; out: 1 or ~part
  int32_t onlyMarked;     // list only the marked blocks
  GXCHAR stockName[512];  // in: the current stock's name; out: the chosen item's name
  GXCHAR designSet[512];  // the current block's design set; empty: any
  VIEWSTR* view;          // its current block names the caption
  LAYOUTSETSTR* layoutSet;
  int32_t layout;
  HWND parent;
  int32_t titleId;      // 0 keeps the dialog's own title
  int32_t printMode;
  GXCHAR addOnFilter[128];  // print mode: "*" any add-on, empty none, else a category path
  int32_t quick;  // print mode: choose without a dialog; cleared when a part was picked
};

// The dialog's data (its items, from the template STK_SELECT_DATA of the
// designer's resource module) and the dialog it is shown with, and the
// items by index, as a script sets them: the block list (a bit per listed
// block, selected), the part-pick check box, the group, subgroup and stock
// lists (the chosen index), a click on the preview (x in the low 16 bits,
// y in the high 16 bits, within a preview of STK_SELECT_PREVIEW_SIZE
// pixels square), the caption (control 19, its template text a format
// naming the view's current block), the line naming the stock on the
// first block being changed (control 16, hidden in print mode), control 17
// (disabled and hidden), OK (enabled while a stock is chosen) and Cancel.
enum : uint32_t { STK_SELECT_DATA = 1081, STK_SELECT_DIALOG = 1203 };
enum : int32_t {
  STK_SELECT_ITEM_BLOCKS,
  STK_SELECT_ITEM_PARTPICK,
  STK_SELECT_ITEM_GROUP,
  STK_SELECT_ITEM_SUBGROUP,
  STK_SELECT_ITEM_STOCK,
  STK_SELECT_ITEM_PREVIEW,
  STK_SELECT_ITEM_CAPTION,
  STK_SELECT_ITEM_CURRENT,
  STK_SELECT_ITEM_SPARE,
  STK_SELECT_ITEM_OK,
  STK_SELECT_ITEM_CANCEL,
  STK_SELECT_ITEMS,
  STK_SELECT_PREVIEW_SIZE = 160,
};

// 1 when a stock was chosen (reference, stockName and blockParts filled);
// 0 when cancelled, when nothing fits, or on a failure (the request is
// then unchanged, but for an empty reference chosen: emptied).
int32_t stkSelectStockDialog(SELECTSTOCKSTR* request);
// For tests: called with the dialog's items as it opens (read them; do
// not keep them). Null: none.
typedef void (*STKSELECTOPENHOOK)(const GXGENDIALOGSTR* items, int32_t count, void* user);
void stkTestSetSelectOpenHook(STKSELECTOPENHOOK hook, void* user);
// The dialog's procedure: applies each change of an item as the dialog
// reports it, draws the preview (control 12, owner-drawn: the current
// stock's sheet, the highlighted part's labels yellow in part-pick mode)
// and takes a click on it as the pick of the label's part.
LRESULT stkSelectStockProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// 1 when the first two backslash-separated components of the paths are
// equal ignoring case.
int32_t stkSameCategory(const GXCHAR* a, const GXCHAR* b);
// The tree (group, subgroup, stock) of the stocks with any print add-on
// that fit the view's current block of its current layout; the caller
// frees it. Null when none fits.
GXHLIST* stkBuildChooserTree(VIEWSTR* view, LAYOUTSETSTR* layoutSet);

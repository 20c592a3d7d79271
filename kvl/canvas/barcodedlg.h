// The barcode dialog (objBarcodeDialog, declared in objservices.h, opened
// by objEditProperties): its items, the record it fills, its reactions and
// what OK stores, open to tests.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "gxwin/barcode.h"
#include "gxwin/dlglist.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Items of dialog 2179 (res/barcode.gxr).
enum : int32_t {
  BDI_X = 0, BDI_Y, BDI_WIDTH, BDI_HEIGHT,
  BDI_MARGIN_LEFT, BDI_MARGIN_TOP, BDI_MARGIN_RIGHT, BDI_MARGIN_BOTTOM,
  BDI_INSET_LEFT, BDI_INSET_TOP, BDI_INSET_RIGHT, BDI_INSET_BOTTOM,
  BDI_COLOUR, BDI_WRAP, BDI_TEXT, BDI_PARAM_A, BDI_BAR_WIDTH, BDI_AUTOSIZE, BDI_QUIET, BDI_BEARERS,
  BDI_PRINT_TEXT,
  BDI_PAGE,   // the symbology page (its value: 3)
  BDI_SYMBOLOGY,  // the page's own items follow, BDS_* from here
};

// Items of the symbology page, counted from BDI_SYMBOLOGY. Each symbology
// group (the group number is the type) has its own items: the UPC and EAN
// groups 0, 1, 8 and 9 parameters G, C and D each, group 2 the flags 0x10
// and 0x20, group 3 parameter B, group 4 parameters E and F, group 6 the
// flag 0x10; groups 5 and 7 have none.
enum : int32_t {
  BDS_TYPE = 0,  // the type list (list index)
  BDS_G0, BDS_C0, BDS_D0,  // group 0
  BDS_G1, BDS_C1, BDS_D1,  // group 1
  BDS_FLAG_2,              // flag 2, every type
  BDS_G8, BDS_C8, BDS_D8,  // group 8
  BDS_G9, BDS_C9, BDS_D9,  // group 9
  BDS_FLAG_10_2, BDS_FLAG_20_2,  // group 2: flags 0x10 and 0x20
  BDS_PARAM_B,                   // group 3
  BDS_PARAM_E, BDS_PARAM_F,      // group 4 (0 to 3)
  BDS_FLAG_10_6,                 // group 6: flag 0x10
  BDS_GROUP,                     // the group the page shows
  // The page's four parameter groups each offer their own types in an
  // owner-drawn list (the entry of the chosen type, -1 when the type is
  // another group's): UPC-A and UPC-E (control 202), EAN-13 and EAN-8
  // (302), Code 39, Interleaved 2 of 5 and Code 128 (402), Codabar, Code 93
  // and POSTNET (502). Choosing in one of them chooses the type.
  BDS_LIST_UPC, BDS_LIST_EAN, BDS_LIST_LINEAR, BDS_LIST_OTHER,
  BDS_COUNT
};
enum : int32_t { BDS_GROUP_LISTS = 4 };
constexpr int32_t BDI_COUNT = int32_t{BDI_SYMBOLOGY} + int32_t{BDS_COUNT};
constexpr int32_t BDI_TYPE = int32_t{BDI_SYMBOLOGY} + int32_t{BDS_TYPE};

// The dialog item of the page's item, and the first of the three items
// (G, C, D) of a UPC or EAN group (-1 for the other groups).
constexpr int32_t objBarcodePageItem(int32_t pageItem) { return int32_t{BDI_SYMBOLOGY} + pageItem; }
constexpr int32_t objBarcodeGroupGCD(int32_t group) {
  return group == 0 ? BDS_G0 : group == 1 ? BDS_G1 : group == 8 ? BDS_G8 : group == 9 ? BDS_G9 : -1;
}

struct BARCODEDLGSTR {
  VIEWSTR* view;
  DOCUMENTSTR* document;
  BARCODESTR* object;
  GXGENDIALOGSTR* items;
  int32_t areaLeft, areaTop;  // the allowed area, relative to the design origin
  HWND dialog;
  uint32_t lastError;  // of the last measurement (0 when it succeeded)
  CHARFMTSTR format;   // the printed text's format as the character dialog edits it
  int32_t fontChanged;  // 1 once the character dialog was confirmed
  int32_t started;      // 1 once the running dialog was set up
};

// Sets up the running dialog (the null handle: the modal one): the four
// parameter-group lists are made one entry (kBarcodeTypeItemHeight) high.
// 0 while the dialog is not running yet.
int32_t objBarcodeDialogStart(HWND dialog, BARCODEDLGSTR* state);

// The page's parameter-group lists: the list of a control (202, 302, 402,
// 502) as its page item, or -1; the type of an entry of that list, or -1.
int32_t objBarcodeGroupListItem(int32_t control);
int32_t objBarcodeGroupListType(int32_t control, int32_t entry);
// The four group lists show the type of the type list (item 0 of the page).
void objBarcodeDialogShowGroupLists(GXGENDIALOGSTR* items);

// The type list is drawn by the dialog: every entry kBarcodeTypeItemHeight
// pixels high, showing its symbology's own bars (a sample of the type,
// without text) in two system colours: window text on the window colour,
// highlight text on the highlight when selected, grey text when disabled;
// a focus rectangle round the focused entry.
inline constexpr int32_t kBarcodeTypeItemHeight = 46;
void objBarcodeDrawTypeItem(const DRAWITEMSTRUCT* item);
// The same for an entry of a parameter group's list (item->CtlID the
// list's control).
void objBarcodeDrawGroupItem(const DRAWITEMSTRUCT* item);
// The type the list shows (list index 0-9 to types 0 1 2 3 4 6 7 8 9 5).
int32_t objBarcodeDialogType(const GXGENDIALOGSTR* items);
// The painter's record from the items (no text, fonts or colours).
void objBarcodeDialogRecord(const GXGENDIALOGSTR* items, GXBARCODE* record);
// Measures the items' settings on the bars' width and height (auto size:
// -1 as item 17 says, 0 off, 1 on): the fitting bar width to item 16, or
// with auto size the measured size to items 2 and 3. 0 when the painter
// refuses them (its error in lastError).
int32_t objBarcodeDialogMeasure(BARCODEDLGSTR* state, GXGENDIALOGSTR* items, int32_t autoSize);
// A new type: the group lists show it, the size items off for POSTNET,
// measured again.
void objBarcodeDialogTypeChanged(BARCODEDLGSTR* state, GXGENDIALOGSTR* items);
// Parameter D is on while parameter C is not 0.
void objBarcodeDialogAddOnRule(GXGENDIALOGSTR* items);
// OK's check: 1, or 0 after the painter's reason was shown (strings 2629
// to 2632 by its code, else 2628).
int32_t objBarcodeDialogCheck(HWND dialog, BARCODEDLGSTR* state, GXGENDIALOGSTR* items);
// A control's command with its notification code.
int32_t objBarcodeDialogControl(HWND dialog, BARCODEDLGSTR* state, GXGENDIALOGSTR* items, int32_t control,
                                uint32_t code);
// Stores the items into the object; 1, or 0 when its text could not be kept.
int32_t objBarcodeDialogApply(BARCODEDLGSTR* state, GXGENDIALOGSTR* items);

// The barcode dialog (objBarcodeDialog, declared in objservices.h, opened
// by objEditProperties): its items, the record it fills, its reactions and
// what OK stores, open to tests.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "gxwin/barcode.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Items of dialog 2179 (res/barcode.gxr).
enum : int32_t {
  BDI_X = 0, BDI_Y, BDI_WIDTH, BDI_HEIGHT,
  BDI_MARGIN_LEFT, BDI_MARGIN_TOP, BDI_MARGIN_RIGHT, BDI_MARGIN_BOTTOM,
  BDI_INSET_LEFT, BDI_INSET_TOP, BDI_INSET_RIGHT, BDI_INSET_BOTTOM,
  BDI_COLOUR, BDI_WRAP, BDI_TEXT, BDI_PARAM_A, BDI_BAR_WIDTH, BDI_AUTOSIZE, BDI_QUIET, BDI_BEARERS,
  BDI_PRINT_TEXT, BDI_TYPE, BDI_PARAM_G, BDI_PARAM_C, BDI_PARAM_D, BDI_TEXT_ABOVE, BDI_CHECK,
  BDI_FULLASCII, BDI_PARAM_B, BDI_PARAM_E, BDI_PARAM_F,
  BDI_COUNT
};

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
};

// The type the list shows (list index 0-9 to types 0 1 2 3 4 6 7 8 9 5).
int32_t objBarcodeDialogType(const GXGENDIALOGSTR* items);
// The painter's record from the items (no text, fonts or colours).
void objBarcodeDialogRecord(const GXGENDIALOGSTR* items, GXBARCODE* record);
// Measures the items' settings on the bars' width and height (auto size:
// -1 as item 17 says, 0 off, 1 on): the fitting bar width to item 16, or
// with auto size the measured size to items 2 and 3. 0 when the painter
// refuses them (its error in lastError).
int32_t objBarcodeDialogMeasure(BARCODEDLGSTR* state, GXGENDIALOGSTR* items, int32_t autoSize);
// A new type: the size items off for POSTNET, measured again.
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

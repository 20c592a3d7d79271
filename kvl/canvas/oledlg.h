// The properties dialog of an OLE object (dialog data 2119, the layout is
// the resource module's): its items, the dialog's working state and the
// steps of its arithmetic, which the dialog procedure runs as items change.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gxwin.h"

struct VIEWSTR;
struct OLEOBJSTR;

// Items of dialog data 2119.
enum : int32_t {
  OLI_X = 3,
  OLI_Y = 5,
  OLI_WIDTH_PERCENT = 6,
  OLI_HEIGHT_PERCENT = 7,
  OLI_WIDTH = 8,
  OLI_HEIGHT = 9,
  OLI_MARGIN_LEFT = 10,
  OLI_MARGIN_RIGHT = 11,
  OLI_MARGIN_TOP = 12,
  OLI_MARGIN_BOTTOM = 13,
  OLI_FOLLOWS = 14,
  OLI_KEEP = 15,
  OLI_INNER_LEFT = 16,
  OLI_INNER_RIGHT = 17,
  OLI_INNER_TOP = 18,
  OLI_INNER_BOTTOM = 19,
  OLI_WRAP = 21,
  OLI_OPTION = 22,
  OLI_COUNT = 23,
};
// Controls the procedure acts on (an inner margin's item is its control
// less 11).
enum : int32_t {
  OLC_LINES = 10,
  OLC_FILL = 11,
  OLC_WIDTH_PERCENT = 17,
  OLC_HEIGHT_PERCENT = 18,
  OLC_WIDTH = 19,
  OLC_HEIGHT = 20,
  OLC_KEEP = 26,
  OLC_INNER_LEFT = 27,
  OLC_INNER_RIGHT = 28,
  OLC_INNER_TOP = 29,
  OLC_INNER_BOTTOM = 30,
};

struct OLEDLGSTR {
  VIEWSTR* view;
  int16_t areaLeft, areaTop;  // always 0: positions are relative to the allowed area
  int16_t areaWidth, areaHeight;
  int32_t nativeWidth, nativeHeight;
  CELLBORDERSTR lines;  // the box lines and flag word the border dialog edits
  SHADESTR fill;
};

// Runs the dialog on the object; 1 when it was confirmed and the object
// changed.
int32_t objOleProperties(VIEWSTR* view, OLEOBJSTR* record);
LRESULT objOlePropertiesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// One control's command (control id, notification 5 pressed or 9
// changed); the procedure's answer.
int32_t objOleControl(HWND dialog, GXGENDIALOGSTR* items, OLEDLGSTR* state, int32_t control, uint32_t code);
int32_t objOleCheckPlacement(HWND dialog, const GXGENDIALOGSTR* items, const OLEDLGSTR* state);
void objOleStoreProperties(const GXGENDIALOGSTR* items, OLEOBJSTR* record, const OLEDLGSTR* state);
// Decorations of left, top, right and bottom: inner margin plus line width.
void objOleDecorations(const GXGENDIALOGSTR* items, const OLEDLGSTR* state, int32_t out[4]);
int32_t objOleItemValue(const GXGENDIALOGSTR* item);
int32_t objOleHeightFromWidth(int32_t boxWidth, int32_t nativeWidth, int32_t nativeHeight, const int32_t dec[4]);
int32_t objOleWidthFromHeight(int32_t boxHeight, int32_t nativeWidth, int32_t nativeHeight, const int32_t dec[4]);
void objOleWidthPercent(GXGENDIALOGSTR* items, const OLEDLGSTR* state);
void objOleHeightPercent(GXGENDIALOGSTR* items, const OLEDLGSTR* state);
int32_t objOleKeepFromWidth(GXGENDIALOGSTR* items, const OLEDLGSTR* state);
int32_t objOleKeepFromHeight(GXGENDIALOGSTR* items, const OLEDLGSTR* state);

// The properties dialogs of rectangles and ellipses: the content's place
// and size, the inner margins, the text-wrap mode, the line (a preset, a
// colour or the full Lines dialog), the fill (the Shades dialog) and a
// rectangle's rounded corners, with a preview of the shape; and the corner
// radius dialog the rectangle's opens. The object properties command
// reaches dlgShapeProperties through canvas/objservices.h.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_RECT_PROPERTIES = 2029, DLG_ELLIPSE_PROPERTIES = 2030, DLG_CORNER_RADIUS = 2088 };
// "The values you have entered will result in an object being completely
// off of the design", titled with the product's name.
enum : uint32_t { DLG_OFF_DESIGN_MESSAGE = 2598, DLG_PRODUCT_TITLE = 900 };

// Items of dialogs 2029 and 2030.
enum : int32_t {
  SPI_X = 0, SPI_Y = 1, SPI_WIDTH = 2, SPI_HEIGHT = 3, SPI_MARGIN = 4,  // left, top, right, bottom
  SPI_COLOUR = 8, SPI_WRAP = 9, SPI_EQUAL = 10, SPI_PRESET = 14,       // eight presets
  SPI_REMEMBERED = 22, SPI_ROUNDED = 23, SPI_PREVIEW = 24, SPI_COUNT = 25,
};
// Their controls.
enum : int32_t {
  SPC_WIDTH = 12, SPC_HEIGHT = 13, SPC_COLOUR = 18, SPC_EQUAL = 20, SPC_FILL = 21, SPC_LINE = 22, SPC_CORNERS = 23,
  SPC_PRESET = 25, SPC_PREVIEW = 33, SPC_ROUNDED = 34,
};
// Items of the corner radius dialog: the radius across and down, the
// rounded check box and the sample.
enum : int32_t { CRI_X = 0, CRI_Y = 1, CRI_ROUNDED = 2, CRI_SAMPLE = 3, CRI_COUNT = 4 };
// The radii a rectangle gets when its corners are rounded.
enum : int32_t { DLG_ROUND_RADIUS = 300 };

// The dialog's working state: what the procedure edits besides the items.
struct SHAPEDLGSTR {
  int32_t rectangle;  // 1 for dialog 2029
  BORDERLINESTR line;
  SHADESTR fill;
  int32_t radiusX, radiusY;
  int16_t lowestX, lowestY, highestX, highestY;  // the position range
  DOCUMENTSTR* document;
  HWND owner;
  GXGENDIALOGSTR* items;
  int32_t checkedPreset;  // the line preset shown as chosen, -1 none
  int32_t focusedPreset;  // the preset holding the focus, -1 none
};

// Where the properties dialogs show an object's place from: the page's
// area (from its top-left corner, where objects are placed from) and the
// design's origin in it. 1, or 0 with both zeroed for a page that is not
// laid out.
int32_t dlgObjectPageRect(VIEWSTR* view, int32_t page, RECT* area, int32_t origin[2]);

// The properties dialog of a rectangle (rectangle 1, type 5) or an ellipse
// (0, type 6). On OK the shape takes the dialog's values (and a
// rectangle its radii), its cached outline is dropped and the text flows
// around it again: 1. Cancelled, refused or without the template: 0, the
// shape as it was. Values that put the shape off the design are refused
// with a message and the dialog shown again.
int32_t dlgShapePropertiesDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* shape, int32_t rectangle);
// The corner radius dialog on the working state's radii: 1 with both
// replaced, 0 when cancelled or without the template.
int32_t dlgCornerRadius(HWND owner, SHAPEDLGSTR* state);
// Whether items 0 to 3 (x, y, width, height) leave part of the shape on
// the design of the working state's position range; 0 after the message
// when they do not.
int32_t dlgCheckObjectOnDesign(HWND owner, const GXGENDIALOGSTR* items, const SHAPEDLGSTR* state);
// The largest rectangle of the ratio width:height (each at least 1) that
// fits box: its full width, or its full height when the full width would
// make it too high; centred in box.
RECT dlgFitAspect(const RECT& box, int32_t width, int32_t height);
// The procedures of the two dialogs.
LRESULT dlgShapeProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT dlgCornerRadiusProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The preview of the shape in the dialog's state and items, drawn into
// rect (pixels) of dc.
void dlgPaintShapePreview(HDC dc, const RECT& rect, const SHAPEDLGSTR* state, const GXGENDIALOGSTR* items);

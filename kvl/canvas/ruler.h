// The rulers of a design view: a horizontal one along the top and a
// vertical one along the left of the view frame. They keep the view's
// zoom with the tick table of the unit (inches, or centimetres where the
// locale measures in metric), the tab kind, whether an object tool is
// active, whether they are shown and the vertical ruler's top offset, and
// report their thickness. They paint their ticks and numbers, and the
// horizontal one the text band, indents and tab stops in a text tool or
// the selection's edges in an object tool.
// The horizontal ruler also keeps the caret paragraph's indents and a copy
// of its tab stops, which the user drags; the view is told through
// message 1142. In an object tool a drag from either ruler into the design
// drops a new guide; a double click opens the guides dialog and the right
// button the ruler's pop-up menu.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"

struct VIEWSTR;
struct DOCUMENTSTR;
struct TABLISTSTR;

// Window classes "BCRULER" and "BCVRULER" (double clicks, arrow cursor);
// a class that exists already is kept. 1.
int32_t rulerRegisterClasses(HINSTANCE instance);
// A ruler for the view inside the frame, for the design view window; null
// when the window cannot be made (or the classes are not registered).
// It starts shown when the view shows that ruler (view flag 0x10 for the
// horizontal, 0x20 for the vertical one; without a view it is shown), at
// 100 % with the unit of the locale.
HWND rulerCreateHorz(HWND frame, HWND viewWindow, VIEWSTR* view);
HWND rulerCreateVert(HWND frame, HWND viewWindow, VIEWSTR* view);

// Ruler commands (a null ruler answers 0):
//   0  the tab stops b (a TABLISTSTR*, copied; null: none)
// (the text engine sends commands 0-6 and 15 as the window messages
// TXT_RULER_TABS and TXT_RULER_COMMAND of text/fmtstrip.h)
//   1  left indent a, or RULER_MIXED with the shown value b
//   2  first-line indent (relative to the left), the same way
//   3  right indent (from the text width leftwards), the same way
//   4  column offset a, then as 15
//   5  text width a (design units)
//   6  origin a: the device x of the zero point (plus the origin shift)
//   7  zoom a; applied when it differs or b is non-zero (then the unit too)
//   8  tab kind a
//   9  object mode a (non-zero while a tool other than text is active)
//   10 show (a != 0) or hide; when that changes the parent gets 1132
//   12 thickness in pixels: 25 horizontal, 23 vertical when shown, else 0
//   13 top offset a (vertical ruler), origin shift a (horizontal)
//   15 left and right allowance a and b
//   16 redraw on (a != 0) or off
//   14 vertical ruler: origin a (design distance from the top offset to
//      the top of the top page), page height in the low and page gap in
//      the high 16 bits of b; repainted only when one of them changed
//   17 the two selection marks a and b (device units along the ruler;
//      RULER_NO_MARK hides a mark)
//   18 object zero a
//   19 vertical ruler: the top page a (the page whose top is at the origin)
//   20 vertical ruler: the design page a (the page whose ticks are drawn)
enum : int32_t {
  RULER_TABS = 0,
  RULER_LEFT = 1,
  RULER_FIRST = 2,
  RULER_RIGHT = 3,
  RULER_COLUMN = 4,
  RULER_TEXT_WIDTH = 5,
  RULER_ORIGIN = 6,
  RULER_ZOOM = 7,
  RULER_TAB_KIND = 8,
  RULER_OBJECT_MODE = 9,
  RULER_SHOW = 10,
  RULER_SIZE = 12,
  RULER_TOP_OFFSET = 13,
  RULER_PAGE_ORIGIN = 14,
  RULER_ALLOWANCES = 15,
  RULER_REDRAW = 16,
  RULER_MARKS = 17,
  RULER_OBJECT_ZERO = 18,
  RULER_TOP_PAGE = 19,
  RULER_DESIGN_PAGE = 20,
  RULER_GET_TAB_KIND = 21
};
enum : int32_t { RULER_MIXED = -32768 };
enum : int32_t { RULER_NO_MARK = 0x7FFFFFFF };
enum : int32_t { RULER_HORZ_THICKNESS = 25, RULER_VERT_THICKNESS = 23 };
int32_t rulerHorzCommand(HWND ruler, int32_t command, int32_t a, int32_t b);
int32_t rulerVertCommand(HWND ruler, int32_t command, int32_t a, int32_t b);
// Command 0: the stops shown and dragged (copied unless equal to the
// copy the ruler has; null: none).
int32_t rulerHorzSetTabs(HWND ruler, const TABLISTSTR* tabs);

// The requests of the horizontal ruler to its view window, message 1142
// with the request in wParam: the left, first-line and right indent with
// the new value in lParam, and a tab stop of kind k (0-3) as request
// RULER_REQ_TAB + k with lParam pointing at three int32_t: the new place
// (0x8000 when dragged off the ruler), the leader and the old place
// (0x8000 for a new stop).
enum : int32_t { RULER_REQ_TAB = 407, RULER_REQ_LEFT = 411, RULER_REQ_FIRST = 412, RULER_REQ_RIGHT = 413 };
// A message of its own: the strips' requests (1142) give 407-410 to the
// character strip.
enum : uint32_t { RULER_MSG_REQUEST = 1143 };

// The design shell's drawing objects of the rulers: the fonts of their
// numbers (horizontal, vertical) and the icons of the four tab kinds, then
// the same four dotted (a stop not in every selected paragraph). Nulls
// leave the context's own font and draw a plain mark for a stop.
enum : int32_t { RULER_TAB_ICONS = 8 };
void rulerSetShellObjects(HFONT horizontal, HFONT vertical, const HICON* tabIcons);

// The tick table of a zoom: ticks per unit (inch, or centimetre when
// metric), the step between numbered units (1, or 2 when only every
// second is numbered) and the tick height in pixels at each index of a
// unit, for a screen of ppi pixels an inch.
struct RULERTICKS {
  int32_t subdivisions;
  int32_t labelStep;
  uint8_t heights[32];
};
void rulerTickTable(int32_t zoom, int32_t ppi, int32_t metric, RULERTICKS* out);

// What a ruler keeps (for the views and tests); 0 for a window that is no
// ruler.
struct GXMENUOBJ;
struct RULERSTATE {
  int32_t vertical;
  int32_t shown;
  int32_t zoom;
  int32_t unitApplied;  // times the unit was applied with the zoom
  int32_t tabKind;
  int32_t objectMode;
  int32_t topOffset;
  VIEWSTR* view;
  HWND viewWindow;
  int32_t marks[2];   // the selection marks (RULER_NO_MARK: none)
  int32_t markMoves;  // times the marks were moved (each moved mark counts)
  TABLISTSTR* tabs;   // the ruler's own copy of the stops; null none
  int32_t origin;     // horizontal: device x of the zero point; vertical:
                      // design distance from the top offset to the top page
  int32_t pageHeight, pageGap;  // vertical: design units
  int32_t topPage, designPage;  // vertical
  int32_t left, leftMixed;
  int32_t first, firstMixed;  // relative to the left indent
  int32_t right, rightMixed;  // from the text width leftwards
  int32_t textWidth;
  int32_t columnOffset;
  int32_t leftAllowance, rightAllowance;
  int32_t originShift;
  int32_t objectZero;
  int32_t redraw;
  int32_t repaints;   // times the ruler asked to be painted again
  GXMENUOBJ* popups;  // the context pop-up set, once a menu was opened
  int32_t metric;     // the unit of the tick table: 1 centimetres, 0 inches
  int32_t ppi;        // screen pixels per inch along the ruler
  RULERTICKS ticks;
  int32_t focusLine;  // device x of the line across the view while a marker
                      // is dragged; -1 none
};
int32_t rulerGetState(HWND ruler, RULERSTATE* out);

// The device x of a design position on the horizontal ruler (from its zero
// point, at its zoom on a screen of ppi pixels an inch), and back.
int32_t rulerHorzDeviceX(const RULERSTATE* ruler, int32_t ppi, int32_t position);
int32_t rulerHorzPosition(const RULERSTATE* ruler, int32_t ppi, int32_t deviceX);
// A design position snapped to the ruler's quantum: a sixteenth of an
// inch (multiples of 75 units), or 2 mm in metric (24000 / 254 units).
int32_t rulerSnapPosition(int32_t position, int32_t metric = 0);

// The ruler's window procedures (classes "BCRULER" and "BCVRULER").
LRESULT rulerHorzWndProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT rulerVertWndProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

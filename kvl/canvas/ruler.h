// The rulers of a design view: a horizontal one along the top and a
// vertical one along the left of the view frame. They keep the view's
// zoom, the tab kind, whether an object tool is active, whether they are
// shown and the vertical ruler's top offset, and report their thickness.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gxwin.h"

struct VIEWSTR;

// Window classes "BCRULER" and "BCVRULER" (double clicks, arrow cursor);
// a class that exists already is kept. 1.
int32_t rulerRegisterClasses(HINSTANCE instance);
// A ruler for the view inside the frame, for the design view window; null
// when the window cannot be made (or the classes are not registered).
HWND rulerCreateHorz(HWND frame, HWND viewWindow, VIEWSTR* view);
HWND rulerCreateVert(HWND frame, HWND viewWindow, VIEWSTR* view);

// Ruler commands (a null ruler answers 0):
//   7  zoom a; applied when it differs or b is non-zero (then the unit too)
//   8  tab kind a
//   9  object mode a (non-zero while a tool other than text is active)
//   10 show (a != 0) or hide; when that changes the parent gets 1132
//   12 thickness in pixels: 25 horizontal, 23 vertical when shown, else 0
//   13 top offset a (vertical ruler)
//   17 the two selection marks a and b (device units along the ruler;
//      RULER_NO_MARK hides a mark)
// and, from the text's paragraph refresh (horizontal ruler; the text
// sends them as the message TXT_RULER_COMMAND of text/fmtstrip.h):
//   1, 2, 3 the left, first-line and right indents: a the selection's
//      (0x8000 when its paragraphs differ), b the caret paragraph's own
//   4 the left edge of the text area, 5 its width (design units)
//   6 the origin (pixels)
//   15 the layout entry's left (a) and right (b) margins
// The tab list (command 0) comes as TXT_RULER_TABS or rulerHorzSetTabs.
enum : int32_t {
  RULER_LEFT_INDENT = 1,
  RULER_FIRST_INDENT = 2,
  RULER_RIGHT_INDENT = 3,
  RULER_TEXT_LEFT = 4,
  RULER_TEXT_WIDTH = 5,
  RULER_ORIGIN = 6,
  RULER_ENTRY_MARGINS = 15,
};
enum : int32_t {
  RULER_ZOOM = 7,
  RULER_TAB_KIND = 8,
  RULER_OBJECT_MODE = 9,
  RULER_SHOW = 10,
  RULER_SIZE = 12,
  RULER_TOP_OFFSET = 13,
  RULER_MARKS = 17
};
enum : int32_t { RULER_NO_MARK = 0x7FFFFFFF };
enum : int32_t { RULER_HORZ_THICKNESS = 25, RULER_VERT_THICKNESS = 23 };
int32_t rulerHorzCommand(HWND ruler, int32_t command, int32_t a, int32_t b);
int32_t rulerVertCommand(HWND ruler, int32_t command, int32_t a, int32_t b);

// What a ruler keeps (for the views and tests); 0 for a window that is no
// ruler.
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
  // What the paragraph refresh showed: the indents (the selection's and
  // the caret paragraph's own), the text area, the origin, the entry's
  // margins, the tab stops (the first RULER_MAX_TABS) with their count and
  // default distance, and how many values were received.
  int32_t indents[3][2];
  int32_t textLeft, textWidth;
  int32_t origin;
  int32_t entryMargins[2];
  int32_t tabCount;
  int32_t tabDistance;
  TABSTOPSTR tabs[32];
  int32_t received;
};
enum : int32_t { RULER_MAX_TABS = 32 };
// The tab list the ruler shows (stops marked 0x04 are those only some of
// the selected paragraphs have); null shows none. 1, 0 for no ruler.
int32_t rulerHorzSetTabs(HWND ruler, const TABLISTSTR* list);
int32_t rulerGetState(HWND ruler, RULERSTATE* out);

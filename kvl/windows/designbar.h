// The design bar: the board's strip through which the user moves between
// the designs of the current block (add and delete at the ends; first,
// previous, one numbered button per visible design, next and last in the
// middle), scrolled so that the current design stays visible.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "windows/docwin.h"

// Button ids: the six fixed ones, then design button k at WIN_BAR_DESIGN0 + k.
enum : int32_t {
  WIN_BAR_ADD,
  WIN_BAR_DELETE,
  WIN_BAR_FIRST,
  WIN_BAR_PREV,
  WIN_BAR_NEXT,
  WIN_BAR_LAST,
  WIN_BAR_DESIGN0,
  WIN_BAR_MAX_DESIGNS = 99,
  WIN_BAR_SLOTS = WIN_BAR_DESIGN0 + WIN_BAR_MAX_DESIGNS
};

struct NAVBARSTR;
typedef void (*WINBARNOTIFY)(NAVBARSTR* bar, int32_t code, int32_t id, void* user);

struct NAVBARSTR {
  int32_t marginOuter, marginInner, marginVcr, marginOuterDesign, marginInnerDesign, marginInnerDigit;
  SIZE add, del, first, prev, next, last, design;
  int32_t digitWidth;
  int32_t capacity;      // design buttons that fit
  int32_t shown;         // design buttons shown
  int32_t designCount;   // designs of the current block
  int32_t currentDesign;
  int32_t firstShown;    // design on the first design button
  WINBARNOTIFY notifyCallback;
  void* userData;        // the DOCWINSTR
  HWND barWindow;
  int32_t controlCount;  // 6 + design buttons made
  HWND buttons[WIN_BAR_SLOTS];
  RECT client;           // the bar's client rectangle at the last layout
};

// Registers the nine theme controls and the digit states. 0.
int32_t winDesignBarThemeInit();
// A bar object with the theme's metrics (not shown; no window); null
// without memory. winFreeNavBar frees one made so.
NAVBARSTR* winMakeNavBar();
void winFreeNavBar(NAVBARSTR* bar);
// The width and height the bar needs.
SIZE winNavBarNeededSize(const NAVBARSTR* bar);
// Lays the bar out in its client rectangle (counts, scrolling, button
// rectangles in bar coordinates).
void winNavBarLayout(NAVBARSTR* bar, const RECT& client);
// Button rectangles and states of the last layout and refresh.
struct NAVBUTTONSTATE {
  RECT rect;
  int32_t visible;
  int32_t enabled;
};
void winNavBarStates(const NAVBARSTR* bar, NAVBUTTONSTATE states[WIN_BAR_SLOTS]);

// The bar of a record: made and placed in the design bar strip, its count
// and current design from the view's block, placed again, destroyed; its
// height (measured with a temporary bar when the record has none).
int32_t winCreateDesignBar(DOCWINSTR* record);
int32_t winUpdateDesignBar(DOCWINSTR* record);
// Tells the design panel's rulers button (control 261) of the document
// window's layout set whether the view shows rulers; nothing without a
// layout set.
void winUpdateDesignStrip(DOCWINSTR* record, VIEWSTR* view);
int32_t winLayoutDesignBar(DOCWINSTR* record);
int32_t winDestroyDesignBar(DOCWINSTR* record);
int32_t winDesignBarHeight(DOCWINSTR* record);
// The bar object of a bar window, or null.
NAVBARSTR* winNavBarOf(HWND bar);
// Bar operations: place (0 when the rectangle is smaller than needed:
// nothing moved), set the current design and the count, refresh.
int32_t winNavBarPlace(NAVBARSTR* bar, const RECT& rect, int32_t redraw);
void winNavBarSetCurrent(NAVBARSTR* bar, int32_t index, int32_t redraw);
void winNavBarSetCount(NAVBARSTR* bar, int32_t count, int32_t redraw);
void winNavBarRefresh(NAVBARSTR* bar);

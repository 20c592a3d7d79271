// Pictures of cursors for the display, and the cursor it is to show.
#pragma once

#include <cstdint>
#include <vector>

#include "gxmemman/gxbase.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

// Resource kind of a cursor, compiled from a "cursor ID hotspot X Y" entry
// of a .gxr file (tools/gxres) with one quoted row of pixels a line: data
// const uint16_t* (width, height, hot spot x and y, then per row one word
// for each eight pixels, two bits a pixel from the high bits: 0 clear, 1
// black, 2 white), count the number of words.
enum : uint16_t { GXRES_CURSOR = 10 };

// The standard cursors (loaded with a null module), beside GX_IDC_ARROW and
// GX_IDC_WAIT.
enum : uint32_t {
  GX_IDC_IBEAM = 32513,
  GX_IDC_CROSS = 32515,
  GX_IDC_UPARROW = 32516,
  GX_IDC_SIZENWSE = 32642,
  GX_IDC_SIZENESW = 32643,
  GX_IDC_SIZEWE = 32644,
  GX_IDC_SIZENS = 32645,
  GX_IDC_SIZEALL = 32646,
  GX_IDC_NO = 32648,
  GX_IDC_HAND = 32649,
  GX_IDC_APPSTARTING = 32650,
};

// A cursor's picture: width x height pixels, each 0xAARRGGBB (clear pixels
// 0, the others opaque), rows one after the other; the hot spot is the
// pixel that stands for the pointer's place.
struct GXCURSORIMAGE {
  int32_t width, height;
  int32_t hotX, hotY;
  const uint32_t* pixels;  // kept for the run
};
// The picture of a cursor: its module's cursor resource of its id, and for
// a standard id the module lacks (a null module among them) the library's
// own. At a screen scale above 1 (gxGetScreenScale) every pixel of it is a
// square of that many and the hot spot the square's top left pixel (the
// picture of one scale is kept until another is asked). FALSE (image left
// alone) for null or a cursor without a picture.
GXAPI BOOL gxCursorImage(HCURSOR cursor, GXCURSORIMAGE* image);

// The cursor the display shows over the program's windows: the wait cursor
// while it is on (mnSetWaitCursor), else the current one (gxSetCursor);
// null shows none.
GXAPI HCURSOR gxShownCursor();
// The display driver's hook, called with the cursor to show each time that
// changes (on the thread that changed it). Null removes it.
typedef void (*GXCURSORHOOK)(HCURSOR shown);
GXAPI void gxSetCursorHook(GXCURSORHOOK hook);

// Every cursor handle loaded so far, in the order they were first loaded.
GXAPI std::vector<HCURSOR> gxTestLoadedCursors();

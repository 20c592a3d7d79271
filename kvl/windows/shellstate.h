// The design shell's process-wide values, as the design windows read them.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"
#include "gxwin/icon.h"
#include "gxwin/gxwin.h"

enum : int32_t { WIN_TOOL_CURSORS = 24, WIN_RULER_ICONS = 23, WIN_PATTERNS = 13 };

struct WINSHELLSTR {
  int32_t ready;  // set up by winInitDesignShell, cleared by winShellCleanup
  // Cursors: one per tool mode, then the singles and tables of the hit parts.
  HCURSOR toolCursors[WIN_TOOL_CURSORS];
  HCURSOR groupRelationCursor;
  HCURSOR textCursors[2];     // 2114 (text turned by a quarter), 2216
  HCURSOR sizingCursors[9];   // 2093-2096 sizing, 2097 move, 2098-2101 wrap margins
  HCURSOR transparencyCursor;
  HCURSOR cropCursor;
  HCURSOR rotationCursors[8];  // one per 45-degree octant
  int32_t cursorsLoaded;       // read by the rulers
  // Icons: the canvas's selection marks (2274-2281, one per octant), the
  // character-style mark of the font lists (2119) and the rulers' icons.
  HICON selectionIcons[8];
  HICON styleIcon;
  HICON rulerIcons[WIN_RULER_ICONS];
  // Bitmaps: the anchor mark of floating objects (2039) and the two sets
  // of fill patterns (2005-2017, 2018-2030) of the canvas's brush cache.
  HBITMAP anchorBitmap;
  HBITMAP patternBitmaps[2][WIN_PATTERNS];
  // The basic palette (colour values as contexts take them) with one brush
  // and one pen per entry.
  uint32_t palette[16];
  HBRUSH paletteBrushes[16];
  HPEN palettePens[16];
  // Shared brushes and pens.
  HBRUSH darkRedBrush, redBrush, darkCyanBrush, cyanBrush, lightGreyBrush, whiteBrush, hatchedBrush;
  HPEN dottedPens[2];  // black on white, white on black
  HPEN stockPen;
  HBRUSH stockBrush;
  HBRUSH bevelBrushes[4];
  HBRUSH boardBrush;     // the board background of every document
  HBRUSH hairlineBrush;  // one-pixel frame and guide lines
  uint32_t foreground, background;
  // The screen: pixels per inch and design units per one and seven pixels.
  int32_t dpiX, dpiY;
  int32_t unitsX, unitsY, units7X, units7Y;
  // The band context for flicker-free text repaint.
  HDC bandDC;
  int32_t bandWidth, bandHeight;
  // Default page dimensions of new documents (section "WPDEFDIM").
  int16_t pageWidth, pageLength;
  int16_t margins[4];  // left, right, top, bottom
  int32_t tabStep;
  HFONT rulerFonts[2];  // horizontal, vertical
  uint16_t clipboardFormat;  // "BCDXLDOC"
  BORDERLINESTR defaultLine;
  // The program option that keeps a drawing tool chosen after it made its
  // object (off: the tool returns to the pointer or the text tool).
  int32_t keepDrawingTool;
  // The locale's measurement system when the shell last read it (1 metric).
  int32_t metric;
};

// The shell's values (zero until winInitDesignShell).
WINSHELLSTR* winShell();
// Design units per `pixels` screen pixels at `dpi`, rounded as the rulers
// and hit tests expect: (dpi / 2 + 1200 * pixels) / dpi; 0 for no dpi.
int32_t winUnitsPerPixels(int32_t dpi, int32_t pixels);

// Resource ids of the ruler icons, in the order of the table.
extern const uint32_t kWinRulerIconIds[WIN_RULER_ICONS];

// Steps of the start, each 1 on success.
int32_t winCreateShellObjects(HINSTANCE instance);
int32_t winReadScreenMetrics();
int32_t winCreateBandDC(HDC screen, int32_t width, int32_t height);
void winFreeShellObjects();

// Re-reads the screen; 1 when the band context is valid afterwards.
int32_t winUpdateScreenCaps();
// Stores the board colours, rebuilds the board brush, repaints every view
// and picks the hairline brush. Always 1.
int32_t winSetBoardBackground(uint32_t foreground, uint32_t background);

namespace win {
// The cursor of a tool mode (behind the winToolCursor seam).
const GXCURSORSTR* ToolCursor(int32_t tool);
}  // namespace win

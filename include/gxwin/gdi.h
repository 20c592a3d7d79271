// Drawing layer of the window library: device contexts and fonts.
//
// Contexts and fonts are native objects: a context handle points to the
// layer's context record, a font handle to its font record. Both are used
// by the thread that made them.
//
// Units. A font's height is given in the logical units of the context it is
// made for; every width and metric the layer reports for that font is in
// the same units. Text is measured without hinting, shaping or kerning, so
// the numbers do not depend on the device: on the measuring information
// context (1200 units per inch) they are design units.
#pragma once

#include <cstdint>
#include <string>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct GXDC;
typedef GXDC* HDC;
struct GXFONTOBJ;
typedef GXFONTOBJ* HFONT;

// ---------------------------------------------------------------------------
// Contexts

// Device capabilities read by gxGetDeviceCaps.
enum : int {
  GX_HORZRES = 8,      // width of the drawing surface in device pixels
  GX_VERTRES = 10,     // height of the drawing surface in device pixels
  GX_LOGPIXELSX = 88,  // device pixels per inch, horizontally
  GX_LOGPIXELSY = 90,  // device pixels per inch, vertically
};

// Resolution of the measuring information context.
enum : int { GX_MEASURE_DPI = 1200 };

// An information context: measures text, has no drawing surface. With no
// printer (null or empty name) it is the device-less measuring context of
// 1200 pixels per inch on a letter-sized page (8.5 x 11 inches). A new
// context has the stock font 32 selected. Contexts of named printers come
// with the printing layer; until then a name gives null.
GXAPI HDC gxCreateIC(GXCSTR printer);

// Deletes a context made by this layer. The fonts selected into it stay
// alive (they belong to their creators). Returns 0 for an unknown handle.
GXAPI BOOL gxDeleteDC(HDC dc);

// Window contexts. gxGetDC gives a context for drawing into a window at the
// windows' resolution (gxWindowDpi: GX_SCREEN_DPI times the screen's scale;
// the layer draws off screen; a window extent of that resolution is one unit
// a pixel), null for no window; gxReleaseDC hands it back and answers 0 for a context that was
// not got for that window (information contexts are deleted, not
// released).
enum : int { GX_SCREEN_DPI = 96 };
GXAPI HDC gxGetDC(HWND window);
GXAPI int32_t gxReleaseDC(HWND window, HDC dc);
// The screen's context (ours): the screen's pixels per inch and size
// (GX_SCREEN_DPI, 1280 x 1024 unless gxSetScreenMetrics changed them), handed
// back with gxReleaseDC(HWND(), dc). gxSetScreenMetrics lets tests stand for
// another screen (values outside 1-9600 dpi or 1-32767 pixels are refused,
// 0); contexts got afterwards report it.
GXAPI HDC gxGetScreenDC();
GXAPI BOOL gxSetScreenMetrics(int32_t dpiX, int32_t dpiY, int32_t width, int32_t height);
// The screen's scale: device pixels to a pixel of a GX_SCREEN_DPI screen
// (1 to 4; 2 on a high-resolution screen the desktop shows at double
// size). Windows are laid out and painted in device pixels: window
// contexts, the screen's context and the contexts windows paint into
// report GX_SCREEN_DPI times the scale, so that fonts in points and the
// library's metrics grow with it. Setting it also sets the screen context's
// resolution to that (its size stays). 0 for a scale outside 1-4.
GXAPI BOOL gxSetScreenScale(int32_t scale);
GXAPI int32_t gxGetScreenScale();
// The windows' pixels per inch: GX_SCREEN_DPI times the screen's scale.
inline int32_t gxWindowDpi() { return GX_SCREEN_DPI * gxGetScreenScale(); }
// Gives a context the windows' resolution (GX_SCREEN_DPI times the
// screen's scale) as its pixels per inch and its viewport extent (its window
// extent and origins left as they are): the window library does so for the
// contexts it paints windows into. 0 for an unknown context or a PDF page.
GXAPI BOOL gxSetDCWindowResolution(HDC dc);
// Window contexts handed out by gxGetDC since the start, and those of a
// window not yet released (for tests of callers that share one context).
GXAPI uint64_t gxTestWindowDCGets();
GXAPI int32_t gxTestLiveWindowDCs(HWND window);

// A device capability (GX_HORZRES, GX_VERTRES, GX_LOGPIXELSX,
// GX_LOGPIXELSY); 0 for other indexes and for an unknown context.
GXAPI int32_t gxGetDeviceCaps(HDC dc, int index);

// ---------------------------------------------------------------------------
// Mapping of logical units to device pixels
//
// A point maps as  device = (logical - window origin) * viewport extent /
// window extent + viewport origin,  and back as  logical = (device -
// viewport origin) * window extent / viewport extent + window origin, in
// 64-bit integers rounded to the nearest unit with halves away from zero
// (so -2.5 gives -3 and 2.5 gives 3); results beyond 32 bits are clamped.
// A distance maps by the extents alone and keeps the sign their ratio
// gives. A new context is anisotropic with window extent 1200 and viewport
// extent its pixels per inch: one logical unit is a design unit of 1/1200
// inch.

enum : int32_t {
  GX_MM_TEXT = 1,         // one logical unit per pixel, y down
  GX_MM_LOMETRIC = 2,     // 0.1 mm, y up
  GX_MM_HIMETRIC = 3,     // 0.01 mm, y up
  GX_MM_LOENGLISH = 4,    // 0.01 inch, y up
  GX_MM_HIENGLISH = 5,    // 0.001 inch, y up
  GX_MM_TWIPS = 6,        // 1/1440 inch, y up
  GX_MM_ISOTROPIC = 7,    // extents chosen, equal scale on both axes
  GX_MM_ANISOTROPIC = 8,  // extents chosen freely
};

// Sets the mapping mode and returns the previous one (0 for an unknown
// context or mode). The fixed modes set both extents from the context's
// pixels per inch; the two free modes keep the current extents.
GXAPI int32_t gxSetMapMode(HDC dc, int32_t mode);
GXAPI int32_t gxGetMapMode(HDC dc);

// Extents: 0 for an unknown context or a zero extent, and in the fixed
// modes, where the mode alone decides them. In the isotropic mode setting
// the viewport extent shrinks the axis whose scale is larger so that a
// logical unit is as wide as it is high (the signs stay). The previous
// extent goes to old when it is given.
GXAPI BOOL gxSetWindowExt(HDC dc, int32_t x, int32_t y, SIZE* old);
GXAPI BOOL gxSetViewportExt(HDC dc, int32_t x, int32_t y, SIZE* old);
GXAPI BOOL gxGetWindowExt(HDC dc, SIZE* ext);
GXAPI BOOL gxGetViewportExt(HDC dc, SIZE* ext);

// Origins, in logical (window) and device (viewport) units.
GXAPI BOOL gxSetWindowOrg(HDC dc, int32_t x, int32_t y, POINT* old);
GXAPI BOOL gxSetViewportOrg(HDC dc, int32_t x, int32_t y, POINT* old);
GXAPI BOOL gxOffsetWindowOrg(HDC dc, int32_t dx, int32_t dy, POINT* old);
GXAPI BOOL gxGetWindowOrg(HDC dc, POINT* org);
GXAPI BOOL gxGetViewportOrg(HDC dc, POINT* org);

// Converts count points in place; 0 for an unknown context or no points
// with a positive count.
GXAPI BOOL gxLPtoDP(HDC dc, POINT* points, int32_t count);
GXAPI BOOL gxDPtoLP(HDC dc, POINT* points, int32_t count);

// Distances: device to logical and logical to device, horizontally and
// vertically. 0 for an unknown context.
GXAPI int32_t gxDdxToLdx(HDC dc, int32_t dx);
GXAPI int32_t gxDdyToLdy(HDC dc, int32_t dy);
GXAPI int32_t gxLdxToDdx(HDC dc, int32_t dx);
GXAPI int32_t gxLdyToDdy(HDC dc, int32_t dy);

// ---------------------------------------------------------------------------
// Fonts

// Style word of a font description (attribute bits 0-12, kind bits 13-15).
enum : uint16_t {
  GX_FS_WEIGHT = 0x000F,     // weight class: 4 normal, 7 bold (0 reads as 4)
  GX_FS_UNDERLINE = 0x0030,  // 0 none, 1 continuous, 2 words only
  GX_FS_DOUBLE = 0x0040,     // double underline
  GX_FS_ITALIC = 0x0080,
  GX_FS_CAPS = 0x0200,       // all capitals
  GX_FS_STRIKE = 0x0800,
  GX_FS_KIND = 0xE000,       // the face's kind (GX_FK_*) shifted by 13
};
enum { GX_FS_KIND_SHIFT = 13 };

// Face kinds (style bits 13-15). A face that is not installed is replaced
// by the standard face of its kind.
enum : int {
  GX_FK_ANY = 0,
  GX_FK_SERIF = 1,
  GX_FK_SANS = 2,
  GX_FK_FIXED = 3,       // fixed pitch
  GX_FK_SCRIPT = 4,
  GX_FK_DECORATIVE = 5,  // decorative and symbol faces
};

// Character-set byte of a font description.
enum : uint8_t {
  GX_CS_TEXT = 0,
  GX_CS_DEFAULT = 1,  // whatever the face offers (also the "Arial form")
  GX_CS_SYMBOL = 2,   // symbol face: codes 32-255 are its symbols
};

enum { GX_FACE_UNITS = 32 };

// The font description handed to gxCreateFont, in the field order of the
// window library's 74-byte record (face at byte 10).
struct GXFONTSPEC {
  uint16_t height;    // character (em) height in the context's units
  uint16_t style;     // GX_FS_* bits
  uint8_t spacing;    // character spacing, 50 normal (0 reads as 50)
  uint8_t width;      // character width, 50 normal (0 reads as 50)
  uint8_t kind;       // character set, GX_CS_*
  uint8_t smallCaps;  // small capitals: percentage of the height, 0 none
  uint16_t reserved;
  GXCHAR face[GX_FACE_UNITS];  // zero-terminated unless all 32 are used
};

// Font metrics, 16-bit words in this order (values above 0xFFFF are cut
// to 0xFFFF).
struct GXTEXTMETRIC {
  WORD height;       // 0: ascent + descent
  WORD ascent;       // 1
  WORD descent;      // 2
  WORD leading;      // 3: space the face asks for between lines, besides height
  WORD aveWidth;     // 4: average character width
  WORD maxWidth;     // 5: widest advance of the face
  WORD firstChar;    // 6: first character of the face's range
  WORD charCount;    // 7: number of characters from the first
  WORD defaultChar;  // 8: character shown for missing ones, counted from the first
  WORD style;        // 9: weight class, GX_FS_ITALIC, and the face's kind in bits 13-15
  WORD flags;        // 10: GX_TMF_* bits
};
enum : WORD {
  GX_TMF_SCALABLE = 0x0001,  // an outline (TrueType-class) face
};

// Font types of gxEnumFonts.
enum : int { GX_FONTTYPE_RASTER = 1, GX_FONTTYPE_DEVICE = 2, GX_FONTTYPE_TRUETYPE = 4 };

// Makes a font from a description; the context (may be null) is the one
// whose units the height is given in. A face that is not installed falls
// back to the standard face of its kind, and so does one whose file cannot
// be read; null only when the description is null, its height is 0, the
// context is unknown or no face at all can be read. Weight and italic
// choose the face's style. Widths are scaled by the width byte: w gives
// (w + 50) % of the normal advance (the Character dialog shows w + 50 as the
// percentage); the spacing byte s adds (s - 50) % of the height to every
// advance (a width never drops below 0). With small capitals p, lower-case
// letters are measured as capitals of p % of the height; with all capitals
// as capitals of the full height. An advance is the face's design advance
// scaled to the height (the em height; ascent + descent of a real face is
// usually larger), rounded to the nearest unit with halves away from zero.
// Underlines and strike-out do not change measurement.
GXAPI HFONT gxCreateFont(HDC dc, const GXFONTSPEC* spec);

// Deletes a font. A context that still has it selected gets the stock font
// back. Stock fonts are never deleted (1 is returned). 0 for an unknown
// handle.
GXAPI BOOL gxDeleteFont(HFONT font);

// Selects a font into a context and returns the one selected before (null
// when the context had none or is unknown). Null deselects: the context
// then measures with the stock font 32.
GXAPI HFONT gxSelectFont(HDC dc, HFONT font);

// Stock fonts by number. 32: the standard face at 13 units (10 points at
// 96 pixels per inch), the font a context starts with. Others give null.
GXAPI HFONT gxGetStockFont(int number);

// Advance of one character in the font (the context's selected font when
// font is null), in the font's units. The code is a UTF-16 unit or, for a
// character outside the basic plane, its whole code point (a surrogate
// pair is measured once: pass the combined code for the high unit and
// nothing for the low one). A lone surrogate measures as the missing
// character. -1 for an unknown font or context. Results are cached per
// font and code.
GXAPI int32_t gxGetCharWidth(HDC dc, HFONT font, UINT code);

// Metrics of the context's selected font. 0 for an unknown context.
GXAPI BOOL gxGetTextMetric(HDC dc, GXTEXTMETRIC* metric);

// Width (sum of the advances; a surrogate pair counts once) and height
// (ascent + descent) of a text in the context's selected font. A negative
// count measures up to the terminator.
GXAPI BOOL gxGetTextExtent(HDC dc, GXCSTR text, int32_t count, SIZE* size);

// Enumeration callback: the font's description (height 0: any size), its
// metrics (sizes 0; style and flags filled), its type (GX_FONTTYPE_*) and the
// caller's value. Returns 1 to go on, 0 to stop.
typedef int (*GXFONTENUMPROC)(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int fontType,
                              LPARAM user);

// Calls proc once per installed face (face null), sorted by name without
// regard to case, or once for the named face when it is installed (found
// without regard to case). Every face is scalable and reported as TrueType
// with GX_TMF_SCALABLE set. Faces whose names take more than 29 units are
// not reported (no font entry can hold them). The faces "Arial",
// "Verdana", "Small Fonts" and "MS Sans Serif" are reported when the face
// standing in for them is installed. Returns 0 when proc stopped the
// enumeration, else 1.
GXAPI int gxEnumFonts(HDC dc, GXCSTR face, GXFONTENUMPROC proc, LPARAM user);

// The standard face of the system: "Arial".
GXAPI GXCSTR gxGetStandardFace();

// ---------------------------------------------------------------------------
// The built-in test font "KV Test Fixed" (ours): needs no font file and
// always gives the same numbers, so layout tests can compare exact values.
// For a height h: every character's advance is h / 2 rounded half up,
// (h + 1) / 2; ascent = (4h + 2) / 5 (4/5 of h, rounded half up),
// descent = h - ascent, leading 0; first char 32, count 224, default char
// '?' - 32. Width, spacing and capitals scale it as for any face.
// gxCreateFont makes it always; gxEnumFonts lists it only when a test
// enables it.
#define GX_TEST_FACE u"KV Test Fixed"

// Test hooks (ours).
// Lists the test font in gxEnumFonts (off by default).
GXAPI void kvgdiTestListTestFont(BOOL on);
// Family, file and face index a font was resolved to ("" and -1 for the
// test font); false for an unknown font.
GXAPI bool kvgdiTestFontSource(HFONT font, std::string* family, std::string* file, int* index);
// Number of advances measured through FreeType so far (cache misses).
GXAPI uint64_t kvgdiTestAdvanceLookups();

// ---------------------------------------------------------------------------
// Drawing (docs/gdi-drawing.md)
//
// Drawing contexts draw onto cairo surfaces: an ARGB image for the screen,
// bitmaps and image export, a PDF file for printing. Every drawing call
// takes logical units, maps them through the context's mapping to device
// pixels (rounded as the conversions above) and then through the context's
// rotation. Colours are 0x00BBGGRR.

typedef uint32_t COLORREF;
struct GXPENOBJ;
typedef GXPENOBJ* HPEN;
struct GXBRUSHOBJ;
typedef GXBRUSHOBJ* HBRUSH;

// A context over a new white image of width x height device pixels at 96
// pixels per inch (see gxSetDCLogPixels), in the default mapping; null for
// a size below 1 or above 32,767 pixels on a side, or when memory runs out.
GXAPI HDC gxGetDIBDC(int32_t width, int32_t height);
// A context over a PDF file of one page of width x height points (1/72
// inch) drawn at dpi device units per inch; the file is complete after
// gxDeleteDC. Null when the file cannot be made.
GXAPI HDC gxCreatePdfDC(const char* path, double widthPt, double heightPt, int32_t dpi);
// Sets the pixels per inch of a context (1 to 9,600) and resets its mapping
// to design units on that resolution. 0 for an unknown context.
GXAPI BOOL gxSetDCLogPixels(HDC dc, int32_t x, int32_t y);
// A context marked as a pseudo printing context draws like a printer
// (painters ask gxIsPseudoPrintDC); gxIsPrinterDC answers 1 for PDF
// contexts and pseudo printing ones.
GXAPI BOOL gxSetPseudoPrintDC(HDC dc, BOOL on);
GXAPI BOOL gxIsPseudoPrintDC(HDC dc);
GXAPI BOOL gxIsPrinterDC(HDC dc);

// Pixels of image contexts (device coordinates): the colour 0x00BBGGRR,
// or 0xFFFFFFFF outside the image or for a context without one. Alpha is
// ignored (images are opaque white when made).
GXAPI COLORREF gxGetPixel(HDC dc, int32_t x, int32_t y);
// Writes an image context as PNG (with its resolution). 0 on failure.
GXAPI BOOL gxSaveDCToPng(HDC dc, const char* path);
// The image of a context: its ARGB32 pixels (premultiplied, rows of stride
// bytes), width and height; null for contexts without an image.
GXAPI const uint8_t* gxGetDCImage(HDC dc, int32_t* width, int32_t* height, int32_t* stride);

// Pens. Styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no
// pen. The width is in logical units of the context the pen is selected
// into; a width that maps to less than one pixel (0 among them) draws one
// device pixel wide. Line ends are flat: a line covers its first point up
// to, but not including, its last.
GXAPI HPEN gxCreatePen(int32_t style, int32_t width, COLORREF colour);
GXAPI BOOL gxDeletePen(HPEN pen);  // stock pens are never deleted
// Stock pens: 20 white, 21 and 22 black one pixel (22: rubber bands in
// write mode 3), 26 no pen, 27 black width 1. Others give null.
GXAPI HPEN gxGetStockPen(int32_t number);
// Selects a pen (null: the stock black pen 22) and returns the previous one.
GXAPI HPEN gxSelectPen(HDC dc, HPEN pen);

// Brushes: style, colour, parameter, second colour.
struct GXLOGBRUSH {
  uint32_t style;
  COLORREF colour;
  uint32_t param;
  COLORREF colour2;
};
// Brush styles: 0 solid, 1 hollow, 2 hatched (parameter: hatch kind 0
// horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross,
// 5 diagonal cross), 3 pattern (parameter: pattern 0-25, 8 x 8 pixels,
// ink in the colour over the second colour), 6 tint (parameter 1-99: the
// percentage of the colour over the second colour), 8-22 blends from the
// colour to the second colour (8 left to right, 9 top to bottom, 10 and 11
// the diagonals, 12 from the centre out, the others repeat these with the
// colours swapped). Other styles give null.
GXAPI HBRUSH gxCreateBrushIndirect(const GXLOGBRUSH* brush);
GXAPI HBRUSH gxCreateSolidBrush(COLORREF colour);
// Makes an existing brush anew from a description, keeping its handle (so
// that whoever holds it draws in the new colour); FALSE for a stock brush,
// an unknown handle or a style gxCreateBrushIndirect refuses.
GXAPI BOOL gxRecreateBrushIndirect(HBRUSH brush, const GXLOGBRUSH* log);
GXAPI BOOL gxDeleteBrush(HBRUSH brush);  // stock brushes are never deleted
// Stock brushes: 1 black (outlines and text bars of samples), 3 grey
// (0xA0A0A0, lines of disabled samples), 4 white, 5 dark grey (0x808080,
// frames and shadows of samples), 7 the workspace grey (0xABABAB), 8 the window
// colour (system colour GX_COLOR_WINDOW, following it), 9 light grey (0xC0C0C0), 11 dark grey
// (0x808080), 12 white, 16 black, 17 black, 18 hollow, 39 the highlight
// (system colour GX_COLOR_HIGHLIGHT, following it when it changes). Others
// give null.
GXAPI HBRUSH gxGetStockBrush(int32_t number);
// Selects a brush (null: hollow) and returns the previous one.
GXAPI HBRUSH gxSelectBrush(HDC dc, HBRUSH brush);

// Write modes: 0 copy, 3 exclusive-or (drawing twice restores the pixels;
// image contexts only, PDF contexts draw nothing in it). Returns the
// previous mode, -1 for an unknown context.
GXAPI int32_t gxSetWriteMode(HDC dc, int32_t mode);

// Shapes in logical units. Rectangles cover left..right-1 and top..bottom-1
// device pixels, so adjacent rectangles neither gap nor overlap.
GXAPI BOOL gxMoveTo(HDC dc, int32_t x, int32_t y, POINT* old);
GXAPI BOOL gxLineTo(HDC dc, int32_t x, int32_t y);
GXAPI BOOL gxFillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A frame inside the rectangle, widthX wide on the left and right sides
// and widthY on the top and bottom (each at least one device pixel), in
// the brush.
GXAPI BOOL gxFrame(HDC dc, const RECT* rect, int32_t widthX, int32_t widthY, HBRUSH brush);
// Outline with the selected pen, inside filled with the selected brush.
GXAPI BOOL gxRectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI BOOL gxEllipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI BOOL gxRoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t radiusX, int32_t radiusY);
GXAPI BOOL gxPolygon(HDC dc, const POINT* points, int32_t count);
// Inverts the colours of the rectangle's pixels (image contexts).
GXAPI BOOL gxInvertRect(HDC dc, const RECT* rect);

// A focus rectangle: every other pixel of the rectangle's one-pixel border,
// from its top left corner, inverted (image contexts), so drawing the same
// rectangle again takes it away.
GXAPI BOOL gxDrawFocusRect(HDC dc, const RECT* rect);

// System colours. Wherever the layer takes a colour, 0xFE000000 + n stands
// for system colour n and is drawn in its present value. The values are a
// fixed table of the default theme's colours (the screen is not asked), so
// drawing is the same on every machine.
enum : int32_t {
  GX_COLOR_WINDOW = 5,
  GX_COLOR_WINDOWTEXT = 8,
  GX_COLOR_APPWORKSPACE = 12,
  GX_COLOR_HIGHLIGHT = 13,
  GX_COLOR_HIGHLIGHTTEXT = 14,
  GX_COLOR_BTNFACE = 15,
  GX_COLOR_GRAYTEXT = 17,
};
#define GX_SYSCOLOR(n) (0xFE000000u | static_cast<uint32_t>(n))
// The value 0x00BBGGRR of system colour 0-30; 0 for other indexes.
GXAPI COLORREF gxGetSysColor(int32_t index);
// Tests stand for another theme: sets a system colour and returns the one
// it had (0 and nothing set for other indexes); gxResetSysColors brings the
// default theme back.
GXAPI COLORREF gxSetSysColor(int32_t index, COLORREF colour);
GXAPI void gxResetSysColors();

// Context state: saved and restored with the clip, mapping, rotation,
// selected objects, colours and modes. gxSaveDC returns the new level (0
// on failure); gxRestoreDC takes a level or -1 for the last.
GXAPI int32_t gxSaveDC(HDC dc);
GXAPI BOOL gxRestoreDC(HDC dc, int32_t level);
// Clip, in logical units (under the context's rotation).
GXAPI BOOL gxIntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI BOOL gxExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
GXAPI BOOL gxIntersectClipEllipse(HDC dc, const RECT* rect);
// 1 when some of the rectangle may be drawn (its device box meets the clip).
GXAPI BOOL gxRectVisible(HDC dc, const RECT* rect);
// The bounds of the clip in logical units (the whole surface without a
// clip; the rotation is not taken off).
GXAPI BOOL gxGetClipBox(HDC dc, RECT* rect);

// Rotation of drawing about an origin (logical units), angles in 1/100
// degree, positive clockwise on the device (as the canvas turns points).
struct GXROTATEPARAMS {
  int32_t angle;
  int32_t originX, originY;
};
// Rotates by angle about (x, y), replacing any rotation; the previous
// parameters go to old when it is given.
GXAPI BOOL gxRotateDC(HDC dc, int32_t angle, int32_t x, int32_t y, GXROTATEPARAMS* old);
// Adds angle to the present rotation about the present origin.
GXAPI BOOL gxRotateDCEx(HDC dc, int32_t angle, GXROTATEPARAMS* old);
GXAPI BOOL gxSetDCRotateParams(HDC dc, const GXROTATEPARAMS* params);
GXAPI BOOL gxGetDCRotateParams(HDC dc, GXROTATEPARAMS* params);
GXAPI BOOL gxOffsetRotateOrg(HDC dc, int32_t dx, int32_t dy);

// Transparency layers. gxBeginCosmeticDC opens a layer over the rectangle
// and returns the context to draw into (the same context) with made set;
// gxEndCosmeticDCEx closes the last layer and blends it over what lies
// below with the record's alpha (255 opaque, 0 invisible) and returns the
// context to go on with. Mode 4 (a printed label, closed opaque) makes no
// layer on a printer's page: the context is returned as it is, made clear.
#pragma pack(push, 2)
struct GXCOSMETICDCEX {  // 1,014 bytes
  uint32_t reserved[6];
  uint32_t alpha;  // byte 24
  uint8_t rest[986];
};
#pragma pack(pop)
GXAPI HDC gxBeginCosmeticDC(HDC dc, const RECT* rect, int32_t mode, BOOL* made);
GXAPI HDC gxEndCosmeticDCEx(HDC dc, const GXCOSMETICDCEX* record);

// Stamps: a part of a page drawn once and placed again on later pages. On
// a PDF page, what is drawn between gxBeginStamp and gxEndStamp is drawn as
// usual and kept by the context under the caller's key (any bytes, up to
// GX_STAMP_KEY_BYTES); gxPlaceStamp draws it again where it was drawn, and
// the file holds it once however often it is placed. The key must name
// everything the drawing depends on, and the stamp be placed under the
// clip it was drawn under. Between the two calls the caller's saves,
// clips and layers must balance. A context that keeps no stamps (any but
// a PDF page) answers FALSE to gxBeginStamp and the caller draws as
// usual; gxPlaceStamp answers FALSE for a key it does not keep. Stamps go
// with their context.
enum : uint32_t { GX_STAMP_KEY_BYTES = 4096 };
GXAPI BOOL gxBeginStamp(HDC dc);
GXAPI BOOL gxEndStamp(HDC dc, const void* key, uint32_t size);
GXAPI BOOL gxPlaceStamp(HDC dc, const void* key, uint32_t size);

// Text. Alignment: 0 the point is the top of the text cell, 24 the
// baseline, 6 the horizontal centre of the top.
GXAPI COLORREF gxSetTextColor(HDC dc, COLORREF colour);
GXAPI int32_t gxSetTextAlign(HDC dc, int32_t align);
// Draws count units (a negative count: to the terminator) of the selected
// font from (x, y) with the font's own advances (or dx[i] per unit when
// given), in the text colour (or as the text effect says). Options: 4 clips to the rectangle; 0x4000
// widens the blanks so the text ends at the rectangle's right; 0x1000 and
// 0x8000 are accepted. Underline and strike-out are drawn from the
// font's style. Glyphs come from the font's face through FreeType; the
// test face draws each non-blank character as a box of ink from 1/10 to
// 9/10 of its advance and from the baseline up to 7/10 of the ascent.
GXAPI BOOL gxExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const RECT* rect,
                        GXCSTR text, int32_t count, const int32_t* dx);

// Text effects. While an effect is set, gxExtTextOut draws each run of
// glyphs as: the shadow (the glyph shapes offset by shadowDx, shadowDy in
// logical units, filled with the shadow brush at the shadow opacity), then
// the glyphs filled with the fill brush (blends spread over the bounds)
// when flag bit 0 is set, else in the text colour when no outline pen is
// given, and last the outline stroked with the outline pen. The bounds
// are taken in the mapping in force when the effect is set. Brushes and
// pens are copied when the effect is set, so they may be deleted after.
// The shadow value is the library's own and does not change the drawing.
// A null effect clears it. The effect is part of the state gxSaveDC keeps.
// Flag bits 0 and 1 also link the fill's first and second colour to the
// text colour (the runs of a frame carry their character format's colour);
// with GX_TFX_BRUSH_COLOURS set the fill keeps its brush's own colours (a
// text effect's record has no runs and no colour but its fill's).
enum : uint32_t { GX_TFX_BRUSH_COLOURS = 0x1000 };
struct GXTEXTEFFECT {  // 48 bytes in the library's own record
  uint32_t flags;
  HBRUSH fill;
  HPEN outline;
  HBRUSH shadow;
  int32_t shadowDx, shadowDy;
  int32_t left, top, right, bottom;  // bounds of the text
  int32_t shadowValue;
  int32_t shadowOpacity;  // 0 clear to 255 opaque
};
GXAPI BOOL gxSetTextEffect(HDC dc, const GXTEXTEFFECT* effect);
// A pen by description: style (0 solid, 5 none), width and height in
// logical units, colour.
struct GXLOGPEN {
  uint32_t style;
  int32_t width, height;
  COLORREF colour;
};
// The text appearance of a circular text as its record carries it (88
// bytes): present 0 draws the text plainly; otherwise the glyph fill and
// shadow brushes and the outline pen by description, the shadow offsets,
// value and opacity (0 clear to 255 opaque), and the bounds of the text.
struct GXCIRCTEXTFX {
  int32_t present;
  uint32_t flags;
  GXLOGBRUSH fill;
  GXLOGBRUSH shadow;
  GXLOGPEN outline;
  int32_t shadowDx, shadowDy;
  int32_t shadowValue;
  int32_t shadowOpacity;
  RECT rect;
};
static_assert(sizeof(GXCIRCTEXTFX) == 88, "the circular-text record keeps an 88-byte appearance");
// The brush angle (1/100 degree) by which blend brushes are turned about
// the centre of the shape they fill. gxIncBrushAngle adds to it and
// returns the angle it had; gxRotateBrushes sets it. -1 / 0 for an unknown
// context.
GXAPI int32_t gxIncBrushAngle(HDC dc, int32_t angle);
GXAPI BOOL gxRotateBrushes(HDC dc, int32_t angle);

// Images. gxDrawImage stretches an ARGB32 image (premultiplied, rows of
// stride bytes) over the rectangle, with its transparency. gxDrawImageFile
// decodes picture file bytes first (gxwin/imagedecode.h); 0 when they do
// not decode. Mirror bits: 0x10 left to right, 0x20 top to bottom; 0x80
// a draft (each pixel the nearest image pixel, no smoothing).
GXAPI BOOL gxDrawImage(HDC dc, const uint8_t* argb, int32_t width, int32_t height, int32_t stride,
                       const RECT* rect, uint32_t mirror);
GXAPI BOOL gxDrawImageFile(HDC dc, const uint8_t* bytes, uint32_t length, const RECT* rect,
                           uint32_t mirror);
// A decoded image kept for painting many times (a picture cache): decoded
// from picture file bytes (gxwin/imagedecode.h) as gxDrawImageFile decodes them, null when they do
// not decode or claim more pixels than the bytes can describe or the
// budget allows. gxImageBytes gives the memory it holds; gxDrawDecodedImage
// paints it like gxDrawImageFile; gxFreeImage releases it (null allowed).
struct GXIMAGE;
GXAPI GXIMAGE* gxDecodeImage(const uint8_t* bytes, uint32_t length);
GXAPI uint64_t gxImageBytes(const GXIMAGE* image);
// The decoded image's size in pixels (upright); 0 for null.
GXAPI BOOL gxImageSize(const GXIMAGE* image, int32_t* width, int32_t* height);
GXAPI BOOL gxDrawDecodedImage(HDC dc, const GXIMAGE* image, const RECT* rect, uint32_t mirror);
// Makes every pixel of the colour (0x00BBGGRR, compared on its unblended
// value) clear, so that what lies below shows through it; the number of
// pixels cleared.
GXAPI uint32_t gxClearImageColour(GXIMAGE* image, uint32_t colour);
GXAPI void gxFreeImage(GXIMAGE* image);

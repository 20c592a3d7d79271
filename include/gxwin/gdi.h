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
// screen's resolution (GX_SCREEN_DPI: the layer draws off screen), null for
// no window; gxReleaseDC hands it back and answers 0 for a context that was
// not got for that window (information contexts are deleted, not
// released).
enum : int { GX_SCREEN_DPI = 96 };
GXAPI HDC gxGetDC(HWND window);
GXAPI int32_t gxReleaseDC(HWND window, HDC dc);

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

// Barcodes of the window library: a GXBARCODE record names the symbology,
// its options and the text; gxPaintBarCode encodes the text, measures the
// symbol and draws its bars (filled rectangles, so PDF pages keep them as
// vectors and image contexts get whole pixels) and, when a text font is
// given, the human-readable text.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"

// Symbologies by record type. Types 0, 1, 8 and 9 print their digits in
// the small font where the symbology sets them beside the bars.
enum : int32_t {
  GX_BC_UPCA = 0,      // 11 digits (check added) or 12 (check verified)
  GX_BC_UPCE = 1,      // 6 to 8 digits, number system 0; or a UPC-A number to convert
  GX_BC_CODE39 = 2,    // 0-9 A-Z space - . $ / + %; all ASCII with flag 0x20
  GX_BC_I2OF5 = 3,     // digits
  GX_BC_CODE128 = 4,   // Latin-1
  GX_BC_POSTNET = 5,   // 5, 9 or 11 digits ('-' and blanks ignored); fixed height
  GX_BC_CODABAR = 6,   // 0-9 - $ : / . +, start and stop A-D (A added when missing)
  GX_BC_CODE93 = 7,    // ASCII
  GX_BC_EAN13 = 8,     // 12 digits (check added) or 13 (check verified)
  GX_BC_EAN8 = 9,      // 7 digits (check added) or 8 (check verified)
  GX_BC_TYPES = 10,
};

// Flags.
enum : uint32_t {
  GX_BCF_AUTOSIZE = 0x01,    // the rectangle follows the bars
  GX_BCF_TEXTABOVE = 0x02,   // the text is printed above the bars
  GX_BCF_NOQUIET = 0x04,     // no quiet zones beside the bars
  GX_BCF_BEARERS = 0x08,     // bearer bars along the top and bottom
  GX_BCF_CHECK = 0x10,       // Code 39 and Codabar: a check character is added
  GX_BCF_FULLASCII = 0x20,   // Code 39: every ASCII character (pairs of characters)
};

// The record (all fields 32-bit words on the original platform).
//   paramA: extra quiet zone on each side, in bars (0 to 100);
//   paramB: Interleaved 2 of 5: 0 no check digit, 1 check digit, 2 check
//           digit not printed in the text;
//   paramC, paramD: UPC and EAN: the last C digits of the text (2 or 5) are
//           an add-on symbol, D bars apart (7 to 12; 0: 9);
//   paramE: Code 128: 0 automatic, 1 GS1-128 (application identifiers in
//           brackets), 2 code set B only; paramF is kept but unused;
//   paramG: UPC and EAN: the least height of the text band, units of the
//           rectangles (0: the font's height).
struct GXBARCODE {
  int32_t type;
  int32_t paramA;
  int32_t paramB;
  int32_t paramC, paramD;
  int32_t reserved[2];
  uint32_t flags;
  int32_t barWidth;  // width of the narrowest bar, 1/10,000 inch
  int32_t paramE, paramF;
  int32_t word;
  int32_t unitsPerInch;  // of the rectangles passed (0: 1,200)
  int32_t paramG;
  COLORREF barColour;
  COLORREF textColour;
  HFONT textFont;
  HFONT smallFont;
  const char16_t* text;
};

// Error codes (the low 28 bits of the last error, above 0x10000000).
enum : uint32_t {
  GX_BCE_INVALID = 0,     // characters the symbology cannot encode
  GX_BCE_UPCE_SYSTEM = 1,  // a UPC-E number system digit other than 0
  GX_BCE_UPCE_CONVERT = 2,  // a UPC-A number that has no UPC-E form
  GX_BCE_TOO_LONG = 3,    // too many characters
  GX_BCE_CHECK = 4,       // a given check digit that is wrong
  GX_BCE_LENGTH = 5,      // a length the symbology does not have
  GX_BCE_OTHER = 6,       // a type outside 0-9, no text, or an encoder failure
  GX_BC_ERROR_BIT = 0x10000000u,
};

// Encodes, measures and draws. With a null dc nothing is drawn: with flag
// GX_BCF_AUTOSIZE the bars' size goes to rect (its left and top stay; a
// rectangle without height gets half an inch plus the text), otherwise the
// bar width that fits the rectangle's width goes to code->barWidth. With a
// dc the symbol is drawn into rect (auto size: at the record's bar width
// from the top left corner; otherwise spread over the rectangle's width).
// The reference context (or dc) measures the text. Non-zero on success; on
// failure the thread's last error (gxBarCodeLastError) holds
// GX_BC_ERROR_BIT | code and nothing is drawn.
GXAPI BOOL gxPaintBarCode(HDC dc, HDC referenceDc, GXBARCODE* code, RECT* rect);
GXAPI uint32_t gxBarCodeLastError();

// The encoded bars in bar units (the narrowest bar is 1 wide, a full bar
// 50 high; y down from the top of the bars), the symbol's width in bar
// units included quiet zones, and the human-readable text the symbology
// prints (UTF-16, zero-terminated, cut to textSize). Returns the number of
// bars written (at most max), or -1 with the last error set.
struct GXBARCODEBAR {
  float x, y, width, height;
};
GXAPI int32_t gxBarCodeBars(const GXBARCODE* code, GXBARCODEBAR* bars, int32_t max, float* width,
                            char16_t* text, int32_t textSize);

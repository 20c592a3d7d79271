// Barcode objects: creation by the barcode tool, drawing through the window
// library's barcode painter, and the size rule of POSTNET symbols.
//
// Where a barcode keeps its settings in its record (BARCODESTR, as the
// store saves them):
//   settings 1-7: symbology type, parameters A, B, C, D, E, F;
//   setting 8: the character format of the printed text;
//   settings 9, 10: transparency of the background and of the bars;
//   values 1-3: flags, bar width (1/10,000 inch), parameter G;
//   value 4: colour index of the bars; value 6: the record word (1);
//   the rotation angle and the content rectangle (the object less its
//   margins; the bars lie inside it by the bar insets) are saved by the
//   store in value 5 and in the barcode area.
#pragma once

#include <cstdint>

#include "doc/objtypes.h"
#include "gxwin/barcode.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;

inline constexpr int32_t kBarcodeMargin = 120;
inline constexpr int16_t kBarcodeInset = 120;

inline int32_t& objBarcodeFlags(BARCODESTR* b) { return b->values[0]; }
inline int32_t& objBarcodeColour(BARCODESTR* b) { return b->values[3]; }
inline int16_t& objBarcodeCharFormat(BARCODESTR* b) { return b->settings[7]; }

// The window library's record of a barcode (no fonts, colours or text
// yet) and the settings taken back from one.
void objBarcodeToRecord(const BARCODESTR* barcode, GXBARCODE* record);
void objBarcodeFromRecord(BARCODESTR* barcode, const GXBARCODE* record);

// A new barcode over the rectangle (the content; the object takes margins
// of 120 around it) on the page, not linked: UPC-A "012345678905", text
// printed. Null when the document's pool is exhausted.
BARCODESTR* objNewBarcode(VIEWSTR* view, const RECT* rect, int32_t page);
// The barcode tool's end of drag: 1 when a barcode was made.
int32_t objCreateBarcodeByDrag(VIEWSTR* view);

// Draws (dc) or measures (null dc) the barcode into rect, the bars'
// rectangle; the text's fields are expanded, and a text that held fields
// is printed by the designer under the bars. The painter's result.
int32_t objPaintBarcode(DOCUMENTSTR* document, HDC dc, HDC referenceDc, BARCODESTR* barcode, RECT* rect,
                        const RECT* clip, int32_t print);

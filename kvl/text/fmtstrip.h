// The format control strips' character and object controls kept in step
// with the selection. The window library's control strips are not built
// yet, so the values are recorded as the strips would show them (and
// counted when a value would be sent) for the designer's callers and the
// tests to read.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "text/charsel.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

// A size list of a font box's size box (or of a dialog's): the point sizes
// as their texts ("%d"), in the order added, each text once; whether the
// standard sizes were added.
enum : int32_t { TXT_SIZE_LIST_ITEMS = 64, TXT_SIZE_TEXT_UNITS = 8 };
struct TXTSIZELIST {
  int32_t count;
  char16_t items[TXT_SIZE_LIST_ITEMS][TXT_SIZE_TEXT_UNITS];
  bool standard;
};
// Adds a size (design units) as its point text unless an item with exactly
// that text is there; 1 when added.
int32_t txtAddSizeItem(TXTSIZELIST* list, int32_t size);
// The font enumeration callback that fills a size list (user: the list):
// an outline face, or a device face that is not raster, adds the fifteen
// standard sizes (once per list); a raster device face adds its own
// height; other raster faces add nothing. Always goes on (1).
int txtEnumFontSizes(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int fontType, LPARAM user);

// What the strips show: button states 1 on, 0 off, -1 mixed; the font
// (0x8000 mixed) and its face (empty when mixed); the size in design units
// (0x8000 mixed) and the point size in the box (-1 empty); the text colour;
// the object part last shown. sends counts the controls that were sent
// because their value changed or a refresh was forced.
struct TXTSTRIPSTATE {
  int32_t bold, italic, underline;
  int32_t font;
  char16_t face[30];
  int32_t size;
  int32_t points;
  TXTSIZELIST sizes;     // the size box's list, refilled for each font
  int32_t sizeSelected;  // the item of the size shown, -1 none
  int32_t colour;
  FMTSUMMARYSTR objects;
  uint32_t sends;
};
const TXTSTRIPSTATE* txtStripState();
// The next update sends every control.
void txtForceStripUpdate();
// The character controls and the object controls from a summary.
void txtUpdateCharStrip(DOCUMENTSTR* document, const FMTSUMMARYSTR* summary);
// Recomputes the view's summary (its selection's formats and objects) and
// shows it. The validity word of the summary.
uint32_t txtRefreshCharStrip(DOCUMENTSTR* document, VIEWSTR* view);
// Folds one object's fill, lines and text appearance into the object part;
// true when it had any of them.
bool txtFoldObjectAttributes(DOCUMENTSTR* document, OBJECTSTR* object, FMTSUMMARYSTR* part);
// The items of the line-style list for a part: all five once a line
// record was seen (a box or a shape), else none and single only.
int32_t txtStripLineStyleItems(const FMTSUMMARYSTR* part);
// Zero-fills the part and folds the view's selected objects.
void txtGetSelectionObjectAttributes(VIEWSTR* view, FMTSUMMARYSTR* part);

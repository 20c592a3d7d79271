// Sheet previews: a stock's sheet (or a layout's sheet and parts) drawn
// scaled into a rectangle of a dialog or list, with paper, labels in their
// colours, centre holes, outlines, artwork and the feed direction; and the
// hit test that finds the label under a point of such a drawing.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxwin/gdi.h"

struct CATENTRYSTR;
struct LABELSTOCKSTR;
struct LABELSTOCKFILESTR;
struct LABELSTOCKLOCSTR;
struct GXPICSTR;

struct SHEETPREVIEWSTR;
// Per-label callback: event 2 before a part (0 skips it), 3 before a label
// is filled (0 cancels the fill), 4 after that decision (argument 0).
typedef int32_t (*SHEETPREVIEWPROC)(SHEETPREVIEWSTR* preview, int32_t event, intptr_t argument);
enum : int32_t { PREVIEW_EVENT_PART = 2, PREVIEW_EVENT_FILL = 3, PREVIEW_EVENT_FILLED = 4 };

// Filled by the caller (zeroed first); the drawing sets the current part,
// sheet and label, the per-label pens and brushes, the drawn area and the
// loaded stock while it runs.
struct SHEETPREVIEWSTR {
  HDC dc;
  RECT rect;  // device units
  int32_t marginX, marginY;
  LAYOUTSETSTR* owner;         // the layout set, for embedded stocks
  LABELSTOCKLOCSTR* location;  // or null
  LABELSTOCKFILESTR* file;     // the location's stock file record
  int32_t part, sheet, label;
  HPEN outlinePen;
  HBRUSH frameBrush;
  HBRUSH labelBrush;
  COLORREF artColour;
  RECT drawn;  // the sheet area drawn, in the caller's device units
  HBRUSH background;
  HPEN arrowPen;
  LABELSTOCKSTR* stock;  // set while drawing
  SHEETPREVIEWPROC callback;
  GXPICSTR* picture;  // not used by the sheet drawing
};

// Option bits of a sheet preview.
enum : uint32_t {
  PREVIEW_FEED_CAPTION = 0x01,  // show the feed orientation, do not turn the drawing
  PREVIEW_ARTWORK = 0x02,       // draw the stock's artwork
  PREVIEW_FEED_TURN = 0x04,     // show the feed and turn a sideways sheet by 90 degrees
  PREVIEW_FEED_ARROWS = 0x08,   // three feed arrows (turns like 0x04 without 0x01; no caption)
  PREVIEW_PICTURE = 0x10,       // stock previews: the picture artwork instead of the sheet
  PREVIEW_NO_FILL = 0x20,       // labels are not filled with their colours
};

// Texts of the feed caption.
enum : uint32_t { IDS_FEED_LANDSCAPE = 1321, IDS_FEED_REVERSE_LANDSCAPE = 1587 };

// The font of the feed caption (the designer's small preview font, which
// the application frame makes); null: the context's own font. Not owned.
void stkSetPreviewFont(HFONT font);

// A solid brush of a stored colour (bytes blue, green, red); the caller
// deletes it.
HBRUSH stkLabelBrush(uint8_t blue, uint8_t green, uint8_t red);
// The scale (stock units per 1/32 device unit) that fits extent into rect;
// rect shrinks to the extent's shape, centred. At least 1.
int32_t stkFitPreviewScale(RECT* rect, SIZE extent);
// Draws the sheet: from the preview's location when it has one (the
// stock's colours and artwork), else from the layout sheet and its parts
// (partStride bytes apart). 0.
int32_t stkDrawSheetPreview(SHEETPREVIEWSTR* preview, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts,
                            int32_t partStride, uint32_t options);
int32_t stkDrawStockSheet(SHEETPREVIEWSTR* preview, uint32_t options);
// 1 when point (device units) lies on a label of the drawing the same
// arguments give, with the preview's part, sheet and label naming it: an
// exact hit first, else one within 2 device units.
int32_t stkHitSheetLabels(SHEETPREVIEWSTR* preview, const SHEETLAYOUTSTR* layoutSheet, const LABELPARTSTR* parts,
                          int32_t partStride, uint32_t options, POINT point);
int32_t stkHitStockSheet(SHEETPREVIEWSTR* preview, uint32_t options, POINT point);
// A feed arrow from tail to tip (vertical or horizontal) in pen.
void stkDrawFeedArrow(HDC dc, POINT tail, POINT tip, HPEN pen);
// The picture artwork of a named stock file (or the sheet artwork of the
// loaded stock) into the whole rectangle; 1 when some was drawn.
int32_t stkDrawStockArt(SHEETPREVIEWSTR* preview, uint32_t options);
// The picture artwork for named stock files or with PREVIEW_PICTURE, the
// sheet otherwise.
int32_t stkDrawStockPreview(SHEETPREVIEWSTR* preview, uint32_t options);
// The preview of a catalogue entry: nothing (result 1) for a user template
// that holds designs, else its stock; with no entry the background.
int32_t stkPreviewEntry(SHEETPREVIEWSTR* preview, const CATENTRYSTR* entry, uint32_t options);
// The preview of a catalogue entry in an owner-drawn list item (its
// context and rectangle), margins 5, on stock brush 9, with the stock's
// artwork. Nothing is drawn for a missing entry or an online template
// entry: the item stays as the list left it. The drawing's result, 0 when
// nothing was drawn. The first argument is unused.
struct DRAWITEMSTRUCT;
int32_t winDrawStockPreviewItem(intptr_t unused, const DRAWITEMSTRUCT* item, const CATENTRYSTR* entry);

// The object controls of the format strip: the line colour, width and
// style and the fill colour of the selected objects, and the line records
// and fill of each object type that they change and that the strip shows.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

// One line of an object: a line record (the sides of a frame, picture or
// OLE object in the order top, bottom, right, left, the bottom
// and right drawn from the inside and so mirrored; the outline of a
// rectangle, ellipse or circular text), or a colour byte and a width: a
// line object's pen, a text effect's glyph outline.
struct TXTOBJLINE {
  BORDERLINESTR* record;  // null for a line object or a text effect
  bool mirrored;
  uint8_t* colour;        // line objects and text effects
  uint16_t* width;
};
// The lines of an object (at most 4); 0 for types without lines.
int32_t txtObjectLineSpec(OBJECTSTR* object, TXTOBJLINE* lines);
// The fill record of an object, null for types without one (pictures and
// OLE objects; tables take their fill through their cells).
SHADESTR* txtObjectFill(OBJECTSTR* object);

// An object's fill and lines together: the fill (a table's the shade of
// its cells, folded into *tableShade; null for types without a fill) and
// its line records (*lineCount of them; a table's come through
// txtEditTableLines, so none here).
const SHADESTR* txtGetObjectFillAndLine(DOCUMENTSTR* document, OBJECTSTR* object, SHADESTR* tableShade,
                                        TXTOBJLINE* lines, int32_t* lineCount);

// The lines of a table are the outer lines of its cells, in this order:
// for each row and each of its cells, the left side of the row's first
// cell, the top side of a cell in the first row, the bottom side of a cell
// in the last row (mirrored) and the right side of the row's last cell
// (mirrored). Cell borders are shared records of the document, so edit
// gets a copy of each line; a cell whose lines it changed takes a border
// interned with the new lines (the lines inside the table stay). Answers
// the number of lines, -1 when a changed border cannot be interned (then
// no cell takes a new border).
using TXTLINEEDIT = void (*)(BORDERLINESTR& line, bool mirrored, void* context);
int32_t txtEditTableLines(DOCUMENTSTR* document, OBJECTSTR* table, TXTLINEEDIT edit, void* context);
// The fill of a table: the shade of its cells' borders folded over all its
// cells (fields that differ mixed, 255). False for an object that is not a
// table or has no cells.
bool txtTableFill(DOCUMENTSTR* document, OBJECTSTR* table, SHADESTR* shade);

// The transparency slot of an object (index 0 its fill or the whole
// object, 1 its lines, text or bars), which the transparency commands and
// the format strips share: text frames, tables, text effects, barcodes
// (background, bars) and circular texts have both; pictures, rectangles,
// ellipses and groups only the first; null for the others and for an
// index other than 0 and 1. A slot holds how clear the object is drawn:
// 0 opaque, t above 0 drawn with alpha 255 - t, t below 0 with alpha
// t + 256 (txtTransparencyAlpha).
int16_t* dlgObjectAlphaPtr(OBJECTSTR* object, int32_t index);
int32_t txtTransparencyAlpha(int32_t t);

// The eight line widths of the width list, design units.
inline constexpr int32_t kTxtLineWidths[8] = {1, 8, 17, 33, 67, 100, 133, 200};
// The index of a width in that list, -1 for another width.
int32_t txtLineWidthIndex(int32_t width);
// The style index of a line record: 0 none, 1 single, 2 double with equal
// widths, 3 widths rising, 4 falling (3 and 4 exchanged on mirrored sides).
int32_t txtLineStyleIndex(const BORDERLINESTR& line, bool mirrored);

// One object (between the adaptive designs' edit snapshots): the colour
// of every line (-3: no line), every line's width, every line's style
// (0 none, 1 single, 2 double, 3 rising, 4 falling). Text frames and
// pictures keep the space between line and text: their text margins follow
// the change of the lines' widths. OLE objects have no lines the strip
// changes: their box and margins stay as they are. 1, or 0 when a table's
// changed lines cannot be stored (it keeps its old ones).
int32_t txtSetObjectLineColor(VIEWSTR* view, OBJECTSTR* object, int32_t colour);
int32_t txtSetObjectLineWidth(VIEWSTR* view, OBJECTSTR* object, int32_t width);
int32_t txtSetObjectLineStyle(VIEWSTR* view, OBJECTSTR* object, int32_t style);
// The selected objects of a list (at most count, -1 all): fill colour c,
// -3 no fill; a table's cells all take the shade (solid in c, or kind none
// with the rest of each cell's shade kept). Objects on a page are laid out
// again. 1, or 0 for a colour out of range or when a table's cells could
// not take the shade (the table keeps its old one).
int32_t txtSetObjectsFillColor(VIEWSTR* view, OBJECTSTR* first, int32_t count, int32_t colour);

// The strip's commands over the view's selected objects: value -1 (a list
// closed without a choice) does nothing and answers 0; otherwise every
// selected object is changed and laid out again, the strips' refreshes are
// queued and the answer is 1, or 0 when a table could not take the change
// because its changed cell borders cannot be stored (that table keeps its
// lines and fill; the other objects are changed). The width command takes
// an index into the width list (0 to 7); an index outside it is refused
// (0).
int32_t txtLineColorCommand(VIEWSTR* view, int32_t colour);
int32_t txtLineStyleCommand(VIEWSTR* view, int32_t style);
int32_t txtLineWidthCommand(VIEWSTR* view, int32_t index);
int32_t txtFillColorCommand(VIEWSTR* view, int32_t colour);
// The fill colour the last fill command set (7 before any).
int32_t txtStripFillColour();

// The object side of the Lines, transparency and Borders commands: the
// selected objects' lines, opacities and border boxes folded into one
// summary for a dialog, and the dialog's result given back to each object.
// Fields that differ across the selection are mixed (kind 3, colour 255,
// widths 0x8000; an opacity 0xFFFF8000), and a mixed field given back
// leaves each object's own.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct BORDERLINESTR;
struct CELLBORDERSTR;
struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_TRANSPARENCY = 2214 };
// The transparency dialog's one item: the opacity slider, 0 to 255.
enum : int32_t { TDI_OPACITY = 0, TDI_COUNT = 1 };

// A line folded into a summary: a kind, colour or width that differs is
// mixed.
void dlgFoldLineMixed(BORDERLINESTR* summary, const BORDERLINESTR* line);

// The lines of the selected objects among the first `count` of a list: a
// line object gives a single line of its colour and pen (gap 33, second
// width 50), rectangles and ellipses their outline, groups the lines of
// all their members. Bit (1 << type) of *types is set for each object type
// that gave one. The first line is copied, later ones fold in as mixed.
// How many lines were folded (0: summary untouched).
int32_t dlgCollectObjectLines(OBJECTSTR* first, int32_t count, BORDERLINESTR* summary, uint32_t* types);
// The line given to the selected line objects, rectangles, ellipses and
// groups among the first `count` of a list: a line object takes its first
// width as its pen and its colour, its rectangle (which holds the pen)
// changed so that its centre line stays; a group passes it to all its
// members and then takes their bounds (plus its margins) as its own.
// Mixed parts keep each object's own. Each object is redrawn. 1, or 0
// when a group's members or bounds could not be had (objects changed
// before stay changed).
int32_t dlgApplyLinesToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const BORDERLINESTR* line);

// A value folded into a selection summary: the first value of a kind
// (bit of *seen clear) is stored and the bit set; a later different value
// makes the summary mixed (0xFFFF8000).
void dlgFoldSummaryValue(uint32_t* seen, uint32_t bit, int32_t* summary, int32_t value);
// The opacity (0 invisible to 255 opaque) of an object's fill (index 0;
// the whole object for pictures, rectangles, ellipses and groups) or line
// (index 1) folded into *summary under `bit` of *seen; 0 when the object
// has no such value.
int32_t dlgGetObjectAlpha(OBJECTSTR* object, int32_t index, uint32_t* seen, int32_t* summary, uint32_t bit);
// The transparency dialog on an opacity (a mixed value starts the slider
// at 0), titled with string `title` when it is not 0 and loads: 1 when
// confirmed (*value replaced by the slider's), 0 when cancelled or the
// dialog does not load.
int32_t dlgTransparency(DOCUMENTSTR* document, HWND owner, int32_t* value, uint32_t title);
// The title the last transparency dialog took (empty: the template's).
struct DLGFACESTR;
const DLGFACESTR* dlgTransparencyFace();

// The border boxes of the selected objects among the first `count` of a
// list: text frames, pictures and OLE objects their box's four sides and
// kept word, tables the outer lines of all their cells, groups those of
// all their members; the first is copied, later ones fold in side by side
// as mixed. How many boxes were folded (0: summary untouched).
int32_t dlgCollectObjectBorders(DOCUMENTSTR* document, OBJECTSTR* first, int32_t count, CELLBORDERSTR* summary);
// A border box given to one object's box: each text margin first loses
// the total width of its side's old line, the sides take the box's lines
// (mixed parts kept), then each margin gains its side's new width and
// becomes 0 when it would be negative.
void dlgApplyBoxBorder(OBJECTSTR* object, CELLBORDERSTR* own, int16_t* margins, const CELLBORDERSTR* box);
// The box given to the selected objects: text frames (their text placed
// again) and pictures through dlgApplyBoxBorder, tables as the outer lines
// of all their cells (laid out again), groups through their members; OLE
// objects keep theirs. 1, or 0 when a table's cells could not take it.
int32_t dlgApplyBordersToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const CELLBORDERSTR* box);

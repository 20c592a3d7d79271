// The Shades command (523, and the format strip's Shades button 21075):
// the fill of the selected objects, or the default fill of new objects
// when nothing is selected, edited in the Shades dialog.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct SHADESTR;
struct VIEWSTR;

// Folds the fills of the selected objects among the first `count` of a
// list into summary: text frames and OLE objects the shade of their box
// border, tables the shade of all their cells, rectangles, ellipses,
// barcodes, text effects and circular texts their fill, groups those of
// all their members; pictures and line objects have none. The first fill
// is copied, later ones fold in as mixed (255). Answers how many fills
// were folded (0: summary untouched).
int32_t dlgCollectObjectShades(DOCUMENTSTR* document, OBJECTSTR* first, int32_t count, SHADESTR* summary);

// Gives the selected objects among the first `count` of a list the fill
// shade: its mixed parts (255) keep each object's own, and its colours
// reach an object only when the object's kind after the change is not 0
// (no fill). Tables give it to every cell; groups pass it to all their
// members. Each object is redrawn. 1, or 0 when a table's cells could not
// all take it (their changed borders could not be stored).
int32_t dlgApplyShadeToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const SHADESTR* shade);

// The command: with a selection, the selected objects' fills in the
// dialog; when confirmed they take the result as one undo step ("Edit
// Object") and the strip's object controls are refreshed. Without a
// selection, the default fill of new objects. Nothing happens when no
// selected object has a fill, and nothing is applied when the undo step
// cannot be made. 1 when the result was applied, else 0 (also when a
// table's cells could not take it: that table keeps its old fill, the
// other objects take the new one, and the step undoes them).
int32_t dlgShadesCommand(VIEWSTR* view);

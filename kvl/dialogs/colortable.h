// The document's colour table in the dialogs: the colour lists that show
// it, and a colour table edited in the library's colour editor stored into
// the document.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct GXCOLORTAB;
struct GXGENDIALOGSTR;

// Gives a colour-list item (kind GXDLG_KIND_COLORLIST) the document's
// colour table: its list record gets the table and count, the drawing of
// an entry (a swatch and the colour's name), dlgColorTableChanged with the
// document as the callback of an edit, and the chosen colour (the item's
// value, 0 while it is indeterminate); the item lists the table's entries
// less those its record keeps off the list, and its bounds are those
// entries (a document without colours leaves the bounds). Other items, and items without a list record, are left alone.
// Reached by the other subsystems as dlgSetColorList (doc/services.h).
void dlgFillColorList(DOCUMENTSTR* document, GXGENDIALOGSTR* item);

// Stores an edited colour table (count entries, a vmAlloc block) into the
// document: the document's table is grown or shrunk to count entries and
// takes the edited entries, the document is marked changed and the window
// of its first view redrawn, and the edited table is freed. Answers the
// document's table, or null when nothing was stored (no document or table,
// a count outside 1 to 250, or no memory): the document is then untouched
// and the caller still owns the edited table. `propagate` nonzero (the
// format strips' colour drop-downs, which every view shares) has every
// other view's document follow the global colours (dlgSyncAllViewColors).
GXCOLORTAB* dlgColorTableChanged(GXCOLORTAB* table, int32_t count, intptr_t propagate, DOCUMENTSTR* document);
// The same as the window library's callback of an edited colour table
// (GXCOLORTABLECHANGEDPROC), the document as its data.
void* dlgColorTableChangedProc(GXCOLORTAB* table, int32_t count, int32_t propagate, void* document);

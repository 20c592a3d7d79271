// The control strips' boxes and items as the document windows keep them:
// the font and paragraph-style boxes, the design-tool buttons, the
// commands of strip items, the tool pop-ups, and the owner-drawn items.
#pragma once

#include <cstdint>

#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Every paragraph-style box (item 21030) lists the document's styles that
// are not deleted, in table order.
void winFillFontCombo(DOCUMENTSTR* document);
// Every font box (item 21031) lists the program's fonts; then the style
// boxes; then every character, paragraph and object control is shown again
// for the view; in the text tool the I-beam and tool selector buttons are
// set; the font boxes are no longer stale.
void winRefreshFontBoxes(DOCUMENTSTR* document, VIEWSTR* view);
// Brings the strips' design-tool buttons in step with the view's tool
// permissions and selection count (label documents with a window only).
// Returns 0.
int32_t winSyncToolState(VIEWSTR* view);
// Commands 389 and 391: the font box or the size box gets the focus and
// opens its list. 1 when there is such a box.
int32_t winStripGoToBox(uint32_t command);
// The strip items' own commands in the view (the bold, italic and
// underline buttons, the font, size and style boxes); -1 for another
// command, else the command's result.
intptr_t winStripItemCommand(VIEWSTR* view, uint32_t id, uint32_t code);
// The line style (4049) and line width (21071) lists' choices applied to
// the selected objects as one undo step each (a list closed without a
// choice changes nothing); the strip then shows the selection. 0.
int32_t winApplyLineTypeChoice(VIEWSTR* view);
int32_t winApplyLineWidthChoice(VIEWSTR* view);
// The text (21064), fill (21067) and line (21072) colour drop-downs'
// choice applied to the selection (the objects' as one undo step): 0 when
// applied, 2 when nothing was chosen (the drop-downs show the selection's
// colour again).
intptr_t winStripColorCommand(VIEWSTR* view, uint32_t id);
// Pop-up n of the strip pop-ups (menu 1002) at item `item` of `strip`;
// the chosen command is posted to the design view.
void winStripPopupMenu(HWND designView, HWND strip, int32_t item, int32_t n);
// Draw-item (message 1289) and measure-item (1290) requests of strip items
// in a view; 1 when the item was drawn or measured.
int32_t winStripPaintItem(HWND viewWindow, DOCUMENTSTR* document, const DRAWITEMSTRUCT* item);
int32_t winStripMeasureItem(HWND viewWindow, MEASUREITEMSTRUCT* item);
// A font name drawn in its own face: from the strip holding the item when
// `control` is null, else from the dialog control.
int32_t winDrawFontItem(HWND control, const DRAWITEMSTRUCT* item, DOCUMENTSTR* document);
// The frame's route of the draw and measure requests to the active view.
int32_t winStripMeasureRequest(HWND frame, MEASUREITEMSTRUCT* item);

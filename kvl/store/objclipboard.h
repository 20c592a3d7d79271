// The program's internal clipboard (one for every document) and the object
// side of Cut, Copy and Paste: selected objects taken into it (moved out of
// their page for Cut, copied for Copy) and pasted again as copies.
#pragma once

#include <cstdint>

#include "doc/clipboard.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

// The internal clipboard.
CLIPBOARDSTR* txtInternalClipboard();

// The objects the clipboard holds (kind 3 or 4) and their count; null and
// 0 for any other content.
OBJECTSTR** txtClipboardObjects(CLIPBOARDSTR* clipboard, int32_t* count);

// Pastes copies of the clipboard's objects into a page of the view's
// document (page -1: the view's current page) where they were taken, in
// front of the page's objects, and selects them; the paste is recorded
// under undo kind 23. 1, or 0 (no objects on the clipboard, a bad page, or
// no copy could be made).
int32_t txtGetPasteOrigin(DOCUMENTSTR* document, VIEWSTR* view, int32_t page);

// The document is about to be closed: clipboard content that refers into it
// leaves the clipboard (there is no scratch document to keep it in).
void txtDetachClipboard(DOCUMENTSTR* document);

// Cut (mode 1), Copy (0) and Delete (2) of the view's selection: with an
// object tool (or the text tool holding its object as a whole) the
// selected objects (undo kind 21 Cut, 25 Delete Object); in a text tool
// with a cell range the cells (store/tablecells.h). 1, or 0 when nothing
// was taken (nothing selected, or a text range: the text clipboard is not
// built).
int32_t txtCutCopyCommand(VIEWSTR* view, int32_t mode);
// Paste: objects on the clipboard are pasted as copies on the view's page
// and the view goes to the object tool; cells are pasted into the table
// whose cell holds the caret (the paste-mode question asked). 1, or 0
// when nothing was pasted.
int32_t txtPasteCommand(VIEWSTR* view, int32_t flags);

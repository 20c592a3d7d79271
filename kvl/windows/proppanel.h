// The design property panel below the sheet of a board window: one
// drop-down list per design property of the current design (label
// template, background, layout, accent, font, point size, colour), built,
// laid out in columns and rows, filled, shown and hidden, and the messages
// sent to its controls.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxwin/gxwin.h"
#include "windows/docwin.h"

// Control ids of the panel: property 0 uses 12001, property 1 (background)
// 12007, properties 2-6 12002-12006.
enum : int32_t { WIN_PANEL_FIRST_ID = 12001, WIN_PANEL_LAYOUT_ID = 12002, WIN_PANEL_BACKGROUND_ID = 12007 };
// Messages of the panel's controls that other code sends.
enum : uint32_t { WIN_PANEL_COMMIT = 1209, WIN_PANEL_GETSEL = 1210, WIN_PANEL_CLOSE = 1225 };

// The theme's "ItemHeight" of part 3, 20 without one.
int32_t mfPanelItemHeight(HWND board);
// The panel's height (stored in the set's window) and the capacity of its
// dialog (the largest counts of the visible properties plus 1). 1 when the
// height is not 0.
int32_t mfPanelHeight(LAYOUTSETSTR* set, int32_t* height, int32_t* capacity);
// Creates the controls (create 1) or moves them (0) for a panel of height
// h at the bottom of the board area. 0 when the dialog or a control could
// not be made (the dialog is then gone), else 1.
int32_t mfPanelBuild(LAYOUTSETSTR* set, int32_t height, int32_t capacity, int32_t create);
// Builds the panel anew after a change of size, stock or design: the old
// dialog destroyed, the controls made for the new height, the board laid
// out again (or the panel's strip repainted when the height stayed), the
// controls filled. 0 when making the controls failed.
int32_t mfPanelLayout(DOCWINSTR* record);
// The largest counts again, the height for the board's width (the rows
// the controls now need) and the controls moved to it. 1.
int32_t mfPanelRefresh(DOCWINSTR* record);
// Fills each visible control from the view's current design, then
// refreshes the frame's design panel. 1.
int32_t mfPanelFill(DOCWINSTR* record, int32_t full, int32_t update);
// Shows (1), hides (0) or toggles (-1) the panel; with remember the choice
// is kept for new windows. 0.
int32_t mfPanelShow(DOCWINSTR* record, int32_t show, int32_t remember);
// The panel's rectangle in the board's client area into the record; 0 (and
// an empty rectangle) while it is hidden or has no height.
int32_t mfPanelRect(DOCWINSTR* record);
// Destroys the panel's dialog and forgets it. 1.
int32_t mfPanelUnlock(DOCWINSTR* record);
// Sends a message to the panel's control with that id and answers its
// answer; 0 without a dialog or such a control. Enabling (message 10) is
// sent only when the control's state changes (its disabled mark follows).
LRESULT mfPanelSendCtl(LAYOUTSETSTR* set, int32_t id, uint32_t message, WPARAM wParam, LPARAM lParam);
// The layout control's (12002) answer to message 1210 in answer: 1 when the
// set has a document window, else 0.
int32_t mfPanelLayoutSelection(LAYOUTSETSTR* set, LRESULT* answer);
// The message to 12007, then 12001-12006; the last answer. (Closing every
// open list before a modal question, mfPanelCloseLists, is the seam of
// doc/services.h that the document windows fill with this.)
LRESULT mfPanelSendAll(LAYOUTSETSTR* set, uint32_t message, WPARAM wParam, LPARAM lParam);

// Lets the board's panel dialogs take a message (the left panel's design
// panel, the property panel, the block folder's; null ones skipped): first
// the dialogs tracking input, then those with dialog flag 2, then the rest,
// each once. With stopAtFirst the first non-zero answer is returned at
// once; else 0. result receives a dialog's message result; processed
// (when not null) is set to 1 when a dialog took the message (answered
// non-zero), else 0.
LRESULT winRelayToPanels(GXPANELDLG* left, GXPANELDLG* property, GXPANELDLG* folder, uint32_t message,
                         WPARAM wParam, LPARAM lParam, LRESULT* result, int32_t stopAtFirst,
                         int32_t* processed = nullptr);
// The same for a record's dialogs as they take part: the left panel's while
// it is shown with a width, the property panel's while shown with a height.
LRESULT winRelayToRecordPanels(DOCWINSTR* record, uint32_t message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result, int32_t stopAtFirst, int32_t* processed = nullptr);

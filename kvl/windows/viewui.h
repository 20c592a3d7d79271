// The frame's user interface follows the active design view: its menus,
// accelerators, control strips, help topic and modeless dialogs.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct VIEWSTR;

// For the active view only. Minimised, or with the document's window
// closing (untitled number below 0): the help topic is cleared once, the
// control strips are hidden, the frame keeps no menu and no accelerators
// and the modeless dialogs follow no document. Otherwise the document's
// accelerators, control strips and menus are installed and the dialogs
// follow this document and view.
void winActivateViewUI(DOCUMENTSTR* document, VIEWSTR* view, int32_t minimised);
// The modeless Insert Field and Insert Symbol dialogs follow the document
// and view (both null: none).
void winRetargetModelessDialogs(DOCUMENTSTR* document, VIEWSTR* view);
// The pointer left a view's client area (or moves over another window):
// the status strip's help part shows the kept status text again and any
// pop-up help is hidden.
void winPointerLeftView();

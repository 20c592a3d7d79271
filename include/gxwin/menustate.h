// Menu item states and edits: enabled, checked, texts, deleted and appended
// items. The menu bar draws them (gxwin/menubar.h); callers and tests read
// them here.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// 1 when `menu` is a menu or pop-up the library made and has not freed:
// every menu call reads only such a menu, so one that comes as a message
// parameter (freed or never made) is no menu.
GXAPI BOOL gxIsMenu(const GXMENUOBJ* menu);

// Flags: an item is named by its command (searched through the pop-ups
// too) unless MF_BYPOSITION is given.
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_STRING 0x0000u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u

// Enables (MF_ENABLED) or greys (MF_GRAYED or MF_DISABLED) an item; the
// previous state (MF_GRAYED or 0), or -1 when there is no such item.
GXAPI int32_t EnableMenuItem(GXMENUOBJ* menu, uint32_t item, uint32_t flags);
// Checks (MF_CHECKED) or unchecks an item; the previous state (MF_CHECKED
// or 0), or -1 when there is no such item.
GXAPI int32_t CheckMenuItem(GXMENUOBJ* menu, uint32_t item, uint32_t flags);
// MF_GRAYED, MF_CHECKED, MF_SEPARATOR and MF_POPUP bits of an item, or
// 0xFFFFFFFF when there is no such item.
GXAPI uint32_t GetMenuState(GXMENUOBJ* menu, uint32_t item, uint32_t flags);
// Replaces the text of an item (its command and state stay). 0 when there
// is no such item or it is a separator.
GXAPI BOOL gxSetMenuItemText(GXMENUOBJ* menu, uint32_t item, uint32_t flags, const char16_t* text);
// Changes an item in place: its text and command (a pop-up keeps its
// command; MF_GRAYED and MF_CHECKED in flags set its state). 0 when there is
// no such item or it is a separator.
GXAPI BOOL gxModifyMenu(GXMENUOBJ* menu, uint32_t item, uint32_t flags, uint32_t newCommand, const char16_t* text);
// Deletes an item (a pop-up goes with its items). 0 when there is none.
GXAPI BOOL DeleteMenu(GXMENUOBJ* menu, uint32_t item, uint32_t flags);
// Appends a command item with its text, or a separator (MF_SEPARATOR).
GXAPI BOOL AppendMenu(GXMENUOBJ* menu, uint32_t flags, uint32_t command, const char16_t* text);
// Inserts a command item or a separator before the item at a position of
// the menu itself (a position at the end appends). 0 past the end.
GXAPI BOOL gxInsertMenuAt(GXMENUOBJ* menu, int32_t position, uint32_t flags, uint32_t command, const char16_t* text);

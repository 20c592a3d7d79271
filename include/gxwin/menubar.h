// The frame's menu bar and its drop-down menus (drawn by the library,
// used with the mouse and the keyboard).
//
// The bar stands along the top of the frame's client area while the frame
// has a menu; the strips and the MDI area are laid out below it. A click
// on a title opens its menu, a pop-up window below the title; the mouse
// over another title with a menu open opens that one; a click on a command
// chooses it, on a sub-menu opens it beside its item; a press anywhere
// else closes every menu. Alt or F10 make the first title hot, Alt with a
// letter opens the menu whose title underlines it; then the arrows move
// (left and right between titles, up and down between items, right into a
// sub-menu and left out of it), Enter or an item's underlined letter
// chooses, Escape goes back one level, Alt or F10 leave. Every menu that
// opens is first sent to the frame and then to the active child of the MDI
// area as WM_INITMENUPOPUP (the Window menu lists the MDI area's children
// after its own items, the active one checked); a command chosen is posted
// to the frame as WM_COMMAND, code 0.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

// The bar's height while it is shown, else 0.
GXAPI int32_t gxMenuBarHeight();
GXAPI HWND gxMenuBarWindow();
// Shows the frame's menu (mnGetMenu) in the bar, or hides the bar when
// there is none; every open menu closes. mnSetMenu calls it.
GXAPI void gxMenuBarUpdate();
// Sizes the bar to the frame's width (the frame's layout calls it).
GXAPI void gxMenuBarPlace(int32_t width);
// A key press on its way to a window (keyWord as gxKeyWord gives it): 1
// when the bar or an open menu took it.
GXAPI BOOL gxMenuBarKey(uint32_t message, uint32_t virtualKey, uint32_t keyWord);
// A mouse message on its way to `window`: 1 when it closed the open menus
// (a press outside them), which then take it. A character typed while a
// menu is used is taken too (1): it was the menu's key.
GXAPI BOOL gxMenuBarMouse(HWND window, uint32_t message);
// Tracks a pop-up menu for its owner (gxPopupMenu's menu): drawn as the
// drop-downs are, at the screen point as the flags align it (GX_POPUP_*
// and the system's alignment flags: 0x4 centred on x, 0x8 its right edge
// at x, 0x10 centred on y, 0x20 its bottom at y), kept on the screen and
// clear of `exclude` (a screen rectangle, null none: the menu moves beside
// it, or below or above it with 0x40). The owner is sent WM_INITMENUPOPUP
// for it and each sub-menu, and WM_MENUSELECT as the selection moves and
// when the menu closes. The keys and the mouse work as in the bar's menus
// (with GX_POPUP_RIGHTBUTTON the right button as the left); Escape on the
// menu itself, Alt, F10 or a press outside close it. Runs until it
// closes: the command chosen, 0 none. On a display it waits for the user;
// headless it takes the input already queued and closes when none is
// left. 0 at once for no menu, no owner, or while another pop-up menu is
// tracked.
GXAPI uint32_t gxMenuTrackPopup(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags,
                                const RECT* exclude);
// Sends `menu` (item `position` of its parent) WM_INITMENUPOPUP as the bar
// does when it opens it, the Window menu's list made first; returns it.
GXAPI GXMENUOBJ* gxMenuBarInitPopup(GXMENUOBJ* menu, int32_t position);

// Tests (ours): the bar's window, the title hot or open (-1 none), how
// many menus are open, and the innermost one's window, menu and selected
// row (-1 none).
struct GXTESTMENUBAR {
  HWND bar;
  int32_t hot;
  int32_t depth;
  HWND drop;
  GXMENUOBJ* menu;
  int32_t selected;
};
GXAPI GXTESTMENUBAR gxTestMenuBar();
// The face the bar and its menus draw in (null: the standard face of the
// font catalogue); tests take the test face.
GXAPI void gxTestMenuFace(const char16_t* face);

// The window library's key path and its accelerator tables.
//
// A key press posted to a window (WM_KEYDOWN, or WM_SYSKEYDOWN while Alt is
// held) is offered first to the accelerator table the frame has installed
// (mnSetAccel), unless the frame is disabled (a modal dialog or message box
// runs over it: neither its menu bar nor its shortcuts take a key then):
// a shortcut of the table becomes the frame's command, sent
// as WM_COMMAND with the command in the low half of wParam and code 1 in
// the high half, as a menu choice comes. A key no shortcut takes reaches
// its window as the key press and then, for a window that asked for them
// (gxWantKeyWords), as the key word message GX_MSG_KEYWORD, the key word in
// the high 16 bits of lParam.
//
// Key word: the low byte the virtual-key code, GX_KEY_SHIFT, GX_KEY_CTRL
// and GX_KEY_ALT for the modifiers held (gxGetKeyState).
//
// An accelerator table is a resource of kind GXRES_ACCEL: three 16-bit
// words per shortcut (the modifier bits, the virtual key, the command),
// compiled from a .gxr "accel" entry.
//
// Virtual-key codes (Win32 numbers) that the library's controls answer in
// WM_KEYDOWN.
#pragma once

#include <cstdint>

enum : uint32_t {
  GX_VK_BACK = 0x08,
  GX_VK_TAB = 0x09,
  GX_VK_RETURN = 0x0D,
  GX_VK_ESCAPE = 0x1B,
  GX_VK_PRIOR = 0x21,
  GX_VK_NEXT = 0x22,
  GX_VK_END = 0x23,
  GX_VK_HOME = 0x24,
  GX_VK_LEFT = 0x25,
  GX_VK_UP = 0x26,
  GX_VK_RIGHT = 0x27,
  GX_VK_DOWN = 0x28,
  GX_VK_DELETE = 0x2E,
};

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

struct GXACCEL;

#ifndef WM_SYSKEYDOWN
#define WM_SYSKEYDOWN 0x0104
#endif

enum : uint16_t { GXRES_ACCEL = 9 };
enum : uint32_t { GX_MSG_KEYWORD = 1125 };
enum : uint32_t { GX_KEY_SHIFT = 0x100, GX_KEY_CTRL = 0x200, GX_KEY_ALT = 0x400 };

// The key word of a virtual key with the modifiers held now; alt adds
// GX_KEY_ALT whatever the key state says (a system key press).
GXAPI uint32_t gxKeyWord(uint32_t virtualKey, BOOL alt);
// The command of a key word in a table, 0 when no shortcut has it (or
// there is no table).
GXAPI uint32_t gxAcceleratorCommand(const GXACCEL* accel, uint32_t keyWord);
// The index-th shortcut of a table (key word and command); 0 past the end.
GXAPI BOOL gxAcceleratorEntry(const GXACCEL* accel, int32_t index, uint32_t* keyWord, uint32_t* command);
// Whether a window gets the key word message for the key presses the
// accelerators leave.
GXAPI void gxWantKeyWords(HWND window, BOOL want);
// The key path for one key press of a window (message WM_KEYDOWN or
// WM_SYSKEYDOWN, the virtual key in wParam): the frame's shortcut, else the
// window's key press and key word. 1 when a shortcut took it. The window
// library runs it for every such message posted to a window; callers that
// deliver a key press themselves may run it too.
GXAPI BOOL gxKeyPress(HWND window, uint32_t message, WPARAM virtualKey, LPARAM lParam);

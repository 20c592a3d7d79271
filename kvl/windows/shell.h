// The design shell's start and end, as the frame's initialisation and
// shutdown call them: cursors, icons, the view window classes, default
// colours and fonts, theme controls, board brushes and the user colours.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Cursors, icons, the window classes of the design shell, default fonts and
// the private clipboard format; 0 on failure.
int32_t winInitDesignShell(HINSTANCE instance, HINSTANCE previous);
// Frees what winInitDesignShell made, the design shell's menus and pop-ups.
void winShellCleanup();
// The template preview window class "PxViewWindow"; 0 on failure.
int32_t winRegisterPreviewClass(HINSTANCE instance);
// The theme control of part 0-27 (created on first use); -1 outside.
intptr_t winThemeControl(int32_t part);
// A document-window option stored under its settings key (PICSWDOC).
void winSetDocWindowOption(const char16_t* key, int32_t on);
// The design shell's default foreground and background colours (FGColor,
// BGColor).
void winSetDefaultColors(uint32_t foreground, uint32_t background);
// Window procedures of a view's frame ("KVE_BCPX") and of the view window
// itself ("BCPXCHILD").
LRESULT winViewFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// The brushes and pens boards are painted with.
void winFreeBoardBrushes();
// Re-applies the measurement unit to every view after a locale change.
void winApplyUnitsAll();
// Writes the user colour list to the setting GlobalColors.
void winSaveGlobalColors();

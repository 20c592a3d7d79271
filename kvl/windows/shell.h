// The design shell's start and end, as the frame's initialisation and
// shutdown call them: cursors, icons, the view window classes, default
// colours and fonts, theme controls, board brushes and the user colours.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct GXCOLORTAB;

// Cursors, icons, the window classes of the design shell, default fonts and
// the private clipboard format; 0 on failure.
int32_t winInitDesignShell(HINSTANCE instance, HINSTANCE previous);
// Frees what winInitDesignShell made, the design shell's menus and pop-ups.
void winShellCleanup();
// Loads the field-kind lists (string lists 2020, 2021 and the integers of
// list 2022) from the designer's resources; 1 when loaded, 0 when a list
// is missing, short or its table cannot be made (nothing is kept then).
int32_t winLoadFieldKindLists();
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
// After a change of the locale: when its measurement system changed, both
// rulers of every view apply their unit again; documents with date or
// time fields are formatted again (showing the time now while it runs).
void winApplyUnitsAll();
// Writes the window library's user colour list as the settings list
// "GlobalColors" (section of that name, one key per entry counted from 1,
// "Count" the number of entries): 1 when written, 0 when there is no list
// or the write failed.
int32_t winSaveGlobalColors();
// A user colour entry as its settings text: "name:rrggbb" (the value as six
// lower-case hexadecimal digits), in a buffer the next call reuses.
const char16_t* winFormatGlobalColor(int32_t index, const GXCOLORTAB* table);

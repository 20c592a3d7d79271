// The board window: the MDI child that shows one design, its window record
// (DOCWINSTR, window property "BCDKVWinData") with the program-wide list of
// records, the display name of a document and the document area of the
// frame.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "windows/docwin.h"

// Window class of the board window.
inline constexpr const char16_t* WIN_BOARD_CLASS = u"BCPXBOARD";

// Board windows the MDI client may hold (WIN_BOARD_LIMIT_LARGE with the
// window library's system flag 0x0001).
enum : int32_t { WIN_BOARD_LIMIT = 14, WIN_BOARD_LIMIT_LARGE = 140 };

// Registers "BCPXBOARD" for the instance; 1, or 0 when the class exists.
int32_t winRegisterBoardClass(HINSTANCE instance);
LRESULT winBoardProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// The record of a board window (property "BCDKVWinData"), or null.
DOCWINSTR* winGetDocWin(HWND window);
// The files of the documents of the document windows (saved documents
// only), up to capacity into paths; their count. The names stay valid
// until a window opens or closes.
int32_t winOpenDocumentFiles(const char16_t** paths, int32_t capacity);
// Gives the window a record: a new one (reference 1, first in the list)
// when record is null, else one more reference to record. The record, or
// null when no memory was left.
DOCWINSTR* winAttachDocWin(HWND window, DOCWINSTR* record);
// Drops the window's reference; the last one unlinks and frees the record.
// The window's property is cleared in every case.
void winReleaseDocWin(HWND window);
// Frees the record's panels (the left panel's dialog, the block folder, the
// design bar) and puts the panel sizes, the design panel's counters and the
// panel flags (from the settings) back to their start; the record stays.
void winResetDocWinPanels(DOCWINSTR* record);
// The record after `record`, or the newest for null.
DOCWINSTR* winNextDocWin(DOCWINSTR* record);

// Board windows among the MDI client's children.
int32_t winCountBoardWindows();
// The program options' panel style applied to the left panel of every
// document window: style GXMDI_ANIMATE of its tab host from the setting
// "AnimatePanel" (default on), one tab open at a time (GXMDI_SETONEOPEN)
// from "ExclusPanel" (default on only on a screen lower than 640 pixels),
// and the panel marked for a refresh. 1.
int32_t winApplyPanelStyle();

// The display name of a document into buffer (capacity units with the
// terminator): the file name part of its path, or "Untitled <n>" ("[Untitled
// <n>]" when bracketed). Returns 0.
int32_t winGetDocName(const DOCUMENTSTR* document, char16_t* buffer, int32_t capacity, int32_t bracketed);
// A window title "<name> (<kind text>)" of at most 40 characters.
void winFormatDocTitle(const char16_t* name, uint32_t kindStringId, char16_t* out, int32_t capacity);

// Shows or hides the document area (SW_SHOW or SW_HIDE): the MDI client
// and the frame's control strips; showing lays the frame out again unless
// the strips are switched off.
void winShowDocArea(int32_t command);

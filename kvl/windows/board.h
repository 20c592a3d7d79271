// The board window's geometry and block folder: the theme parts with their
// default rectangles, the rectangles every part of the board is placed in,
// the block list with one entry per printable side of every block, its
// caption and buttons, and the board's re-layout and painting.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "windows/docwin.h"

// The board's smallest client size: a smaller one is laid out as this.
enum : int32_t { WIN_BOARD_MIN_WIDTH = 560, WIN_BOARD_MIN_HEIGHT = 355, WIN_DESIGN_FRAME_INSET = 3 };
// Theme parts of the board (index into the table of 28 names).
enum : int32_t {
  WIN_PART_BOARD = 0,
  WIN_PART_PANEL = 1,
  WIN_PART_MAIN = 2,
  WIN_PART_BLOCKTAB = 4,
  WIN_PART_DESIGNBAR = 5,
  WIN_PART_DOCOPTIONS = 6,
  WIN_PART_FOLDERMARGIN = 7,
  WIN_PART_FOLDERMARGIN_UNPRINTABLE = 8,
  WIN_PART_STOCKLABEL = 9,
  WIN_PART_UNPRINTABLE = 11,
  WIN_PART_UNPRINTABLE_HELP = 12,
  WIN_PART_STOCKLABELBUTTON = 25,
  WIN_PART_MANAGE_TAB = 26,
  WIN_THEME_PARTS = 28
};
// Control ids of the block folder.
enum : int32_t {
  WIN_ID_BLOCK_LIST = 271,
  WIN_ID_OPTIONS = 693,
  WIN_ID_CAPTION = 694,
  WIN_ID_STOCK_BUTTON = 701,
  WIN_ID_MARGINS = 4021,
  WIN_ID_MARGINS_HELP = 4022
};
// Messages of the board's windows.
enum : uint32_t { WIN_MSG_RELAYOUT = 1132, WIN_MSG_PAINT_BEHIND = 1141, WIN_MSG_REPAINT = 1282 };

// The theme part's "Position" margins: 1 from the theme, else 0 with the
// part's defaults.
int32_t winGetThemeMargins(HWND window, int32_t part, RECT* out);
// The left panel's width from the theme (part 1 "Width", default 200, for
// the screen's dpi and string 1885's percentage). 1.
int32_t winGetPanelWidth(HWND window, int32_t* width);

// Rectangles of a board window in its client coordinates, each built on
// the one before (see the board notes in docs/architecture.md).
int32_t winGetBoardClientRect(HWND board, RECT* out);
int32_t winGetBoardArea(HWND board, RECT* out);
int32_t winGetSheetArea(HWND board, RECT* out);
int32_t winGetDesignBarStrip(HWND board, RECT* out);
// 0, or 1 when the board has no record (the rectangle is still the sheet
// area inset by the block tab's margins).
int32_t winGetBlockArea(HWND board, RECT* out);
// The document options button's rectangle (board client coordinates), as
// the block area places it; 0 without a record or a block list.
int32_t winGetOptionsButtonRect(HWND board, RECT* out);
// The list's inner margins; 0 with the rectangle unchanged while the block
// folder is switched off ("View" / "BlockFolder").
int32_t winGetBlockListInner(DOCWINSTR* record, RECT* rect);
void winGetSheetFrameRect(DOCWINSTR* record, RECT* rect);
void winGetFolderFrame(DOCWINSTR* record, RECT* out);
// The folder frame inset by 3 pixels; untouched without a record or layout
// set. 0.
int32_t winGetDesignFrameRect(HWND board, RECT* out);
// Whether the block folder takes part ("View" / "BlockFolder", default on).
int32_t winBlockFolderOn();

// The text of one block list entry (at most `length` units with the
// terminator): the block name, " - <side name>" for blocks with a side
// option, the whole in "(...)" for a block whose design row word is set.
void winFormatBlockName(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t side, char16_t* out,
                        int32_t length);
// Printable sides (0 and 1) of the unhidden blocks of one layout, or of
// all (-1).
int32_t winCountBlockEntries(LAYOUTSETSTR* set, int32_t layout);

int32_t winBuildLeftPanel(DOCWINSTR* record);
int32_t winFillBlockList(DOCWINSTR* record, int32_t redraw);
int32_t winLayoutLeftPanel(DOCWINSTR* record);
void winPlaceMarginsButtons(DOCWINSTR* record);
int32_t winUpdatePanelCaption(DOCWINSTR* record);
int32_t winDestroyLeftPanel(DOCWINSTR* record);
LRESULT winBlockListMessage(DOCWINSTR* record, uint32_t message, WPARAM wParam, LPARAM lParam);
int32_t winShowBlockList(DOCWINSTR* record, int32_t show);
// The block list's entries and selection, for the views and tests: the
// number of entries; text i (null past the end); the selected index (-1).
int32_t winBlockListCount(DOCWINSTR* record);
const char16_t* winBlockListText(DOCWINSTR* record, int32_t index);
int32_t winBlockListSelection(DOCWINSTR* record);

// The panels of a record made when missing and laid out; the board's
// height stored.
void winEnsureBoardPanels(DOCWINSTR* record);
void winUpdateBoardHeight(HWND board);
// The re-layout steps of the board for WM_SIZE, 1132 (wParam non-zero:
// measure again) and the end of its creation.
void winRelayoutBoard(HWND board, uint32_t message, WPARAM wParam);
// Paints the board under `rect` into dc (a child: behind that child, the
// rectangle in its coordinates and dc the child's): with a layout set the
// board area in stock brush 8 and the theme's "Korvaline-Board" over it
// (or, without a theme look, three one-pixel rings inward in the board
// colours), else the client rectangle in the background brush. `paint` is
// the paint record of the board's own WM_PAINT (null otherwise).
void winPaintBoard(HDC dc, const RECT* rect, HWND board, HWND child, const PAINTSTRUCT* paint);
// Message 1141 (WIN_MSG_PAINT_BEHIND): a child asks the board to paint
// behind it.
struct WINPAINTBEHIND {
  HDC dc;
  HWND child;
  RECT rect;  // in the child's coordinates
};
// Paints the board behind the child; behind the folder's buttons, the view
// frame and the design view the theme's glow follows (the part of it that
// falls inside the child).
void winPaintBehindChild(HWND board, const WINPAINTBEHIND* request);
// Board colour `index` 0-3 (Desktop, BoardLight, BoardMedium, BoardDark):
// the user's override from the settings ("Colors", twelve hexadecimal
// digits: the colour, then a set flag) when it is set, else the default
// system colour (0xFE000000 + n).
uint32_t winBoardColour(int32_t index);
// The brush the block list draws its selected entry with (null until the
// board brushes are made).
HBRUSH winBoardHighlightBrush();
// Renders the board's window tree (board, block folder, view frame, rulers,
// design view, design bar) into a PNG file: each window's rectangle drawn
// in its own colour, the block list's texts written in the UI face.
// 1 on success.
int32_t winSnapshotBoard(HWND board, const char* path);
// The region of the last right click at (x, y) of the board's client
// area, also kept in the record's hitRegion: 1 the left panel (x left of
// the board's left margin plus the left panel's width), 0 the bars along
// the bottom, 4 the sheet, 3 the top margin. A hidden panel has no size.
int32_t winBoardHitRegion(DOCWINSTR* record, int32_t x, int32_t y);
// The board's context menu at (x, y) of its client area: pop-up 0 of the
// designer's pop-ups (1002) in a text tool, else pop-up 1 (Select None
// first, offered only with selected objects); the design properties'
// items offered when the current cell has a choice and checked while the
// layout set varies them. The tip and the status strip's help go first.
void winBoardContextMenu(HWND board, DOCWINSTR* record, int32_t x, int32_t y);
// The tip of a panel control (its text and place from the board's table;
// another control's id is its text, above it and centred); no control,
// or one of 1708-1712, hides the tip.
void winShowPanelTip(HWND board, GXPANELDLG* dialog, int32_t id);
// The board's clipping region: its client area without the left panel's
// column and the property panel's strip (mfPanelRect). 1, or 0 without a
// board.
int32_t winBuildBoardRegion(DOCWINSTR* record);
// A child window's rectangle in the board's client coordinates.
int32_t winRectInBoard(HWND board, HWND child, RECT* out);

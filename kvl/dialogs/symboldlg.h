// The Insert Symbol dialog (2132): the characters of a font in a grid with
// the current cell enlarged, and Insert, which hands the current character
// to the active view (the program's message 1142 with command 586 through
// the frame window). One instance at a time; it follows the active
// document. The grid (control 10) is a window of its own class
// (DLG_SYMBOL_GRID_CLASS) that paints the cells, takes the mouse (a press
// or a drag selects the cell under the pointer, a double click inserts)
// and the keys (WM_KEYDOWN, the key code in wParam: the arrows, Home and
// End move the current cell; WM_CHAR selects a typed character's code),
// and shows the zoom pop-up (DLG_SYMBOL_POPUP_CLASS) over the current cell
// while it has the focus. The dialog's owner-drawn grid item is painted by
// the grid window, and a click on the item reaches it as a press.
//
// The dialog is modeless: it stays open beside the program after
// dlgInsertSymbol returns, until Close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_INSERT_SYMBOL = 2132 };
enum : uint32_t { DLG_STR_ALL_CHARACTERS = 2565, DLG_STR_SPECIAL_CHARACTERS = 2566 };
// Items of 2132: the font list (control 12), the grid (control 10, drawn
// by the dialog), and control 13.
enum : int32_t { ISI_FONTS = 0, ISI_GRID = 1, ISI_OTHER = 2, ISI_COUNT = 3 };
enum : int32_t { IS_CTL_FONTS = 12, IS_CTL_GRID = 10, IS_CTL_OTHER = 13 };
// Grid keys (the window library's key codes).
enum : int32_t { IS_KEY_END = 0x23, IS_KEY_HOME = 0x24, IS_KEY_LEFT = 0x25, IS_KEY_UP = 0x26, IS_KEY_RIGHT = 0x27,
                 IS_KEY_DOWN = 0x28 };

// The grid's and the pop-up's window classes; both take their state with
// the program's message 1142 (lParam the INSSYMBOLSTR).
inline constexpr char16_t DLG_SYMBOL_GRID_CLASS[] = u"BCINSSYMDLG";
inline constexpr char16_t DLG_SYMBOL_POPUP_CLASS[] = u"BCISPOPUP";
enum : uint32_t { DLG_SYMBOL_SET_STATE = 1142 };

struct INSSYMBOLSTR {
  HWND window;
  HWND popup;  // the zoom pop-up over the current cell
  HWND grid;   // the grid window (control 10)
  GXGENDIALOGSTR* items;
  int32_t itemCount;
  int32_t cellWidth, cellHeight;  // pixels
  int32_t code;                   // the current code, 32 and up
  int32_t buttonDown;
  int32_t popupShown;
  std::vector<std::u16string> fonts;  // the font list's entries
  std::vector<const char16_t*> entries;
  std::u16string face;            // the face of insertion
  int32_t charSet;
  int32_t rememberedFormat;  // -1 none
  VIEWSTR* rememberedView;
  int32_t special;      // entry 1: sixteen special characters
  int32_t normalFont;   // entries 0 and 1: shown in Arial
  int32_t gridFocus;    // the grid has the keyboard focus
  int32_t rows, columns;
  int32_t enabled;
  VIEWSTR* view;
  DOCUMENTSTR* document;
};

// Opens the dialog; 1 when it opened; when it is open already 0 (its
// window takes the focus).
int32_t dlgInsertSymbol(VIEWSTR* view, HWND window);
// 1 while the dialog is open; its window (null when closed).
int32_t dlgInsertSymbolOpen();
HWND dlgInsertSymbolWindow();
// Follows the active document (a template document counts as none); the
// controls are enabled while there is one.
void dlgRefreshInsertSymbol(DOCUMENTSTR* document, VIEWSTR* view);
// Inserts the current character at the view's caret as one undo step.
// 1 when inserted.
int32_t dlgInsertSymbolChar(VIEWSTR* view, LPARAM state);

// The font list: the two normal-font entries, then each symbol face (by
// character set or family) once, in case-insensitive order.
void dlgBuildSymbolFonts(INSSYMBOLSTR* state);
// Applies font entry `entry`: its face, grid shape and codes.
void dlgApplySymbolFont(INSSYMBOLSTR* state, int32_t entry);
// The last code of the grid (255, or 47 with the special characters).
int32_t dlgLastSymbolCode(const INSSYMBOLSTR* state);
// Makes a code current (kept within the grid's codes).
void dlgSelectSymbolCode(INSSYMBOLSTR* state, int32_t code);
// A key on the grid: 1 when it moved the current cell or was taken, 0
// when it goes to the dialog.
int32_t dlgSymbolGridKey(INSSYMBOLSTR* state, int32_t key, uint32_t flags);
// A character typed on the grid: in the normal modes a code of 32-255
// becomes current (1); otherwise 0.
int32_t dlgSymbolGridChar(INSSYMBOLSTR* state, int32_t character);
// The code of the cell under a point of the grid (-1 outside it).
int32_t dlgSymbolCodeAt(const INSSYMBOLSTR* state, int32_t x, int32_t y);
// The character code c stands for in the state's mode.
char16_t dlgSymbolCharacter(const INSSYMBOLSTR* state, int32_t code);
LRESULT dlgInsertSymbolProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// Registers the grid's and the pop-up's classes (once); 1 when both exist.
int32_t dlgRegisterSymbolClasses();
// The grid window of the open dialog (null when closed).
HWND dlgInsertSymbolGrid();
// Makes a code current and moves the pop-up over its cell (twice the
// cell's size, counted from the grid's top-left corner); both repainted.
void dlgSymbolSetCode(INSSYMBOLSTR* state, int32_t code);
LRESULT dlgSymbolGridProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT dlgSymbolPopupProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

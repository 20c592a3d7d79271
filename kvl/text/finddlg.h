// The Find and Replace dialog (2008), the Find (460), Replace (461) and
// Find Next (462) commands, and the short descriptions in words of the
// format patterns the dialog shows.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "text/find.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct GXGENDIALOGSTR;
struct VIEWSTR;

enum : uint32_t {
  TXT_FIND_DIALOG = 2008,
  MSG_FIND_NOTHING = 2058,   // "No string or format specified"
  MSG_FIND_NO_MORE = 2059,   // "No more occurences"
  MSG_FIND_TITLE = 2060,     // "Search"
};
// Items of dialog 2008.
enum : int32_t {
  FDI_BACKWARD = 0,
  FDI_IGNORE_CASE = 1,
  FDI_WHOLE_WORDS = 2,
  FDI_ALL_OBJECTS = 3,
  FDI_FIND_TEXT = 4,
  FDI_REPLACE_TEXT = 5,
  FDI_REPLACE_BUTTON = 6,
  FDI_FULL_SIZE = 10,
  FDI_FIND_FORMATS = 11,
  FDI_REPLACE_FORMATS = 12,
  FDI_SECOND_BUTTON = 13,
  FDI_REPLACE_ALL = 14,
  FDI_TITLE = 15,
  FDI_COUNT = 16,
};
// Controls of dialog 2008.
enum : int32_t {
  FDC_FIND_TEXT = 13,
  FDC_REPLACE_TEXT = 21,
  FDC_FIND_FORMATS = 14,
  FDC_REPLACE_FORMATS = 22,
  FDC_FIND = 15,          // Find, or Replace in the Replace form
  FDC_CHAR_FORMAT = 16,
  FDC_PARA_FORMAT = 17,
  FDC_SECOND = 18,        // Replace..., then Start or Skip
  FDC_NO_FORMATTING = 19,
  FDC_REPLACE_ALL = 23,
  FDC_DIRECTION = 10,
};
// The longest format description, in characters.
enum : int32_t { TXT_FORMAT_DESCRIPTION_CHARS = 50 };

// Find (replace 0) and Replace (1): the dialog on the view; autoStart runs
// the first search at once. 1 when the dialog ran.
int32_t txtFindCommand(VIEWSTR* view, int32_t replace, int32_t autoStart);
int32_t txtFindDialog(VIEWSTR* view, int32_t replace, int32_t autoStart);
// Find Next: repeats the last find, or opens the Replace dialog again and
// starts it; 1 when a hit was found (or the dialog ran).
int32_t txtFindNextCommand(VIEWSTR* view);
// The dialog's procedure (its state in lParam for commands).
LRESULT txtFindDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// Descriptions: the parts of each pattern field that takes part, joined
// with the separator, at most size - 1 characters (a part that does not fit
// becomes " ..." and ends it). txtDescribeFormats answers bit 1 when the
// character part is not empty and bit 2 when the paragraph part is not.
int32_t txtDescribeCharFormat(DOCUMENTSTR* document, const CHARFMTSTR* pattern, GXCHAR* buffer, int32_t size,
                              const GXCHAR* separator);
int32_t txtDescribeParaFormat(DOCUMENTSTR* document, const PARAFMTSTR* pattern, const DLGPARASTATE* extras,
                              GXCHAR* buffer, int32_t size, const GXCHAR* separator);
int32_t txtDescribeFormats(DOCUMENTSTR* document, const TXTFINDPATTERN* pattern, GXCHAR* buffer, int32_t size,
                           const GXCHAR* separator);

// Writes the description of a pattern pair (null: that part takes no
// part) into the description control FDC_FIND_FORMATS or
// FDC_REPLACE_FORMATS of dialog 2008's items, and answers
// txtDescribeFormats' bits, from which the dialog sets the side's format
// flags. Another control: nothing written, 0.
int32_t txtShowFormatDescription(GXGENDIALOGSTR* items, int32_t control, DOCUMENTSTR* document,
                                 const CHARFMTSTR* chars, const PARAFMTSTR* para, const DLGPARASTATE* extras);

// What the dialog showed when its last run ended: the form (replace mode),
// whether a hit was selected, the captions of its buttons 15 and 18, its
// title, the two descriptions, the flags of items 0, 6 and 14 (backward,
// the Replace button, Replace All) and whether a search or Replace All
// ended it.
struct TXTFINDDLGSHOWN {
  int32_t replaceMode;
  int32_t hitSelected;
  int32_t ended;
  int32_t activeField;  // FDC_FIND_TEXT or FDC_REPLACE_TEXT
  GXCHAR findButton[32];
  GXCHAR secondButton[32];
  GXCHAR title[32];
  GXCHAR findFormats[TXT_FORMAT_DESCRIPTION_CHARS + 1];
  GXCHAR replaceFormats[TXT_FORMAT_DESCRIPTION_CHARS + 1];
  uint32_t backwardFlags;
  uint32_t replaceButtonFlags;
  uint32_t replaceAllFlags;
  int32_t width, height;  // the size it was given (0 when it kept its own)
};
const TXTFINDDLGSHOWN* txtFindDialogShown();

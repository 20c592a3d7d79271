// The Insert Field dialog (2133) and the field chooser (2213 over the same
// template). The dialog inserts user-information, merge, other and
// playlist fields at the caret of the active view, one instance at a time;
// its Insert hands the choice to the view (the program's message 1142 with
// command 587 through the frame window), which inserts under its own undo
// step. The chooser returns a field code in its named form.
//
// The dialog is modeless: it stays open beside the program after
// dlgInsertField returns, each Insert is one insertion, and Close ends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_INSERT_FIELD = 2133, DLG_CHOOSE_FIELD = 2213, DLG_FIELD_OPTIONS = 2037 };
// The string lists the pages show.
enum : uint32_t {
  DLG_LIST_TIME_FORMATS = 2011,
  DLG_LIST_DATE_FORMATS = 2012,
  DLG_LIST_NUMBER_STYLES = 2013,
  DLG_LIST_FILE_NAMES = 2014,
  DLG_LIST_PAGE_STYLES = 2015,
  DLG_LIST_USER_INFO = 2021,
  DLG_LIST_FIELD_KINDS = 2054,
  DLG_STR_EDIT_FIELD = 2570,
  DLG_STR_INSERT_FIELD = 2571,
};

// The items of 2133: the main items, then each page's (pages share one
// item array here; a page's controls answer only while it shows).
enum : int32_t {
  IFI_NEW_FRAME = 0,   // control 16
  IFI_PAGE = 1,        // control 50: 0 user information, 1 merge, 2 fields, 3 playlist
  IFI_USER_LIST = 2,   // control 15
  IFI_MERGE_LIST = 3,  // control 12
  IFI_MERGE_NOTE = 4,  // control 14
  IFI_KIND_LIST = 5,   // control 10
  IFI_VALUE_LIST = 6,  // control 11
  IFI_OPTIONS = 7,     // control 12 of the field page
  IFI_PLAY_LIST = 8,   // control 17
  IFI_PLAY_BOX = 9,    // control 18
  IFI_PAGE_TEXT = 10,  // the field page's title (80 units)
  IFI_COUNT = 11,
};
enum : int32_t {
  IF_PAGE_USER = 0,
  IF_PAGE_MERGE = 1,
  IF_PAGE_FIELDS = 2,
  IF_PAGE_PLAYLIST = 3,
  IF_PAGES = 4,
};
enum : int32_t {
  IF_CTL_USER_LIST = 15,
  IF_CTL_MERGE_LIST = 12,
  IF_CTL_ATTACH = 13,
  IF_CTL_OPTIONS = 12,
  IF_CTL_PLAY_LIST = 17,
  IF_CTL_NEW_FRAME = 16,
};
// Kinds of the field page (entries of list 2054).
enum : int32_t {
  IF_KIND_NUMBER = 0,
  IF_KIND_DATE = 1,
  IF_KIND_TIME = 2,
  IF_KIND_FILE_NAME = 3,
  IF_KIND_USER_INFO = 4,
  IF_KIND_MERGE = 5,
  IF_KIND_PAGE = 6,
  IF_KIND_CHAPTER = 7,
  IF_KIND_PRINT_DATE = 8,
  IF_KIND_PRINT_TIME = 9,
  IF_KIND_COUNTER = 10,
  IF_KIND_PLAYLIST = 11,
};
enum : int32_t { IF_ACTION_INSERT = 1, IF_ACTION_ATTACH = 13 };

// The field page: the value list of the chosen kind, with the pictures of
// the date and time kinds (the last slot is the custom entry, listed once
// a picture was set through the field options).
struct FIELDPAGESTR {
  int32_t kind;
  std::vector<std::u16string> values;
  std::vector<std::u16string> pictures;
  std::vector<const char16_t*> entries;  // what the value list shows
  int32_t customShown;
  std::u16string customPicture;
  std::u16string customText;
  int64_t opened;  // the time of opening, seconds since 1970
  GXCSTR* counterNames;
  int32_t counterCount;
  std::u16string wantedPicture;  // from an element or code: chosen when found
  std::u16string wantedCounter;
};

struct INSERTFIELDSTR {
  GXGENDIALOGSTR* items;
  int32_t count;
  HWND window;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  GXCSTR* mergeNames;
  int32_t mergeCount;
  int32_t mergeIndex;
  const char16_t* const* userNames;
  int32_t userCount;
  int32_t playlistFilled;
  int32_t playIndex;
  int32_t playFlags;
  const GXCSTR* playNames;
  int32_t playCount;
  int32_t userIndex;
  int32_t action;
  int32_t actionResult;
  int32_t insertEnabled;
  int32_t page;
  FIELDPAGESTR field;
  int32_t newFrame;
  int32_t modal;
  OBJECTSTR* bound;
  int32_t pageMask;  // bit i: page i shows
};

// Opens the dialog (mode 0: the page from the selection; k > 0: page
// k - 1). 1 when it opened; 0 at once while it is open.
int32_t dlgInsertFieldDialog(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode);
// 1 while the Insert Field dialog is open; its window (null when closed).
int32_t dlgInsertFieldOpen();
HWND dlgInsertFieldWindow();
// The dialog closing: its place and page kept, its items freed.
void dlgCloseInsertField(INSERTFIELDSTR* state);
// The dialog follows another document and view (a template document
// counts as none).
void dlgRefreshInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t force);
// With text editing the new-frame box is free; otherwise it is ticked and
// off, so that every insertion makes a new frame.
void dlgEnableInsertField(int32_t editsText);
// Carries out the dialog's action in the view: an insertion (one undo
// step) or attaching a merge source. 1 when a source was attached or a
// field inserted.
int32_t dlgApplyInsertField(VIEWSTR* view, LPARAM state);
// The two name lists (kept for the program's life).
const char16_t* const* dlgAutoFieldNames(int32_t* count);
const char16_t* const* dlgFieldKindNames(int32_t* count);
// The page the dialog opens on (rules in order: mode, selected element,
// code text, remembered page), clamped and moved off hidden pages.
int32_t dlgSetupFieldPages(INSERTFIELDSTR* state, int32_t mode, const GXCHAR* element, GXCSTR code);
// Fills the field page's value list for the kind chosen in its kind list.
void dlgFillFieldValues(INSERTFIELDSTR* state);
// The field options dialog (2037): a picture for the custom entry of the
// date and time kinds. 1 after OK.
int32_t dlgFieldOptions(HWND owner, INSERTFIELDSTR* state);
LRESULT dlgInsertFieldProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The field chooser: a field code in its named form ("{" kind "?" ...
// "}") allocated from the document's pool, or null. Bit i of the mask
// shows page i.
GXSTR dlgChooseFieldCode(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, GXCSTR code, int32_t pageMask,
                         OBJECTSTR* bound);
// The same into a caller's buffer (size units), with a code already there
// as the starting choice; 1 when a field was chosen.
int32_t dlgChooseFieldCodeInto(HWND owner, DOCUMENTSTR* document, int32_t pageMask, GXCHAR* code, int32_t size);
// Inserts merge column `column` at the view's caret as a merge field by
// index, as wide as the merge source shows it (at least 24; 80 without a
// source). 1 when inserted.
int32_t dlgInsertColumnField(VIEWSTR* view, DOCUMENTSTR* document, int32_t column);

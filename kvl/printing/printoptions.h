// More Options of the Print dialog (dialog data 1211): three pages of print
// choices that are not on the Print dialog itself. The merge records page
// (offered while the document's merge source opens), the sides page
// (offered for stocks whose labels have two sides) and the options page
// (label marks, background, print to a file, overflow check, clip
// printing, the print manager). One template holds the three pages' items
// one after the other; a page that is not offered has its items off.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "printing/printjob.h"

struct MERGESRCSTR;

enum : uint32_t { PRN_OPTIONS_DIALOG = 1211 };

// Items of dialog 1211.
enum : int32_t {
  PRN_MO_PAGES = 0,  // the page set (value 3)
  // Merge records page.
  PRN_MO_MERGE = 1,        // on while a merge source is attached
  PRN_MO_RANGE_THIRD = 2,  // the record range's third control, on with the range
  PRN_MO_MERGE_CHOICE = 3, // 1 no merge, 2 all records, 3 a range, 4 the selected records (controls 201-204)
  PRN_MO_FIRST = 4,        // control 205: first record of the range, from 1 among the data records
  PRN_MO_LAST = 5,         // control 207
  PRN_MO_SELECT = 6,       // control 208: select records
  // Sides page.
  PRN_MO_BACK = 7,     // control 404: print the back side ("Print2Inside")
  PRN_MO_FRONT = 8,    // control 405: print the front side ("Print2Outside")
  PRN_MO_REVERSE = 9,  // control 401: reverse the order of the backs ("Print2Reverse")
  PRN_MO_FRONTS_FIRST = 10,  // control 400: all fronts first ("Print2Last")
  PRN_MO_PAUSE = 11,   // control 402: pause between the sides ("Print2Prompt")
  // Options page.
  PRN_MO_OVERFLOW = 12,    // "PrintCheckOverflow"
  PRN_MO_TO_FILE = 13,     // "PrintToFile"
  PRN_MO_MARKS = 14,       // control 301: label marks ("PrintCropmarks")
  PRN_MO_BACKGROUND = 15,  // "PrintBackground"
  PRN_MO_CLIP = 16,        // "ClipPrint"
  PRN_MO_MANAGER = 17,     // "UserPrintManager"
  PRN_MO_OUTLINES = 18,    // ticked: label outlines, else crop marks ("CropMarkType")
  PRN_MO_ITEMS = 19,
};
// Controls the procedure answers.
enum : int32_t {
  PRN_MO_NO_MERGE = 201,
  PRN_MO_ALL_RECORDS = 202,
  PRN_MO_RECORD_RANGE = 203,
  PRN_MO_SELECTED_RECORDS = 204,
  PRN_MO_FIRST_CONTROL = 205,
  PRN_MO_LAST_CONTROL = 207,
  PRN_MO_SELECT_CONTROL = 208,
  PRN_MO_ATTACH_CONTROL = 209,
  PRN_MO_FRONTS_FIRST_CONTROL = 400,
  PRN_MO_REVERSE_CONTROL = 401,
  PRN_MO_PAUSE_CONTROL = 402,
  PRN_MO_BACK_CONTROL = 404,
  PRN_MO_FRONT_CONTROL = 405,
  PRN_MO_MARKS_CONTROL = 301,
};

// The merge choices of the merge page as the settings keep them
// (PRINTSETSTR::mergeChoice): none made (the print takes the document's
// selection, a requested range or every record), or the user's.
enum : int32_t {
  PRN_MERGE_UNCHOSEN = 0,
  PRN_MERGE_CHOSEN_NONE = 1,
  PRN_MERGE_CHOSEN_ALL = 2,
  PRN_MERGE_CHOSEN_RANGE = 3,
  PRN_MERGE_CHOSEN_SELECTED = 4,
};

// What the pages work on while the dialog is open.
struct PRNOPTIONSSTATE;

// Runs More Options over the Print dialog's window for the settings of the
// view's document. 1 when the user confirmed, 0 when cancelled or the
// dialog data is missing. The merge choices and the sides ticked take
// effect at once (a cancel keeps them); the rest only when confirmed.
int32_t prnPrintOptionsDialog(HWND window, VIEWSTR* view, PRINTSETSTR* settings);
// The dialog's procedure (headless, the state comes with each message).
LRESULT prnOptionsDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Sets or clears an item's disabled bit (marking it changed).
void prnEnableField(GXGENDIALOGSTR* fields, int32_t field, int32_t enable);
// The merge page's record range: its first and last records and the
// range's third control on or off, the first and last refilled from the
// settings' range (counted among the data records; every record while
// none is set), the select-records button on only for the selected
// records of an open source.
void prnSetRangeFields(GXGENDIALOGSTR* fields, MERGESRCSTR* source, PRINTSETSTR* settings, int32_t rangeOn,
                       int32_t refillFirst, int32_t refillLast, int32_t selectionOn);
// The record range typed on the merge page (fields PRN_MO_FIRST and
// PRN_MO_LAST, counted among the data records) becomes the settings'
// range when it lies within the source, and the Print dialog open under
// the page (if any) counts again, its sheet preview with it. 1 when taken,
// 0 when the range is refused (nothing changes).
int32_t prnApplyRecordRange(HWND window, const GXGENDIALOGSTR* fields, PRINTSETSTR* settings);
// Whether the document's stored record selection decides the records
// printed: only while no other merge choice was made on these settings.
inline bool prnStoredSelectionApplies(int32_t mergeChoice) {
  return mergeChoice == PRN_MERGE_UNCHOSEN || mergeChoice == PRN_MERGE_CHOSEN_SELECTED;
}
// The merge records of a document as a print takes them: the merge choice
// made on these settings (a record range, every record, none) when there
// is one; else its stored selection, else every record (the first left
// out when it holds the field names). The settings' merge mode, record base,
// records in source, first and last record and their count; merge mode 0
// when the source does not open or has no records.
void prnLoadMergeRecords(PRINTSETSTR* settings, DOCUMENTSTR* document);

// The column page of the text-frame properties dialog: what the page keeps
// between filling its items and reading them back, and the section-format
// operations of the canvas the text engine's frame dialog calls for it
// (text/sectionfmt.cpp defines them).
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;

// Section formats (see text/sectionfmt.h): a copy stored in the first
// free entry or appended (index, or -1), an entry freed for reuse (entry 0
// never), the entry every document starts with.
int32_t rulerAddSectionFmt(DOCUMENTSTR* document, const SECTIONFMTSTR* format);
void rulerReleaseSectionFmt(DOCUMENTSTR* document, int32_t index);
int32_t rulerInitSectionFormats(DOCUMENTSTR* document);

// Column page of the text frame properties dialog (dialog data 2048). The
// text frame dialog loads the page's items, fills them with
// rulerSectionPageInit, runs the dialog, reads them back with
// rulerSectionPageRead and frees the page state with rulerSectionPageFree.
//
// Items: 0 columns, 1 gap, 2 column height (0 "Auto": balanced columns;
// 0x7FFF "Page Height"), 4 restart numbering, 5 new page, 6 a choice from
// string list 2001 + listChoice (handed back to the caller), 7 mirrored
// alignment (two columns only), 8 the right-aligned column (1 or 2).
// A mixed value sets the item's indeterminate flags.
enum : uint32_t { SECTPAGE_MIXED = 0x30000000u, SECTPAGE_DISABLED = 0x100000u };
enum { SECTPAGE_ITEMS = 9 };

struct GXGENDIALOGSTR;
// What the page keeps between filling and reading its items. The dialog
// that embeds the page sets the last three for the page's procedure: the
// page's own items, the dialog's items and whether the frame lies in an
// anchoring group (for the frame dialog's enabling rules; null items: no
// rules to run).
struct RULERSECTIONPAGESTR {
  DOCUMENTSTR* document;
  const char16_t* const* choices;  // string list 2001 + listChoice (owned by the resources)
  int32_t choiceCount;
  BORDERLINESTR separator;  // the line between columns, edited by the page
  GXGENDIALOGSTR* items;
  GXGENDIALOGSTR* ownerItems;
  int32_t anchored;
};

// Fills items (SECTPAGE_ITEMS of them) from a format and keeps the choice
// list, the separator and the document in pageState (a
// RULERSECTIONPAGESTR). 1, or 0 (items untouched) when the list cannot be
// loaded.
int32_t rulerSectionPageInit(DOCUMENTSTR* document, const SECTIONFMTSTR* format, GXGENDIALOGSTR* items,
                             void* pageState, int32_t listChoice);
// Writes the items back into a format (a mixed item writes the mixed value
// and sets the mixed flag) with the page's separator; answers item 6's
// value, or -1 without items or state.
int32_t rulerSectionPageRead(DOCUMENTSTR* document, SECTIONFMTSTR* format, GXGENDIALOGSTR* items,
                             void* pageState);
// Lets go of the choice list.
void rulerSectionPageFree(void* pageState);

// The page's own rules for a command of its dialog, on its items; answers
// what the page procedure answers (0 leaves the command to the dialog's
// own handling):
// - OK (1): item 2 without a value (SECTPAGE_NO_VALUE, its text one of the
//   two named entries) takes the value of the list position shown, 0
//   "Auto" or 1 "Page Height" (0x7FFF), and the answer is 1; another
//   position answers 0. With a value, and for Cancel (2), the answer is 1.
// - 10 with notification 9 (the column count changed): item 8 is disabled;
//   with two columns item 7 is enabled and, when checked, item 8 too;
//   otherwise item 7 is disabled.
// - 18 (item 7 clicked): checked locks the column count (item 0 disabled)
//   and enables item 8; unchecked enables item 0 and disables item 8.
enum : uint32_t { SECTPAGE_NO_VALUE = 0x2000000u };
int32_t rulerSectionPageCommand(GXGENDIALOGSTR* items, int32_t command, int32_t notification,
                                int32_t listPosition);

// The page's procedure (lParam the page state, RULERSECTIONPAGESTR with
// its items set):
// - message 1140 as the page opens: item 2's list of heights begins with
//   the two named entries, 0 "Auto" (balanced columns) and 0x7FFF "Page
//   Height", then the presets 1200 to 13200; the item's value chooses its
//   entry;
// - commands 1, 2, 10 and 18 as rulerSectionPageCommand (the list position
//   for OK is the one item 2 shows), 10 and 18 followed by the frame
//   dialog's enabling rules on the dialog's items;
// - command 14: the Lines dialog on the separator between the columns.
// Answers as rulerSectionPageCommand; 1 for the others.
enum : uint32_t { SECTPAGE_OPENED = 1140 };
enum : int32_t { SECTPAGE_HEIGHT_ENTRIES = 13, SECTPAGE_LINES_COMMAND = 14 };
LRESULT rulerSectionPageProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

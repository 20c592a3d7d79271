// The Paragraph dialog: a paragraph summary (fields that differ in the
// selection hold their marks) edited through the dialog's items, the entry
// that opens a paragraph page, and the Format Paragraph command.
#pragma once

#include <cstdint>

#include "dialogs/dlgitems.h"
#include "doc/fmtservices.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct PARAFMTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

enum : uint32_t {
  DLG_PARAGRAPH = 2021,
  DLG_PARAGRAPH_ITEMS = 15,
  MSG_BAD_INDENTS = 2226,
  MSG_BAD_FIRST_INDENT = 2227,
};
// Items of the dialog.
enum : int32_t {
  PDI_LEFT = 0, PDI_RIGHT = 1, PDI_FIRST = 2, PDI_BEFORE = 3, PDI_AFTER = 4, PDI_SPACING = 5, PDI_STYLE = 6,
  PDI_ALIGN = 7, PDI_LANGUAGE = 8, PDI_COLUMN_BREAK = 9, PDI_PAGE_BREAK = 10, PDI_KEEP_NEXT = 11,
  PDI_KEEP_TOGETHER = 12, PDI_WIDOW = 13, PDI_LEVEL = 14,
  // Style mode: the based-on and next-style boxes (style names).
  PDI_BASED_ON = 15, PDI_NEXT_STYLE = 16,
  // Style mode: the shortcut key (0 none, 1 to 26 A to Z, 27 to 36 F1 to
  // F10) and its two modifiers.
  PDI_KEY = 17, PDI_KEY_MOD1 = 18, PDI_KEY_MOD2 = 19,
  // The page shown (1 indents and spacing, 2 tabs, 3 the style page, only
  // in style mode), remembered from one opening to the next while the
  // program runs.
  PDI_PAGE = 20,
  // The tab page: the Tabs dialog's items (position, cleared positions,
  // kind, leader, default distance) from here on.
  PDI_TABS = 21,
};
// The tab page's Set, Clear, Restore and Clear All buttons.
enum : int32_t { PDC_TAB_SET = 50, PDC_TAB_CLEAR = 51, PDC_TAB_RESTORE = 52, PDC_TAB_CLEAR_ALL = 53 };
// The texts of the line-spacing list (100, 150, 200, 120 and 80 percent).
enum : uint32_t { MSG_SPACING_LIST = 2046 };
// Buttons of the dialog: the Bullets and Tabs pages, whose results the
// dialog keeps in its state until it closes.
// The Font button runs the Character dialog on the paragraphs' default
// character format.
enum : int32_t { PDC_FONT = 40, PDC_BULLETS = 41, PDC_TABS = 42 };
// The Borders and Shades buttons: the paragraph border dialog and the
// Shades dialog on the border's shade, whose result the dialog keeps in
// its state until it closes.
enum : int32_t { PDC_BORDERS = 48, PDC_SHADES = 49 };
// Style mode: Define Styles enters it; Add/Change then stores the style
// named in the style box with the format the items show; Delete and
// Rename act on it; Reload shows its stored format again.
enum : int32_t { PDC_ADD_STYLE = 43, PDC_DELETE_STYLE = 44, PDC_DEFINE_STYLES = 45, PDC_RENAME_STYLE = 46,
                 PDC_RELOAD_STYLE = 47 };
// The style chooser (item 0 the style name; button 45 Define), and the
// texts of the style mode.
enum : uint32_t { DLG_PARA_STYLES = 2051, MSG_ADD_LABEL = 2133, MSG_CHANGE_LABEL = 2134,
                  MSG_DELETE_PARA_STYLE = 2135, MSG_DEFINE_PARA_STYLE = 2437 };
enum : int32_t { PSC_DEFINE = 45 };
// Pages of the paragraph formatting.
enum : int32_t {
  DLG_PARA_PAGE = 0, DLG_PARA_PAGE_MIXED = 1, DLG_PARA_PAGE_TABS = 2, DLG_PARA_PAGE_BULLETS = 3,
  DLG_PARA_PAGE_BORDERS = 4, DLG_PARA_PAGE_SHADES = 5, DLG_PARA_PAGE_STYLES = 6,
};

// The Paragraph dialog on a summary: 1 when confirmed and the summary
// written back (the document marked changed; 2 is added when styles were
// defined, confirmed or not), 0 when cancelled or refused
// (indents that do not fit the text area show message 2226 or 2227), -1
// when the items cannot be loaded. A style box left as it was leaves the
// style unchanged.
int32_t dlgParagraph(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state);
// A page of the paragraph formatting: 0 and 1 the Paragraph dialog; 3 the
// Bullets dialog on the state's bullet (else the selection's), after which
// a determinate left indent of the summary moves by the change of the
// bullet's horizontal position (kept at or above 0); 2 the Tabs dialog on
// the state's tab list (else the summary's), whose edited list and cleared
// positions become the state's; 4 the paragraph border dialog and 5 the
// Shades dialog on the state's border (else the selection's), which a
// confirmed page replaces; 0 for pages above 6, negative for a negative
// page.
int32_t dlgRunParagraphPage(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, PARAFMTSTR* summary, int32_t page,
                            DLGPARASTATE* state);
void dlgFreeParagraphState(DLGPARASTATE* state);
// The border summary of the paragraphs: the document's border `field`
// when it is an index; for a mixed field, every line, distance and shade
// mark set when the selection is mixed (or there is no view), else the
// borders of the selected paragraphs folded together (fields that differ
// are mixed). 1, or 0 for an index outside the table.
int32_t dlgSummarizeBorders(DOCUMENTSTR* document, VIEWSTR* view, int32_t mixedSelection, uint16_t field,
                            BORDERSTR* summary);
// What the last Paragraph dialog showed besides its items (title "Define
// Paragraph Style" in style mode, Cancel reading "&Done" once styles
// changed, the Add/Change label, Delete and Reload enabled).
const DLGFACESTR* dlgParagraphFace();
// The paragraph style chooser on *style (0x8000: none shown): 1 with the
// index of the named style, 0 when cancelled or the name is no style, -1
// when its items cannot be loaded; 2 is added when styles were changed
// through its Define button (style mode of the Paragraph dialog).
int32_t dlgParaStyles(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, int32_t* style);
// The Paragraph dialog's first page, with no view, on paragraph format n
// of the document (the text-frame dialog's default paragraph format of new
// frames): what it confirms is applied to format n with the dialog's
// further changes and interned; the new index, or -1 when cancelled or
// refused.
int32_t dlgEditParaFormatDialog(HWND owner, DOCUMENTSTR* document, int32_t n);
// Format Paragraph (command 514 with page 0, 520 with page 3, 530 with
// page 2): the page on
// the selection's summary; what it confirms is applied to the selection,
// with the state's further changes, as one undo step.
// 1 when the page ran, 0 on failure.
int32_t dlgParagraphCommand(DOCUMENTSTR* document, VIEWSTR* view, TEXTSTORESTR* store, int32_t page);

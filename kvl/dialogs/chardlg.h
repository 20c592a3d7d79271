// The Character dialog: a character format or a selection's summary edited
// through the dialog's items (fields that differ in the selection show
// indeterminate and come back unchanged), and the Format Character
// command, which applies what the dialog confirmed to the selection.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct CHARFMTSTR;
struct DOCUMENTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

enum : uint32_t {
  DLG_CHARACTER = 2022,
  DLG_CHARACTER_ITEMS = 17,
  // An item whose value is indeterminate (a mixed field), and the pair a
  // caller sets for one.
  DLG_ITEM_INDETERMINATE = 0x10000000u,
  DLG_ITEM_MIXED = 0x30000000u,
};
// Items of the dialog.
enum : int32_t {
  CDI_STYLE = 0, CDI_FONT = 1, CDI_SIZE = 2, CDI_COLOUR = 3, CDI_BOLD = 4, CDI_UNDERLINE = 5, CDI_ITALIC = 6,
  CDI_CAPS = 7, CDI_STRIKE = 8, CDI_DOUBLE = 9, CDI_SMALL_CAPS = 10, CDI_SMALL_CAPS_PERCENT = 11,
  CDI_SPACING = 12, CDI_WIDTH = 13, CDI_POSITION = 14, CDI_OFFSET = 15, CDI_SIZE_PERCENT = 16,
  // The sample of the settings (drawn by the dialog; its text is the
  // sample text).
  CDI_SAMPLE = 17,
  // Style mode: the based-on box (a style name), the shortcut key (0 none,
  // 1 to 26 the letters, 27 to 36 F1 to F10) with its two modifiers, and
  // the relative-size check with its percentage of the base style's size.
  CDI_BASED_ON = 18, CDI_KEY = 19, CDI_KEY_MOD1 = 20, CDI_KEY_MOD2 = 21, CDI_RELATIVE = 22,
  CDI_RELATIVE_PERCENT = 23,
  // The page shown (1 and 2 the format pages, 3 the style definition,
  // offered only in style mode), remembered from one opening to the next
  // while the program runs.
  CDI_PAGE = 24,
};
// Buttons of the style mode: Add/Change, Delete, Define Styles (enters
// style mode), Rename and Reload (the named style's format into the items).
enum : int32_t { CDC_ADD_STYLE = 43, CDC_DELETE_STYLE = 44, CDC_DEFINE_STYLES = 45, CDC_RENAME_STYLE = 46,
                 CDC_RELOAD_STYLE = 47 };
// Options: a chosen style does not load its format; style mode cannot be
// entered; open in style mode; a mixed selection.
// Underline items off (the underline choice and the 0x0040 attribute);
// position items off (the position choice and its two percentages).
enum : int32_t { DLG_CHAR_NO_STYLE_LOAD = 1, DLG_CHAR_NO_DEFINE = 2, DLG_CHAR_STYLE_MODE = 4, DLG_CHAR_MIXED = 8,
                 DLG_CHAR_NO_UNDERLINE = 0x10, DLG_CHAR_NO_POSITION = 0x20 };
// The style-name dialog of Rename (item 0 the name), and the messages.
enum : uint32_t { DLG_STYLE_NAME = 2052, MSG_DELETE_CHAR_STYLE = 2131, MSG_DELETE_STYLE_TITLE = 2198,
                  MSG_SAVE_STYLE = 2098, MSG_DEFINE_CHAR_STYLE = 2436, MSG_PRINTER_FONT = 2129,
                  MSG_TRUETYPE_FONT = 2130 };
// The character style chooser: item 0 the style name, button 45 Define.
enum : uint32_t { DLG_CHAR_STYLES = 2050 };
enum : int32_t { CSC_DEFINE = 45 };

// The dialog on a summary (a CHARFMTSTR whose mixed fields hold their
// marks): 1 when confirmed and the summary written back, 0 when cancelled
// (or refused: a size outside 1 to 999 shows message 2089), -1 when the
// items cannot be loaded or the face cannot be added to the document's
// fonts (the summary may be partly written and is not to be applied).
// A style box left as it was leaves the style unchanged (0x8000); a style
// chosen in it loads the style's format into the items (unless option 1).
// In style mode (Define Styles, or option 4) Add/Change stores the style
// named in the style box from the items, Delete and Rename act on it; 2
// is added to the result when styles changed (the document is then
// marked changed), confirmed or not.
int32_t dlgCharacter(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, CHARFMTSTR* summary, int32_t options);
// Format Character (command 507): the dialog on the selection's summary;
// what it confirms is applied to the selection as one undo step. 1 when
// the dialog ran (confirmed or not), 0 on failure.
int32_t dlgCharacterCommand(TEXTSTORESTR* store, VIEWSTR* view);
// The character style chooser on *style (0x8000: none shown): 1 with the
// index of the named style, 0 when cancelled or the name is no style, -1
// when its items cannot be loaded; 2 is added when styles were changed
// through its Define button (the Character dialog in style mode).
int32_t dlgCharStyles(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, int32_t* style);
// What the last Character dialog showed besides its items: its title
// ("Define Character Style" in style mode), Cancel reading "&Done" once
// styles changed, the note on the kind of face, and the size box's list.
struct DLGFACESTR;
const DLGFACESTR* dlgCharacterFace();
// The dialog on one whole format, with no view (the text-frame dialog's
// default character format of new frames).
int32_t dlgEditCharFormatDialog(HWND owner, DOCUMENTSTR* document, CHARFMTSTR* format, int32_t options);

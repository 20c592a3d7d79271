// Control strips: strip windows on the frame whose parts (buttons, button
// groups, lists with an edit part, owner-drawn lists, colour drop-downs,
// percent boxes) come from a strip resource of the application's module.
// Every part keeps the state its messages set, and callers and tests read
// it back (gxGetCtlStripPart). Owner-drawn items are drawn by the strip's
// owner on a context the caller gives (gxDrawCtlStripItem). The strip
// draws its parts: buttons flat, raised under the mouse, sunken while
// pressed or down (state 1), without hover while disabled; a group's
// squares likewise, the one down sunken; a list as a box with its text
// (an owner-drawn list's selected entry drawn by the owner) and its drop
// button, greyed while disabled; a status field as a sunken box with its
// text at the left, cut at its right edge. A press and release of the left button
// on the same button or square clicks it (gxClickCtlStrip). The mouse resting on a
// part shows its tip (gxPopupShow): the application's string whose id is
// the part's id, centred below the part; a part without one shows none,
// and the tip goes when the mouse leaves the parts or presses one.
//
// A strip resource is a words resource with the strip's id:
//   { flags count  item kind width height  item kind width height ... }
// flags bit 0 lays the parts out in a column (else a row); count parts
// follow, four words each: the part's id (its command), its kind
// (GXCTL_*), its width and height in pixels. A resource whose count does not
// match its words, that has no parts or more than GXCTL_MAX_PARTS, an
// unknown kind, a zero size or a part id twice is refused.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxwin.h"

enum : uint16_t {
  GXCTL_BUTTON = 1,      // a push button; state 1 down, 0 up, -1 mixed
  GXCTL_GROUP = 2,       // a group of square buttons side by side (as many as its width holds), the
                         // n-th carrying the command n - 1 after the group's id; state = 1-based
                         // index of the one down, 0 none
  GXCTL_COMBO = 3,       // a list with an edit part
  GXCTL_OWNERCOMBO = 4,  // an owner-drawn list with an edit part
  GXCTL_OWNERLIST = 5,   // an owner-drawn drop-down list without an edit part
  GXCTL_STATUS = 6,      // a status field: its text in a sunken box; no click and no tip
};
enum : int32_t {
  GXCTL_MAX_PARTS = 256,    // parts of one strip
  GXCTL_MAX_ITEMS = 4096,   // entries of one list
  GXCTL_TEXT_UNITS = 256,   // an entry's or edit part's text, terminator included (longer texts are cut)
  GXCTL_STRIP_PADDING = 2,  // pixels between two parts
};

// Strip messages (gxSendCtlStrip's message). Texts are const char16_t*
// in `second`, or the id of an application string (a value below 0x10000;
// 0 is no text); a text read is copied into a buffer of GXCTL_TEXT_UNITS.
enum : uint32_t {
  GXCTL_ENABLE = 10,        // first: 1 enable, 0 disable
  GXCTL_SETTEXT = 12,       // the edit part's text (null: empty)
  GXCTL_GETTEXT = 13,       // first: buffer capacity, second: buffer; the length copied
  GXCTL_GETTEXTLENGTH = 14, // the length of the edit part's text
  GXCTL_ADDITEM = 1202,     // add an entry (the text or a record starting with it); its index, -1 when full
  GXCTL_SELECT = 1204,      // select entry first (-1 none); the edit part shows its text; -1 for an index out of range.
                            // A number box (a range and no entries) takes a value of its range and shows it in its format
  GXCTL_GETRECT = 1207,     // second: RECT* the part's rectangle in the strip
  GXCTL_SETRECT = 1208,     // second: const RECT* its new width and height; the strip lays itself out again.
                            // A number box keeps its size: the rectangle (in the strip) is where its
                            // drop-down opens
  GXCTL_GETSEL = 1210,      // the selected index, -1 none
  GXCTL_RESET = 1211,       // empty the list (and the selection)
  GXCTL_SELECTFACE = 1212,  // second: a record {u16 32, face name}; selects the entry of that text, -1 none
  GXCTL_GETITEMTEXT = 1213, // text of entry first into second; its length (above 0 when there is one), -1 out of range
  GXCTL_FINDEXACT = 1215,   // index of the entry whose text is exactly second after entry first (-1: from the start), -1 none
  GXCTL_DROPDOWN = 1222,    // first: 1 open, 0 close the drop-down list
  GXCTL_FORMAT = 1224,      // the number format of a percent box ("%d%%")
  GXCTL_SETSTATE = 1243,    // a button's state, or a group's 1-based index
  GXCTL_RELEASE = 1251,     // the part's button comes up (after its pop-up)
  GXCTL_POPUPARROW = 1252,  // first, second: how the part shows that it opens a pop-up
  GXCTL_RANGE = 1456,       // second: (high << 16) | low of a number box
  GXCTL_LISTTEXT = 1174,    // as GXCTL_GETITEMTEXT, for list-box parts
};

// Messages a strip sends to its owner (the frame).
enum : uint32_t {
  GXCTL_MSG_DRAWITEM = 1289,     // lParam: DRAWITEMSTRUCT*; non-zero when drawn
  GXCTL_MSG_MEASUREITEM = 1290,  // lParam: MEASUREITEMSTRUCT*; non-zero when measured
};
// A part's notification codes in WM_COMMAND's high word.
// An edit part's text changed by typing (24), the part left after an edit
// (28), a choice made or Enter pressed (30). GXCTL_EDITCLOSED (28 too): a
// list whose edit part the user typed into was closed (gxCloseCombo); the
// owner reads the text and takes or refuses it.
enum : uint16_t { GXCTL_CLICKED = 5, GXCTL_EDITED = 24, GXCTL_LEFT = 28, GXCTL_EDITCLOSED = 28, GXCTL_COMMITTED = 30 };

struct MEASUREITEMSTRUCT {
  uint32_t CtlType;
  uint32_t CtlID;
  uint32_t itemID;
  uint32_t itemWidth;
  uint32_t itemHeight;
  uintptr_t itemData;
};

// What a part shows, as the library keeps it.
struct GXCTLPART {
  int32_t id;
  int32_t kind;
  RECT rect;          // in the strip
  int32_t enabled;
  int32_t state;      // buttons and groups
  int32_t count;      // list entries
  int32_t selected;   // -1 none
  char16_t text[GXCTL_TEXT_UNITS];    // the edit part
  char16_t format[16];                // a percent box's number format
  int32_t rangeLow, rangeHigh, rangeSet;
  int32_t colour;     // 1 for a colour drop-down (gxCtlSetupColor)
  int32_t colourFlags;
  int32_t dropped;    // the drop-down list is open
  int32_t popupArrow[2];
  int32_t focused;
  RECT dropRect;      // a number box's drop-down, in the strip (its own rectangle until set)
  int32_t edited;     // the user typed into the edit part since it was last closed
};

// The customising callback a strip calls when the user customises it.
typedef int32_t (*GXCTLCUSTOMIZEPROC)(HWND strip, int32_t request);

// The theme control of the strips ("ControlStrips"), -1 while the
// application has none.
extern GXAPI intptr_t mnControlStripThemeID;
// A window's background theme control (0 none).
GXAPI void gxDialogSetBackgroundTheme(HWND window, intptr_t themeControl);
GXAPI intptr_t gxDialogBackgroundTheme(HWND window);

// Makes the strip `id` of `instance` (its words resource) as a child of
// `frame`; its parts send WM_COMMAND and the draw and measure requests to
// `frame`. The window's control id is the strip id. Null when the resource
// is missing or refused.
GXAPI HWND gxCreateCtlStrip(HINSTANCE instance, HWND frame, int32_t id, uint32_t style);
// The strip after `after` (null: the first) that holds part `item`; null
// when there is none.
GXAPI HWND gxEnumCtlStripsForItem(int32_t item, HWND after);
// A strip message to part `item` of `strip`; 0 for a strip or part that
// does not exist (and for a message the part does not take).
GXAPI LRESULT gxSendCtlStrip(HWND strip, int32_t item, uint32_t message, WPARAM first, LPARAM second);
// The message to the part `item` of every strip that has it; the last
// answer (0 when no strip has it).
GXAPI LRESULT gxSendCtlStrips(int32_t item, uint32_t message, WPARAM first, LPARAM second);
// The strip id of a strip window; -1 for another window.
GXAPI int32_t gxGetCtlStripID(HWND strip);
// Shows or hides the strip (its window too).
GXAPI void gxShowCtlStrip(HWND strip, int32_t show);
GXAPI BOOL gxIsCtlStripShown(HWND strip);
// Moves a strip to (x, y) with that size.
GXAPI void gxPositionCtlStrip(HWND strip, int32_t x, int32_t y, int32_t width, int32_t height);
// The size the strip needs: its parts laid out with the padding between
// them, inside its inner margins.
GXAPI SIZE gxGetCtlStripSize(HWND strip);
GXAPI void gxSetStripMarginsRect(HWND strip, const RECT* margins);
GXAPI void gxSetCtlStripCustomize(HWND strip, GXCTLCUSTOMIZEPROC proc);
GXAPI GXCTLCUSTOMIZEPROC gxGetCtlStripCustomize(HWND strip);
// Makes a list part a colour drop-down.
GXAPI BOOL gxCtlSetupColor(HWND strip, int32_t item, int32_t flags);
// Shows theme part `icon` on part `item` of every strip (-1: its own again).
GXAPI void gxCtlStripOverridePartID(int32_t item, int32_t icon);
GXAPI int32_t gxCtlStripPartOverride(int32_t item);
// Gives the part's window the keyboard focus; FALSE when there is no such part.
GXAPI BOOL gxSetCtlFocus(HWND strip, int32_t item);
// The state of a part; FALSE (out cleared) for a strip or part that does
// not exist.
GXAPI BOOL gxGetCtlStripPart(HWND strip, int32_t item, GXCTLPART* out);
// The window of a part (its control id is the part's id); null when none.
GXAPI HWND gxGetCtlStripPartWindow(HWND strip, int32_t item);

// Colour drop-downs. Empties nothing: adds one entry per colour of the
// table (its name) with `message` (GXCTL_ADDITEM), then selects `selected`
// (-1 none; beyond the table: none). The count added.
GXAPI int32_t gxCtlFillColorList(HWND strip, int32_t item, uint32_t message, const GXCOLORTAB* table, int32_t count,
                                 int32_t reserved, int32_t selected, int32_t select, int32_t flags);
// The colour chosen in colour drop-down `item` of `strip` (on the
// frame): the index of the table entry the user picked, -1 when none was
// (or the part is not a colour drop-down). `current` is the value shown
// before; `changed` is told of an edited colour table (with `user`), and
// -3 answers such an edit.
GXAPI int32_t gxColorSelMade(HWND frame, HWND strip, int32_t item, const GXCOLORTAB* table, int32_t count,
                             int32_t reserved, int32_t current, void* user, GXCOLORTABLECHANGEDPROC changed);
// Draws a colour entry: a swatch of the entry's colour (index itemID of
// the table; an index out of range or a negative one draws no swatch) with
// a dark frame at the left of the rectangle and the text after it. 1 when
// drawn.
GXAPI int32_t gxCtlDrawColorItem(const DRAWITEMSTRUCT* item, const GXCOLORTAB* table, int32_t count,
                                 const char16_t* text, intptr_t answer, int32_t flags);
// Draws a font name in its own face (the fallback face when it is not
// installed) on the item's context at the item's height; kind 4 marks an
// outline face, `icon` non-zero draws the style mark, `printer` the
// printer mark before the name. 1 when drawn.
GXAPI int32_t gxDrawFontItemWYSIWYG(const DRAWITEMSTRUCT* item, const char16_t* face, int32_t kind, int32_t icon,
                                    int32_t printer);

// Asks the strip's owner to draw entry `index` of part `item` on `dc`
// within `rect` (message 1289 with a draw-item record); the owner's answer.
GXAPI LRESULT gxDrawCtlStripItem(HWND strip, int32_t item, int32_t index, HDC dc, const RECT* rect, uint32_t state);
// Asks the strip's owner for the height of entry `index` of part `item`
// (message 1290), starting from the part's height; the height.
GXAPI int32_t gxMeasureCtlStripItem(HWND strip, int32_t item, int32_t index);
// What a user's click does: a button sends WM_COMMAND (id, GXCTL_CLICKED)
// to the owner, a group's button `index` (1-based) WM_COMMAND (id + index
// - 1, GXCTL_CLICKED); a
// list part selects entry `index` and sends (id, GXCTL_COMMITTED). 0 when
// the part is missing, disabled or the index is out of range.
GXAPI int32_t gxClickCtlStrip(HWND strip, int32_t item, int32_t index);
// What a user's typing into a list's edit part does: the part takes the
// focus, its text becomes `text` and the box is open (typed into) until
// gxCloseCombo. 0 when the part is missing, disabled or no list.
GXAPI int32_t gxTypeCtlStrip(HWND strip, int32_t item, const char16_t* text);

// Strip combo boxes that are open: a list whose drop-down is shown, or
// whose edit part was typed into. gxCloseCombo closes every one; a box
// typed into sends WM_COMMAND (id, GXCTL_EDITCLOSED) to its owner, which
// takes the text or refuses it with gxCtlStripRefuseValue (after telling
// the user). 1 when a value was refused (a click that closed the box
// should then be ignored), else 0; nothing open: 0.
GXAPI int32_t gxCloseCombo();
// The owner refuses the value typed into a strip box (the flag
// gxCloseCombo reports and clears).
GXAPI void gxCtlStripRefuseValue();
// Whether any strip combo box is open.
GXAPI BOOL gxIsComboOpen();

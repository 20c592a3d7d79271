// The format control strips' character and object controls kept in step
// with the selection. Each value goes to the strip items that show it
// (every strip holding the item) when it differs from the one last shown
// or a refresh is forced; the values last shown are kept here, and sends
// counts the controls that were sent.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/charsel.h"
#include "text/textedit.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct TABLISTSTR;
struct TEXTSTORESTR;

// A size list of a font box's size box (or of a dialog's): the point sizes
// as their texts ("%d"), in the order added, each text once; whether the
// standard sizes were added.
enum : int32_t { TXT_SIZE_LIST_ITEMS = 64, TXT_SIZE_TEXT_UNITS = 8 };
struct TXTSIZELIST {
  int32_t count;
  char16_t items[TXT_SIZE_LIST_ITEMS][TXT_SIZE_TEXT_UNITS];
  bool standard;
};
// Adds a size (design units) as its point text unless an item with exactly
// that text is there; 1 when added.
int32_t txtAddSizeItem(TXTSIZELIST* list, int32_t size);
// The font enumeration callback that fills a size list (user: the list):
// an outline face, or a device face that is not raster, adds the fifteen
// standard sizes (once per list); a raster device face adds its own
// height; other raster faces add nothing. Always goes on (1).
int txtEnumFontSizes(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int fontType, LPARAM user);

// What the strips show: button states 1 on, 0 off, -1 mixed; the font
// (0x8000 mixed) and its face (empty when mixed); the size in design units
// (0x8000 mixed) and the point size in the box (-1 empty); the text colour;
// the object part last shown. sends counts the controls that were sent
// because their value changed or a refresh was forced.
struct TXTSTRIPSTATE {
  int32_t bold, italic, underline;
  int32_t font;
  char16_t face[30];
  int32_t size;
  int32_t points;
  TXTSIZELIST sizes;     // the size box's list, refilled for each font
  int32_t sizeSelected;  // the item of the size shown, -1 none
  int32_t colour;
  FMTSUMMARYSTR objects;
  uint32_t sends;
};
const TXTSTRIPSTATE* txtStripState();
// The next update sends every control.
void txtForceStripUpdate();
// The text colour drop-downs (item 21064 of every strip) filled again from
// the document's colours with `colour` selected; the colour is remembered.
void txtSetStripColor(DOCUMENTSTR* document, int32_t colour);
// A transparency box (a percent box) of a strip: values 0 to 100 shown
// as "%d%%", its drop-down three times as wide as the box and 5/3 of a
// scroll thumb high, or the size "AlphaDropdownSize" of the strips' theme
// when there is one that gives it; centred across the box, at its top.
void txtSetupAlphaDropdown(HWND strip, int32_t item);
// The character controls and the object controls from a summary.
void txtUpdateCharStrip(DOCUMENTSTR* document, const FMTSUMMARYSTR* summary);
// Recomputes the view's summary (its selection's formats and objects) and
// shows it. The validity word of the summary.
uint32_t txtRefreshCharStrip(DOCUMENTSTR* document, VIEWSTR* view);
// Folds one object's fill, lines and text appearance into the object part;
// true when it had any of them.
bool txtFoldObjectAttributes(DOCUMENTSTR* document, OBJECTSTR* object, FMTSUMMARYSTR* part);
// The items of the line-style list for a part: all five once a line
// record was seen (a box or a shape), else none and single only.
int32_t txtStripLineStyleItems(const FMTSUMMARYSTR* part);
// Zero-fills the part and folds the view's selected objects.
void txtGetSelectionObjectAttributes(VIEWSTR* view, FMTSUMMARYSTR* part);

// The object controls as last sent to the strips, each by its strip item: enabled or not, and its value. The transparency boxes show a
// percent (-1: an empty text); the line style list (2 or 5 items) and the
// line width list (8 items) the item chosen (-1 none); the colour lists
// the colour chosen (-3 the entry for none, 255 mixed; -1 none while
// disabled); the shadow button its state (1 on, 0 off, -1 mixed). The
// shades button (21075) follows the fill colour and the two further
// shadow buttons (21069, 21070) the shadow button. sends counts the
// controls sent because their value or seen state changed or a refresh
// was forced.
struct TXTSTRIPCONTROL {
  int32_t item;
  int32_t enabled;
  int32_t value;
  int32_t items;  // lists: the number of items they hold
};
enum : int32_t {
  TXT_OBJ_FILL_ALPHA,   // 21066
  TXT_OBJ_LINE_ALPHA,   // 21065
  TXT_OBJ_LINE_STYLE,   // 4049
  TXT_OBJ_LINE_WIDTH,   // 21071
  TXT_OBJ_FILL_COLOUR,  // 21067, with 21075
  TXT_OBJ_LINE_COLOUR,  // 21072
  TXT_OBJ_SHADOW,       // 21068, with 21069 and 21070
  TXT_OBJ_CONTROLS
};
struct TXTOBJSTRIPSTATE {
  TXTSTRIPCONTROL controls[TXT_OBJ_CONTROLS];
  uint32_t sends;
};
const TXTOBJSTRIPSTATE* txtObjectStripState();
// The object controls from an object part, sent to every strip holding
// them: a control is sent when force is set, when its seen bit differs from
// the part last shown or when its value does; the part is then remembered
// (TXTSTRIPSTATE::objects). Nothing is sent or remembered while the strips
// are hidden.
void txtUpdateObjectStrip(DOCUMENTSTR* document, const FMTSUMMARYSTR* part, int32_t force);
// For the active view: the object part of its selection shown, every
// control sent.
void txtRefreshObjectStrip(DOCUMENTSTR* document, VIEWSTR* view);

// The view's paragraph refresh is pending while VIEWSTR::textValues holds
// 1 at TXTV_PARA_PENDING (text/textedit.h).
// Messages of the text's paragraph refresh to a design view's horizontal
// ruler: a ruler command (wParam the command: 1, 2, 3 the left,
// first-line and right indents, the selection's with 0x8000 for mixed and
// the caret paragraph's own; 4 the text area's left edge and 5 its width
// in design units; 6 the origin in pixels; 15 the layout entry's left and
// right margins; lParam an int32_t[2] of the two values), and the tab
// list to show (lParam a TABLISTSTR, null for none; stops only some of
// the selected paragraphs have are marked 0x04).
#define TXT_RULER_COMMAND (WM_USER + 0x300)
#define TXT_RULER_TABS (WM_USER + 0x301)

// The paragraph controls of the strips: the vertical alignment button
// group (state 0 none, else the alignment + 1; off while nothing with an
// alignment is selected), the alignment buttons (1 left, 3 right, 2
// centred, 4 justified; -1 mixed or by column) and the paragraph-style box
// (its name; empty and nothing chosen when mixed). sends counts the
// controls sent because their value changed or a refresh was forced.
struct TXTPARASTRIPSTATE {
  int32_t verticalAlignment;
  int32_t verticalEnabled;
  int32_t alignment;
  int32_t styleSelected;  // the style shown, -1 none
  char16_t styleName[25];
  uint32_t sends;
};
const TXTPARASTRIPSTATE* txtParaStripState();
// The next paragraph refresh sends every paragraph control.
void txtForceParaStripUpdate();
// Marks the view's paragraph controls and ruler stale and installs the
// design views' idle procedure, which refreshes them.
void txtQueueParaStripUpdate(VIEWSTR* view);
// Whether the view's paragraph refresh is pending.
bool txtParaStripPending(const VIEWSTR* view);
// The idle refresh: the paragraph controls (when the view is active) and
// the view's horizontal ruler from the selection's paragraph summary and
// the caret's paragraph and layout entry. 0 when nothing is selected.
int32_t txtRefreshParaStrip(DOCUMENTSTR* document, VIEWSTR* view);
// The vertical alignment of a store's text (0 to 3); -1 for a frame that
// fits its height and for a cell.
int32_t txtStoreVerticalAlignment(TEXTSTORESTR* store);
// The common vertical alignment of the view's selected frames: -2 none
// selected, -1 when they differ.
int32_t txtFramesVerticalAlignment(VIEWSTR* view);
// The tab stops of the selected paragraphs up to the caret's, merged: the
// first paragraph's list with each later, different list's stops folded in;
// a stop not in every list is marked 0x04. The caller frees it
// (dlgFreeTabList); null when memory runs out or nothing is selected.
TABLISTSTR* txtMergedTabList(DOCUMENTSTR* document, VIEWSTR* view);
// Sends the text area's origin to the horizontal ruler when it changed.
void txtUpdateRulerOrigin(VIEWSTR* view);

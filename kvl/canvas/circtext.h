// Circular text: one or two texts set along a ring (the label of a disc,
// read round its edge). The record's slots, creating an object, painting
// the ring and its glyphs, the handles through which the mouse sizes the
// rings, moves the arc ends and turns the text, their hit test and
// cursors, and character-format changes from the format strip.
#pragma once

#include <cstdint>
#include <string>

#include "doc/fmttables.h"
#include "doc/objcharfmt.h"
#include "doc/textfx.h"
#include "doc/objtypes.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct CHARFMTSTR;
struct GXDC;
typedef GXDC* HDC;

// The fields of the ring in the record's stored slots: the 32-bit value
// is the layout mode, the 16-bit settings in order the alignment, the
// inside diameter, the flag word, the arc extent, the start angle (both
// angles 0 to 35999 hundredths of a degree, held unsigned) and the two
// transparency slots.
struct CIRCFIELDS {
  int32_t layoutMode;    // 0 an arc, 1 and 2 the whole ring
  int32_t alignment;     // 0 the arc starts at, 1 is centred on, 2 ends at the start angle
  int32_t inside;        // inside diameter, design units
  uint32_t flags;        // CIRC_*
  int32_t arcExtent;     // 1/100 degree; 0 the full circle
  int32_t startAngle;    // 1/100 degree clockwise from the top
  int32_t transparency[2];
};
enum : uint32_t {
  CIRC_REVERSED = 0x1,  // the arc runs the other way from the start angle
  CIRC_BAND = 0x8,      // background and border cover only the text's arc
};
void objGetCircFields(const CIRCTEXTSTR* c, CIRCFIELDS* out);
void objSetCircFields(CIRCTEXTSTR* c, const CIRCFIELDS* in);

// The ring's geometry: its centre and outer and inner radii.
struct CIRCRING {
  int32_t cx, cy, outer, inner;
};
void objCircRing(const CIRCTEXTSTR* c, CIRCRING* ring);

// The ring as its painter (gxPaintCircText) and hit test
// (gxCircTextObjHit) take it, filled afresh from the object for each use
// (objFillCircTextRecord): the fields, the ring, the text's format in the
// document's text engine, the appearance, background and border, the two
// insets along the ring and the texts, the first with its fields expanded.
struct GXCIRCTEXT {
  CIRCFIELDS fields;
  CIRCRING ring;
  int32_t draft;           // drawing only: plain glyphs, no shadow or outline
  int32_t firstDraft;      // drawing only: CIRC_FIRST_DRAFT on a drag's first draft drawing, else 0
  int32_t print;           // drawing only: print colours
  DOCUMENTSTR* document;   // whose format table, colours and brushes
  int32_t charFormat;      // the text's format
  TEXTFXSTR appearance;    // drawing only
  SHADESTR shade;          // background
  BORDERLINESTR line;      // border
  int32_t insetTop, insetBottom;
  std::u16string text;     // expanded, line codes kept
  const char16_t* secondText;  // as stored
};
// The first-draft marker: a draft drawing measures the glyphs of its
// texts afresh and keeps them; the draft drawings after it (the rest of
// the drag) reuse what it measured.
enum : int32_t { CIRC_FIRST_DRAFT = 200 };
// The tracking-display bit a drag sets as it begins (beside OT_RESIZED or
// OT_ROTATED); the object's first draft drawing clears it and draws with
// the first-draft marker.
enum : int32_t { OT_FIRST_DRAFT = 0x10 };
// Fills the record for drawing (draw 1: draft from the header's drag and
// preview bits, appearance and print colours) or for the hit test (draw
// 0: none of those; a selected ring without a background counts as
// having a solid one).
void objFillCircTextRecord(DOCUMENTSTR* document, const CIRCTEXTSTR* object, int32_t draw, int32_t print,
                           GXCIRCTEXT* record);
// Draws the ring's background, border and texts into box (the ring's
// square); the background under alphaBack, the texts under alphaText
// (255 opaque). 1, or 0 when there is no ring.
int32_t gxPaintCircText(HDC dc, const GXCIRCTEXT* record, const RECT* box, int32_t alphaText, int32_t alphaBack);
// The body's hit test at a point: 1 on the ring (where the text runs, for
// a ring without a background), 0 elsewhere; dc measures the text.
int32_t gxCircTextObjHit(HDC dc, const GXCIRCTEXT* record, const RECT* box, POINT point);

// A new circular text in the rectangle made square (its shorter side,
// centred along the longer one), "Sample" in the document's format 0 at
// side / 20 (at least 64) units, inside diameter side - 3 x size (side / 2
// when that is negative), centred on the top. Null when memory runs out.
CIRCTEXTSTR* objCreateCircText(VIEWSTR* view, const RECT* rect, int32_t page);
// Add Circular Text: a circular text filling the view's current design
// (the current page's area when the document has no design) as a square,
// laid out, selected, the document changed, then its properties dialog.
// 1, or 0 when none was added.
int32_t objAddCircText(VIEWSTR* view);

// While the document shows playlist values instead of field codes, a text
// holding playlist fields asks the user (strings 2614 and 2615) whether to
// show the fields: 1 when OK may go on (also when nothing needs asking).
int32_t objCircTextCheckPlaylistFields(HWND dialog, DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object,
                                       const GXCHAR* text);
// A circular text has no contour of its own for the text around it to
// follow: always null (the text engine falls back to the box).
const void* objCircTextWrapOutline(DOCUMENTSTR* document, const OBJECTSTR* object);

// The properties dialog (data 2196): 1 when OK changed the object.
int32_t objCircTextProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
enum : uint32_t { OBJ_CIRCTEXT_DIALOG = 2196 };
// Items of the dialog.
enum : int32_t {
  CDI_CENTRE_X = 0, CDI_CENTRE_Y = 1, CDI_OUTSIDE = 2, CDI_INSIDE = 3, CDI_MARGIN_LEFT = 4,  // 4 to 7: l, t, r, b
  CDI_MODE = 8, CDI_TEXT = 9, CDI_SECOND = 10, CDI_SECOND_LABEL = 11, CDI_START = 12,
  CDI_INSET_TOP = 13, CDI_INSET_BOTTOM = 14, CDI_SHADOW_FIRST = 16, CDI_SHADOW_LAST = 19,
  CDI_ARC = 20, CDI_FLAG2 = 21, CDI_REVERSED = 22, CDI_RING = 23, CDI_NOT_FLAG1 = 24, CDI_ALIGN = 25,
  CDI_ARC_EXTRA = 26, CDI_KEEP = 27, CDI_PAGE = 28, CDI_SAMPLE = 29, CDI_COUNT = 30,
};
// Buttons of the dialog.
enum : int32_t {
  CDC_CHARACTER = 20, CDC_FIELD = 27, CDC_TEXT_COLOUR = 41, CDC_OUTLINE = 42, CDC_SHADOW_COLOUR = 43,
  CDC_SHADOW_UP = 44, CDC_SHADOW_RIGHT = 45, CDC_SHADOW_DOWN = 46, CDC_SHADOW_LEFT = 47,
  CDC_BACK_SHADE = 48, CDC_BACK_BORDER = 49,
};
// The layout mode's rules on the dialog's items: every item enabled, then
// modes 1 and 2 (the whole ring) disable the arc extent and the direction
// and ring checks, check the ring and set item 24 (1 in mode 1, 0 in mode
// 2); mode 2 also disables the second text.
struct GXGENDIALOGSTR;
void objCircTextModeRules(GXGENDIALOGSTR* items);
// Copies src into dst (count units with the terminator). toEdit: each
// line code 5 becomes CR LF (copying stops where both do not fit); else
// CR, LF and CR LF each become one code 5. The length copied.
int32_t objConvertLineBreaks(char16_t* dst, int32_t count, const char16_t* src, int32_t toEdit);
// Links the object to the front of its page and selects it. 1, or 0 when
// the page cannot take it.
int32_t objInsertCircText(VIEWSTR* view, CIRCTEXTSTR* object, int32_t page);

// The hit test of the body: 1 on the ring, 0 elsewhere. A selected object,
// and one with a background, is hit anywhere between its two circles; an
// unselected one without a background only where its text runs.
int32_t objHitCircTextBody(VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y);

// The rubber band's test: 1 when the part of the ring the body's hit
// test answers for (the whole ring of a selected object or one with a
// background, else the arc its text runs along) meets the rectangle,
// touching included.
int32_t objCircTextRingInRect(VIEWSTR* view, OBJECTSTR* object, const RECT* rect);

// One handle: kind (3 outer ring, 7 inner ring, 9 start of the arc, 5 its
// end, 21 rotation), anchor and a closed quadrilateral.
struct CIRCHANDLESTR {
  int32_t kind;
  POINT anchor;
  POINT points[5];
};
inline constexpr int32_t CIRC_MAX_HANDLES = 14;
// Fills at most CIRC_MAX_HANDLES handles in hit-test order; the count.
// Eight device pixels of dc (the view's when null) size the squares.
int32_t objCircTextHandles(VIEWSTR* view, const CIRCTEXTSTR* object, CIRCHANDLESTR* handles, HDC dc);
// The selection marks in exclusive-or on dc: the ring's two circles (with
// the radial lines at the arc's ends in arc layout) or the band of the
// text's arc, and the handles while at most one object is selected.
// show 0 invalidates the marks' box (ten pixels round it) in the view's
// window; 1 draws them and records the handles drawn in the object's mark
// word; 2 draws what the mark word says was drawn, which takes it away.
void objDrawCircTextMarks(VIEWSTR* view, OBJECTSTR* object, HDC dc, int32_t show);

// Character changes from the format strip (objApplyCharChangeToCircText:
// never underline, strike-out or raised and lowered text; a colour also
// makes the text fill solid in it) and the object's format
// (objGetCircTextCharFormat): doc/objcharfmt.h.

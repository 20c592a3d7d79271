// Character formatting of the selection: what character format the
// selection has (a summary whose differing fields hold their mixed marks)
// and giving the selection a character format through a change record (a
// CHARFMTSTR whose fields to keep hold their unchanged marks).
//
// A change is applied to a text range by rewriting the format-change codes
// inside its paragraphs and, for whole paragraphs, by giving the paragraph
// a new default character format; to whole stores and text frames; or, at
// a caret, to the view's insertion format that the next typed text takes.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/textfx.h"
#include "doc/textstore.h"
#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct TEXTFRAMESTR;

// The selection format summary: the character part (mixed fields hold
// their marks) and what the selected objects' lines, fills and text
// appearance have.
struct FMTSUMMARYSTR {
  CHARFMTSTR chars;
  uint32_t seen;           // FSEEN_* bits of the object part
  int32_t lineAlpha;       // -32768 mixed
  int32_t shadow;          // 1 the text appearance casts a shadow, 0 not, -1 mixed
  int32_t fillAlpha;       // -32768 mixed
  int32_t fillColour;      // -3 no fill; 255 mixed
  int32_t lineStyle;       // 0 none ... 4; INT32_MIN mixed
  int32_t lineWidth;       // preset 0-7, -1 another; INT32_MIN mixed
  int32_t lineColour;      // -3 no line; 255 mixed
  TEXTFXSTR textFx;
  BORDERLINESTR line;
};

enum : uint32_t {
  FSEEN_LINE_ALPHA = 0x40,
  FSEEN_FILL_ALPHA = 0x80,
  FSEEN_FILL_COLOUR = 0x100,
  FSEEN_TEXTFX = 0x200,
  FSEEN_LINE_COLOUR = 0x400,
  FSEEN_LINE_WIDTH = 0x800,
  FSEEN_LINE = 0x1000,
  FSEEN_LINE_STYLE = 0x2000,
  FSEEN_SHADOW = 0x4000,
};

// Validity word of a summary whose character part comes from text.
enum : uint32_t { FMT_FROM_TEXT = 0xFFFF };

// Reset modes and flags of the application functions.
enum : int32_t {
  CHRESET_NONE = 0,       // apply the change itself
  CHRESET_PARAGRAPH = 1,  // the paragraph's own default character format
  CHRESET_STYLE = 2,      // the default format of the paragraph's style
  CHAPPLY_NO_LAYOUT = 4,  // the caller invalidates and lays out
};

// Selection modes of the view.
enum : int32_t { SELMODE_CARET = 0, SELMODE_TEXT = 1, SELMODE_CELLS = 2, SELMODE_OBJECTS = 3 };

// The largest size the size box and the size attribute take, in points,
// and message 2089 that refuses any other.
enum : int32_t { TXT_MAX_POINTS = 999, MSG_POINT_SIZE = 2089 };

// Fills a change record with every unchanged mark.
void txtInitCharFormatMask(CHARFMTSTR* change);
// Marks the summary's fields mixed where the format differs.
void txtMergeCharFormat(const CHARFMTSTR* format, CHARFMTSTR* summary);

// The formats used between two positions (a null end paragraph: the end of
// the chain) merged into summary. first: the summary starts as the format
// at the start. partial: as first, but font and colour are marked mixed
// where they differ from what the summary held. 1.
int32_t txtCollectRangeCharFormats(DOCUMENTSTR* document, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                   CHARFMTSTR* summary, int32_t first, int32_t partial);
int32_t txtCollectStoreCharFormats(TEXTSTORESTR* store, CHARFMTSTR* summary, int32_t first, int32_t partial);
// The character formats of an object list (text frames and groups of
// them); validity is in/out. 1.
int32_t txtCollectObjectCharFormats(DOCUMENTSTR* document, FMTSUMMARYSTR* summary, OBJECTSTR* first,
                                    int32_t count, int32_t selectedOnly, uint32_t* validity);
// The character formats of the cells first..last of a grid (rows and
// columns put in order and cut to the grid and each row; a cell holding a
// grid counts whole, an empty cell with the default format of the
// paragraph format its text will take). Only the first cell visited uses
// first. 0 when the grid cannot be read.
struct TABLEGRIDSTR;
int32_t txtCollectCellCharFormats(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t firstRow, int32_t firstColumn,
                                  int32_t lastRow, int32_t lastColumn, CHARFMTSTR* summary, int32_t first);
// Zero-fills and fills the summary for the view's selection; the validity
// word (0 nothing found).
uint32_t txtGetSelectionCharFormat(DOCUMENTSTR* document, VIEWSTR* view, FMTSUMMARYSTR* summary);

// Fills change with the paragraph's default character format (mode 1) or
// its style's (mode 2). 1, or 0 when the tables do not hold them.
int32_t txtResetCharChange(DOCUMENTSTR* document, CHARFMTSTR* change, const PARAGRAPHSTR* paragraph,
                           int32_t mode);
// Applies a change to the text between two positions of a store; both are
// moved to the changed text. 1, or 0 when a format could not be interned
// or a paragraph could not hold its new codes (what changed so far stays).
int32_t txtApplyCharChangeToRange(DOCUMENTSTR* document, TEXTSTORESTR* store, TEXTPOSSTR* start,
                                  TEXTPOSSTR* end, const CHARFMTSTR* change, int32_t reset, int32_t flags);
int32_t txtApplyCharChangeToStore(VIEWSTR* view, TEXTSTORESTR* store, const CHARFMTSTR* change, int32_t reset,
                                  int32_t flags);
int32_t txtApplyCharChangeToFrame(VIEWSTR* view, TEXTFRAMESTR* frame, const CHARFMTSTR* change, int32_t reset,
                                  int32_t flags);
int32_t txtApplyCharChangeToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, int32_t selectedOnly,
                                    const CHARFMTSTR* change, int32_t reset, int32_t flags);
// Applies a change to the cells first..last of a grid, walked as they are
// collected: a cell's text as a store, a nested grid whole, an empty cell
// through the paragraph format its text will take (reset mode 1 leaves
// such a cell alone). 1, or 0 when a cell fails (cells changed before
// keep their change).
int32_t txtApplyCharChangeToCells(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t firstRow,
                                  int32_t firstColumn, int32_t lastRow, int32_t lastColumn,
                                  const CHARFMTSTR* change, int32_t reset, int32_t flags);
// Applies a change to whatever the view has selected, with undo. 1 or 0.
int32_t txtApplyCharChangeToSelection(TEXTSTORESTR* store, VIEWSTR* view, const CHARFMTSTR* change,
                                      int32_t reset);

// The attribute commands: 0 character style, 1 font, 2 size, 3 colour, 6
// raised/lowered size and offset, 7 weight, 8 underline kind, 9 double
// underline, 10 italic, 11 strike-out, 12 all capitals, 13 small capitals.
int32_t txtApplyCharAttribute(TEXTSTORESTR* store, VIEWSTR* view, int32_t attribute, int32_t value,
                              int32_t second);
// The value a character strip control hands the view with its item (the
// chosen style, font, size in design units or colour).
struct TXTSTRIPVALUESTR {
  int32_t value;
};
// Strip items 407-410 of the character strip: attribute 0 (style) to 3
// (colour) with the control's value applied to the selection (as
// txtApplyCharAttribute). 0 for another attribute or no value.
int32_t txtCharStripCommand(VIEWSTR* view, int32_t attribute, const TXTSTRIPVALUESTR* value);
// The font-name box: a character style's name applies the style; any other
// name is added to the document's fonts and applied.
int32_t txtApplyFontName(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* name);
// The size box: a decimal number of points from 1 to 999; anything else
// shows message 2089, changes nothing and answers -1.
int32_t txtApplySizeText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* text);
// Commands 508 and 509: back to the paragraphs' (style's) defaults.
int32_t txtResetCharFormatting(TEXTSTORESTR* store, VIEWSTR* view, int32_t toStyle);
// The character commands of the view dispatcher (508-513, 392-395, 405,
// 406, 12000 + n). 1 when the command is one of them and was carried out.
int32_t txtCharCommand(VIEWSTR* view, int32_t command);

// Text stores, paragraphs, line records, layout entries and text positions.
//
// A text store is one story (the main flow, a text frame's text, a table
// cell's text): a chain of paragraphs whose UTF-16 text carries control
// units (TEXTCODE), laid out into line records (TEXTRUNSTR) that sit in the
// store's layout entries (LAYOUTENTRYSTR). Coordinates are design units
// (1/1200 inch); line and entry coordinates are 16-bit and relative to the
// entry's rectangle.
//
// Records keep their field order; pointers are native. The line record is
// also a file record: it is written and read word by word (store/pararecords.h).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;

// ---------------------------------------------------------------------------
// Control units inside paragraph text.
enum TEXTCODE : GXCHAR {
  TC_END = 0,     // end of the text
  TC_FORMAT = 1,  // 1, selector, value, cached format, 1
  TC_OBJECT = 2,  // 2, 0, index, handle low, handle high, 2
  TC_FIELD = 3,   // 3, L, kind, L units of data, 255, L, 3
  TC_HYPHEN = 4,  // optional hyphen
  TC_GAP = 5,     // line end, or a fixed gap of 120 units in stores with flag 0x8
  TC_TAB = 9,
  TC_LINEBREAK = 10,
};
enum : int {
  TC_FORMAT_UNITS = 5,
  TC_OBJECT_UNITS = 6,
  TC_FIELD_EXTRA = 6,  // a field takes L + 6 units
};
// Value of a format code that returns an attribute to the paragraph default.
enum : uint16_t { TC_DEFAULT_VALUE = 0x8000 };

// ---------------------------------------------------------------------------
// A position in a store's text.
struct TEXTPOSSTR {
  PARAGRAPHSTR* paragraph;
  uint16_t sequence;     // the paragraph's sequence number when taken
  uint16_t offset;       // unit offset in the paragraph text
  uint16_t format;       // CHARFMTSTR index in effect at the position
  uint16_t line;         // line record (piece) that holds the position
  uint16_t pieceOffset;  // units from the piece's start
  uint16_t spare;        // kept by the layout machine (vertical fraction)
};

// One piece of a laid-out line: fourteen 16-bit words, written to the
// document file as they are.
struct TEXTRUNSTR {
  uint16_t entry;    // bits 0-12 layout entry, bits 13-15 column
  int16_t x;         // left edge of the piece
  int16_t y;         // top of the line's text (line top plus space before)
  int16_t ascent;    // bits 0-14 ascent of the line; bit 15 overflow mark
  int16_t height;    // ascent plus descent
  int16_t width;     // width of the piece
  int16_t left;      // left limit of the free stretch holding the piece
  int16_t right;     // right limit of that stretch
  uint16_t format;   // CHARFMTSTR index at the piece's start
  uint16_t flags;    // TR_* bits
  uint16_t offset;   // first unit of the piece in the paragraph text
  uint16_t length;   // units; 0xFFFF while the piece is open
  int16_t top;       // top of the line
  int16_t advance;   // distance to the next line's top
};
enum : int { TEXTRUN_WORDS = 14, TEXTRUN_BYTES = 28 };

enum : uint16_t {
  TR_STRETCH_START = 0x0001,
  TR_LINE_START = 0x0002,
  TR_BREAK_END = 0x0004,
  TR_LAST_LINE = 0x0008,
  TR_LEADER_TAB = 0x0010,
  TR_OBJECT = 0x0020,
  TR_JUSTIFIED = 0x0040,
  TR_BULLET_LINE = 0x0080,
  TR_BORDER_TOP = 0x0100,
  TR_BORDER_BOTTOM = 0x0200,
  TR_LINE_COUNTER = 0x0C00,
  TR_HYPHEN_END = 0x1000,
  TR_UNIT = 0x2000,
  TR_UNIT_START = 0x4000,
  TR_ALIGNED = 0x8000,
};
enum : uint16_t { TR_ENTRY_MASK = 0x1FFF, TR_COLUMN_SHIFT = 13, TR_OVERFLOW = 0x8000 };

// ---------------------------------------------------------------------------
// One paragraph (allocation, copying and file records: kvl/store/pararecords.h).
struct PARAGRAPHSTR {
  uint16_t flags;          // PF_* bits
  uint16_t word2;          // low 4 bits: outline level of its format; stored
  uint16_t word3;          // not stored
  uint16_t entryNames;     // layout entries of its store naming it, never fewer (txtSetEntryParagraph); not stored
  GXCHAR* text;            // UTF-16 with control units, terminated by 0
  uint16_t length;         // units without the terminator
  TEXTRUNSTR* runs;        // line records
  uint16_t runCount;
  uint16_t paraFormat;     // PARAFMTSTR index
  uint16_t sequence;       // assigned by layout; the ordinal when read
  uint16_t sectionFormat;  // SECTIONFMTSTR index
  uint16_t pageFormat;     // PAGEFMTSTR index; stored
  PARAGRAPHSTR* next;
  PARAGRAPHSTR* previous;
};

enum : uint16_t {
  PF_TABLE = 0x0001,          // text: one object element per table row
  PF_OBJECTS = 0x0002,        // text holds object elements or merge fields
  PF_PAGE_BREAK = 0x0004,
  PF_NUMBER_FIELD = 0x0008,   // text holds an automatic number field
  PF_SECTION = 0x0010,        // starts a new section format
  PF_PAGE_FORMAT = 0x0020,    // starts a new page format
  PF_COLUMN_BREAK = 0x0040,
  PF_NO_OUTLINE = 0x0080,
  PF_REBREAK_ALWAYS = 0x0200,
  PF_WRAPPED = 0x0400,
  PF_CHANGED_A = 0x0800,      // change marks, not saved
  PF_CHANGED_B = 0x1000,
  PF_CHANGED_C = 0x2000,
  PF_REBREAK = 0x8000,
  PF_NEW_MARKS = 0xB800,      // set on every new or grown paragraph
  PF_UNSAVED = 0x3800,
};

// ---------------------------------------------------------------------------
// One layout entry: a page of the main flow, or a column area of a frame or
// a cell.
struct LAYOUTENTRYSTR {
  // Start position: the first line laid into the entry (fields 1 to 6 of a
  // TEXTPOSSTR); the paragraph is null while the entry holds no text.
  PARAGRAPHSTR* paragraph;
  uint16_t sequence;
  uint16_t offset;
  uint16_t format;
  uint16_t line;
  uint16_t pieceOffset;
  int16_t number;          // the entry's own index (page index of the main flow)
  int16_t balancedHeight;  // column height of a balanced area
  int16_t spare;
  int16_t sectionFormat;   // SECTIONFMTSTR governing the columns
  int16_t width;           // right minus left
  int16_t firstSection;    // section format in effect at the entry's start
  int16_t left, top, right, bottom;                          // rectangle
  int16_t marginLeft, marginTop, marginRight, marginBottom;  // insets
  OBJECTSTR* floating;     // floating objects placed from its text, newest first
};

// ---------------------------------------------------------------------------
// One story.
// A stretch of a paragraph with kept lines that lies in no line: the lines
// before it end at `from`, the kept ones after it begin at `to`.
struct KEPTGAPSTR {
  uint32_t from;
  uint32_t to;
  uint16_t format;  // the format of the line that begins at `from`
};

struct TEXTSTORESTR {
  PARAGRAPHSTR* first;   // head of the paragraph chain (never empty once built)
  PARAGRAPHSTR* second;  // second chain, stored with the store; layout skips it
  int32_t formatState;   // 1 done; above 2 work pending
  TEXTPOSSTR resume;     // where layout resumes (null paragraph: from the top)
  uint16_t sequenceMark;
  LAYOUTENTRYSTR* layout;
  uint16_t entryCount;
  DOCUMENTSTR* document;
  int32_t flags;         // TS_* bits
  void* owner;           // text frame object, cell's table grid, or the document
  TEXTSTORESTR* nextQueued;
  int32_t spare;         // kept for the owner (a frame's layout value)
  int32_t extraAdvance;  // 16.16 design units after every line; not saved
  int32_t pageFormat;    // stored value A: page format of a master-page store
  int32_t storedValue;   // stored value B
  // What layout knows about the paragraphs after a converged line (not
  // saved): convergeKnown is 1 once a layout from the top reached the end
  // (2 while such a layout runs); lastSpecial is the highest sequence of a
  // paragraph laid since then whose lines depend on the text before it
  // (objects, fields, numbering, tables); lastInvalidated the highest
  // sequence named by an invalidation since the store was last complete.
  int32_t convergeKnown;
  int32_t lastSpecial;
  int32_t lastInvalidated;
  // Lines an edit kept (not saved). Typing into a paragraph leaves its
  // line records in place, the offsets of those after the edit moved with
  // the text, instead of dropping them; keptParagraph names it (null when
  // none, or once any other change let go of them). Layout breaks that
  // paragraph's lines again from its resume position (keptBreaking) and,
  // as soon as a line ends where a kept line begins at or after keptEnd
  // (the end of what the edits touched, so that line's text is
  // unchanged), goes on by moving the kept lines instead of breaking them.
  // Layout that stops while breaking leaves a gap: the lines before it end
  // at `from` (the next line's format `format`) and the kept ones after it
  // begin at `to`; moving stops there and breaking starts again at `from`.
  // Two gaps are known, nearest first (keptGaps of them): a line that does
  // not follow in front of a gap ahead leaves a new one without losing the
  // one ahead, so the lines laid between the two can still be moved. The
  // paragraph keeps PF_REBREAK while it is named here, so kept lines that
  // are let go of are broken again.
  PARAGRAPHSTR* keptParagraph;
  uint32_t keptEnd;
  KEPTGAPSTR keptGap[2];
  uint8_t keptGaps;
  uint8_t keptBreaking;
};

enum : int32_t {
  TS_KIND = 0x0007,  // 0 main flow, 1 text frame, 2 table cell
  TS_KIND_MAIN = 0,
  TS_KIND_FRAME = 1,
  TS_KIND_CELL = 2,
  TS_GAP_UNIT = 0x0008,
  TS_PAGE_FIELD = 0x0040,
  TS_MASTER_PASS = 0x0080,
  TS_TURN = 0x0300,
  TS_MASTER_FRAME = 0x0400,
  TS_VALIGN = 0x1800,
  TS_TRAILING_BLANKS = 0x2000,
  TS_CHANGED = 0x4000,
  TS_OLD_BODY = 0x8000,  // read from an old body (also: outline pushes lines down)
  TS_BUSY = static_cast<int32_t>(0x80000000u),
  // Not saved: a cell's store made when the caret first entered the empty
  // cell (a store read from a file never has it).
  TS_ENTERED_EMPTY = 0x40000000,
};

// ---------------------------------------------------------------------------
// What the field values need of the layout pass (automatic numbers and page
// numbers).

// Outline numbering of a layout pass: the depth reached (-1 unset: the next
// automatic number finds it again from the number field before it), the
// outline level of the previous numbered paragraph and the counters of
// levels 1 to 15 (index 0 unused). It belongs to the layout cursor, so that
// a line laid again starts from the numbering its first attempt saw.
struct TXTNUMBERINGSTR {
  int32_t depth;
  int32_t previousLevel;
  uint8_t levels[16];
};

// The layout pass as a field value sees it (txtFieldContext).
struct TXTFIELDCONTEXT {
  PARAGRAPHSTR* paragraph;     // the paragraph being laid out; null when none
  int32_t entry;               // index of the layout entry being filled
  int32_t outlineLevel;        // outline level of the paragraph's format (0 body text)
  TXTNUMBERINGSTR* numbering;  // the pass's numbering state
  uint16_t* paraFlags;         // flags collected for the paragraph (PF_OBJECTS, PF_NUMBER_FIELD)
};

// The document pool of a document, and its layout pool: the second pool
// when there is one, else the document pool (doc/paragraphs.cpp).
struct GXPOOL;
GXPOOL* txtDocPool(const DOCUMENTSTR* document);
GXPOOL* txtLayoutPool(const DOCUMENTSTR* document);

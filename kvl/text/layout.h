// Text layout: the one layout machine that turns paragraphs into line
// records (TEXTRUNSTR), places them into the layout entries of a store
// (pages of the main flow, the area of a frame or a cell), divides areas into
// columns, wraps lines around objects, and runs deferred (idle) layout.
//
// The machine serves one store at a time: any other store is loaded first
// from its resume position. Every line step writes the store's resume
// position, so the machine may switch stores between any two steps.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/tablegrid.h"
#include "text/textstore.h"

struct OBJECTSTR;
struct VIEWSTR;
struct SELENDSTR;

// Step flags (LAYOUTSTATESTR::stepFlags).
enum : uint32_t {
  LS_COLUMN_BREAK = 0x01,
  LS_PAGE_BREAK = 0x02,
  LS_SECTION = 0x04,  // a new section starts (or the text ends) here
  LS_PAGE_FORMAT = 0x08,
  LS_OVERFLOW = 0x10,
};

// The highest page index the main flow grows to.
enum : int32_t { TXT_PAGE_LIMIT = 1418 };

// The cursor group: copied into a snapshot at the start of every line step
// and restored from it when a line attempt is abandoned.
struct LAYOUTCURSORSTR {
  TEXTPOSSTR pos;       // next unit to lay out
  int64_t y;            // top of the next line, 16.16 fixed point
  uint16_t lineFlags;   // given to the next piece that opens
  int32_t lineCounter;  // 0 to 3
  int32_t section;      // SECTIONFMTSTR in effect
  int32_t pageFormat;   // PAGEFMTSTR in effect
  uint8_t borderBoundary;
  TXTNUMBERINGSTR numbering;  // automatic numbers (field values)
};

// The obstacles the text being laid out wraps around: the floating objects
// of the layout entry, the objects of the page, those of its master page
// and the label's outline chain (set by mfLabelShapeOutline before a text
// frame's store is laid out); the object that owns the store (never its
// own obstacle) and the unrotated origin and rotation that page obstacles
// are turned back through.
enum : int32_t {
  WRAP_FLOATING = 0,
  WRAP_PAGE = 1,
  WRAP_MASTER = 2,
  WRAP_LABEL_OUTLINE = 3,
  WRAP_LIST_COUNT = 4,
};
struct TXTWRAPOBSTACLESSTR {
  OBJECTSTR* lists[WRAP_LIST_COUNT];
  OBJECTSTR* owner;
  int32_t originX, originY, rotation;
};

struct LAYOUTSTATESTR {
  LAYOUTCURSORSTR cur;
  LAYOUTCURSORSTR snap;
  TEXTSTORESTR* store;
  int32_t entry, column;
  PARAFMTSTR paraFormat;  // copy of the cursor paragraph's format; zero for the end paragraph
  uint32_t stepFlags;
  int32_t lineBottom;
  int32_t rowReserve;
  uint16_t paraFlags;  // collected 0x0002, 0x0008, 0x0200
  int32_t ascent, descent, advance;
  int32_t paraEnded;
  int32_t hasObjects;
  int32_t extraAdvance;
  // Area and column geometry, relative to the entry's rectangle.
  int32_t areaLeft, areaTop, areaWidth, areaBottom;
  int32_t columnCount, columnGap, columnWidth;
  int32_t setTop, setBottom;
  int32_t setSection;  // the section whose columns are in effect
  int32_t columnLeft, columnRight, columnTop, columnBottom;
  // The obstacles the store being laid out flows around (txtWrapObstacles).
  TXTWRAPOBSTACLESSTR wrap;
  int32_t wrapActive;
  int32_t viewPosition;  // 1 above, 2 visible, 3 below, 0 no view
  int32_t depth;         // nesting of layout steps
  int32_t roomExhausted;
  int32_t selLocated;
};

// The process-wide machine.
LAYOUTSTATESTR* txtLayoutState();
// The program-wide wrap obstacles of the store being laid out (kept in the
// layout machine); never null.
TXTWRAPOBSTACLESSTR* txtWrapObstacles();
// Whether any obstacle list is set.
bool txtHasWrapObstacles(const TXTWRAPOBSTACLESSTR* w);
// The room a table-row line keeps free below it: unlimited for a row with
// option 2, else the heights of the following rows chained by option 1 of
// the rows before them; 0 for a piece that is no table row.
int32_t txtTableRowExtraHeight(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, int32_t piece);
// The room a border line takes with a distance beside it: none for no
// line (the distance too), else the distance plus the single width, or
// plus both widths and the gap of a double line.
int32_t txtAddBorderWidth(const BORDERLINESTR& line, int32_t value);

// ---------------------------------------------------------------------------
// Line pieces

// Appends an open piece (length 0xFFFF) at x with the current entry and
// column; the array grows by one record. 0 when memory is exhausted.
int32_t txtAppendPiece(PARAGRAPHSTR* paragraph, int32_t x, uint32_t offset, uint32_t format,
                       uint16_t flags);
// Closes the last piece at x end and offset end with the flags ORed in; a
// piece of length 0 is removed unless it ends at a break unit.
void txtClosePiece(PARAGRAPHSTR* paragraph, int32_t xEnd, uint32_t offsetEnd, uint16_t flags);

// ---------------------------------------------------------------------------
// The line step

// Lays out one line: 0 done, 2 failure.
int32_t txtLineStep(TEXTSTORESTR* store, VIEWSTR* view);
int32_t txtLayLine(TEXTSTORESTR* store, VIEWSTR* view);
int32_t txtMoveLine(TEXTSTORESTR* store, VIEWSTR* view);
// The value text of a field element (code at its first unit) from the
// field subsystem by the field's kind; null on failure or for a kind that
// has no value (txtFieldHasValue).
GXCHAR* txtFieldValue(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXCHAR* code,
                      int32_t* emptyLine, uint16_t* lineFlags);
bool txtFieldHasValue(GXCHAR kind);
// Moves the cursor to the next paragraph: 1 (also at the end of the text),
// 0 on failure.
int32_t txtNextParagraph(TEXTSTORESTR* store);
void txtLoadParagraphFormat(TEXTSTORESTR* store);
bool txtLoadCursorFormat(DOCUMENTSTR* document);

// The paragraph format of an index, or null when it does not resolve.
const PARAFMTSTR* txtParaFormat(const DOCUMENTSTR* document, int32_t index);

// ---------------------------------------------------------------------------
// Tabs and alignment

// The next stop after x (all relative to origin, the column's left): its x
// relative to origin again, with kind (0 left, 1 right, 2 centre, 3 decimal)
// and leader.
int32_t txtNextTabStop(const DOCUMENTSTR* document, const TABLISTSTR* tabs, int32_t x,
                       int32_t origin, int32_t leftIndent, int32_t* kind, int32_t* leader);
// Moves the segment of pieces [first, count) for a right, centre or decimal
// stop; returns the new x.
int32_t txtAlignTabSegment(PARAGRAPHSTR* paragraph, int32_t first, int32_t kind, int32_t stop,
                           bool decimalSeen, int32_t segmentStart, int32_t x);
// Aligns the stretch beginning at the piece (lines are aligned lazily).
void txtAlignLine(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, int32_t piece);
// Aligns every line of a store that is not aligned yet.
void txtAlignAllLines(TEXTSTORESTR* store);
int32_t txtEffectiveAlignment(const DOCUMENTSTR* document, const TEXTSTORESTR* store,
                              const PARAGRAPHSTR* paragraph, int32_t entry, int32_t column);
int32_t txtLineContentEnd(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, int32_t piece,
                          int32_t* length);
int32_t txtPieceTextWidth(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, int32_t piece,
                          int32_t count, int32_t format);
int32_t txtJustifyExtra(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, int32_t piece,
                        int32_t* count);

// ---------------------------------------------------------------------------
// Areas, columns and pages

int32_t txtColumnWidth(int32_t total, int32_t count, int32_t* gap);
void txtSectionColumns(TEXTSTORESTR* store);
void txtColumnGeometry(TEXTSTORESTR* store);
void txtStartColumnSet(TEXTSTORESTR* store);
int32_t txtNextColumn(TEXTSTORESTR* store);
int32_t txtNextArea(VIEWSTR* view, TEXTSTORESTR* store, uint32_t breakFlags);
// Announces the main flow's pages up to page: the status strip shows it,
// and the view's scroll ranges follow.
void txtPagesAdded(TEXTSTORESTR* store, VIEWSTR* view, int32_t page);
// After an overflow or a break: -1 moved to the next column, 1 to the next
// area, 0 no room left.
int32_t txtBreakToNext(VIEWSTR* view, TEXTSTORESTR* store, uint32_t breakFlags);
// At a break or section start: 1 done, 0 a balanced set was laid again
// (the step moved on), -1 a line step failed.
int32_t txtSectionChange(TEXTSTORESTR* store, VIEWSTR* view);
// Where the current column set of a paragraph in an entry began: the
// entry's start, or the start of the section's first paragraph after it.
// Returns the set's top.
int32_t txtColumnSetStart(TEXTSTORESTR* store, int32_t entry, PARAGRAPHSTR* paragraph, TEXTPOSSTR* position);
// Balancing of the set that ends (a break, a new section or the end of the
// text): the set is laid again with the height that spreads its lines over
// its columns, rising while the last column overflows. 1 balanced, 2 laid
// again and moved on from an overflow, 3 laid again up to a line that
// overflows the last area (it stays laid, its step flags stand), 0 not laid
// again, -1 failure.
int32_t txtBalancedHeight(VIEWSTR* view, TEXTSTORESTR* store);
int32_t txtBalanceIfAsked(VIEWSTR* view, DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph);
// A balanced set whose last column overflows: 1 the rest goes on in a
// second set below it, 0 layout moves to the next area.
int32_t txtBalanceColumns(VIEWSTR* view, TEXTSTORESTR* store);
void txtRestoreSnapshot(TEXTSTORESTR* store);
// The end of the text reaches at least the bottom of every object floating
// in the entry (the layout's y, in the entry's coordinates).
void txtExtendToAnchored(TEXTSTORESTR* store, int32_t entry);
void txtFinishStore(TEXTSTORESTR* store, VIEWSTR* view);

// ---------------------------------------------------------------------------
// Wrapping around objects

enum : int32_t { TXT_MAX_STRETCHES = 32 };
struct TXTSTRETCH {
  int32_t left, right;
};
struct TXTBAND {
  int32_t left, top, right, bottom;
};
// A band approximation of an outline: bounds and bands, relative to the
// object's position.
struct TXTWRAPSHAPE {
  int32_t count;
  TXTBAND bounds;
  TXTBAND bands[1];  // count bands follow
};

// Cuts stretch index by the band [bl, br] (horizontal limits); the hint is
// lowered to the band bottom on any change. Returns the new count.
int32_t txtCutStretch(TXTSTRETCH* stretches, int32_t index, int32_t count, int32_t bandLeft,
                      int32_t bandTop, int32_t bandRight, int32_t bandBottom, int32_t* hint);
// Bands of an ellipse (width x height) and of a closed polygon, band height
// h; null when the shape is lower than h or memory runs out. Pool blocks.
TXTWRAPSHAPE* txtEllipseBands(GXPOOL* pool, int32_t h, int32_t width, int32_t height);
TXTWRAPSHAPE* txtPolygonBands(GXPOOL* pool, int32_t h, const POINT* points, int32_t count);
void txtPolygonXRange(const POINT* points, int32_t count, int32_t y, int32_t* min, int32_t* max);
// Widens [min, max] by the x where the edge p-q crosses y (both ends of a
// horizontal edge at y).
void txtEdgeXAtY(POINT p, POINT q, int32_t y, int32_t* min, int32_t* max);
// The bounding box of a polygon's points; 0 without points.
int32_t txtPolygonBounds(const POINT* points, int32_t count, RECT* bounds);
// Wrap bands of an outline for the label's shape: with inset the bands
// cover what lies outside the shape (out to reach on every side), so that
// text stays inside it; without, the shape itself. The ellipse fills rect's
// width and height (bands relative to its top-left corner); the polygon is
// closed and relative to the object's position. Null when the shape is
// lower than one band or memory runs out. Pool blocks.
TXTWRAPSHAPE* txtEllipseWrapBands(GXPOOL* pool, int32_t inset, int32_t bandHeight, const RECT* rect, int32_t reach);
TXTWRAPSHAPE* txtPolygonWrapBands(GXPOOL* pool, int32_t inset, int32_t bandHeight, const POINT* points,
                                  int32_t count, int32_t reach);
// Bands of the rectangle x, y, width, height (relative to the object's
// position) grown by the object's margins and turned by angle about its
// top-left corner.
TXTWRAPSHAPE* txtRotatedRectBands(GXPOOL* pool, const OBJECTSTR* object, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t angle);
// The wrap shape of an object (cached in the object), or null for its
// rectangle.
const TXTWRAPSHAPE* txtWrapShape(DOCUMENTSTR* document, OBJECTSTR* object);
void txtSetupWrap(TEXTSTORESTR* store);
// The free stretches of a line band [y, y + height); count, with the hint
// of the lowest band bottom met.
int32_t txtWrapStretches(TEXTSTORESTR* store, TXTSTRETCH* out, int32_t* y, int32_t height,
                         int32_t* hint, int32_t left, int32_t right, int32_t leftIndent);

// ---------------------------------------------------------------------------
// Deferred layout

// flags: 1 load the layout state at once; 0x2000 the position stands even
// behind the resume position; 0x4000 every paragraph is broken again;
// TXT_KEEP_LINES the lines an edit just kept stay kept (any other
// invalidation lets go of them: see TEXTSTORESTR::keptParagraph).
enum : int32_t { TXT_KEEP_LINES = 0x1000 };
int32_t txtInvalidateFrom(TEXTSTORESTR* store, const TEXTPOSSTR* position, int32_t flags);
// After n units were inserted at `at` into p: keeps p's line records for
// layout to converge on (the offsets of those at or after `at` move by n)
// when the units are plain text in a paragraph whose lines depend only on
// their own text; otherwise drops the records from `line` on, as before.
void txtKeepLinesAcrossInsert(TEXTSTORESTR* store, PARAGRAPHSTR* p, uint32_t at, uint32_t n, uint32_t line,
                              bool plain);
// Lets go of kept lines: the paragraph's PF_REBREAK has them broken again.
void txtLetGoOfKeptLines(TEXTSTORESTR* store);
void txtQueueStore(TEXTSTORESTR* store);
void txtQueueDocument(DOCUMENTSTR* document);
void txtMarkStoreComplete(TEXTSTORESTR* store);
int32_t txtLoadStore(TEXTSTORESTR* store);
int32_t txtReformatStep(TEXTSTORESTR* store, VIEWSTR* view);
bool txtFormatStore(TEXTSTORESTR* store, VIEWSTR* view);
bool txtFormatStoreFully(TEXTSTORESTR* store, VIEWSTR* view, int32_t withInline);
int32_t txtFormatToEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t wait);
int32_t txtFormatUntilEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y);
// Lay the store out while it is pending and the view's caret end
// (respectively its anchor end) is not located; that end's state.
int32_t txtFormatUntilCaret(TEXTSTORESTR* store, VIEWSTR* view);
int32_t txtFormatUntilCaretEnd(TEXTSTORESTR* store, VIEWSTR* view);
// Locates a selection end in the pieces first to last of a paragraph's
// line; 1 when the end was located there.
int32_t txtLocateSelEnd(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, int32_t first, int32_t last,
                        SELENDSTR* end);
int32_t txtIdleVisibleStep(TEXTSTORESTR* store, VIEWSTR* view);
VIEWSTR* txtIdleLayout(VIEWSTR* view);
void txtAdvanceIdle(DOCUMENTSTR* document, TEXTSTORESTR* store, VIEWSTR* view);
void txtFlushReformatQueue(DOCUMENTSTR* document, VIEWSTR* view);
// Re-formats an object's text-dependent content by type (frame store, table
// cells, group members, merge pictures, field values of effects, barcodes
// and circular text). Flags: 1 lay out completely from the top, 2 also the
// inline objects first, 4 reset the rows' marks, 0x100 full layout only in
// cells marked for it; 0 only finishes pending layout. 0 on failure.
int32_t txtReformatObject(VIEWSTR* view, OBJECTSTR* object, int32_t flags);
int32_t txtReformatObjectList(VIEWSTR* view, OBJECTSTR* first);
// Every object of the document again (the first page format's master
// pages, then every page) and the main flow from the top. 0 when anything
// failed.
int32_t txtReformatDocument(DOCUMENTSTR* document, VIEWSTR* view);
// The objects of the pages the view shows and the tables of their text are
// re-formatted, and the main flow is laid out again from the first of them.
int32_t txtReformatVisible(VIEWSTR* view);
// The inline tables of the paragraphs first to last (the end when null)
// are re-formatted with flags 7 and placed again by the next layout.
void txtReformatInlineObjects(TEXTSTORESTR* store, VIEWSTR* view, PARAGRAPHSTR* first, PARAGRAPHSTR* last);
int32_t txtReformatFrame(VIEWSTR* view, OBJECTSTR* frame, int32_t flags);
// A picture driven by merge data reloaded (the document then notes that
// merge pictures are used); a text effect's or circular text's fields
// expanded, so that their values are brought up to date. 0 for no object.
int32_t txtReformatPicture(VIEWSTR* view, OBJECTSTR* picture);
int32_t txtReformatEffect(VIEWSTR* view, OBJECTSTR* effect);
int32_t txtReformatCircText(VIEWSTR* view, OBJECTSTR* circ);
int32_t txtReformatTableCells(TABLEGRIDSTR* grid, VIEWSTR* view, int32_t flags, int32_t depth = 0);
// An empty cell's height from its paragraph format's default character
// format and its insets; the row is measured again when it changed.
int32_t txtEmptyCellHeight(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TABLECELLSTR* cell, TABLEROWSTR* row);
// The head of the global queue of documents waiting for idle layout.
DOCUMENTSTR* txtQueuedDocuments();
// Takes a document out of the queue: idle state 0, its main flow complete.
void txtDequeueDocument(DOCUMENTSTR* document);
// The object that owns a store: the text frame of a frame's story, the
// table of a cell's text; null for the main flow.
OBJECTSTR* txtStoreOwner(TEXTSTORESTR* store);
// Forgets the machine's store when it is freed.
void txtForgetStore(TEXTSTORESTR* store);

// ---------------------------------------------------------------------------
// Pages of the continuous layout

// The last page whose top, less the gap between pages, lies at or above a
// y of the continuous layout (page 0 when none does).
int32_t txtPageAtLayoutY(const DOCUMENTSTR* document, int32_t y);
// The page under a device y of the view's window (zoom and scroll
// applied).
int32_t txtPageFromViewY(const VIEWSTR* view, int32_t y);

// ---------------------------------------------------------------------------
// Positions and hit testing

// Flags of a move.
enum : int32_t {
  TXTMOVE_MOVED = 4,
  TXTMOVE_PIECE = 8,
  TXTMOVE_LINE = 16,
  TXTMOVE_PARAGRAPH = 32,
  TXTMOVE_EDGE = 0x4000,
  TXTMOVE_FAILED = 0xFFFF,
};

// A point relative to the entry's rectangle with the store's quarter turns
// undone.
void txtTurnPoint(const TEXTSTORESTR* store, int32_t entry, int32_t* x, int32_t* y);
// The piece and offset in piece of a position from its offset.
void txtPosLocateFromOffset(TEXTPOSSTR* position);
void txtPosFromLine(TEXTPOSSTR* position, PARAGRAPHSTR* paragraph, int32_t line, int32_t pieceOffset);
// The unit of a piece under x; returns the position's offset.
int32_t txtPosFromXInPiece(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t piece, int32_t x);
// Within the position's line, the unit under x; the object of an object
// piece hit on or right of its x.
OBJECTSTR* txtPosFromX(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* position, int32_t x);
// The position under a point of a layout entry; the inline object hit, or
// null. margin (optional) tells how far left of the line the point lies.
OBJECTSTR* txtHitTestPoint(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* position, int32_t entry,
                           int32_t x, int32_t y, int32_t* margin, int32_t intoEnd);
// The end of the text: laid out completely first.
int32_t txtEndOfFlow(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* position, int32_t intoEnd);
int32_t txtPosToParagraphEnd(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosNextParagraph(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t intoEnd);
int32_t txtPosPrevParagraph(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosNextLine(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t intoEnd);
int32_t txtPosNextUnit(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t intoEnd);
int32_t txtPosPrevUnit(TEXTSTORESTR* store, TEXTPOSSTR* position);

// Line, word and sentence moves; format codes. Line moves return 4 when the
// position moved (0 when it already stood there); word and sentence moves
// return the flags of their last unit move with 1 added once they moved.
void txtPosToParagraphStart(TEXTSTORESTR* store, TEXTPOSSTR* position);
void txtPosAtParagraphStart(TEXTPOSSTR* position);
// skipField: a line that begins inside a field value starts after it.
int32_t txtPosToLineStart(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t skipField);
// The end of the line; before a field value that goes on in the next line.
int32_t txtPosToLineEnd(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosPrevLine(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t skipField, int32_t toStart);
// The start of the text (one layout step first when nothing is laid out).
int32_t txtStartOfFlow(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* position);
// 2 when the position moved over format codes, else 0.
int32_t txtPosSkipFormatCodes(TEXTPOSSTR* position);
int32_t txtPosSkipFormatCodesBack(TEXTSTORESTR* store, TEXTPOSSTR* position);
// Over format codes and optional hyphens, then one unit, object or field.
int32_t txtPosOverNextUnit(TEXTSTORESTR* store, TEXTPOSSTR* position);
bool txtPosWordStart(TEXTSTORESTR* store, TEXTPOSSTR* position);
bool txtPosWordEnd(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosNextWord(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosPrevWord(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosNextSentence(TEXTSTORESTR* store, TEXTPOSSTR* position);
int32_t txtPosPrevSentence(TEXTSTORESTR* store, TEXTPOSSTR* position);

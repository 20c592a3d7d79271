// Editing the text of a story in place: inserting units, typing, deleting
// the element after or before the caret, deleting a selected range,
// splitting and joining paragraphs, and breaks. Every operation keeps the
// control elements whole, carries character formats across splits, joins
// and insertions, records its undo step before it changes anything, marks
// what it changed and hands the story back to deferred layout from the
// first line the edit can have moved.
//
// All operations work on the view's current store and answer 1 on success
// and 0 on failure unless said otherwise.
#pragma once

#include <cstdint>

#include "doc/textstore.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;
struct UNDOSTR;
struct TABLEGRIDSTR;

// The view's insertion state, kept in VIEWSTR::textValues: the character
// format typing uses (an index, -1 none), whether it was set explicitly
// (Backspace, a character-format command at a caret, a symbol) and so may
// differ from the text at the caret, and whether a character-strip refresh
// is pending (it reloads the insertion format from the selection).
enum : int32_t {
  TXTV_INSERT_FORMAT = 0,
  TXTV_INSERT_EXPLICIT = 1,
  TXTV_STRIP_PENDING = 2,
  TXTV_TEXT_DRAG = 3,  // a button drag in the text is tracked (pressed, not released)
  TXTV_PARA_PENDING = 4,  // the paragraph controls and the ruler wait for their idle refresh
};

// Break kinds of txtInsertBreak.
enum : int32_t { TXTBREAK_PARAGRAPH = 0, TXTBREAK_COLUMN = 1, TXTBREAK_PAGE = 3 };

// Flags of txtSplitParagraph and txtJoinParagraphs.
enum : int32_t {
  TXTSPLIT_TABLE_GAP = 1,      // a table split inside gets an empty paragraph between the halves
  TXTSPLIT_NO_FORMAT = 2,      // an empty new paragraph keeps its paragraph format's default
  TXTSPLIT_INSERT_FORMAT = 8,  // at offset 0 the emptied first paragraph takes the insertion format
  TXTJOIN_TABLES = 1,          // join tables that become neighbours
  TXTJOIN_SECOND_FORMAT = 2,   // the joined paragraph takes the second one's paragraph format
};

// Program-wide editing state: the overwrite mode (Insert key) and the
// request to bring the caret into view at the next caret update.
int32_t txtOverwriteMode();
void txtSetOverwriteMode(int32_t on);
int32_t txtCaretScrollRequest();
void txtSetCaretScrollRequest(int32_t on);

// The view's insertion format refreshed from the selection when a strip
// refresh is pending: the format at the selection's first end, not
// explicit.
void txtQueueCharStripUpdate(VIEWSTR* view);
void txtRefreshInsertionFormat(VIEWSTR* view);

// Writes into out (capacity units) the format-change elements that turn
// the format `from` into `to` in a paragraph: a character-style change
// first when the styles differ, then one element per differing attribute.
// The number of units written (a multiple of 5; 0 when the formats are
// equal or cannot be read, or the elements do not fit).
uint32_t txtFormatChangeUnits(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, int32_t from, int32_t to,
                              GXCHAR* out, uint32_t capacity);

// Inserts count units at a position (moved behind them); with a format
// (>= 0) the units are wrapped in the format changes to it and back.
int32_t txtInsertUnits(VIEWSTR* view, TEXTSTORESTR* store, TEXTPOSSTR* position, const GXCHAR* units,
                       uint32_t count, int32_t format);
// Replaces the selection by the units at the caret; with relayout the
// store is laid out again at once from the line before the caret.
int32_t txtInsertText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count, int32_t format,
                      int32_t relayout);
// txtInsertText over the selection, without relayout, for a caller that has
// just read the format in effect at front (a position with its format) from
// the text as it stands: where front is the selection's first end in a
// paragraph the deletion keeps, the format is not read again there. A
// range of printable characters inside one paragraph replaced by as many
// printable characters in front's format is written over in place, with
// the same outcome.
int32_t txtReplaceSelectedText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count,
                               int32_t format, const TEXTPOSSTR* front);
// Types one character: Typing undo (a run at one caret is one step) and
// overwrite handling.
int32_t txtTypeChar(TEXTSTORESTR* store, VIEWSTR* view, GXCHAR character);
// Deletes the selection, else the element after the caret, else joins the
// caret's paragraph with the next one. A null record begins or continues
// one of the kind.
int32_t txtDeleteAtCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record, int32_t kind);
// Deletes the element before the caret. Always 0.
int32_t txtBackspace(TEXTSTORESTR* store, VIEWSTR* view);
// Splits the caret's paragraph (TXTBREAK_*).
int32_t txtInsertBreak(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
// Deletes the text between the selection ends; 0 when they are equal.
int32_t txtDeleteSelectedText(VIEWSTR* view);
// A caller that has just found the selection's first paragraph in the
// store's chain (a search walking the chain, or a walk of its own) notes
// it, so that the next deletion of that selection in that store need not
// walk the chain again from its start (a Replace All would walk it once a
// hit). The note holds for that one deletion and is dropped by it, by any
// other deletion, and by a null store.
void txtNoteParagraphInStore(const TEXTSTORESTR* store, const PARAGRAPHSTR* paragraph);
// Splits a paragraph at a position; the position moves to the start of
// the new paragraph's text.
int32_t txtSplitParagraph(TEXTSTORESTR* store, TEXTPOSSTR* position, int32_t flags);
// Joins a paragraph with the next one; the joined paragraph (offset: the
// seam) or null.
PARAGRAPHSTR* txtJoinParagraphs(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, int32_t flags, uint32_t* offset);
// Tables in the text: a table-anchor paragraph's cell count; whether two
// such paragraphs may be joined (at most 2,700 cells; the error box says
// so otherwise); whether a paragraph may be edited (an error box refuses
// a table anchor).
int32_t txtTableParagraphCellCount(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph);
int32_t txtCanJoinTables(DOCUMENTSTR* document, const PARAGRAPHSTR* first, const PARAGRAPHSTR* second);
int32_t txtCheckEditableParagraph(VIEWSTR* view, const PARAGRAPHSTR* paragraph);
// The position from which an edit at the selection must be laid out again
// (paragraph flag: from the previous paragraph's last line); 0 when the
// selection's first end cannot be located.
int32_t txtDeleteSelection(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* out, int32_t paragraphFlag);
int32_t txtBackUpForRelayout(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* position, int32_t paragraphFlag);
// The selection's ends in document order (with the flag a whole-object
// selection counts as a range): the first end's state, negated when the
// first is the anchor. Without a range both are the caret.
int32_t txtGetSelectionRange(VIEWSTR* view, TEXTPOSSTR* first, TEXTPOSSTR* second, int32_t flag);
// Writes an ordered pair back, keeping the caret end the caret end; both
// ends then stand past format changes.
void txtStoreSelectionRange(VIEWSTR* view, const TEXTPOSSTR* first, const TEXTPOSSTR* second);
// Document order of positions; whether the view has a text range.
int32_t txtPosBefore(const TEXTPOSSTR* a, const TEXTPOSSTR* b);
int32_t txtHasRange(const VIEWSTR* view);
int32_t txtCaretBeforeAnchor(const VIEWSTR* view);
// Change marks: the store's mark passed on to its owner (a frame, a
// table's grid and, through nested grids, the outermost story).
void txtMarkStoreChanged(TEXTSTORESTR* store);
int32_t txtMarkObjectTextChanged(OBJECTSTR* object);
void txtMarkGridChanged(TABLEGRIDSTR* grid);
void txtNotifyStoreOwner(int32_t ownerKind, void* owner);
// On a field's display piece, the offset of the field element's start.
void txtPosToFieldStart(TEXTPOSSTR* position);

// Table structure (text/tablestruct.cpp): before an anchor paragraph is
// split at the row element at offset, the table is split in two there and
// the elements from offset on name the second table from row 0; before two
// anchor paragraphs are joined, the second table's rows are appended to
// the first table, the second paragraph's elements renamed after them and
// the second table freed. 1, or 0 with nothing changed (the edit is then
// refused).
int32_t txtSplitTableObject(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, uint32_t offset);
int32_t txtJoinTableObjects(DOCUMENTSTR* document, PARAGRAPHSTR* first, PARAGRAPHSTR* second);

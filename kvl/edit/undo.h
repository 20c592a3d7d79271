// Undo and redo of document edits: the records the store keeps in the
// window library's undo store, their builders, how typing extends the
// newest record, how a record is performed and turned into its redo, and
// how it is freed.
//
// One level: every builder that starts a new record clears the whole undo
// store first, so the store holds at most one record of ours. A record owns
// copies of what it restores (paragraphs, objects) until it is performed;
// then the copies go back into the document and what they replaced becomes
// the record's copy. Records come from the global pool; the paragraphs and
// objects they hold from the document's pools.
#pragma once

#include <cstdint>

#include "doc/editservices.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct TEXTSTORESTR;
struct PARAGRAPHSTR;
struct OBJECTSTR;
struct TEXTPOSSTR;
struct CHARFMTSTR;
struct DOCFONTSTR;
struct SECTIONFMTSTR;
struct PARAFMTSTR;
struct PARASTYLESTR;
struct CHARSTYLESTR;
struct TABLISTSTR;
struct BULLETSTR;
struct BORDERSTR;
struct TABLEGRIDSTR;
struct TABLEROWSTR;
struct TABLECELLSTR;

// Kinds that callers name (the whole table is in undo.cpp).
enum : int32_t {
  UNDO_TYPING = 0,
  UNDO_DELETE_TEXT_OBJECT = 2,
  UNDO_CUT_TEXT = 8,
  UNDO_REDO_CUT_TEXT = 10,
  UNDO_CUT_OBJECTS = 21,
  UNDO_DELETE_OBJECTS = 25,
  UNDO_MOVE_OBJECTS = 29,
  UNDO_EDIT_OBJECT = 31,
  UNDO_REPLACE = 13,
  UNDO_SPELL_CHECK = 15,
  UNDO_CUT_CELLS = 35,
  UNDO_PASTE_CELLS = 37,
  UNDO_DELETE_CELLS = 39,
  UNDO_ORDER_OBJECTS = 53,
  UNDO_CHAR_STYLE = 55,
  UNDO_FORMAT_SECTION = 73,
  UNDO_KIND_COUNT = 117,
};

// Record families: which builder made a record and which performer undoes it.
enum : int32_t {
  UF_NONE = 0,      // a text only; performing frees the record
  UF_TEXT = 1,      // a range of paragraphs of one store
  UF_PARA = 2,      // paragraph formats
  UF_CUT = 3,       // a text cut: a text range, redone as kind 10
  UF_MULTI = 4,     // ranges of several stores
  UF_MULTI_NONE = 5,  // kinds 19 and 20: freed like UF_MULTI, no performer
  UF_LIST = 6,      // a list of objects (removed, selected or moved)
  UF_COPIES = 7,    // copies of objects as they were before an edit
  UF_ORDER = 8,     // the order of an object chain
  UF_GUIDES = 9,
  UF_SECTION = 10,
  UF_GROUP = 11,    // made and performed by the canvas
  UF_PLAYLIST = 12, // made and performed by the playlist code
};

// The kind's menu-text string id (0 for kinds of 117 or more), its redo
// kind (-1: none) and its family.
int32_t docUndoStringId(int32_t kind);
int32_t docUndoRedoKind(int32_t kind);
int32_t docUndoFamily(int32_t kind);

// A range of paragraphs of one store in a multi-store record (UF_MULTI):
// the copy that performing puts back, where the range starts in the store
// and the paragraph behind it (null: the end). From the document's pool.
struct UNDONODESTR {
  TEXTSTORESTR* store;
  PARAGRAPHSTR* saved;
  PARAGRAPHSTR* first;
  PARAGRAPHSTR* after;
  UNDONODESTR* next;
  uint32_t marks;  // the store's text-changed marks before the edit (docStoreMarks)
};

// An object's own text as it was before a replacement changed it, in a
// multi-store record: the object (a text effect or a circular text), which
// of its texts (docObjectTextSlot) and the copy (document pool) that
// performing puts back.
struct UNDOOBJTEXTSTR {
  OBJECTSTR* object;
  int32_t slot;
  char16_t* saved;
  UNDOOBJTEXTSTR* next;
};

// One entry of a section-break list: a paragraph of the range (its place
// counted from the range's first paragraph) that starts a section or page
// format or ends its chain, its section format and its bits 0x30.
struct UNDOSECTBREAKSTR {
  int32_t ordinal;
  uint16_t sectionFormat;
  uint16_t flags;
};

// One record. The common head, then the fields of each family.
struct UNDOSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  int32_t sealed;  // never extended once set
  // The text-changed marks of the record's store and of the stores that
  // hold it (docStoreMarks) as they were before the edit; performing puts
  // them back and keeps the ones it replaced for the redo.
  uint32_t storeMarks;

  // Text range (UF_TEXT).
  OBJECTSTR* object;       // the view's current object when recorded
  TEXTSTORESTR* store;
  PARAGRAPHSTR* saved;     // copy of the range, a chain of its own
  PARAGRAPHSTR* anchorPara;
  uint16_t anchorOffset;
  uint16_t caretOffset;    // in caretPara
  PARAGRAPHSTR* caretPara; // the caret's paragraph in `saved` (null: its first)
  int16_t caretLine;
  int32_t rangeFlag;       // the selection was a text range
  PARAGRAPHSTR* first;     // first paragraph of the range in the store
  PARAGRAPHSTR* after;     // the paragraph behind the range (null: the end)
  PARAGRAPHSTR* caretAfterPara;  // where the edit left the caret
  uint16_t caretAfterOffset;
  int32_t textValues[5];
  // Character-style edits (kind 55) and format changes (kind 4): the
  // document's font and character-style tables as they were, put back
  // (swapped) when performed; the character formats as every text record.
  int32_t holdsFormats;
  CHARFMTSTR* charFormats;
  int32_t charFormatCount;
  DOCFONTSTR* fonts;
  int32_t fontCount;
  CHARSTYLESTR* charStyles;
  int32_t charStyleCount;
  // Every text-range record: the document's character-format table
  // (`charFormats`) and paragraph-format table (`paraFormats` below) as
  // they were, swapped back when performed. An edit of the text interns
  // formats of its own (a split or an emptied paragraph takes the format at
  // its caret, a deletion's seam the change it writes), which the undone
  // edit takes with it.
  int32_t holdsEditFormats;

  // Ranges of several stores (UF_MULTI), the newest first, and the texts
  // of objects the step changed, the newest first.
  UNDONODESTR* nodes;
  UNDOOBJTEXTSTR* objectTexts;

  // An object list record (UF_LIST) may name in `store` a store whose
  // marks (storeMarks) the step keeps (docUndoKeepStoreMarks).
  // Object list (UF_LIST), object order (UF_ORDER) and object copies
  // (UF_COPIES): n objects from the document's pool, and per object the
  // object in front of it, its page and its master flag when it was taken
  // out (removed kinds only), or its copy (UF_COPIES).
  int32_t list;            // page index of the list
  int32_t listSwitch;      // order: 1 a page's own chain, 0 the view's list
  int32_t count;
  int32_t owns;            // the objects are out of every list: freeing frees them
  OBJECTSTR** objects;
  OBJECTSTR** previous;
  int32_t* pages;
  uint8_t* masters;
  // Cut and Delete: each object's design, block, layout and design flags
  // as they were before it was taken (4 per object), given back on undo.
  int32_t* kept;
  OBJECTSTR** copies;
  int32_t dx, dy;
  // Cut (kind 21 without owning its objects): the clipboard's generation
  // when the cut filled it (txtClipboardGeneration).
  uint32_t clipGeneration;

  // Paragraph formats (UF_PARA): the range from `first` (anchorOffset) to
  // `last` (caretOffset) and the format index of each of its paragraphs.
  PARAGRAPHSTR* last;
  uint16_t* formats;
  int32_t formatCount;
  // Format, numbering, bullet, style and outline edits (kinds 6, 57, 81,
  // 83 and 99 to 102): the document's paragraph-format and paragraph-style
  // tables, and the tab-list, bullet and paragraph-border tables their
  // entries name, as they were; swapped back when performed.
  int32_t holdsParaTables;
  PARAFMTSTR* paraFormats;
  int32_t paraFormatCount;
  PARASTYLESTR* paraStyles;
  int32_t paraStyleCount;
  TABLISTSTR* tabLists;
  int32_t tabListCount;
  BULLETSTR* bullets;
  int32_t bulletCount;
  BORDERSTR* paraBorders;
  int32_t paraBorderCount;

  // Guides (UF_GUIDES): `list` is the page, `listSwitch` 1 for the
  // horizontal guides, 0 for the vertical; the list (an i16 count, then the
  // positions) that performing puts back.
  int16_t* guides;
  int32_t guideMaster;  // 1: the list of the page's master record

  // Section formats (UF_SECTION): the range from `first` up to `after`
  // (null: the end of the chain) in `store`; up to two paragraphs the edit
  // splits, each with the offset it is split at (known once undone); the
  // section-break lists before and after the edit (the second made when
  // the record is first undone) and the document's section-format table.
  PARAGRAPHSTR* splits[2];
  uint16_t splitOffsets[2];
  UNDOSECTBREAKSTR* breaksBefore;
  int32_t breaksBeforeCount;
  UNDOSECTBREAKSTR* breaksAfter;
  int32_t breaksAfterCount;
  int32_t breaksAfterMade;
  SECTIONFMTSTR* sectionFormats;
  int32_t sectionFormatCount;

  // Inserted rows of a table (kinds 45 and 46, a form of UF_COPIES): the
  // table (`object`) and the grid the rows went into, where they stand and
  // how many. The undo keeps nothing else; performed, it takes the rows out
  // and holds them (rows and cells with their contents, from the
  // document's pool) for the redo, which puts them back.
  TABLEGRIDSTR* rowGrid;
  int32_t rowAt;
  int32_t rowCount;
  TABLEROWSTR* heldRows;
  TABLECELLSTR* heldCells;
  int32_t heldCellCount;
};

// The callback of every record of ours (GXUNDOPROC).
int32_t docUndoCallback(GXUNDOENTRY* entry, int32_t command, int32_t size, char16_t* buffer);
// Performs a record: 1, or 0 after freeing it.
int32_t docPerformUndo(int32_t kind, UNDOSTR* record);
// Frees what the record holds and the record. 1.
int32_t docFreeUndo(int32_t kind, UNDOSTR* record);
// Seals the newest record when it is ours: the next edit starts a new one.
void edSealUndo();
// docClearUndoOfDocument: doc/editservices.h.
// The newest entry when it is ours, else null.
UNDOSTR* docNewestUndo(int32_t* kind);

// Text. docBeginTextUndo extends the newest record when it is ours,
// unsealed, of the kind, and the edit starts where the last one left the
// caret (the view's anchor); otherwise it clears the store and records the
// selection's paragraphs. Null when nothing could be recorded (the edit goes
// on without undo).
UNDOSTR* edBeginTextUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
// Edit Character Style (kind 55): extends the newest record when it is
// ours, unsealed and of kind 55; otherwise clears the store and begins a
// text record of the kind in the view's editing store, which for kind 55
// keeps the document's character formats and fonts as well. Null when
// nothing could be recorded.
UNDOSTR* edBeginCharStyleUndo(VIEWSTR* view, int32_t kind);
// Notes the view's anchor as the caret the edit left.
void edUndoNoteCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record);
// Grows the saved range by the paragraph before (after) it before an edit
// joins it; 1, or 0 when the paragraph does not border the range or cannot
// be copied.
int32_t edUndoSavePrevPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record);
int32_t edUndoSaveNextPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record);

// A text cut (kind 8): records the paragraphs the selection spans before
// the cut takes them (the store cleared first); the cut calls
// docUndoNoteCutCaret once the caret stands at the seam. Undo puts the
// paragraphs back and offers the redo of the cut (kind 10). Null when
// nothing could be recorded.
UNDOSTR* docUndoTextCut(TEXTSTORESTR* store, VIEWSTR* view);
void docUndoNoteCutCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record);

// Several stores (replace, kind 13; spell check, 15): records the
// paragraphs first to last of the store before an edit changes them. The
// newest record, when it is ours, of the kind and unsealed, grows: by the
// range behind its newest range, or by a new range in front of its list;
// otherwise the store is cleared and a record of one range begins. Null
// when nothing could be recorded. docUndoSelectionText records the view's
// selection that way.
UNDOSTR* edBeginMultiUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind, PARAGRAPHSTR* first,
                           PARAGRAPHSTR* last);
UNDOSTR* edUndoSelectionText(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
// The same for the text of an object that keeps a plain string (slot 0
// the main text of a text effect or circular text, 1 a circular text's
// second text), recorded once a step: a copy of the text as it is now.
UNDOSTR* edUndoObjectText(VIEWSTR* view, int32_t kind, OBJECTSTR* object, int32_t slot);
// Where an object keeps the text of a slot; null for other types and slots.
char16_t** edObjectTextSlot(OBJECTSTR* object, int32_t slot);

// Paragraph formats: records the format of every paragraph from start to
// end (the store cleared first); for Edit Paragraph Style and the outline
// kinds (57, 99 to 102) the document's paragraph-format and paragraph-style
// tables too, since those edits change entries in place. docBeginParaStyleUndo extends the newest
// record when it is ours, unsealed and of kind 57; otherwise it records the
// view's selection under the kind. Null when nothing could be recorded.
UNDOSTR* docUndoParaFormats(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                            int32_t kind);
UNDOSTR* edBeginParaStyleUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);

// Guides: records the guide list of a direction (1 horizontal, 0
// vertical) under the kind (59 to 64): with master 1 the list of the
// page's master record (made when missing), which is where guides dropped
// from the rulers go, else the page's own list. 1, or 0 (nothing recorded).
int32_t edUndoGuides(VIEWSTR* view, int32_t page, int32_t horizontal, int32_t master, int32_t kind);

// Format Section (kind 73): records the section formats of the paragraphs
// from first to last of the view's editing store and the document's
// section-format table before the edit changes them; third and fourth (or
// null) are paragraphs the edit is about to split (the first half keeps
// the paragraph), which undo joins again and redo splits again at the same
// offsets. The story's end paragraph is never split. The store is cleared
// first. Null when nothing could be recorded.
UNDOSTR* docUndoSectionFormats(VIEWSTR* view, PARAGRAPHSTR* first, PARAGRAPHSTR* last, PARAGRAPHSTR* third,
                               PARAGRAPHSTR* fourth);

// Objects. An object list record with room for n objects (the store
// cleared); the caller fills and registers it.
UNDOSTR* docNewObjectListUndo(VIEWSTR* view, int32_t n);
// Records (and registers) the selected objects of the view's current list
// under the kind; with the distances of a move for docUndoSelectionEx.
UNDOSTR* docUndoSelection(VIEWSTR* view, int32_t kind);
UNDOSTR* edUndoSelectionEx(VIEWSTR* view, int32_t kind, int32_t dx, int32_t dy);
// An object step that also set the text-changed marks of a store (Paste
// marks the view's store): the newest record, when it is an object-list
// record of ours, keeps the marks `before` of that store (docStoreMarks,
// as they were before the step), and performing it puts them back, the
// marks it replaces going on with the step it turns into.
void docUndoKeepStoreMarks(TEXTSTORESTR* store, uint32_t before);
// Selects exactly the n objects of the list (page index); the others of the
// view's list are deselected. The count now selected.
int32_t docSelectObjects(VIEWSTR* view, OBJECTSTR* const* objects, int32_t n, int32_t list);
// docUndoObjectCopies and docUndoObjectChain: doc/editservices.h.

// The selected objects of the view's current list. Mode 0 (Copy) puts
// copies of them on the internal clipboard (edit/objclipboard.h), 600
// units right and down, and clears the undo store; mode 1 (Cut) moves them
// onto the clipboard under an undo record of the kind that names them
// (undo takes them back from the clipboard, which keeps copies); mode 2
// deletes them, keeping them in an undo record of the kind (21, 24, 25 or
// 28). After a cut or delete the view edits the main story, its caret at
// the start of the current page's text (or of the nearest earlier page
// holding text), switched off in label documents. 1, or 0 (nothing
// selected, an inline current object, no memory).
int32_t txtDeleteSelectedObjects(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode, int32_t kind);
// Links n objects that are out of every list back into their pages, each
// after the object recorded in front of it (at the head when that is gone),
// from the last to the first, and selects them (the first pasted replaces
// the selection). The count linked.
int32_t txtPasteObjects(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* const* objects,
                        OBJECTSTR* const* previous, const int32_t* pages, const uint8_t* masters,
                        int32_t n);

// Object copies of an object in the text (the view's current object is
// inline): the record keeps a copy of the paragraph that holds it, which
// undo puts in that paragraph's place (and the paragraph taken out becomes
// the record's copy). Null when nothing could be recorded.
UNDOSTR* docUndoInlineObject(VIEWSTR* view, int32_t kind);
int32_t docPerformInlineCopy(int32_t kind, UNDOSTR* record);
// Paragraphs put into a store: the objects their elements name are inline
// in them (holding store and paragraph set). Paragraphs taken out: every
// view lets go of their objects (current object, pending selection, a cell
// selection, a text store inside one, which moves the view to `store`).
void docAdoptInlineObjects(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* inserted, int32_t n);
void edReleaseInlineObjects(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* removed, int32_t n);

// The store and paragraph whose text holds an object inline (searched in
// every story of the document, the object's holding store and paragraph
// set from what is found). 1, or 0 when no paragraph names it.
int32_t docFindInlineHolder(DOCUMENTSTR* document, OBJECTSTR* object, TEXTSTORESTR** store,
                            PARAGRAPHSTR** paragraph);

// Paragraph copies of undo records name the section formats of the
// paragraphs they copy without owning them. docFreeUndoChain frees such a
// chain without releasing them; docSwapUndoSections, after the first n
// paragraphs from `inserted` took the place of the chain `removed`, gives
// the section formats the inserted paragraphs start back to them and frees
// those that only the removed ones started.
void docFreeUndoChain(DOCUMENTSTR* document, PARAGRAPHSTR* chain);
void docSwapUndoSections(DOCUMENTSTR* document, const PARAGRAPHSTR* removed, const PARAGRAPHSTR* inserted, int32_t n);

// Objects copied for undo records (docCloneObjectForUndo) share section
// formats the same way: docFreeUndoObject frees such an object (or the
// original a record took in its place) without releasing them, and
// docSwapObjectSections, once `in` took the place of `out`, gives the
// section formats of `in` back to it and frees those only `out` started.
void docFreeUndoObject(DOCUMENTSTR* document, OBJECTSTR* object);
void docSwapObjectSections(DOCUMENTSTR* document, OBJECTSTR* out, OBJECTSTR* in);

// The text-changed marks (0x4000 of a store's flags, which the file keeps)
// that editing a store sets: the store's own, then, through its owner, the
// mark of the store that holds its frame or table inline, and so on up.
// Bit i is the mark of the i-th store of that chain. docSwapStoreMarks
// gives the chain the marks of *marks and leaves the ones it had there.
uint32_t docStoreMarks(TEXTSTORESTR* store);
void docSwapStoreMarks(TEXTSTORESTR* store, uint32_t* marks);

// Marks every paragraph of every story of the document (main flow, frames
// and table cells of every page and master page) to be broken into lines
// again at the next formatting.
void docRebreakDocument(DOCUMENTSTR* document);

// Aligns every laid-out line of every story of the document in its stretch
// (lines are otherwise aligned when they are first shown or the caret
// finds them). The save does it, so that the file a state writes does not
// depend on which of its lines happened to be shown.
void docAlignDocumentLines(DOCUMENTSTR* document);

// Whether a story of the document holds a paragraph not broken into lines
// yet (as read, or marked to be broken again), which only a formatting of
// the whole document lays out.
bool docTextAwaitsLayout(DOCUMENTSTR* document);

// Puts the view in the tool a performed step belongs to (1 the text tool,
// 5 the object tool), through the document windows when they are there.
void docUndoSwitchTool(VIEWSTR* view, int32_t mode);

// Between the parts of the undo code: registering a record (freed when the
// store refuses it; 1 or 0), the object performers (1 once the record is
// registered again or freed, 0 when nothing was done and the record is
// untouched) and the release of what an object record holds.
int32_t docRegisterUndo(int32_t kind, UNDOSTR* record);
int32_t docPerformObjectList(int32_t kind, UNDOSTR* record);
int32_t docPerformObjectOrder(int32_t kind, UNDOSTR* record);
int32_t docPerformObjectCopies(int32_t kind, UNDOSTR* record);
void docFreeObjectRecord(UNDOSTR* record);
// Inserted rows (kinds 45 and 46; store/undorows.cpp): performed by taking
// the rows out or putting them back; freeing frees rows it holds.
int32_t docPerformTableRows(int32_t kind, UNDOSTR* record);
void docFreeTableRowsRecord(UNDOSTR* record);
// Group steps (kinds 85 to 88): performed by grouping or ungrouping again
// (canvas/groups.h); freeing frees the group a step of kind 86 or 87 keeps.
int32_t docPerformGroup(int32_t kind, UNDOSTR* record);
void docFreeGroupRecord(UNDOSTR* record);
// Whether a store is the document's main flow or the text of an object in
// one of its page or master-page lists (found by comparing pointers). 1 or 0.
int32_t docStoreInDocument(DOCUMENTSTR* document, const TEXTSTORESTR* store);

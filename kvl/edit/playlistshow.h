// Playlist fields in designs: switching a whole document between playlist
// values and playlist field codes, the edit records that keep what each
// switch replaced (undo kinds 115 and 116), and the storing of a playlist
// in the document with its undo data.
//
// In code form every playlist field shows its name in braces; in value
// form the playlist bound to the object's design row (the sample playlist
// for a row without one) replaces every field by its value, repeating the
// track rows once per track. The first switch to values keeps the code
// form of every text it changes in the object's saved slot (a text frame's
// second chain, a table's second grid, the second string of a text effect
// or circular text, a row field's second value); switching back puts the
// saved form back exactly. Each switch records one edit record whose
// entries hold the texts it replaced, so that undo and redo replay it.
#pragma once

#include <cstdint>

#include "data/playlist.h"
#include "doc/editservices.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct PARAGRAPHSTR;
struct PLSECTIONSTR;

// Undo kinds of a switch: applied (115, "&Undo Edit Playlist") and undone
// (116, "&Redo Edit Playlist").
enum : int32_t { PL_UNDO_EDIT = 115, PL_REDO_EDIT = 116 };

// What an entry keeps: a paragraph chain of a text holder, a string, a
// table grid.
enum : int32_t { PLE_CHAIN = 0, PLE_STRING = 1, PLE_GRID = 2 };
// What the switch did to the holder: codes restored, values shown for the
// first time (the code form went to the saved slot), values shown again.
enum : int32_t { PLE_CODES = 0, PLE_FIRST = 1, PLE_AGAIN = 2 };
// Texts a rewrite of a design's playlist objects replaced after the switch
// (other columns, another kind): a page object's pair of texts (a text
// frame's two chains, a text effect's or circular text's two strings) and
// a design row field's two values. Their entries keep the pair (state:
// PLE_KEPT_CHAINS or PLE_KEPT_STRINGS), which undo and redo exchange with
// what the holder has; the switch's own replay passes over them.
enum : int32_t { PLE_SWAP_OBJECT = 3, PLE_SWAP_FIELD = 4 };
enum : int32_t { PLE_KEPT_CHAINS = 0, PLE_KEPT_STRINGS = 1 };

struct PLEDITENTRY {
  int32_t kind;   // PLE_CHAIN, PLE_STRING, PLE_GRID
  int32_t state;  // PLE_CODES, PLE_FIRST, PLE_AGAIN
  void* object;   // the chain slot, the string slot or the table object
  void* kept;     // the text kept (null when none)
};

// Record states: new, applied (performing it undoes), undone (performing
// it redoes).
enum : int32_t { PLEDIT_NEW = 0, PLEDIT_APPLIED = 1, PLEDIT_UNDONE = 2 };

// Blocks of a layout whose design rows a stored playlist's undo covers
// (the layout set's block limit).
enum : int32_t { kPlLinkedBlocks = 25 };

// The edit record. Its head is the head of every undo record of the
// document store (UNDOSTR: document, view, sealed, marks), so that the
// undo store can hold, seal, clear and free it like its own.
struct PLEDITSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  int32_t sealed;
  uint32_t storeMarks;
  int32_t state;       // PLEDIT_*
  int32_t savedShown;  // the document's values-shown flag to exchange
  int32_t position;    // next entry to replay
  int32_t count;
  int32_t capacity;
  PLEDITENTRY* entries;
  // A playlist stored with the switch (plStoreDocumentPlaylist).
  int32_t storesPlaylist;   // 1 when the fields below are used
  PLAYLISTSTR displaced;    // the sections the store replaced (or put back)
  int32_t index;            // the playlist's index in the document's array
  int32_t playlistCount;    // the array's count to exchange
  int32_t layout, block, design;  // the design row bound by the store (-1 none)
  int32_t previousIndex;    // that row's playlist index to exchange
  uint16_t previousChanged; // that row's playlist-changed bit to exchange
  int32_t previousColumns[3];  // that row's playlist columns per kind to exchange
  int32_t previousKind;        // and the kind they were last applied for
  // The rows of the same design on the layout's other blocks: linked
  // blocks are bound to the same playlist and follow its kind, so their
  // playlist index, columns and applied kind are exchanged too (kept 1 for
  // a block with that row).
  struct LinkedRow {
    int32_t kept;
    int32_t playlist;
    int32_t columns[3];
    int32_t kind;
  } linked[kPlLinkedBlocks];
  // Rows of any layout that showed the same playlist as the bound row and
  // were bound with it (plBindRowsSharing): where each is and what it
  // showed, to exchange.
  struct SharedRow {
    int32_t layout, block, design;
    LinkedRow kept;
  };
  SharedRow* shared;
  int32_t sharedCount;
};

// A zeroed block of size bytes whose first two fields are the view's
// document and the view; null when memory runs out.
void* plAllocUndoRecord(VIEWSTR* view, int32_t size);

// Switches the whole document (showCodes 0 shows values, 1 shows codes);
// record null makes a new edit record, a given record is replayed (undo
// and redo). The record goes to the undo store as kind 115 or 116 and the
// document is marked changed. 1; 0 when the record cannot be made (nothing
// changed) or a page object's step ran out of memory (what changed stays,
// no undo step).
int32_t edShowPlaylistFields(VIEWSTR* view, int32_t showCodes, PLEDITSTR* record);
// Whether an object of the document's pages or design rows keeps a code
// form beside the values it shows: a document saved while it showed
// playlist values holds them, one saved in its code form none.
bool plDocumentKeepsCodeForms(const DOCUMENTSTR* d);

// The holder steps. Each answers 0 only when memory runs out. Sections
// null (plApplyPlaylistToObject) means the playlist of the object's design
// row, the sample playlist for a row without one.
int32_t plApplyPlaylistToObject(VIEWSTR* view, OBJECTSTR* object, PLSECTIONSTR* sections, int32_t count,
                                int32_t showCodes, PLEDITSTR* record);
// A paragraph chain in *holder with its saved code form in *saved; store
// (null for a design row's field) is laid out again after a change. With
// always, the chain is kept and processed even without playlist fields.
int32_t plApplyPlaylistToTextFrame(VIEWSTR* view, TEXTSTORESTR* store, PARAGRAPHSTR** holder, PARAGRAPHSTR** saved,
                                   PLSECTIONSTR* sections, int32_t count, int32_t showCodes, PLEDITSTR* record,
                                   int32_t always);
int32_t plApplyPlaylistToTable(VIEWSTR* view, OBJECTSTR* table, PLSECTIONSTR* sections, int32_t count,
                               int32_t showCodes, PLEDITSTR* record);
int32_t plApplyPlaylistToTextEffect(VIEWSTR* view, OBJECTSTR* effect, PLSECTIONSTR* sections, int32_t count,
                                    int32_t showCodes, PLEDITSTR* record);
int32_t plApplyPlaylistToCircularText(VIEWSTR* view, OBJECTSTR* object, PLSECTIONSTR* sections, int32_t count,
                                      int32_t showCodes, PLEDITSTR* record, int32_t always);
// A plain string with short playlist codes in *text, its code form kept in
// *saved. testOnly answers 1 at the first playlist code and changes
// nothing; repeat repeats the string once per table row (copies joined by
// a line break, unit 5); copyFirst works on a fresh copy of the saved
// string.
int32_t edApplyPlaylistToText(VIEWSTR* view, GXSTR* text, GXSTR* saved, PLSECTIONSTR* sections, int32_t count,
                              int32_t showCodes, int32_t testOnly, PLEDITSTR* record, int32_t repeat,
                              int32_t copyFirst);

// plConfirmShowFields (the question before a playlist field goes into a
// document that shows values) and plSetFieldOptions: text/fieldinsert.h.

// Perform and free steps of undo kinds 115 and 116. plUndoEdit answers 1
// once the record is in the undo store again (or freed when it could not
// go back). plFreeEditRecord frees what the record holds, not the record.
int32_t plUndoEdit(VIEWSTR* view, PLEDITSTR* record);
void plFreeEditRecord(PLEDITSTR* record);

// A text frame, text effect or circular text whose texts the caller is
// about to replace: its two texts move into the record (the holder's slots
// are left empty for the new texts) and come back with the undo. 1; 0,
// nothing taken, when the object holds no such texts or memory runs out.
int32_t plKeepReplacedTexts(PLEDITSTR* record, OBJECTSTR* object);
// The same for a design row field of text (its chains) or plain kind (its
// strings).
struct MFFIELDSTR;
int32_t plKeepReplacedField(PLEDITSTR* record, MFFIELDSTR* field);

// The update nesting count: while above 0 (a design generation runs) the
// texts changed are not laid out again. Both answer the new count.
int32_t plNestUpdate();
int32_t plUnnestUpdate();
// The section the first playlist field of the paragraph resolves to (any:
// also header fields, else row fields only), its option byte in *options;
// -1 when none resolves.
int32_t plFindFieldSection(PARAGRAPHSTR* paragraph, PLSECTIONSTR* sections, int32_t count, int32_t any,
                           int32_t* options);

// Stores a playlist in the document: index -1 appends a slot, an index
// inside the array replaces that entry (its old sections move into the
// record, or are freed without one). Without copy the caller's sections
// are taken over. design names the design row of the view's current layout
// and block that the caller binds to the playlist (-1 none), previousIndex
// the index that row showed before. With record, an edit record is made
// first that keeps what the store replaced (its undo is plUndoStore). The
// index used, -1 on failure (sections taken over are then freed).
int32_t plStoreDocumentPlaylist(VIEWSTR* view, PLAYLISTSTR* playlist, int32_t index, int32_t design,
                                int32_t previousIndex, int32_t copy, PLEDITSTR** record);
PLEDITSTR* plAllocStoreRecord(VIEWSTR* view);
// Exchanges what the record keeps with the document (undo and redo alike).
void plUndoStore(VIEWSTR* view, PLEDITSTR* record);
// Binds to playlist index every design row of every layout of the
// document that still shows playlist previous (rows without a playlist
// share the sample, so -1 binds every such row), keeping each in the
// record, when given, for its undo. The number of rows bound, -1 when the
// record cannot keep them (nothing is bound then).
int32_t plBindRowsSharing(DOCUMENTSTR* document, int32_t previous, int32_t index, PLEDITSTR* record);

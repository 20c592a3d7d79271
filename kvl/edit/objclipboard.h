// The program's internal clipboard (one for every document) and the object
// side of Cut, Copy and Paste: selected objects taken into it (moved out of
// their page for Cut, copied for Copy) and pasted again as copies.
#pragma once

#include <cstdint>

#include "doc/clipboard.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct GXOLEOBJECT;

// The internal clipboard.
CLIPBOARDSTR* txtInternalClipboard();

// The objects the clipboard holds (kind 3 or 4) and their count; null and
// 0 for any other content.
OBJECTSTR** txtClipboardObjects(CLIPBOARDSTR* clipboard, int32_t* count);

// Arrays of objects the clipboard holds come from the global heap
// (vmAlloc): they may outlive the document's pools.
// Copies of count objects of `source` made in `target` (txtCloneObject),
// in a new array; null, with nothing left over, when any copy fails (or
// there is nothing to copy).
OBJECTSTR** txtCloneObjectArray(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* const* objects, int32_t count);
// Frees each object of the array (null entries skipped) and the array.
void txtFreeObjectArray(DOCUMENTSTR* document, OBJECTSTR** objects, int32_t count);

// Bounds (left, top, right, bottom) around no object yet, and grown by an
// object's rectangle.
void txtEmptyBounds(int32_t bounds[4]);
void txtGrowBounds(int32_t bounds[4], const OBJECTSTR* object);
// Takes one object of the view's page for the clipboard. Cut: the object
// itself leaves its page (bound to the view's design while it is away,
// let go of as the view's current object, deselected, the text around it
// flowing again). Copy: a copy of it in the same document, never inline,
// 600 units right and down. The design flag of a playlist frame (bit 1)
// does not travel with it, and the bounds grow by its rectangle. The
// object taken, or null when no copy could be made.
OBJECTSTR* txtTakeObjectForClipboard(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t cut,
                                     int32_t bounds[4]);

// Pastes copies of the clipboard's objects in front of a page's objects
// and selects them; the paste is recorded under undo kind 23. Page -1:
// where they stood in the window when they were taken (a place outside
// the window goes to its top left), on the page under that place, kept
// inside the page's allowed range; a given page: where they were. 1, or 0
// (no objects on the clipboard, a bad page, or no copy could be made).
int32_t txtGetPasteOrigin(DOCUMENTSTR* document, VIEWSTR* view, int32_t page);
// Pastes one object into a page after `after` (null: at the head of the
// list) and selects it (`replace`: in place of the view's selection, else
// added to it). With `clone` a copy of the object (one of the clipboard's
// source document) is pasted and the object stays the clipboard's; the
// copy does not count as made by an adaptive design. The object becomes a
// free object moved by dx, dy; the adaptive designs may refuse it; a
// group's members take the group's design identifiers. With `master` an
// object of a master list (flag 0x40) goes into the page's master list.
// The text around it flows again. The object pasted, or null (a bad page,
// no copy, refused, not linked: a copy made here is freed, an object
// given stays the caller's).
OBJECTSTR* txtPasteObject(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, OBJECTSTR* after, int32_t page,
                          int64_t dx, int64_t dy, int32_t clone, int32_t master, int32_t replace);
// Links objects of the document (on no page) in front of a page's objects
// in their order, selects them and records the paste (undo kind 23). With
// `master`, objects that came from a master list (flag 0x40) go in front
// of the page's master objects instead; without it they lose the flag. 1,
// or 0 with nothing linked (a bad page).
int32_t txtLinkPastedObjects(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, OBJECTSTR* const* objects,
                             int32_t n, int32_t master = 0);
// An OLE object taken from the system clipboard, pasted: held in a record
// of its own extent (at (1200, 1200), margins of 120) that the internal
// clipboard takes as its one object from this document, then pasted from
// there as txtGetPasteOrigin pastes (undo kind 23). The object becomes the
// record's (freed with it when the record cannot be made). 1, or 0 with
// nothing pasted.
int32_t txtPasteOleObject(DOCUMENTSTR* document, VIEWSTR* view, GXOLEOBJECT* object);
// Paste of the OLE object the system clipboard offers (outside text
// editing).
int32_t viewPasteOle(VIEWSTR* view, int32_t pasteFlags);
// The same while text is edited: the object is not put into the text,
// nothing changes (0). An OLE object goes into text at the caret as the
// inline object of copied text (txtPasteText) or as the clipboard's own
// object (txtPasteObjectInline).
int32_t viewPasteOleInText(VIEWSTR* view);
// Adaptive designs (filled by mfInstallDocServices): a pasted copy is
// bound to the design row, label block and layout the view shows; non-zero
// when it cannot be placed there (the copy is dropped). Null: copies keep
// the identifiers of their originals.
inline int32_t (*txtRebindPastedObject)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object) = nullptr;
// Adaptive designs (filled by mfInstallDocServices): an object cut or
// deleted from a page is bound to the design row, block and layout the
// view shows while it is away (undo gives it back its own identifiers).
// Null: it keeps its identifiers.
inline int32_t (*txtBindTakenObject)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object) = nullptr;
// Moves an object by dx, dy (clamped to 32 bits); a group with its content
// origin and every member, however deep.
void txtShiftObject(OBJECTSTR* object, int64_t dx, int64_t dy);
// The last page whose top lies at or above the window's top plus y (the
// first page when none).
int32_t txtPageAtWindowY(VIEWSTR* view, int32_t y);
// Remembers where the clipboard's bounds stand in the view's window
// (relative to its top left, the page's top counted in).
void txtNoteWindowPlace(VIEWSTR* view);
// Puts an object (a copy of the clipboard's one when null) into the text
// at the caret: a table's cells into the table of the caret's cell, a
// table elsewhere as a new table at the caret, any other object inline.
// 1, or 0 (a copy made here is freed).
int32_t txtPasteObjectInline(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);

// The document is about to be closed or written: clipboard content that
// lives in its pools is copied into a scratch document of the clipboard's
// own (made with the document's formats, no window, never laid out), which
// lives until the content is replaced. Content that cannot be copied
// leaves the clipboard. Nothing happens for content of another document.
void txtDetachClipboard(DOCUMENTSTR* document);
// The clipboard's scratch document for content of `source`: a new
// document with new-document defaults, no window and no accelerators,
// never queued for layout, holding the source's format tables
// (txtCopyFormatTables; the copy that fills it maps the colours). Null
// when no document can be made or the tables cannot be copied.
DOCUMENTSTR* txtNewScratchDocument(DOCUMENTSTR* source);
// Frees a scratch document (the clipboard's content freed first).
void txtFreeScratchDocument(DOCUMENTSTR* document);

// Cut (mode 1), Copy (0) and Delete (2) of the view's selection: with an
// object tool (or the text tool holding its object as a whole) the
// selected objects (undo kind 21 Cut, 25 Delete Object); in a text tool
// with a cell range the cells (edit/tablecells.h). 1, or 0 when nothing
// was taken (nothing selected, or a text range: the text clipboard is not
// built).
int32_t txtCutCopyCommand(VIEWSTR* view, int32_t mode);
// Paste: objects on the clipboard are pasted as copies on the view's page
// and the view goes to the object tool; cells are pasted into the table
// whose cell holds the caret (the paste-mode question asked). The
// document, the view's store and its current grid are marked changed
// also when nothing was pasted. 1, or 0 when nothing was pasted.
int32_t txtPasteCommand(VIEWSTR* view, int32_t flags);

// The clipboard's content goes onto the system clipboard for the frame
// window: the private format "BCDXLDOC" (its descriptor, below) and the
// formats announced for rendering on demand (first: 1 text, 8 the picture
// of the one object put at once; single: 8 the picture of a text's single
// object put at once). Without a frame window (a program without windows)
// the announced formats are rendered at once. 1, or 0 when the system
// clipboard could not be opened.
int32_t txtPublishClipboard(VIEWSTR* view, uint32_t first, uint32_t single);
// Whether the format is on the system clipboard and the content is this
// program's: its owner is one of the program's windows (or none was left
// by a program without windows), and for the private format its
// descriptor names this process and the clipboard's present content.
int32_t txtClipboardIsOwn(uint32_t format);
// The private format's number.
uint32_t txtPrivateClipboardFormat();

// The descriptor the private format carries: what the designer's
// clipboard held when it was published, little-endian:
//   0 u32 magic "KVCB"; 4 u16 version (1); 6 u16 kind; 8 u32 process id;
//   12 u32 the clipboard's generation; 16 i32 count; 20 four i32 bounds;
//   36 i32 window x; 40 i32 window y (44 bytes; a longer one is refused).
// Data of the format from another process or version is outside data:
// txtReadClipboardDescriptor checks every field against the bytes given.
struct CLIPDESCSTR {
  uint16_t version;
  uint16_t kind;
  uint32_t process;
  uint32_t generation;
  int32_t count;
  int32_t bounds[4];
  int32_t windowX, windowY;
};
enum : uint32_t { CLIPDESC_BYTES = 44, CLIPDESC_MAX_OBJECTS = 1000000 };
void txtWriteClipboardDescriptor(const CLIPDESCSTR* descriptor, uint8_t out[CLIPDESC_BYTES]);
// 1 when the bytes are a sound descriptor (magic, version 1, exact size, a
// kind from 1 to 5 with a count that fits it, ordered bounds), else 0.
int32_t txtReadClipboardDescriptor(const uint8_t* bytes, uint32_t size, CLIPDESCSTR* out);

// Text on the clipboard.
struct TEXTSTORESTR;
struct PARAGRAPHSTR;
struct TEXTPOSSTR;
// Cut (1) or Copy (0) of the view's text range: the text goes to the
// clipboard as a chain and onto the system clipboard as text; a cut is one
// undo step (Cut). 1, or 0 without a range.
int32_t txtCutCopyTextCommand(VIEWSTR* view, int32_t cut);
// Takes the view's text range into the clipboard as a chain of text
// (kind 2) of the view's document; a cut takes the range out of the store
// (the caret at the seam, the text laid out again from there). 1, or 0
// without a range or when it cannot be copied (the clipboard keeps what
// it held; nothing is cut).
int32_t txtCutCopyText(VIEWSTR* view, int32_t cut, CLIPBOARDSTR* clipboard);
// Every paragraph of the chain takes the paragraph format of the caret's
// paragraph.
void txtChainTakeCaretFormat(VIEWSTR* view, PARAGRAPHSTR* chain);
// The range between two ordered positions of a store as a chain of its
// own in the store's document: its first paragraph starts with the format
// changes in effect at the first position. The store is not changed.
PARAGRAPHSTR* txtExtractTextRange(TEXTSTORESTR* store, const TEXTPOSSTR* first, const TEXTPOSSTR* second);
// The single inline object of a chain of one paragraph holding nothing
// else but format changes (kind: 8 a picture, else 0); null otherwise.
OBJECTSTR* txtChainSingleObject(DOCUMENTSTR* document, const PARAGRAPHSTR* chain, int32_t* kind);
// Paste flags of txtPasteText.
enum : int32_t { TXTPASTE_NO_FINAL = 4 };
// Inserts a chain at the caret of the store (a selected range replaced):
// the chain given (this document's own, or copied from `source`), else
// the main story of `source`, else the clipboard's text (another
// program's text taken first when the clipboard is not the program's).
// With an undo kind (>= 0) the paste is one undo step of that kind. 1, or
// 0 when there was nothing to paste or it failed.
int32_t txtPasteText(TEXTSTORESTR* store, VIEWSTR* view, DOCUMENTSTR* source, PARAGRAPHSTR* chain, int32_t flags,
                     int32_t undoKind);
// Splits the store at the position and puts the chain in, joining both
// seams; end: the position behind the inserted text. 1, or 0 (the chain is
// freed when the split fails).
int32_t txtSpliceChainAt(TEXTSTORESTR* store, const TEXTPOSSTR* position, TEXTPOSSTR* end, PARAGRAPHSTR* chain);
// Reads the system clipboard's text into the clipboard as kind 1: one
// paragraph per line ended by CR or CR LF; a lone LF stays a line break
// inside its paragraph; control units other than tab and LF are left out;
// a line longer than a paragraph holds goes on in the next one. 1, or 0
// when there is no text.
int32_t txtTakeSystemClipboardText(HWND window, DOCUMENTSTR* document);

// Cut (mode 1) or Delete (mode 2, one undo step of the kind) of an inline
// object as the text that holds it: the line of its paragraph that shows
// it, from the line's start to its end. An inline table is left alone. 1,
// or 0.
int32_t txtCutInlineObject(VIEWSTR* view, OBJECTSTR* object, int32_t undoKind, int32_t mode);
// The rectangle of a grid from its rows and cells. 1, or 0 for an empty
// grid.
struct TABLEGRIDSTR;
int32_t txtTableGridBounds(const TABLEGRIDSTR* grid, RECT* out);
// Pastes the clipboard's table grid at the caret of the main story as a
// new table. 1, or 0.
int32_t txtPasteTableGrid(VIEWSTR* view);
// Pastes the single inline object of the clipboard's text as a free
// object at the top left of the visible part of the page. 1, or 0.
int32_t txtPasteSingleObjectFree(VIEWSTR* view);

// Rendering on demand: the frame answers the system's requests (messages
// 773 and 774) with this. Renders an announced format (0: every one) of
// the designer's clipboard: text as plain text, the picture of one picture
// object (alone, or a text's single object). open: the caller has not
// opened the system clipboard. 1 when something was rendered.
int32_t txtRenderClipboardFormat(uint32_t format, int32_t open);
// A picture (bitmap or device-independent bitmap; selector 0 either) on the
// system clipboard becomes a new picture object on the designer's
// clipboard, in a temporary file of the designer's. A picture that cannot
// be taken shows an error box and leaves the clipboard as it was. 1, or 0.
int32_t txtPastePictureFromClipboard(DOCUMENTSTR* document, VIEWSTR* view, int32_t selector);

// The editing layer's services that the engines and the store call as they
// edit: the undo steps the editing primitives record, the cell deletion of
// the object clipboard and the playlist display switch.
//
// The editing layer (kvl/edit) stands above the engines and the store, which
// record their steps through these seams: each name calls through the table
// docEditServices, which edInstallDocServices (edit/editservices.cpp) fills
// at start-up; every program that links the whole designer (kvlcore) runs it
// before main (kvl/services.cpp). A tool that links only the store and what
// lies below edits nothing, leaves the table empty, and each call gives its
// quiet answer: no step recorded (null or 0, which the callers take as "the
// edit goes on without undo" or "the change must not be made" as they
// already do when memory runs out), nothing switched, no cell deleted.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;
struct PLEDITSTR;
struct PLSECTIONSTR;
struct TABLEGRIDSTR;
struct TEXTSTORESTR;
struct UNDOSTR;
struct VIEWSTR;

struct DOCEDITSERVICES {
  UNDOSTR* (*beginTextUndo)(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
  void (*undoNoteCaret)(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record);
  int32_t (*undoSavePrevPara)(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record);
  int32_t (*undoSaveNextPara)(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record);
  void (*releaseInlineObjects)(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* removed, int32_t n);
  UNDOSTR* (*beginCharStyleUndo)(VIEWSTR* view, int32_t kind);
  UNDOSTR* (*beginParaStyleUndo)(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
  UNDOSTR* (*undoSelectionText)(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
  UNDOSTR* (*beginMultiUndo)(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind, PARAGRAPHSTR* first,
                             PARAGRAPHSTR* last);
  UNDOSTR* (*undoObjectText)(VIEWSTR* view, int32_t kind, OBJECTSTR* object, int32_t slot);
  char16_t** (*objectTextSlot)(OBJECTSTR* object, int32_t slot);
  int32_t (*undoObjectCopies)(VIEWSTR* view, int32_t kind);
  int32_t (*undoObjectChain)(VIEWSTR* view, int32_t kind, int32_t page, int32_t master);
  UNDOSTR* (*undoSelectionEx)(VIEWSTR* view, int32_t kind, int32_t dx, int32_t dy);
  int32_t (*undoGuides)(VIEWSTR* view, int32_t page, int32_t horizontal, int32_t master, int32_t kind);
  int32_t (*undoGroupStep)(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page, OBJECTSTR* const* entries,
                           int32_t count);
  int32_t (*undoTableRows)(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count);
  void (*sealUndo)();
  void (*clearUndoOfDocument)(DOCUMENTSTR* document);
  int32_t (*deleteCells)(VIEWSTR* view);
  int32_t (*showPlaylistFields)(VIEWSTR* view, int32_t showCodes, PLEDITSTR* record);
  int32_t (*applyPlaylistToText)(VIEWSTR* view, GXSTR* text, GXSTR* saved, PLSECTIONSTR* sections, int32_t count,
                                 int32_t showCodes, int32_t testOnly, PLEDITSTR* record, int32_t repeat,
                                 int32_t copyFirst);
};

inline DOCEDITSERVICES docEditServices{};

// Undo of text (edit/undo.cpp), for the editing primitives (text, and the
// inserts of objects and fields): a typing or deletion step begun or
// continued (null: nothing recorded, no edit), the caret the edit left noted
// in it, and the paragraph before or after the recorded range added before a
// join takes it (1, or 0 when it does not border the range or cannot be
// copied).
inline UNDOSTR* docBeginTextUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  return docEditServices.beginTextUndo ? docEditServices.beginTextUndo(store, view, kind) : nullptr;
}
inline void docUndoNoteCaret(TEXTSTORESTR* store, VIEWSTR* view, UNDOSTR* record) {
  if (docEditServices.undoNoteCaret) docEditServices.undoNoteCaret(store, view, record);
}
inline int32_t docUndoSavePrevPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record) {
  return docEditServices.undoSavePrevPara ? docEditServices.undoSavePrevPara(store, paragraph, record) : 0;
}
inline int32_t docUndoSaveNextPara(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, UNDOSTR* record) {
  return docEditServices.undoSaveNextPara ? docEditServices.undoSaveNextPara(store, paragraph, record) : 0;
}
// Every view lets go of the inline objects of the first n paragraphs of
// `removed`, which leave the store (without views nothing holds them).
inline void docReleaseInlineObjects(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* removed, int32_t n) {
  if (docEditServices.releaseInlineObjects) docEditServices.releaseInlineObjects(document, store, removed, n);
}

// Undo of formatting (edit/undo.cpp): the undo steps of a character change
// (the selection's paragraphs) and of a paragraph change (their paragraph
// formats).
inline UNDOSTR* docBeginCharStyleUndo(VIEWSTR* view, int32_t kind) {
  return docEditServices.beginCharStyleUndo ? docEditServices.beginCharStyleUndo(view, kind) : nullptr;
}
inline UNDOSTR* docBeginParaStyleUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  return docEditServices.beginParaStyleUndo ? docEditServices.beginParaStyleUndo(store, view, kind) : nullptr;
}
// The paragraphs of the view's selection recorded under a kind that spans
// several stores (13 Replace): the newest unsealed record of the kind
// grows, else a new one begins. Null when nothing could be recorded.
inline UNDOSTR* docUndoSelectionText(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind) {
  return docEditServices.undoSelectionText ? docEditServices.undoSelectionText(store, view, kind) : nullptr;
}
// The same for the paragraphs first to last of a store.
inline UNDOSTR* docBeginMultiUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind, PARAGRAPHSTR* first,
                                  PARAGRAPHSTR* last) {
  return docEditServices.beginMultiUndo ? docEditServices.beginMultiUndo(store, view, kind, first, last) : nullptr;
}
// The same for the text of an object that keeps a plain string (slot 0
// the main text of a text effect or circular text, 1 a circular text's
// second text), and where an object keeps that text (null: none).
inline UNDOSTR* docUndoObjectText(VIEWSTR* view, int32_t kind, OBJECTSTR* object, int32_t slot) {
  return docEditServices.undoObjectText ? docEditServices.undoObjectText(view, kind, object, slot) : nullptr;
}
inline char16_t** docObjectTextSlot(OBJECTSTR* object, int32_t slot) {
  return docEditServices.objectTextSlot ? docEditServices.objectTextSlot(object, slot) : nullptr;
}

// Undo of objects (edit/undoobjects.cpp). docUndoObjectCopies answers 1
// when the record of the selected objects' copies was taken, 0 when it
// could not be (the change must not be made); docUndoObjectChain 1 when
// the order of the chain (a page's own list, or with master the
// master-page list of the view's current object) was recorded, else 0.
inline int32_t docUndoObjectCopies(VIEWSTR* view, int32_t kind) {
  return docEditServices.undoObjectCopies ? docEditServices.undoObjectCopies(view, kind) : 0;
}
inline int32_t docUndoObjectChain(VIEWSTR* view, int32_t kind, int32_t page, int32_t master) {
  return docEditServices.undoObjectChain ? docEditServices.undoObjectChain(view, kind, page, master) : 0;
}
// The selected objects of the view's list with the offset of a move (kinds
// 29 and 30), and a guide list before a guide edit (kinds 59-64; master 1
// the list of the page's master record, 0 the page's own; edit/undo.cpp):
// the record, or null / 0 when it could not be taken (the change must not
// be made).
inline UNDOSTR* docUndoSelectionEx(VIEWSTR* view, int32_t kind, int32_t dx, int32_t dy) {
  return docEditServices.undoSelectionEx ? docEditServices.undoSelectionEx(view, kind, dx, dy) : nullptr;
}
inline int32_t docUndoGuides(VIEWSTR* view, int32_t page, int32_t horizontal, int32_t master, int32_t kind) {
  return docEditServices.undoGuides ? docEditServices.undoGuides(view, page, horizontal, master, kind) : 0;
}
// The record of a grouping or ungrouping step: the group, its page and the
// objects the step puts back (for a grouping the object in front of each
// member, for an ungrouping the members); kinds 86 and 87 keep the group,
// which is out of every list, and free it with the step. 1, or 0 when no
// step could be recorded (the change stays, without undo).
inline int32_t docUndoGroupStep(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page,
                                OBJECTSTR* const* entries, int32_t count) {
  return docEditServices.undoGroupStep ? docEditServices.undoGroupStep(view, kind, group, page, entries, count) : 0;
}
// The undo step of rows inserted into a grid of a table (kind 45,
// edit/undorows.cpp): it notes only where count rows go before row at, so
// that it costs the same for any size of table; made before the rows go
// in. 1 or 0.
inline int32_t docUndoTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count) {
  return docEditServices.undoTableRows ? docEditServices.undoTableRows(view, table, grid, at, count) : 0;
}
// The newest step sealed: the next edit begins a step of its own.
inline void docSealUndo() {
  if (docEditServices.sealUndo) docEditServices.sealUndo();
}
// Every undo record of the document removed (a document that closes or is
// freed, a design undo step applied): undo records hold paragraphs and
// objects of the document and point into its stores.
inline void docClearUndoOfDocument(DOCUMENTSTR* document) {
  if (docEditServices.clearUndoOfDocument) docEditServices.clearUndoOfDocument(document);
}

// The object clipboard (edit/objclipboard.cpp): the cells of the view's
// cell range deleted, as the Delete key deletes them (a free table selected
// whole goes as an object); 1 done, 0 without a cell range or when its undo
// step cannot be recorded.
inline int32_t docDeleteCells(VIEWSTR* view) {
  return docEditServices.deleteCells ? docEditServices.deleteCells(view) : 0;
}

// The playlist display switch (edit/playlistshow.cpp): the whole document
// switched between playlist values (showCodes 0) and playlist field codes
// (1); record null records a new undo step. 1 done.
inline int32_t plShowPlaylistFields(VIEWSTR* view, int32_t showCodes, PLEDITSTR* record) {
  return docEditServices.showPlaylistFields ? docEditServices.showPlaylistFields(view, showCodes, record) : 0;
}
// Whether a text in short codes holds a playlist field, and with testOnly
// clear the text switched (edit/playlistshow.cpp has the rules).
inline int32_t plApplyPlaylistToText(VIEWSTR* view, GXSTR* text, GXSTR* saved, PLSECTIONSTR* sections, int32_t count,
                                     int32_t showCodes, int32_t testOnly, PLEDITSTR* record, int32_t repeat,
                                     int32_t copyFirst) {
  return docEditServices.applyPlaylistToText
             ? docEditServices.applyPlaylistToText(view, text, saved, sections, count, showCodes, testOnly, record,
                                                   repeat, copyFirst)
             : 0;
}

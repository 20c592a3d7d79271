// Services of the document store that the text engine's formatting
// commands call (a lower subsystem calling the store, as for the services
// of doc/services.h; docs/architecture.md lists them with the others).
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct CHARFMTSTR;
struct TEXTSTORESTR;
struct UNDOSTR;
struct VIEWSTR;

// Document store (store/charstyles.cpp): a character change record
// applied to a copy of format `index` and interned (the new index, -1 on
// failure); a character style found by name (-1 none); for the paragraph
// style propagation, the fields of a format equal to a style's old format
// taking its new one, and a source applied to a format except the fields
// of a difference mask, sizes scaled by percent.
int32_t dlgApplyCharChange(DOCUMENTSTR* document, const CHARFMTSTR* summary, int32_t index);
int32_t dlgFindCharStyle(DOCUMENTSTR* document, const char16_t* name);
void dlgCarryCharStyleChange(const CHARFMTSTR* oldFormat, const CHARFMTSTR* newFormat, CHARFMTSTR* format);
void dlgApplyCharFormatMasked(const CHARFMTSTR* source, CHARFMTSTR* destination, uint32_t mask, int32_t percent);

// Document store (store/undo.cpp): the undo steps of a character change
// (the selection's paragraphs), of a paragraph change (their paragraph
// formats) and of an object change (object copies; 1 or 0); the newest
// step sealed.
UNDOSTR* docBeginCharStyleUndo(VIEWSTR* view, int32_t kind);
UNDOSTR* docBeginParaStyleUndo(TEXTSTORESTR* store, VIEWSTR* view, int32_t kind);
int32_t docUndoObjectCopies(VIEWSTR* view, int32_t kind);
void docSealUndo();

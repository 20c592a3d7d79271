// The editing layer's side of the seams of doc/editservices.h: the table
// filled at start-up, and the services defined here that no header of
// their own declares (the others: edit/undo.h, edit/playlistshow.h).
#pragma once

#include <cstdint>

#include "doc/editservices.h"

// Fills docEditServices with the editing layer's services (kvl/services.cpp
// runs it before main in every program that links the whole designer).
void edInstallDocServices();

// edit/undoobjects.cpp.
int32_t edUndoObjectCopies(VIEWSTR* view, int32_t kind);
int32_t edUndoObjectChain(VIEWSTR* view, int32_t kind, int32_t page, int32_t master);
int32_t edUndoGroupStep(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page, OBJECTSTR* const* entries,
                        int32_t count);
// edit/undorows.cpp.
int32_t edUndoTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count);
// edit/undo.cpp.
void edClearUndoOfDocument(DOCUMENTSTR* document);
// edit/objclipboard.cpp.
int32_t edDeleteCells(VIEWSTR* view);

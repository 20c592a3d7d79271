// Services of the subsystems above the canvas that its text effects call
// (the canvas may include only the model's headers for them).
#pragma once

#include <cstdint>

#include "doc/editservices.h"
#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct MRGCODEREPORT;
struct GXPOOL;

// Merge data (data/fieldcodes.h), for the canvas's field expansion: the
// text with its codes expanded, a new block or null.
GXCHAR* mrgFormatFieldText(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, const GXCHAR* replacement,
                           MRGCODEREPORT* report, int32_t namedInput, int32_t codesForm);
// Merge data (data/fieldcodes.h), for the text effect dialog: a text's
// named field codes back to short codes, a new block or null.
GXCHAR* mrgNamedToShortCodes(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* object, const GXCHAR* text);
// Merge data (data/fieldcodes.h), for the object dialogs' OK: a shown
// text's fields back into codes, a new block, or null when there is no
// field to turn back (or no memory): the caller copies the text as typed.
GXCHAR* mrgSubstituteFields(DOCUMENTSTR* document, GXPOOL* pool, OBJECTSTR* row, const GXCHAR* text);
// Document store (store/objclone.cpp), for the canvas's copies of text
// effects: an object copied by its type into the target document.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);

// Playlists, for the text effect dialog's OK while the document shows
// playlist values: whether a text in short codes holds a playlist field
// (plApplyPlaylistToText, a seam of the editing layer, doc/editservices.h;
// with testOnly set nothing changes), and the question that switches the
// document to the fields (text/fieldinsert.h; 1 on Yes).
struct VIEWSTR;
struct PLSECTIONSTR;
struct PLEDITSTR;
int32_t plConfirmShowFields(HWND window, VIEWSTR* view);
// Playlists (data/playlistkind.cpp): the playlist bound to an object's
// design row, null when none (index -1: whichever is bound).
PLSECTIONSTR* plObjectPlaylist(VIEWSTR* view, OBJECTSTR* object, int32_t* count, int32_t index);
// Playlists (data/playlistkind.cpp), for the dialogs' field chooser: the
// kind of the playlist bound to the current design row of the document's
// first view (0 when the row names no playlist of the document), -1
// without a current design row.
int32_t plDesignPlaylistIndex(HWND window, DOCUMENTSTR* document);

// Whole documents around the store's reader and writer: loading a document
// without a window, renewing a window's document from a new-document
// request, Save and Save As with the temporary file and the backup, the save
// question when a document closes, and freeing a windowless document.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct LAYOUTSETSTR;
struct NEWDOCREQSTR;

// Loads the file (null: an empty label document) into a new document and
// view without a window; the view, or null.
VIEWSTR* winLoadDocument(const GXCHAR* path);
// Frees a document made by winLoadDocument with its view and design links.
void winFreeLoadedDocument(VIEWSTR* view);
// Replaces the window's document by a new one built from the request; 1, or
// 0 when the user cancelled at the save question or a layout was not set up.
int32_t winRenewDocument(DOCUMENTSTR* document, VIEWSTR* view, const NEWDOCREQSTR* request);
// Save (name null: the document's own path) and Save As (saveAs non-zero);
// commit 0 writes a temporary copy. 1 when the file was written.
int32_t winSaveDocument(VIEWSTR* view, HWND owner, GXCHAR* name, int32_t saveAs, int32_t commit);
// Whether a path lies in the user's templates folder (a file saved there
// is listed in the template catalogues).
int32_t winInUserTemplates(const GXCHAR* path);
// Removes the temporary files that killed saves of the document (a path;
// through a symbolic link, of the file it names) left beside it; files
// that a running save holds and files of other names stay. The count
// removed.
int32_t winRemoveStaleSaveFiles(const GXCHAR* document);
// Whether the document may be closed (asking to save when ask is non-zero):
// 1 yes, 0 no.
int32_t winSavePrompt(DOCUMENTSTR* document, VIEWSTR* view, int32_t ask);
// A document window answers the save question of WM_QUERYENDSESSION for
// the whole document: it hands it down to its design view with this as
// wParam. The view frame and the design view are
// children of the document window and are asked again on their own by a
// query that walks every window; without the mark they leave the answer
// to their document window, so the document is asked once.
enum : uint32_t { WIN_QUERY_FOR_DOCUMENT = 0x4B56 };
// The preview picture of a document: a packed bitmap (a 40-byte header and
// 24-bit rows from the bottom up) of width x height pixels showing a
// collage of the fronts of up to three of its design cells (the first on
// top, the others stepping down and right behind it), in a block freed
// with vmFree;
// its byte size in *size. Null (size 0) when there is no design to show or
// it cannot be drawn.
void* winMakeDocPreview(VIEWSTR* view, LAYOUTSETSTR* layoutSet, int32_t width, int32_t height, uint32_t* size);
// The close of a design view window: 0 keeps it open, 2 lets it close.
int32_t winCloseQuery(HWND window, DOCUMENTSTR* document, VIEWSTR* view);
// The name the next Save As dialog proposes (for scripted runs: the dialog,
// 1305, is answered OK or Cancel; item 1 is the file type). Unset, it
// proposes the document's own path.
void winSetSaveAsPath(const GXCHAR* path);

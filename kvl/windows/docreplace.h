// Saving a document in one step onto a file that may already exist: the new
// file is written beside it and renamed into its place.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;

// How winReplaceDocumentFile ended.
enum : int32_t {
  WIN_REPLACE_SAVED = 1,
  WIN_REPLACE_FAILED = 0,      // not written (the file is as it was)
  WIN_REPLACE_READ_ONLY = -1,  // the file exists and may not be written
  WIN_REPLACE_NO_TEMP = -2,    // no temporary file could be made beside it
};

// Writes the document and its layout set (docSaveFile) into a temporary
// file beside `target` (a full path; through a symbolic link, the file it
// names) and puts it in the target's place in one rename: a save that fails
// at any point leaves the target as it was. With bind 1 the document's
// embedded pictures and the kept pictures of its rows are pointed at their
// data in the new file and the document reads later from it; with bind 0
// (a temporary copy) they keep naming what they named. backup 1 keeps the
// old file under its backup name, 0 removes an earlier backup, -1 leaves
// it alone (with bind 0 the backup is left alone). Shows no message.
int32_t winReplaceDocumentFile(HWND owner, DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet, const GXCHAR* target,
                               int32_t bind, int32_t backup, const void* preview, uint32_t previewSize);

// Document store services for adaptive-design files and the embedded
// background pictures of design rows.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxmemman/stream.h"
#include "gxwin/picture.h"

struct DOCUMENTSTR;
struct MFDESIGNSTR;

// Opens an adaptive-design file for a block; null when it cannot be read.
MFDESIGNSTR* docOpenDesignFile(const GXCHAR* path, BLOCKDEFSTR* block, int32_t flags);
// Drops one reference; the last one frees the design and its template.
void docReleaseDesignFile(MFDESIGNSTR* design);

// Background pictures kept in the document are written once per save, in
// the pictures section, and every row's side refers to that one copy.
// Two records are the same picture when they are the same record, or when
// both name the same file (exact text) and the same data offset in it.
//
// Stores the picture at the stream's position unless the same picture was
// written during this save: the node of this record (added to the layout
// set's list) then takes the earlier offset and size. With write 0 nothing
// is written and null means the picture was not written yet. Null on
// failure.
DOCPICNODESTR* docWriteEmbeddedPicture(GXFILE stream, DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet,
                                       GXPICSTR* picture, int32_t write);
// Empties the list of pictures written; with commit 1 every listed picture
// is first pointed at its data in the saved file (path, offset, size).
int32_t docCommitEmbeddedPictures(LAYOUTSETSTR* layoutSet, const GXCHAR* path, int32_t commit);
// The position and size of an embedded background picture written before
// the layouts section; 0 when the picture is not in the written list.
int32_t docFindEmbeddedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, uint32_t* position,
                               uint32_t* size);

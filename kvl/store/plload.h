// Playlist files read into a document's first playlist.
#pragma once

#include <cstdint>

struct VIEWSTR;

// Reads the playlist file (see plLoadPlaylistTextFile) into the document's
// first playlist, made when the document has none, and shows the values
// in the designs. A file without sections changes nothing. 1; 0 when the
// file cannot be read, with the reason in *why when given.
int32_t plReadPlaylistIntoDocument(VIEWSTR* view, const char16_t* path, const char** why);
// plLoadPlaylistFile (data/plfile.h) with the reason of a failure: the
// current design row and every row that showed the same playlist are set
// to show the first playlist, then the file is read into it. 0 without a
// current design row or when the file cannot be read.
int32_t plLoadPlaylistFileFor(VIEWSTR* view, const char16_t* file, const char** why);
// A document loaded without a window has no current design: the first
// design of the shown layout's first block with designs becomes the view's
// current one (a valid current design stays). 1 when the view has one.
int32_t plPickLoadedDocumentDesign(VIEWSTR* view);

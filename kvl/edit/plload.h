// Playlist files read into a document's first playlist.
#pragma once

#include <cstdint>

struct VIEWSTR;

// Reads the playlist file (see plLoadPlaylistTextFile) into the document's
// first playlist, made when the document has none, and shows the values
// in the designs. A file without sections changes nothing. 1; 0 when the
// file cannot be read, with the reason in *why when given.
int32_t plReadPlaylistIntoDocument(VIEWSTR* view, const char16_t* path, const char** why);
// The document's part of loading a playlist file for a design
// (plLoadPlaylistFileFor, data/plfile.h): the file is read first, then the
// current design row and every row that showed the same playlist are set
// to show the first playlist, which receives the file. 0 without a current
// design row or when the file cannot be read (nothing changed), with the
// reason in *why.
int32_t plLoadPlaylistIntoRows(VIEWSTR* view, const char16_t* file, const char** why);
// A document loaded without a window has no current design: the first
// design of the shown layout's first block with designs becomes the view's
// current one (a valid current design stays). 1 when the view has one.
int32_t plPickLoadedDocumentDesign(VIEWSTR* view);

// Document store services for adaptive-design files and the embedded
// background pictures of design rows.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxmemman/stream.h"
#include "gxmemman/pool.h"
#include "gxwin/picture.h"

struct DOCUMENTSTR;
struct MFDESIGNSTR;
struct OBJECTSTR;

// Adaptive-design files (".DST" with the companions ".dsb", ".dss" and
// ".dsf"). Loaded designs are kept in one cache for all documents, keyed by
// path (without regard to case) and counted by references.
//
// Opens path, checks the head (magic, head major below 2) and reads the
// design; with fresh 0 a design already cached under path is returned with
// one more reference and nothing is read. Null when the file cannot be
// read (message 2093 for a short read, 1434 for a file older than 1.70,
// none for a file of 8.93 or newer).
MFDESIGNSTR* docOpenDesignFile(const GXCHAR* path, BLOCKDEFSTR* block, int32_t fresh);
// Reads a design from a stream positioned at its version header.
MFDESIGNSTR* docReadDesignFile(GXFILE stream, const GXCHAR* path, int32_t fresh);
// Drops one reference; the last one frees the design and its template.
void docReleaseDesignFile(MFDESIGNSTR* design);
// Reads only the catalogue entry (sections 13 and 17): the names it lists,
// each with its category part, as a block of zero-terminated texts ending
// with an empty text; the category value and the percentage. 1 when the
// file has a catalogue entry; the block is allocated in pool (vmFree when
// pool is null).
int32_t docPeekDesignFile(const GXCHAR* path, GXPOOL* pool, GXCHAR** name, int32_t* category,
                          int32_t* percentage, MFDESIGNSTR* design);
// Tests the version of the design file being read (rules of the document
// versions; a minor of -1 stands for any minor of that major).
int32_t docFileVersionTest(int32_t major, int32_t minor, int32_t atLeast);
// Sets the identifier the next line, rectangle, ellipse or unnumbered group
// numbered by docNumberLegacyObjects takes (counting down).
void docSetNextObjectId(int32_t id);
// Numbers a chain of a design's objects in the order of the link numbers
// they carry: text frames join the keyboard order (flags 0x1000 and 0x2000
// of their fitting flags) with link numbers from firstLink up; lines,
// rectangles and ellipses take the next negative identifiers as their
// field numbers; a group without a positive one takes the next too, its
// members are numbered in turn, and when they took link numbers the group
// joins the keyboard order at the last of them. The next link number; 0
// when memory ran out (said in a message box).
int32_t docNumberLegacyObjects(OBJECTSTR* objects, int32_t firstLink);
// The number of designs in the cache (for tests and the leak check).
int32_t docCachedDesignCount();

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

// Catalogue index files: a catalogue's string pools and tree of categories
// and entries kept on disk, so that a catalogue whose sources did not
// change is read back instead of built again. The file carries the build
// date and time of the program that wrote it and its own upper-cased file
// name, and ends with a CRC-64 of its other bytes; a file that differs in
// any of them, that cannot be read to its end exactly, or any of whose
// fields is not one the program writes (a name not well-formed, an entry of
// another catalogue's kind, a text offset outside its pool), is refused and
// the catalogue is built again. Only a regular file is read (a link, FIFO
// or device at the path is refused without waiting), and the writer
// replaces the file whole, never writing through a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gxmemman/gxbase.h"

struct GXHLIST;
struct GXHLISTITEM;
struct CATENTRYSTR;

enum {
  CAT_INDEX_NAME_UNITS = 322,  // longest name a reader takes, terminator included
  CAT_INDEX_MAX_DEPTH = 32,    // deepest nesting of levels
};

// Stored payload size of an entry kind (0 for a kind that stores none).
uint32_t catEntryStoredSize(int32_t kind);

// The build stamp written into and expected in index files: the program's
// build date ("Sep  4 2014") and time ("17:36:16"). Tests set their own;
// null texts go back to the program's.
void catSetIndexStamp(const GXCHAR* date, const GXCHAR* time);

// The folder of the index files (ending in a separator); catIndexFilePath
// joins it with the catalogue's index name. 0 when none is set or the
// path does not fit.
void catSetIndexFolder(const GXCHAR* folder);
int32_t catIndexFilePath(int32_t kind, GXCHAR* out, int32_t length);

// Prunes one item of a catalogue tree: a leaf goes when the check refuses
// its entry; a folder has every item pruned and goes when none is left
// (an empty folder, and one deeper than depth 64, is left alone). 1 when
// the item went.
int32_t catPruneItem(GXHLIST* tree, GXHLISTITEM* item, int32_t (*check)(const CATENTRYSTR*), int32_t depth);
// Takes out of catalogue kind's tree every entry its entry check refuses,
// and every folder all of whose items were taken out. 1 when a top-level
// item went; 0 when none did, and for a catalogue without a check or tree.
int32_t catPostProcess(int32_t kind);

// The bytes of a catalogue's index file named ownName (no folder).
// False when the tree cannot be stored (a level deeper than 32, more than
// 65,535 items at one level, a name too long for a reader).
bool catIndexBytes(int32_t kind, const GXCHAR* ownName, std::vector<uint8_t>* out);
// Reads index file bytes named ownName into a new tree that becomes the
// catalogue's tree, its pools filled from the file (they must be empty).
// Null after freeing whatever was read when anything does not fit.
GXHLIST* catParseIndex(int32_t kind, const uint8_t* data, size_t size, const GXCHAR* ownName);

// Writes the catalogue's index file at path; false when it cannot be
// written (a partly written file is removed).
int32_t catWriteIndexFile(int32_t kind, const GXCHAR* path);
// Reads the index file at path (catParseIndex); null when missing or refused.
GXHLIST* catReadIndexFile(int32_t kind, const GXCHAR* path);
// The same at the catalogue's own index path. Writing does nothing and
// succeeds while the program runs in print mode.
int32_t catWriteIndex(int32_t kind);
GXHLIST* catReadIndex(int32_t kind);

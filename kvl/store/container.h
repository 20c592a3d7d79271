// The sectioned file container: reading and checking a document's head,
// version header and directory, and writing them once the sections are in
// place.
#pragma once

#include "store/docfile.h"

// Reads and checks the head, version header and directory of a
// document-kind file from the stream's start. On success *directory is a
// block of the global pool with versionHeader->count entries (free it with
// vmFree; null when there are none) and 1 is returned. Wrong magic or kind
// fail silently; a newer or too old version shows 1625 / 1434 unless quiet;
// a short read shows 2093. On failure nothing is handed out.
int32_t docReadFileHeader(GXFILE stream, DOCDIRENTRYSTR** directory, DOCVERSIONSTR* versionHeader,
                          int32_t quiet);

// Writes the head, the version header and the n directory entries at
// offset 0 (the sections are already written behind the reserved room) and
// leaves the stream at its end. The room for the directory is the
// reserved 344 bytes (43 entries) of a document; more entries fail.
int32_t docWriteFileHeader(GXFILE stream, uint16_t kind, uint16_t major, uint16_t minor,
                           uint16_t encoding, const DOCDIRENTRYSTR* directory, uint16_t n);

// A counted string with its terminator counted: n = length + 1 (0 for a
// null text), then n UTF-16LE units.
int32_t docWriteCountedString(GXFILE stream, GXCSTR text);

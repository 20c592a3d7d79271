// Reading a whole document from an open stream: the head and directory,
// then the sections in directory order as the document reader takes them
// (versioned data blocks, body, embedded stocks, name), and freeing
// everything such a read built. Used by the tools that read documents
// without windows and by the fuzz target of the document reader.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;

// Reads the document in the stream (from its start) into a document whose
// pools exist; the embedded stocks go to layoutSet (may be null: they are
// then not read). Sections without a reader here (the layouts, the stock
// records, the previews and pictures that are read on demand) are skipped.
// 1 or 0; on failure what was read stays in the document and is freed with
// docFreeDocumentContents.
int32_t docReadDocumentStream(DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet, GXFILE stream, GXCSTR path,
                              int32_t quiet);

// Frees what a read left outside the pools: the objects of the pages and
// master pages, the main text's paragraphs with their objects, the objects
// still registered for text elements, and the layout set's embedded stocks
// (layoutSet may be null). The pools themselves stay for their owner.
void docFreeDocumentContents(DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet);

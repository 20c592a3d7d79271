// The adaptive designs a loaded document's blocks name, and the rows that
// must be generated from them before the document is shown or printed.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Opens the adaptive design each block of the document names (the file
// name its part record keeps) and has not open yet: from the design
// catalogue's folder when that catalogue is set up, else from the folder
// of `documentPath`. A name that reaches into a folder (a separator, "."
// or "..") is refused, so that a document cannot make the program open
// files elsewhere. The reader calls it once the layouts are read and
// before the rows are bound to their designs (their field links mapped by
// kind and name, their saved choice names made indexes). The number of
// designs opened.
int32_t winOpenNamedDesigns(DOCUMENTSTR* document, const GXCHAR* documentPath);

// A loaded document as the designer shows it and prints it: every row
// whose objects were never made from its block's design, or were made
// with other choices, is generated with the view (a row that fails keeps
// what the file holds). The document's changed state is what the load
// left: the file is as it was saved. The number of rows whose generation
// failed; 0 without a layout set or a view.
int32_t winGenerateLoadedRows(DOCUMENTSTR* document, VIEWSTR* view);

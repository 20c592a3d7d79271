// Blank pages appended to the end of a document's main flow.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct VIEWSTR;

// Appends count pages with the last page's rectangle and margins, each
// below the one before it with twice the document's page gap between them,
// and announces them. 1, or 0 with nothing changed when the tables cannot
// grow. A count of 0 only announces the last page again.
int32_t objAppendPages(DOCUMENTSTR* document, VIEWSTR* view, int32_t count);

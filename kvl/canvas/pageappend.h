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

// The print-pump hook: one callback and its data for the whole process,
// set by a print run started from outside for the length of its job. The
// callback gets the data and the pump's argument and answers non-zero to
// stop printing. Null, null removes the hook.
typedef int32_t (*VIEWPRINTPUMPHOOK)(void* data, int32_t argument);
void viewSetPrintPumpHook(VIEWPRINTPUMPHOOK callback, void* data);
// What the print pump asks while a hook is set: 1 with *stop the hook's
// answer (non-zero: printing stops); 0 when no hook is set and the pump
// goes by its own cancel flag.
int32_t viewRunPrintPumpHook(int32_t argument, int32_t* stop);

// Services of subsystems that are not built yet, with the least behaviour
// their callers here need. Each moves to its owner when that is built.
#include "appframe.h"
#include "printing/printing.h"

// Command-line printing: the frame reads the print items and prints each
// document through the print code; the run succeeds only when a document
// was printed.
int32_t prnCommandLinePrintCallback(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items) {
  int32_t printed = 0;
  appRunCommandLinePrint(instance, previous, show, items, 1, nullptr, &printed);
  return printed > 0 ? 1 : 0;
}

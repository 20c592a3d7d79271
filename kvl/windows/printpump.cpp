#include "windows/printpump.h"

#include "canvas/pageappend.h"
#include "gxwin/gxwin.h"
#include "printing/printing.h"
#include "printing/printjob.h"

namespace win {

int32_t PrintPump(int32_t reset) {
  int32_t stop = 0;
  // A cancel check registered by a print run decides alone: a stop ends
  // printing at once; otherwise the messages still get through.
  const bool hooked = viewRunPrintPumpHook(reset, &stop) != 0;
  if (hooked && stop) return 0;
  // The bound keeps a message that posts itself from stalling the job.
  for (int32_t n = 0; n < 1000 && gxCheckMessage(HWND()); ++n)
    if (!gxDispatch(HWND(), 3, 0, HWND())) break;
  if (hooked) return 1;
  return prnPrintCancelled(nullptr) ? 0 : 1;
}

int32_t PrintAbortCallback() { return PrintPump(0); }

void SetupViewDC(HDC dc, const VIEWSTR* view) {
  if (!dc || !view) return;
  const int32_t zoom = view->zoom > 0 ? view->zoom : 1200;
  gxSetWindowExt(dc, zoom, zoom, nullptr);
  gxSetTextAlign(dc, 24);
  // Text is drawn without a background by the drawing layer: a transparent
  // background needs nothing set.
}

}  // namespace win

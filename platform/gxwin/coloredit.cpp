// The colour editor and the scanner sources of the library. Neither exists
// in this build (docs/placeholders.md): the editor answers as cancelled,
// and no scanner source manager is installed.
#include "gxwin/coloredit.h"

int32_t gxEditColors(HWND, const GXCOLORTAB*, int32_t, GXCOLORTAB** edited, int32_t* editedCount) {
  if (edited) *edited = nullptr;
  if (editedCount) *editedCount = 0;
  return 0;
}

int32_t gxIsTwainAvailable() { return 0; }

int32_t gxTwainSelect() { return 0; }

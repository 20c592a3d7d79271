// Stand-in for the custom stock editor until it is built
// (docs/placeholders.md): the editor does not open; nothing changes.
#include "stocks/customstock.h"

int32_t stkEditCustomStock(HWND, VIEWSTR*, LAYOUTSETSTR*, const char16_t*, int32_t, int32_t, int32_t, int32_t,
                           const char16_t*, int32_t, int32_t, const char16_t*) {
  return 0;
}

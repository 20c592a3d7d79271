// Themes: this build draws no visual theme, so it reports no properties and
// draws no controls; callers fall back to their own metrics and frames.
#include "gxwin/gxwin.h"

// The outputs are cleared all the same, so that a caller that reads them
// regardless finds no property rather than whatever it held before.
int32_t gxThemeGetPropertyInt(HWND, GXDC*, int32_t, int32_t, const char16_t*, int32_t* value) {
  if (value) *value = 0;
  return 0;
}

int32_t gxThemeGetPropertyRect(HWND, GXDC*, int32_t, int32_t, const char16_t*, RECT* rect) {
  if (rect) *rect = RECT{};
  return 0;
}

int32_t gxThemeDrawControl(HWND, GXDC*, const char16_t*, int32_t, const RECT*) { return 0; }

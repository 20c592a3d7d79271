// Stand-in until the quick-start defaults are built: nothing is applied.
#include "designs/quickstart.h"

int32_t mfApplyQuickStartDefaults(VIEWSTR*, DOCUMENTSTR*, LAYOUTSETSTR*, const char16_t*, int32_t, int32_t, int32_t) {
  return 0;
}

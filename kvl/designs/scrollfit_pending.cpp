// The page fits of the zoom modes 1 and 2, until the board view's page
// fitting is built: nothing is fitted and the zoom stays as it is.
#include "designs/designs.h"

int32_t mfScrollToPage(VIEWSTR*, int32_t) { return 0; }
int32_t mfScrollToFirstPage(VIEWSTR*, int32_t) { return 0; }

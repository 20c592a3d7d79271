// Stand-in for Add Circular Text until the place of a new circular text in
// a design is settled (docs/placeholders.md): nothing is added.
#include "canvas/circtext.h"

int32_t objAddCircularText(VIEWSTR*) { return 0; }

// The board colour brushes are not built yet (docs/placeholders.md): no
// board brush is made.
#include "windows/stripdraw.h"

void winCreateBoardBrushes() {}

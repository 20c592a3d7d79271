// Services of subsystems that are not built yet, with the least behaviour
// their callers here need. Each moves to its owner when that is built.
#include "appframe.h"
#include "bcbcc/gallery.h"

// ---------------------------------------------------------------------------
// The gallery library: nothing of it exists yet, so there is nothing to
// initialise and no gallery window can be opened; the start goes on.
BOOL gxGalleryWindowInit(HINSTANCE) { return 1; }
void gxGalleryWindowCleanup() {}

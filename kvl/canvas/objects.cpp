// Freeing design objects comes with the objects themselves; no object can
// exist before that (nothing creates or reads one), so there is nothing to
// free yet.
#include "canvas/objects.h"

void objFree(DOCUMENTSTR*, OBJECTSTR*) {}

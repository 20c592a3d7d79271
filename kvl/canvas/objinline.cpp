// Inline objects as text layout sees them: the object an element names and
// the room it takes in a line.
#include "canvas/objtable.h"
#include "doc/objects.h"
#include "doc/services.h"

OBJECTSTR* objInlineObject(const DOCUMENTSTR* document, const GXCHAR* element) {
  return element ? txtElementObject(document, element) : nullptr;
}

int32_t objInlineExtent(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width, int32_t* height,
                        int32_t* kind) {
  *width = *height = 0;
  *kind = 9;
  const OBJECTSTR* o = objInlineObject(document, element);
  if (!o) return 0;
  // Placement kinds come with objects in the text flow; until then every
  // object stands on the baseline with its outer size.
  *width = o->width;
  *height = o->height;
  *kind = 0;
  return o->type;
}

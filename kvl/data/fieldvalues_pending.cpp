// Merge and playlist field values for the line breaker, until merge fields
// land: they show an empty value (nothing is written into the element, no
// line flag is set), so text around them still lays out.
#include "doc/services.h"

namespace {
GXCHAR g_empty[1] = {0};
}

GXCHAR* mrgIndexedFieldValue(DOCUMENTSTR*, TEXTSTORESTR*, PARAGRAPHSTR*, GXCHAR*, int32_t*, uint16_t*) {
  return g_empty;
}
GXCHAR* mrgMergeFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }

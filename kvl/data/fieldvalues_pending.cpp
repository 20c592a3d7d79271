// Field values for the line breaker, until the field subsystem computes
// them: every field shows an empty value (nothing is written into the
// element, no line flag is set), so text around fields still lays out.
#include "doc/services.h"

namespace {
GXCHAR g_empty[1] = {0};
}

GXCHAR* mrgPageFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }
GXCHAR* mrgDateTimeFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }
GXCHAR* mrgMergeFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }
GXCHAR* mrgNumberFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }
GXCHAR* mrgFileNameFieldValue(TEXTSTORESTR*, GXCHAR*, uint16_t*) { return g_empty; }
GXCHAR* mrgUserInfoFieldValue(TEXTSTORESTR*, GXCHAR*, int32_t*, uint16_t*) { return g_empty; }

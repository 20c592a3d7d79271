// Placeholder until the canvas lands: paragraph formats that use a
// redefined style keep their fields.
#include "canvas/objstyle.h"

void objReapplyParaStyle(DOCUMENTSTR*, int32_t, const PARAFMTSTR*) {}

// Services the editing primitives call whose owners have not landed yet,
// each with the least behaviour its callers need (docs/placeholders.md).
#include "doc/fmtservices.h"
#include "doc/services.h"
#include "text/textedit.h"

// The serial-number question is not built: an edit that would remove a
// serial-number field is refused rather than done unasked.
int32_t dlgCheckSerialNumberEdit(VIEWSTR*) { return 0; }

// The serial-number question as the editing primitives reach it (through
// the hook the dialogs fill; unfilled, such an edit is refused).
#include "doc/fieldservices.h"
#include "doc/services.h"

int32_t dlgCheckSerialNumberEdit(VIEWSTR* view) {
  return dlgFieldHooks.checkSerialNumberEdit ? dlgFieldHooks.checkSerialNumberEdit(view) : 0;
}

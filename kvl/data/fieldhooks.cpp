// The field and counter dialogs as the field code reaches them (through
// the hooks the dialogs fill).
#include "doc/fieldservices.h"

int32_t dlgInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode) {
  return dlgFieldHooks.insertField ? dlgFieldHooks.insertField(document, view, mode) : 0;
}
int32_t dlgSerialNumberForField(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element) {
  return dlgFieldHooks.serialNumberForField ? dlgFieldHooks.serialNumberForField(owner, document, view, element) : 0;
}
int32_t dlgSerialNumbers(HWND owner, VIEWSTR* view, int32_t counter) {
  return dlgFieldHooks.serialNumbers ? dlgFieldHooks.serialNumbers(owner, view, counter) : -1;
}

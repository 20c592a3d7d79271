// The field and counter dialogs as the field code reaches them (through
// the hooks the dialogs fill).
#include "doc/fieldservices.h"
#include "doc/objtypes.h"

int32_t dlgInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode) {
  return dlgFieldHooks.insertField ? dlgFieldHooks.insertField(document, view, mode) : 0;
}
int32_t dlgSerialNumberForField(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element) {
  return dlgFieldHooks.serialNumberForField ? dlgFieldHooks.serialNumberForField(owner, document, view, element) : 0;
}
int32_t dlgSerialNumbers(HWND owner, VIEWSTR* view, int32_t counter) {
  return dlgFieldHooks.serialNumbers ? dlgFieldHooks.serialNumbers(owner, view, counter) : -1;
}

int32_t mrgConfirmMergeFieldDelete(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t* asked) {
  if (!document || !object || !dlgFieldHooks.checkSerialNumberSel) return 1;
  if (asked && *asked) return 1;
  if (object->type == OBJ_GROUP) {
    // Members are bounded by the group's own count: a broken chain ends
    // the walk early, never late.
    const auto* group = static_cast<GROUPSTR*>(object);
    OBJECTSTR* m = group->firstMember;
    int32_t local = 0;
    int32_t* mark = asked ? asked : &local;
    for (int32_t i = 0; m && i < group->memberCount; ++i, m = m->next)
      if (!mrgConfirmMergeFieldDelete(document, view, m, mark)) return 0;
    return 1;
  }
  int32_t found = 0;
  const int32_t go = dlgFieldHooks.checkSerialNumberSel(view, object, &found);
  if (go && found && asked) *asked = 1;
  return go ? 1 : 0;
}

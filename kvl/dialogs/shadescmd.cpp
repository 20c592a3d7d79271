// The Shades command on the selected objects or the default fill.
#include "dialogs/shadescmd.h"

#include "canvas/objselect.h"
#include "dialogs/linedlgs.h"
#include "dialogs/selvisit.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"
#include "text/tableformat.h"

namespace {

constexpr uint8_t kMixed8 = 255;
constexpr int32_t kUndoEditObject = 31;  // "&Undo Edit Object"
// Groups nest; a deeper chain than this is not a group the designer made.
constexpr int32_t kMaxGroupDepth = 64;

// The fill an object keeps in its own record (tables keep theirs in their
// cells, groups in their members): null for pictures and line objects.
SHADESTR* OwnShade(OBJECTSTR* o) {
  if (o->type == OBJ_OLE) return &static_cast<OLEOBJSTR*>(o)->border.shade;
  return txtObjectFill(o);
}

struct Fold {
  SHADESTR* summary;
  int32_t count;
  void Add(const SHADESTR& s) {
    if (count++ == 0) *summary = s;
    else docMergeShadeSpec(&s, summary);
  }
};

void Collect(DOCUMENTSTR* d, OBJECTSTR* o, Fold& fold, int32_t depth) {
  if (o->type == OBJ_GROUP) {
    if (depth >= kMaxGroupDepth) return;
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) Collect(d, m, fold, depth + 1);
    return;
  }
  if (o->type == OBJ_TABLE) {
    SHADESTR cells{};
    if (txtTableFill(d, o, &cells)) fold.Add(cells);
    return;
  }
  if (const SHADESTR* s = OwnShade(o)) fold.Add(*s);
}

// The parts of the change that are not mixed; the colours only when the
// fill the object ends with is not "none" (a mixed kind keeps each
// object's own, and with it decides whether the colours apply).
void ApplyShade(const SHADESTR& change, SHADESTR* shade) {
  if (change.kind != kMixed8) shade->kind = change.kind;
  if (change.value1 != kMixed8) shade->value1 = change.value1;
  if (change.value2 != kMixed8) shade->value2 = change.value2;
  if (shade->kind == 0) return;
  if (change.color1 != kMixed8) shade->color1 = change.color1;
  if (change.color2 != kMixed8) shade->color2 = change.color2;
}

bool Apply(VIEWSTR* view, DOCUMENTSTR* d, OBJECTSTR* o, const SHADESTR& shade, int32_t depth) {
  bool ok = true;
  if (o->type == OBJ_GROUP) {
    // A group is not a design edit of its own: its members are.
    if (depth >= kMaxGroupDepth) return true;
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
      ok = Apply(view, d, m, shade, depth + 1) && ok;
    viewInvalidateObject(view, o);
    return ok;
  }
  SHADESTR* own = o->type == OBJ_TABLE ? nullptr : OwnShade(o);
  auto* grid = o->type == OBJ_TABLE ? static_cast<TABLEOBJSTR*>(o)->grid : nullptr;
  if (!own && !grid) return true;
  if (docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, o);
  if (grid) {
    ok = txtApplyTableCellFormats(view, grid, nullptr, nullptr, &shade) != 0;
    if (o->page >= 0) objRelayout(d, o, o->page, 1, 1, 1, 1);
  } else {
    ApplyShade(shade, own);
  }
  d->modified = 1;
  if (docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, o);
  viewInvalidateObject(view, o);
  return ok;
}

}  // namespace

int32_t dlgCollectObjectShades(DOCUMENTSTR* d, OBJECTSTR* first, int32_t count, SHADESTR* summary) {
  if (!d || !summary) return 0;
  Fold fold{summary, 0};
  dlgVisitSelected(first, count, [&](OBJECTSTR* o) { Collect(d, o, fold, 0); });
  return fold.count;
}

int32_t dlgApplyShadeToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const SHADESTR* shade) {
  if (!view || !view->document || !shade) return 0;
  bool ok = true;
  dlgVisitSelected(first, count, [&](OBJECTSTR* o) { ok = Apply(view, view->document, o, *shade, 0) && ok; });
  return ok ? 1 : 0;
}

int32_t dlgShadesCommand(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  HWND owner = view->window;
  if (view->selectedCount <= 0) {
    // The fill new tables start with.
    SHADESTR* fill = objDefaultShade();
    return fill && dlgShades(d, owner, 0, fill, nullptr, 0) ? 1 : 0;
  }
  int32_t listed = 0;
  OBJECTSTR* first = viewFirstObject(view, &listed);
  // The selected objects of the view's current list, up to the size of
  // the selection (an inline object is a list of one).
  const int32_t count = listed < view->selectedCount ? listed : view->selectedCount;
  SHADESTR summary{};
  if (!dlgCollectObjectShades(d, first, count, &summary)) return 0;
  // The step is recorded once the dialog is confirmed: a cancelled dialog
  // leaves the last step there was (recording one drops it).
  if (!dlgShades(d, owner, 0, &summary, nullptr, 0)) return 0;
  if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
  // A table whose cells could not take the fill keeps its old one (the
  // other objects are changed): that is not reported as done.
  const int32_t applied = dlgApplyShadeToObjects(view, first, count, &summary);
  txtRefreshObjectStrip(d, view);
  return applied;
}

// The Lines command on the selected line objects, rectangles, ellipses and
// groups, or on the default line of objects not yet drawn.
#include "dialogs/objdialogs.h"

#include <algorithm>

#include "canvas/objselect.h"
#include "dialogs/linedlgs.h"
#include "dialogs/viewdialogs.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"

namespace {

constexpr uint16_t kMixed16 = 0x8000;
constexpr uint8_t kMixed8 = 255;
constexpr uint8_t kKindMixed = 3;
// Groups nest; a deeper chain than this is not a group the designer made.
constexpr int32_t kMaxGroupDepth = 64;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct LineFold {
  BORDERLINESTR* summary;
  uint32_t mask;
  int32_t count;
  void Add(const BORDERLINESTR& l, uint8_t type) {
    mask |= 1u << type;
    if (count++ == 0) *summary = l;
    else dlgFoldLineMixed(summary, &l);
  }
};

void Collect(OBJECTSTR* o, LineFold& fold, int32_t depth) {
  switch (o->type) {
    case OBJ_LINE: {
      // A line object is one single line: its colour and its pen.
      const auto* l = static_cast<LINEOBJSTR*>(o);
      fold.Add(BORDERLINESTR{1, l->colour, {l->word, 33, 50}}, OBJ_LINE);
      return;
    }
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: fold.Add(static_cast<SHAPEOBJSTR*>(o)->outline, o->type); return;
    case OBJ_GROUP:
      if (depth >= kMaxGroupDepth) return;
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) Collect(m, fold, depth + 1);
      return;
    default: return;
  }
}

// The parts of the change that are not mixed.
void ApplyLine(const BORDERLINESTR& change, BORDERLINESTR* line) {
  if (change.kind != kKindMixed) line->kind = change.kind;
  if (change.color != kMixed8) line->color = change.color;
  for (int32_t i = 0; i < 3; ++i)
    if (change.width[i] != kMixed16) line->width[i] = change.width[i];
}

bool Apply(VIEWSTR* view, OBJECTSTR* o, const BORDERLINESTR& line, int32_t depth) {
  DOCUMENTSTR* d = view->document;
  if (o->type == OBJ_GROUP) {
    if (depth >= kMaxGroupDepth) return false;
    auto* g = static_cast<GROUPSTR*>(o);
    // The group's content is where its members lie: it follows the
    // members' bounds as their lines grow or shrink.
    const int32_t left = Clamp32(int64_t{o->x} + o->marginLeft), top = Clamp32(int64_t{o->y} + o->marginTop);
    for (OBJECTSTR* m = g->firstMember; m; m = m->next)
      if (!Apply(view, m, line, depth + 1)) return false;
    RECT bounds{};
    if (!g->firstMember || !objGetListBounds(g->firstMember, g->memberCount > 0 ? g->memberCount : 0x7FFFFFFF, 1, &bounds) ||
        bounds.left > bounds.right || bounds.top > bounds.bottom)
      return false;
    o->x = Clamp32(int64_t{o->x} + bounds.left - left);
    o->y = Clamp32(int64_t{o->y} + bounds.top - top);
    o->width = Clamp32(int64_t{bounds.right} - bounds.left + o->marginLeft + o->marginRight);
    o->height = Clamp32(int64_t{bounds.bottom} - bounds.top + o->marginTop + o->marginBottom);
    d->modified = 1;
    viewInvalidateObject(view, o);
    return true;
  }
  if (o->type != OBJ_LINE && o->type != OBJ_RECTANGLE && o->type != OBJ_ELLIPSE) return true;
  if (docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, o);
  if (o->type == OBJ_LINE) {
    // The stored rectangle holds the pen: it loses the old pen, the line
    // takes the new width and colour, and it takes the new pen back, so
    // that the centre line stays where it was.
    auto* l = static_cast<LINEOBJSTR*>(o);
    const int32_t old = l->word;
    o->x = Clamp32(int64_t{o->x} + old / 2);
    o->y = Clamp32(int64_t{o->y} + old / 2);
    o->width = Clamp32(int64_t{o->width} - old);
    o->height = Clamp32(int64_t{o->height} - old);
    if (line.width[0] != kMixed16) l->word = static_cast<uint16_t>(std::min<int32_t>(line.width[0], 0x7FFF));
    if (line.color != kMixed8) l->colour = line.color;
    const int32_t pen = l->word;
    o->x = Clamp32(int64_t{o->x} - pen / 2);
    o->y = Clamp32(int64_t{o->y} - pen / 2);
    o->width = Clamp32(int64_t{o->width} + pen);
    o->height = Clamp32(int64_t{o->height} + pen);
  } else {
    ApplyLine(line, &static_cast<SHAPEOBJSTR*>(o)->outline);
  }
  d->modified = 1;
  if (docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, o);
  viewInvalidateObject(view, o);
  return true;
}

}  // namespace

void dlgFoldLineMixed(BORDERLINESTR* summary, const BORDERLINESTR* line) {
  if (!summary || !line) return;
  if (summary->kind != line->kind) summary->kind = kKindMixed;
  if (summary->color != line->color) summary->color = kMixed8;
  for (int32_t i = 0; i < 3; ++i)
    if (summary->width[i] != line->width[i]) summary->width[i] = kMixed16;
}

int32_t dlgCollectObjectLines(OBJECTSTR* first, int32_t count, BORDERLINESTR* summary, uint32_t* types) {
  if (!summary) return 0;
  LineFold fold{summary, 0, 0};
  int32_t left = count;
  for (OBJECTSTR* o = first; o && left > 0; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    --left;
    Collect(o, fold, 0);
  }
  if (types) *types = fold.mask;
  return fold.count;
}

int32_t dlgApplyLinesToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const BORDERLINESTR* line) {
  if (!view || !view->document || !line) return 0;
  int32_t left = count;
  for (OBJECTSTR* o = first; o && left > 0; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    --left;
    if (o->type < OBJ_LINE || o->type > OBJ_GROUP) continue;
    if (!Apply(view, o, *line, 0)) return 0;
  }
  return 1;
}

int32_t dlgLinesCommand(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  if (view->selectedCount <= 0) {
    // Only the line of objects drawn later.
    BORDERLINESTR* line = objDefaultLine();
    return line && dlgLinesDialog(view->window, d, line, 0) ? 1 : 0;
  }
  int32_t listed = 0;
  OBJECTSTR* first = viewFirstObject(view, &listed);
  const int32_t count = std::min(listed, view->selectedCount);
  BORDERLINESTR summary{};
  uint32_t types = 0;
  dlgCollectObjectLines(first, count, &summary, &types);
  if (!types) return 0;
  // Line objects alone have no double lines.
  const int32_t lineObjectsOnly = types == (1u << OBJ_LINE) ? 1 : 0;
  if (!dlgLinesDialog(view->window, d, &summary, lineObjectsOnly)) return 0;
  return dlgApplyLinesToObjects(view, first, count, &summary);
}

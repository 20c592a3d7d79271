// The Borders command (521) on the selected frames, pictures, OLE objects,
// tables and groups, or on the default box border of new objects.
#include <algorithm>

#include "canvas/objselect.h"
#include "canvas/oleobjects.h"
#include "dialogs/linedlgs.h"
#include "dialogs/objdialogs.h"
#include "dialogs/selvisit.h"
#include "dialogs/viewdialogs.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/celldlg.h"
#include "text/framestore.h"
#include "text/tableformat.h"

namespace {

// Reads the borders of the selected objects into one summary box, lets the dialog edit it and
// writes the result back to the same objects. Collect and Apply walk the selection alike: groups
// are opened member by member, tables go through their cell grid, and the other kinds use the box
// they own. Parts that differ between objects are marked mixed on the way in, and a mixed free
// word leaves each object's own value alone on the way out. With nothing selected, the default box
// is edited directly instead.
constexpr int32_t kUndoEditObject = 31;  // "&Undo Edit Object"
constexpr int32_t kMaxGroupDepth = 64;
constexpr uint16_t kMixed16 = 0x8000;

// The border box an object keeps with its text margins: text frames,
// pictures and OLE objects.
CELLBORDERSTR* OwnBox(OBJECTSTR* o, int16_t** margins) {
  switch (o->type) {
    case OBJ_TEXTFRAME:
      *margins = static_cast<TEXTFRAMESTR*>(o)->insets;
      return &static_cast<TEXTFRAMESTR*>(o)->border;
    case OBJ_PICTURE:
      *margins = static_cast<PICTURESTR*>(o)->insets;
      return &static_cast<PICTURESTR*>(o)->border;
    case OBJ_OLE:
      *margins = static_cast<OLEOBJSTR*>(o)->insets;
      return &static_cast<OLEOBJSTR*>(o)->border;
    default: return nullptr;
  }
}

// The room a line takes: none 0, a single line its width, a double line
// both widths and the gap.
int32_t LineWidth(const BORDERLINESTR& l) {
  // A mixed width counts as no room, so a double line of 20, mixed and 10 takes 30.
  const auto w = [](uint16_t v) { return v == kMixed16 ? 0 : int32_t{v}; };
  if (l.kind == 1) return w(l.width[0]);
  if (l.kind == 2) return w(l.width[0]) + w(l.width[1]) + w(l.width[2]);
  return 0;
}

struct BoxFold {
  CELLBORDERSTR* summary;
  int32_t count;
  void Add(const CELLBORDERSTR& box) {
    // The first box is copied whole, shade included; later boxes only turn differing side values
    // and the free word to mixed.
    if (count++ == 0) {
      *summary = box;
      return;
    }
    for (int32_t i = 0; i < 4; ++i) dlgFoldLineMixed(&summary->sides[i], &box.sides[i]);
    if (summary->freeWord != box.freeWord) summary->freeWord = kMixed16;
  }
};

void Collect(DOCUMENTSTR* d, OBJECTSTR* o, BoxFold& fold, int32_t depth) {
  if (o->type == OBJ_GROUP) {
    // The selected object starts at depth 0, so groups nested 64 levels down are not opened, which
    // bounds the recursion.
    if (depth >= kMaxGroupDepth) return;
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) Collect(d, m, fold, depth + 1);
    return;
  }
  if (o->type == OBJ_TABLE) {
    TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid;
    if (!g || !g->rowArray || g->rows <= 0) return;
    CELLBORDERSTR box{};
    BORDERLINESTR inner{};
    // Both inner-line results go into one throwaway variable, because the summary holds only the
    // four outer sides.
    if (txtGetCellRangeBorders(d, g, box.sides, &inner, &inner, &box.shade, 0, 0, g->rows - 1, 0x7FFF))
      fold.Add(box);
    return;
  }
  int16_t* margins = nullptr;
  if (const CELLBORDERSTR* box = OwnBox(o, &margins)) fold.Add(*box);
}

bool Apply(VIEWSTR* view, OBJECTSTR* o, const CELLBORDERSTR& box, int32_t depth) {
  DOCUMENTSTR* d = view->document;
  if (o->type == OBJ_GROUP) {
    // A group is not a design edit of its own: its members are.
    if (depth >= kMaxGroupDepth) return true;
    bool ok = true;
    // Apply stands before "&& ok" so that the remaining members are still changed after one has
    // failed.
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
      ok = Apply(view, m, box, depth + 1) && ok;
    viewInvalidateObject(view, o);
    return ok;
  }
  // Kinds without a border count as success, so they don't turn a mixed selection into a failure.
  if (o->type != OBJ_TEXTFRAME && o->type != OBJ_PICTURE && o->type != OBJ_TABLE && o->type != OBJ_OLE) return true;
  bool ok = true;
  if (docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, o);
  switch (o->type) {
    case OBJ_TEXTFRAME:
    case OBJ_PICTURE: {
      int16_t* margins = nullptr;
      CELLBORDERSTR* own = OwnBox(o, &margins);
      dlgApplyBoxBorder(o, own, margins, &box);
      // The new lines may have changed the margins, so the frame's text is placed again.
      if (o->type == OBJ_TEXTFRAME) txtPlaceFrameText(o, 1);
      d->modified = 1;
      break;
    }
    case OBJ_TABLE: {
      // Every cell takes the box as the table's outer lines; the lines
      // between the cells and the fill stay.
      TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
      if (grid)
        ok = txtApplyCellRangeFormats(view, grid, nullptr, box.sides, nullptr, nullptr, nullptr, 0, 0, grid->rows - 1,
                                      0x7FFF) != 0;
      if (o->page >= 0) objRelayout(d, o, o->page, 1, 1, 1, 1);
      d->modified = 1;
      break;
    }
    default:
      objOleApplyBorders(o, &box);
      break;
  }
  if (docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, o);
  viewInvalidateObject(view, o);
  return ok;
}

}  // namespace

// Keeps the clear space between line and text while the line changes. A margin of 100 with a line
// of 20 has 80 of room, so a new line of 50 makes the margin 130. Without margins only the lines
// and the free word are applied.
void dlgApplyBoxBorder(OBJECTSTR*, CELLBORDERSTR* own, int16_t* margins, const CELLBORDERSTR* box) {
  if (!own || !box) return;
  // Margins: left, top, right, bottom; sides: top, bottom, left, right.
  static constexpr int32_t kSideOf[4] = {2, 0, 3, 1};
  int32_t room[4] = {};
  // Must run before the sides are overwritten, as it needs the old widths. The room goes negative
  // where the line is wider than the margin.
  for (int32_t i = 0; margins && i < 4; ++i) room[i] = int32_t{margins[i]} - LineWidth(own->sides[kSideOf[i]]);
  docApplySideLineSpecs(box->sides, own->sides);
  if (box->freeWord != kMixed16) own->freeWord = box->freeWord;
  for (int32_t i = 0; margins && i < 4; ++i) {
    const int32_t m = room[i] + LineWidth(own->sides[kSideOf[i]]);
    margins[i] = static_cast<int16_t>(std::clamp(m, 0, 0x7FFF));
  }
}

// Returns the number of boxes folded, not of objects: a group of three text frames counts as
// three, and 0 means nothing had a border to show.
int32_t dlgCollectObjectBorders(DOCUMENTSTR* d, OBJECTSTR* first, int32_t count, CELLBORDERSTR* summary) {
  if (!d || !summary) return 0;
  BoxFold fold{summary, 0};
  dlgVisitSelected(first, count, [&](OBJECTSTR* o) { Collect(d, o, fold, 0); });
  return fold.count;
}

// A failure makes the result 0 but doesn't stop the loop, so other objects may already carry the
// new borders.
int32_t dlgApplyBordersToObjects(VIEWSTR* view, OBJECTSTR* first, int32_t count, const CELLBORDERSTR* box) {
  if (!view || !view->document || !box) return 0;
  bool ok = true;
  dlgVisitSelected(first, count, [&](OBJECTSTR* o) { ok = Apply(view, o, *box, 0) && ok; });
  return ok ? 1 : 0;
}

int32_t dlgBordersCommand(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  if (view->selectedCount <= 0) {
    // The box new objects start with.
    CELLBORDERSTR* box = objDefaultBoxBorder();
    return box && dlgCellBordersDialog(view->window, d, box) ? 1 : 0;
  }
  int32_t listed = 0;
  OBJECTSTR* first = viewFirstObject(view, &listed);
  const int32_t count = std::min(listed, view->selectedCount);
  CELLBORDERSTR summary{};
  // Ends before the undo step and the dialog when the selection has no border box.
  if (!dlgCollectObjectBorders(d, first, count, &summary)) return 0;
  // The copies have to be taken while the objects still hold their old borders.
  if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
  if (!dlgCellBordersDialog(view->window, d, &summary)) return 0;
  return dlgApplyBordersToObjects(view, first, count, &summary);
}

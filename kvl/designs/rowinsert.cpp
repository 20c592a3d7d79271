// Inserting designs that are copies of the current one, with their objects,
// and inserting one regenerated row in a block.
#include <vector>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/rowinsert.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"

// Text engine: a copy of an object.
OBJECTSTR* txtCloneObject(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* object, int32_t flags);

namespace {

int32_t ViewLayout(const VIEWSTR* view) { return view && view->layout >= 0 ? view->layout : 0; }

}  // namespace

int32_t mfCopyRowObjects(DOCUMENTSTR* document, VIEWSTR* view, LAYOUTSETSTR* set, int32_t block, int32_t source,
                         int32_t target) {
  if (!document || !set) return 0;
  const int32_t layout = ViewLayout(view);
  const int32_t sides = stkLayoutSides(set, layout);
  // Copies made so far: a copy that fails takes them all back, so that the
  // target keeps what it had.
  std::vector<OBJECTSTR*> made;
  auto undo = [&]() {
    for (OBJECTSTR* c : made) {
      objUnlinkFromPage(document, c);
      objFree(document, c);
    }
    return 0;
  };
  for (int32_t s = 0; s < 2 && s < sides; ++s) {
    const int32_t from = stkDesignPageIndex(set, block, source, s == 0 ? 5 : 6, layout);
    const int32_t to = stkDesignPageIndex(set, block, target, s == 0 ? 5 : 6, layout);
    if (from < 0 || to < 0 || from >= document->pageCount || to >= document->pageCount) continue;
    RECT a{}, b{};
    stkLabelRect(set, block, source, s + 4, 0, &a, nullptr, layout);
    stkLabelRect(set, block, target, s + 4, 0, &b, nullptr, layout);
    OBJECTSTR* after = nullptr;
    for (OBJECTSTR* o = document->pages[from].firstObject; o; o = o->next) {
      if (o->layout != layout || o->block != block || o->design != source) continue;
      OBJECTSTR* copy = txtCloneObject(document, document, o, 1);
      if (!copy) return undo();
      if (copy->page >= 0) objUnlinkFromPage(document, copy);
      copy->state &= static_cast<uint8_t>(~OS_SELECTED);
      copy->design = target;
      copy->designFlags = o->designFlags;
      copy->x += b.left - a.left;
      copy->y += b.top - a.top;
      if (!objLinkToPage(document, copy, after, to, 0)) {
        objFree(document, copy);
        return undo();
      }
      made.push_back(copy);
      after = copy;
    }
  }
  for (OBJECTSTR* c : made) objRelayout(document, c, c->page, 1, 0, 0, 0);
  if (view && ViewLayout(view) == layout && view->block == block) mfInvalidateCellLabels(set, view, target);
  return 1;
}

int32_t mfInsertDesigns(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t before, int32_t select,
                        int32_t playlistFlag, int32_t* playlists) {
  if (!set || !set->document || !view || n <= 0) return 0;
  const int32_t layout = ViewLayout(view), blockIndex = view->block;
  BLOCKSTR* block = blockIndex >= 0 && blockIndex < stkBlockCount(set, layout) ? mfBlock(set, layout, blockIndex)
                                                                                : nullptr;
  if (!block) return 0;
  const int32_t current = view->design, count = block->designCount;
  int32_t position = count, source = current;
  if (before && current >= 0 && current < count) {
    position = current;
    source = current + n;
  }
  // The view is about to move to the first new design: the current
  // design's frames go now, while the design still stands where they were
  // drawn (the frames of the new one come with the cell change).
  if (select) mfDrawCellFocusAll(set, view);
  if (!mfInsertDesignRows(set, mfBlockDesign(set, layout, blockIndex), layout, blockIndex, position, n, current))
    return 0;
  DOCUMENTSTR* document = set->document;
  int32_t ok = 1;
  if (source >= 0 && source < block->designCount)
    for (int32_t k = position + n - 1; k >= position; --k) {
      view->design = k;
      if (!mfCopyRowData(document, block, source, k) || !mfCopyRowObjects(document, view, set, blockIndex, source, k))
        ok = 0;
      // Without a playlist slot of their own, the new designs take the
      // playlists given, in order.
      if (!playlistFlag && playlists) block->rows[k].playlist = playlists[k - position];
    }
  txtReformatDocument(document, view);
  if (select) {
    view->design = -1;
    mfSetCurrentCell(set, view, layout, blockIndex, position, view->side, 0, 0, 0, 0, 0);
    view->design = position;
    mfScrollToDesign(set, document, view);
  }
  return ok;
}

int32_t mfInsertRowInBlock(LAYOUTSETSTR* set, int32_t layout, int32_t block, VIEWSTR* view, int32_t position,
                           int32_t source) {
  BLOCKSTR* b = block >= 0 && block < stkBlockCount(set, layout) ? mfBlock(set, layout, block) : nullptr;
  if (!b || !view) return 0;
  MFDESIGNSTR* design = mfBlockDesign(set, layout, block);
  if (position < 0 || position > b->designCount) position = b->designCount;
  const bool fresh = b->designCount == 0;
  if (!mfInsertDesignRows(set, design, layout, block, position, 1, source)) return 0;
  b->flags |= BLKF_INSERTING;
  if (fresh) {
    // No row to copy from: the reset row gets its scheme and the first
    // layout it may show (a copied row keeps the source's).
    LABELDESIGNSTR& row = b->rows[position];
    for (int32_t s = 0; s < 2; ++s) mfApplyColourScheme(set, &row, design, block, layout, s, row.sides[s].flags);
    row.chosen.layout = row.allowed && row.allowedCount > 0 ? row.allowed[0] : mfDesignLayoutCount(design) > 0 ? 0 : -1;
  }
  // Regenerated with the view on the new cell; the view's layout and block
  // come back, its design stays the new row.
  const int32_t oldLayout = view->layout, oldBlock = view->block;
  view->layout = layout;
  view->block = block;
  view->design = position;
  const int32_t ok = mfRebuildDesignRow(set, set->document, view, -1, position, 0, 1);
  view->layout = oldLayout;
  view->block = oldBlock;
  b->flags = 0;
  return ok;
}

int32_t mfInsertRowInAllBlocks(LAYOUTSETSTR* set, VIEWSTR* view, int32_t position, int32_t source) {
  if (!set || !view) return 0;
  const int32_t layout = ViewLayout(view);
  int32_t any = 0;
  for (int32_t b = 0; b < stkBlockCount(set, layout); ++b)
    if (mfInsertRowInBlock(set, layout, b, view, position, source)) any = 1;
  return any;
}

int32_t mfApplyInsertDesigns(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t before) {
  if (!set || !view || n <= 0) return 0;
  const int32_t layout = ViewLayout(view), current = view->block;
  if (mfBlocksLinked(set)) {
    // The other blocks first, each from the same design index and without
    // selecting, so that linked blocks keep equal counts.
    const int32_t design = view->design;
    for (int32_t b = 0; b < stkBlockCount(set, layout); ++b) {
      if (b == current) continue;
      view->block = b;
      view->design = design;
      mfInsertDesigns(set, view, n, before, 0, 0, nullptr);
    }
    view->block = current;
    view->design = design;
  }
  return mfInsertDesigns(set, view, n, before, 1, 0, nullptr);
}

// The playlist a design shows and its playlist option bits.
#include "designs/playlistbind.h"

#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "stocks/layoutgeom.h"

namespace {

bool CurrentIndexes(VIEWSTR* view, LAYOUTSETSTR* set) {
  return view && set && view->layout >= 0 && view->layout < set->layoutCount &&
         view->layout < LAYOUTSET_MAX_LAYOUTS && view->block >= 0 && view->block < LAYOUT_MAX_BLOCKS &&
         set->blocks[view->layout] && view->design >= 0;
}

// Runs fn on the current row and, when the blocks are linked, on the row
// of the same index in every other block of the layout.
template <typename Fn>
int32_t ForCurrentRows(VIEWSTR* view, LAYOUTSETSTR* set, Fn fn) {
  if (!mfCurrentDesignRow(view, set)) return 0;
  const bool linked = mfBlocksLinked(set) != 0;
  const int32_t blocks = stkBlockCount(set, view->layout);
  for (int32_t b = 0; b < blocks && b < LAYOUT_MAX_BLOCKS; ++b) {
    if (b != view->block && !linked) continue;
    BLOCKSTR& block = set->blocks[view->layout][b];
    if (block.rows && view->design < block.designCount) fn(block.rows[view->design]);
  }
  return 1;
}

}  // namespace

LABELDESIGNSTR* mfCurrentDesignRow(VIEWSTR* view, LAYOUTSETSTR* set) {
  if (!CurrentIndexes(view, set)) return nullptr;
  BLOCKSTR& b = set->blocks[view->layout][view->block];
  return b.rows && view->design < b.designCount ? &b.rows[view->design] : nullptr;
}

int32_t mfSetDesignPlaylist(VIEWSTR* view, LAYOUTSETSTR* set, int32_t index) {
  if (!ForCurrentRows(view, set, [&](LABELDESIGNSTR& row) { row.playlist = index < 0 ? -1 : index; })) return 0;
  return mfBlocksLinked(set) ? 1 : 0;
}

int32_t mfDesignRowPlaylistKind(DOCUMENTSTR* document, const LABELDESIGNSTR* row) {
  if (!row) return 0;
  if (document && row->playlist >= 0 && row->playlist < document->playlistCount)
    return plDocumentPlaylistKind(document, row->playlist);
  return row->playlistFallback > 0 ? row->playlistFallback : 0;
}

// Playlist files brought into a document: the file becomes the document's
// first playlist, the current design and every design that showed the same
// playlist show it, and the designs show its values.
#include "store/plload.h"

#include "data/plfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "store/playlistshow.h"
#include "store/pltext.h"

namespace {

// The view's current design row, or null.
LABELDESIGNSTR* CurrentRow(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || view->layout < 0 || view->layout >= set->layoutCount || view->layout >= LAYOUTSET_MAX_LAYOUTS ||
      view->block < 0 || view->block >= LAYOUT_MAX_BLOCKS || !set->blocks[view->layout] || view->design < 0)
    return nullptr;
  BLOCKSTR& b = set->blocks[view->layout][view->block];
  return b.rows && view->design < b.designCount ? &b.rows[view->design] : nullptr;
}

}  // namespace

int32_t plReadPlaylistIntoDocument(VIEWSTR* view, const char16_t* path, const char** why) {
  const char* reason = "";
  if (!why) why = &reason;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) {
    *why = "there is no document";
    return 0;
  }
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  int32_t n = 0;
  PLSECTIONSTR* sections = plLoadPlaylistTextFile(view, path, pool, &n, why);
  if (!sections) return **why ? 0 : 1;  // a file without sections changes nothing
  if (!d->playlists || d->playlistCount <= 0) {
    auto* array = static_cast<PLAYLISTSTR*>(vpAlloc(pool, sizeof(PLAYLISTSTR)));
    if (!array) {
      plFreeSections(sections, n);
      *why = "there is not enough memory";
      return 0;
    }
    plFreePlaylistArray(d->playlists, d->playlistCount);
    d->playlists = array;
    d->playlistCount = 1;
  } else {
    plClearPlaylist(&d->playlists[0]);
  }
  d->playlists[0].sections = sections;
  d->playlists[0].sectionCount = n;
  plShowPlaylistFields(view, 0, nullptr);
  return 1;
}

int32_t plLoadPlaylistFile(VIEWSTR* view, const char16_t* file) { return plLoadPlaylistFileFor(view, file, nullptr); }

int32_t plLoadPlaylistFileFor(VIEWSTR* view, const char16_t* file, const char** why) {
  const char* reason = "";
  if (!why) why = &reason;
  LABELDESIGNSTR* current = CurrentRow(view);
  if (!current) {
    *why = "the document has no current design";
    return 0;
  }
  // Every row that showed the current row's playlist shows the first one.
  const int32_t shown = current->playlist;
  LAYOUTSETSTR* set = view->document->layoutSet;
  for (int32_t l = 0; l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
    for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR& block = set->blocks[l][b];
      for (int32_t r = 0; block.rows && r < block.designCount; ++r)
        if (block.rows[r].playlist == shown) block.rows[r].playlist = 0;
    }
  return plReadPlaylistIntoDocument(view, file, why);
}

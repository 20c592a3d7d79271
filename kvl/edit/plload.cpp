// Playlist files brought into a document: the file becomes the document's
// first playlist, the current design and every design that showed the same
// playlist show it, and the designs show its values.
#include "edit/plload.h"

#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "edit/playlistshow.h"
#include "store/pltext.h"
#include "stocks/layoutgeom.h"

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

// Stores sections read from a file as the document's first playlist (made
// when the document has none) and shows their values. The sections are
// taken over, or freed when they cannot be stored.
int32_t StoreAsFirstPlaylist(VIEWSTR* view, PLSECTIONSTR* sections, int32_t n, const char** why) {
  DOCUMENTSTR* d = view->document;
  if (!d->playlists || d->playlistCount <= 0) {
    auto* array = static_cast<PLAYLISTSTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(PLAYLISTSTR)));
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

// Reads the file's sections; null with *why set when it cannot be read,
// null with *why empty for a file without sections.
PLSECTIONSTR* ReadSections(VIEWSTR* view, const char16_t* path, int32_t* n, const char** why) {
  *why = "";
  return plLoadPlaylistTextFile(view, path, view->document->pools[DOCPOOL_MAIN], n, why);
}

}  // namespace

int32_t plPickLoadedDocumentDesign(VIEWSTR* view) {
  LAYOUTSETSTR* set = view && view->document ? view->document->layoutSet : nullptr;
  if (!set) return 0;
  if (CurrentRow(view)) return 1;
  const int32_t layout = view->layout >= 0 && view->layout < set->layoutCount ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[layout]) return 0;
  for (int32_t b = 0; b < stkBlockCount(set, layout) && b < LAYOUT_MAX_BLOCKS; ++b)
    if (set->blocks[layout][b].rows && set->blocks[layout][b].designCount > 0) {
      view->layout = layout;
      view->block = b;
      view->design = 0;
      return 1;
    }
  return 0;
}

int32_t plReadPlaylistIntoDocument(VIEWSTR* view, const char16_t* path, const char** why) {
  const char* reason = "";
  if (!why) why = &reason;
  if (!view || !view->document) {
    *why = "there is no document";
    return 0;
  }
  int32_t n = 0;
  PLSECTIONSTR* sections = ReadSections(view, path, &n, why);
  if (!sections) return **why ? 0 : 1;  // a file without sections changes nothing
  return StoreAsFirstPlaylist(view, sections, n, why);
}

int32_t plLoadPlaylistIntoRows(VIEWSTR* view, const char16_t* file, const char** why) {
  const char* reason = "";
  if (!why) why = &reason;
  LABELDESIGNSTR* current = CurrentRow(view);
  if (!current) {
    *why = "the document has no current design";
    return 0;
  }
  // The file is read before anything changes: a file that cannot be read
  // leaves the designs showing what they showed.
  int32_t n = 0;
  PLSECTIONSTR* sections = ReadSections(view, file, &n, why);
  if (!sections) return **why ? 0 : 1;  // a file without sections changes nothing
  // Every row that showed the current row's playlist shows the first one.
  const int32_t shown = current->playlist;
  LAYOUTSETSTR* set = view->document->layoutSet;
  for (int32_t l = 0; l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
    for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR& block = set->blocks[l][b];
      for (int32_t r = 0; block.rows && r < block.designCount; ++r)
        if (block.rows[r].playlist == shown) block.rows[r].playlist = 0;
    }
  return StoreAsFirstPlaylist(view, sections, n, why);
}

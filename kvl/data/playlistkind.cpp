// Playlist kinds of design rows: which kind of playlist (data or audio) the
// playlist fields of an object or of the current design take their names
// and values from.
#include "data/playlist.h"

#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "data/datares.h"
#include "gxwin/gxwin.h"

namespace {

// The design row of a cell of the document's layout set, or null.
LABELDESIGNSTR* Row(DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t design) {
  // The layout index is tested against both the set's own count and the fixed maximum, and the
  // block's array must exist before it is indexed. Any negative index gives null.
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || layout < 0 || block < 0 || design < 0 || layout >= set->layoutCount ||
      layout >= LAYOUTSET_MAX_LAYOUTS || block >= LAYOUT_MAX_BLOCKS || !set->blocks[layout])
    return nullptr;
  BLOCKSTR& b = set->blocks[layout][block];
  if (!b.rows || design >= b.designCount) return nullptr;
  // This points into the document's own row, so a fallback kind written through it stays with the
  // design.
  return &b.rows[design];
}

// An index outside 0 to playlistCount - 1, such as -1, counts as no playlist bound.
bool Bound(const DOCUMENTSTR* d, int32_t index) {
  return d && d->playlists && index >= 0 && index < d->playlistCount;
}

// The kind a row falls back on when no playlist is bound: chosen once, as a
// playlist made without a kind would be (audio).
int32_t RememberedKind(LABELDESIGNSTR* row, bool remember) {
  // A value above zero is an earlier choice and is returned as it is; zero or less means nothing
  // was chosen yet.
  if (row->playlistFallback > 0) return row->playlistFallback;
  const int32_t kind = plAskPlaylistKind(nullptr, nullptr);
  if (remember) row->playlistFallback = kind;
  return kind;
}

}  // namespace

// The kind is the decimal text of section 1. The number is not checked against the known kinds:
// "7" returns 7, so a caller that indexes by kind must check it first, as plNormalizePlaylists
// does.
int32_t plSectionsKind(PLSECTIONSTR* sections, int32_t n) {
  const PLSECTIONSTR* s = plFindSection(sections, n, 1);
  if (!s || s->columnCount != 0 || !s->value || !s->value[0]) return PL_KIND_NONE;
  int32_t v = 0;
  for (GXCSTR c = s->value; *c; ++c) {
    // One character that is not a digit voids the whole text, so "2a" gives PL_KIND_NONE and not
    // 2.
    if (*c < u'0' || *c > u'9') return PL_KIND_NONE;
    v = v * 10 + (*c - u'0');
    // Testing after each digit keeps v from overflowing: it is at most 65535 * 10 + 9 here, and
    // "65536" is refused.
    if (v > 0xFFFF) return PL_KIND_NONE;
  }
  return v;
}

int32_t plDocumentPlaylistKind(DOCUMENTSTR* document, int32_t index) {
  if (!Bound(document, index)) return PL_KIND_NONE;
  PLAYLISTSTR& p = document->playlists[index];
  return plSectionsKind(p.sections, p.sectionCount);
}

int32_t plAskPlaylistKind(HWND, VIEWSTR*) { return PL_KIND_AUDIO; }

// The sections returned are borrowed, either from the document or from the shared sample, so the
// caller must not free them.
PLSECTIONSTR* plGetDocumentPlaylist(DOCUMENTSTR* document, int32_t index, int32_t* count) {
  if (Bound(document, index)) {
    PLAYLISTSTR& p = document->playlists[index];
    if (count) *count = p.sectionCount;
    return p.sections;
  }
  // Built once from the global pool and never freed.
  static PLSECTIONSTR* sample = nullptr;
  static int32_t sampleCount = 0;
  if (!sample) {
    int32_t n = 0;
    const char16_t* const* texts = gxLoadStringArray(dataResourceModule(), PL_LIST_SAMPLE, &n);
    PLSECTIONSTR* built = nullptr;
    int32_t built_n = 0;
    bool ok = true;
    for (int32_t field = 2; field <= 5 && ok; ++field) {
      // The null pool keeps the sample independent of any document. Adding a section may move the
      // array, so s is used only within its own round.
      PLSECTIONSTR* s = plFindOrAddSection(nullptr, &built, &built_n, field, PL_KIND_NONE);
      const int32_t k = field - 2;
      // Section 2 takes texts[0] and section 5 takes texts[3]. A missing text leaves the section
      // without a value and is not a failure.
      ok = s && (k >= n || !texts || !texts[k] || plSetSectionValue(nullptr, s, texts[k]));
    }
    if (!ok) {
      plFreeSections(built, built_n);
      if (count) *count = 0;
      return nullptr;
    }
    // The statics are set only once all four sections are built, so a failed attempt is tried
    // again on the next call.
    sample = built;
    sampleCount = built_n;
  }
  if (count) *count = sampleCount;
  return sample;
}

int32_t plObjectPlaylistIndex(VIEWSTR* view, OBJECTSTR* object) {
  if (!view || !object) return -1;
  const LABELDESIGNSTR* row = Row(view->document, object->layout, object->block, object->design);
  return row ? row->playlist : -1;
}

// A negative index accepts whatever playlist is bound; otherwise it must match. With playlist 3
// bound, index 2 gives null and a count of 0.
PLSECTIONSTR* plObjectPlaylist(VIEWSTR* view, OBJECTSTR* object, int32_t* count, int32_t index) {
  if (count) *count = 0;
  const int32_t bound = plObjectPlaylistIndex(view, object);
  if (!Bound(view ? view->document : nullptr, bound) || (index >= 0 && index != bound)) return nullptr;
  PLAYLISTSTR& p = view->document->playlists[bound];
  if (count) *count = p.sectionCount;
  return p.sections;
}

int32_t plObjectPlaylistKindIn(DOCUMENTSTR* document, OBJECTSTR* object, int32_t remember) {
  if (!document || !object || object->layout < 0 || object->block < 0 || object->design < 0) return PL_KIND_NONE;
  if (document->documentKind != DOCKIND_LABEL) return PL_KIND_NONE;
  LABELDESIGNSTR* row = Row(document, object->layout, object->block, object->design);
  if (!row) return PL_KIND_NONE;
  // A bound playlist decides even when its own kind is PL_KIND_NONE; the row's fallback is used
  // only without a binding.
  if (Bound(document, row->playlist)) return plDocumentPlaylistKind(document, row->playlist);
  return RememberedKind(row, remember != 0);
}

// Passing 1 means this query can write the fallback kind into the design row.
int32_t plObjectPlaylistKind(VIEWSTR* view, OBJECTSTR* object) {
  return view ? plObjectPlaylistKindIn(view->document, object, 1) : PL_KIND_NONE;
}

int32_t plDesignPlaylistKind(HWND window, DOCUMENTSTR* document) {
  VIEWSTR* view = document ? document->firstView : nullptr;
  if (!document || !document->layoutSet || !view) return -1;
  LABELDESIGNSTR* row = Row(document, view->layout, view->block, view->design);
  if (!row) return -1;
  if (Bound(document, row->playlist)) return plDocumentPlaylistKind(document, row->playlist);
  // Without a window the answer is -1 even when the row already holds a fallback kind, and nothing
  // is written to the row.
  if (!window) return -1;
  return RememberedKind(row, true);
}

int32_t plDesignPlaylistIndex(HWND, DOCUMENTSTR* document) {
  VIEWSTR* view = document ? document->firstView : nullptr;
  if (!document || !document->layoutSet || !view) return -1;
  const LABELDESIGNSTR* row = Row(document, view->layout, view->block, view->design);
  if (!row) return -1;
  return plDocumentPlaylistKind(document, row->playlist);
}

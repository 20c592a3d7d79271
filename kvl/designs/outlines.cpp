// Label outlines: the shape of a label (its rectangle or disc, the outline
// its stock's artwork draws, its centre hole) as a chain of outline objects
// that the text layout wraps a design's text frames inside, a wrap margin
// away from the edge. Chains are cached per block and margin.
#include <algorithm>
#include <climits>
#include <vector>

#include "canvas/wrapoutline.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "stocks/artclip.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"

namespace {

// Band height of polygons and ellipses, and how far the bands outside a
// shape reach (the label page).
constexpr int32_t kBandHeight = 60;
constexpr int32_t kReach = 13200;

// Artwork block flags that add outlines: the label's shape (inset), areas
// kept free (selector 16), and records of roles 3 and 1.
constexpr uint16_t kArtShape = 0x0200, kArtFreeAreas = 0x0400, kArtRole3 = 0x0100, kArtRole1 = 0x0002;

void FreeChain(OBJECTSTR* chain) {
  for (int32_t n = 0; chain && n < 0x10000; ++n) {
    OBJECTSTR* next = chain->next;
    vmFree(chain->wrapOutline);
    vmFree(chain);
    chain = next;
  }
}

}  // namespace

int32_t mfShiftToward(int32_t value, int32_t centre, int32_t inset, int32_t distance) {
  if (!inset) distance = -distance;
  if (value < centre) return value + distance;
  if (value > centre) return value - distance;
  return value;
}

POINT* mfInsetPoints(GXPOOL* pool, const POINT* points, int32_t count, const RECT* rect, int32_t inset,
                     int32_t distance) {
  if (!pool || !points || !rect || count <= 0 || count > 0x100000) return nullptr;
  auto* out = static_cast<POINT*>(vpAlloc(pool, static_cast<uint32_t>(sizeof(POINT)) * static_cast<uint32_t>(count)));
  if (!out) return nullptr;
  const int32_t cx = (rect->right - rect->left) / 2, cy = (rect->bottom - rect->top) / 2;
  for (int32_t i = 0; i < count; ++i)
    out[i] = POINT{mfShiftToward(points[i].x, cx, inset, distance), mfShiftToward(points[i].y, cy, inset, distance)};
  return out;
}

int32_t mfPointsBounds(RECT* out, POINT* points, int32_t count) {
  if (!out || !points || count <= 0) return 0;
  int32_t l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (int32_t i = 0; i < count; ++i) {
    l = std::min<int32_t>(l, points[i].x);
    t = std::min<int32_t>(t, points[i].y);
    r = std::max<int32_t>(r, points[i].x);
    b = std::max<int32_t>(b, points[i].y);
  }
  *out = RECT{l, t, r, b};
  for (int32_t i = 0; i < count; ++i) {
    points[i].x -= l;
    points[i].y -= t;
  }
  return 0;
}

OBJECTSTR* mf::NewOutline(GXPOOL* pool, OBJECTSTR* previous, const RECT* rect, int32_t disc, int32_t inset,
                          const POINT* points, int32_t count, int32_t margin) {
  if (!pool || (!rect && !(points && count > 0)) || (points && (count < 3 || count > 0x10000))) return nullptr;
  const int32_t m = margin > 0 ? margin : 0;
  // A point list: its bounding rectangle, with the points relative to it.
  std::vector<POINT> own;
  RECT box = rect ? *rect : RECT{};
  if (points) {
    own.assign(points, points + count);
    mfPointsBounds(&box, own.data(), count);
  }
  const RECT outer = box;
  if (inset) box = RECT{box.left + m, box.top + m, box.right - m, box.bottom - m};
  else box = RECT{box.left - m, box.top - m, box.right + m, box.bottom + m};
  const int32_t width = box.right - box.left, height = box.bottom - box.top;
  if (width < 0 || height < 0) return nullptr;  // a margin that leaves nothing

  TXTWRAPSHAPE* bands = nullptr;
  int32_t x = box.left, y = box.top;
  if (points) {
    // The points move by the margin toward the centre of their bounding
    // rectangle (away from it for an outset) and stay relative to its
    // corner, which is then the object's position.
    const RECT frame{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    POINT* moved = m ? mfInsetPoints(pool, own.data(), count, &frame, inset, m) : nullptr;
    if (m && !moved) return nullptr;
    bands = txtPolygonWrapBands(pool, inset, kBandHeight, moved ? moved : own.data(), count, kReach);
    vmFree(moved);
    x = outer.left;
    y = outer.top;
  } else if (!disc) {
    const POINT corners[5] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
    bands = txtPolygonWrapBands(pool, inset, height, corners, 5, kReach);
  } else {
    const RECT r{0, 0, width, height};
    bands = txtEllipseWrapBands(pool, inset, kBandHeight, &r, kReach);
  }
  // Without bands an outline would wrap as its plain rectangle, which for
  // an inset outline is the very area the text belongs in: it is left out.
  if (!bands) return nullptr;
  auto* o = static_cast<OBJECTSTR*>(vpAlloc(pool, sizeof(OBJECTSTR)));
  if (!o) {
    vmFree(bands);
    return nullptr;
  }
  *o = OBJECTSTR{};
  o->type = 0;
  o->flags = OF_WRAP_MASK;
  o->x = x;
  o->y = y;
  o->width = points ? outer.right - outer.left : width;
  o->height = points ? outer.bottom - outer.top : height;
  o->page = -1;
  o->design = o->block = o->layout = -1;
  o->wrapOutline = bands;
  if (previous) {
    o->next = previous->next;
    if (o->next) o->next->previous = o;
    previous->next = o;
    o->previous = previous;
  }
  return o;
}

int32_t mfCacheOutline(GXPOOL* pool, MFOUTLINECACHESTR* cache, int32_t key1, int32_t key2, OBJECTSTR* chain) {
  if (!cache) return 0;
  for (int32_t i = 0; i < cache->count && cache->entries; ++i) {
    MFOUTLINEENTRYSTR& e = cache->entries[i];
    if (e.key1 != key1 || e.key2 != key2) continue;
    if (e.chain != chain) FreeChain(e.chain);
    e.chain = chain;
    return 1;
  }
  if (!pool || cache->count < 0 || cache->count >= 0x10000) return 0;
  const uint32_t bytes = static_cast<uint32_t>(sizeof(MFOUTLINEENTRYSTR)) * static_cast<uint32_t>(cache->count + 1);
  auto* grown = static_cast<MFOUTLINEENTRYSTR*>(cache->entries ? vpRealloc(cache->entries, bytes)
                                                                : vpAlloc(pool, bytes));
  // The chain stays with its caller when the cache cannot grow.
  if (!grown) return 0;
  cache->entries = grown;
  cache->entries[cache->count++] = MFOUTLINEENTRYSTR{key1, key2, chain};
  return 0;
}

OBJECTSTR* mfFindCachedOutline(const MFOUTLINECACHESTR* cache, int32_t key1, int32_t key2) {
  if (!cache || !cache->entries) return nullptr;
  for (int32_t i = 0; i < cache->count; ++i)
    if (cache->entries[i].key1 == key1 && cache->entries[i].key2 == key2) return cache->entries[i].chain;
  return nullptr;
}

int32_t mfFreeOutlineCache(DOCUMENTSTR*, MFOUTLINECACHESTR* cache) {
  if (!cache) return 0;
  for (int32_t i = 0; i < cache->count && cache->entries; ++i) FreeChain(cache->entries[i].chain);
  vmFree(cache->entries);
  cache->entries = nullptr;
  cache->count = 0;
  cache->labelWidth = cache->labelHeight = 0;
  return 0;
}

void mfFreeObjectRefs(DOCUMENTSTR* document, MFOUTLINECACHESTR* list) { mfFreeOutlineCache(document, list); }

OBJECTSTR* mfBuildLabelOutline(GXPOOL* pool, const MFLABELSHAPESTR& shape, int32_t margin) {
  if (!pool) return nullptr;
  const int32_t flags = shape.artwork ? shape.artFlags : 0;
  OBJECTSTR* chain = nullptr;
  // The label's own edge, the text kept inside it.
  if (flags & kArtShape)
    chain = stkArtToOutlines(shape.artwork, pool, 0, 0x20, -1, &shape.rect, shape.nominal, nullptr, 1, margin);
  else
    chain = mfNewOutline(pool, nullptr, &shape.rect, shape.disc, 1, nullptr, 0, margin);
  // Areas of the artwork that text keeps away from.
  if (shape.artwork) {
    if (flags & kArtFreeAreas)
      chain = stkArtToOutlines(shape.artwork, pool, 0, 0x10, -1, &shape.rect, shape.nominal, chain, 0, margin);
    if (flags & kArtRole3)
      chain = stkArtToOutlines(shape.artwork, pool, 0, -1, 3, &shape.rect, shape.nominal, chain, 0, margin);
    if (!(flags & (kArtFreeAreas | kArtRole3)) && (flags & kArtRole1))
      chain = stkArtToOutlines(shape.artwork, pool, 0, -1, 1, &shape.rect, shape.nominal, chain, 0, margin);
  }
  if (shape.hole > 0) chain = stkAddHoleOutline(pool, &shape.rect, shape.nominal, chain, shape.hole, margin);
  return chain;
}

int32_t mfLabelShapeOf(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, MFLABELSHAPESTR* out) {
  if (!set || !out || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || block < 0 ||
      block >= LAYOUT_MAX_BLOCKS || block >= stkBlockCount(set, layout))
    return 0;
  *out = MFLABELSHAPESTR{};
  if (!stkLabelRect(set, block, design, 4, 0, &out->rect, nullptr, layout)) return 0;
  stkBlockExtent(set, block, &out->nominal, 0x1 | 0x4 | 0x8, layout);
  if (out->nominal.cx <= 0 || out->nominal.cy <= 0)
    out->nominal = SIZE{out->rect.right - out->rect.left, out->rect.bottom - out->rect.top};
  out->disc = (stkBlockFlags(set, block, layout) & GEO_DISC) ? 1 : 0;
  int32_t bleed = 0;
  stkBlockCentreHole(set, block, layout, &out->hole, &bleed);
  out->artwork = stkBlockArtRef(set, block, layout);
  if (out->artwork && !stkGetArtData(out->artwork, 0)) out->artwork = nullptr;
  out->artFlags = out->artwork ? stkArtFlags(set, block, layout) : 0;
  return 1;
}

namespace {

// The margin a label's outline keeps: a margin of a third of the label's
// width or height or more leaves too little inside, so it wraps with none.
int32_t MarginFor(int32_t margin, int64_t width, int64_t height) {
  return margin < 0 || 3 * int64_t{margin} >= width || 3 * int64_t{margin} >= height ? 0 : margin;
}

}  // namespace

void mf::LabelShapeOutline(DOCUMENTSTR* document, VIEWSTR*, TEXTSTORESTR* store) {
  TXTWRAPOBSTACLESSTR* w = txtWrapObstacles();
  w->lists[WRAP_LABEL_OUTLINE] = nullptr;
  if (!document || !store || (store->flags & TS_KIND) != TS_KIND_FRAME) return;
  OBJECTSTR* frame = txtStoreOwner(store);
  if (!frame || frame->type != OBJ_TEXTFRAME) return;
  // Label documents only: a template preview keeps no outline cache yet.
  LAYOUTSETSTR* set = document->layoutSet;
  if (document->documentKind != DOCKIND_LABEL || !set) return;
  BLOCKSTR* block = mfBlock(set, frame->layout, frame->block);
  if (!block || !block->rows || frame->design < 0 || frame->design >= block->designCount) return;
  const LABELDESIGNSTR& row = block->rows[frame->design];
  if (!(row.flags & MFROW_WRAP)) return;
  MFLABELSHAPESTR shape;
  if (!mfLabelShapeOf(set, frame->layout, frame->block, frame->design, &shape)) return;
  const int64_t width = shape.rect.right - shape.rect.left, height = shape.rect.bottom - shape.rect.top;
  block->outlines.labelWidth = static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
  block->outlines.labelHeight = static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX));
  const int32_t margin = MarginFor(mfWrapMargin(&row), width, height);
  OBJECTSTR* chain = mfFindCachedOutline(&block->outlines, 0, margin);
  if (!chain) {
    chain = mfBuildLabelOutline(document->pools[0], shape, margin);
    if (!chain) return;
    mfCacheOutline(document->pools[0], &block->outlines, 0, margin, chain);
    if (mfFindCachedOutline(&block->outlines, 0, margin) != chain) {
      // The cache could not keep it: it is not used, so nothing holds it.
      FreeChain(chain);
      return;
    }
  }
  w->lists[WRAP_LABEL_OUTLINE] = chain;
}

namespace {

// The design row of the view's current design, or null.
LABELDESIGNSTR* CurrentRow(LAYOUTSETSTR* set, const VIEWSTR* view) {
  if (!set || !view) return nullptr;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  if (!block || !block->rows || view->design < 0 || view->design >= block->designCount) return nullptr;
  return &block->rows[view->design];
}

// Dialog 1139: item 0 holds the margin in design units.
constexpr uint32_t kWrapMarginDialog = 1139;

// The document is laid out again in the rows' new wrap state and its
// window repainted.
void Relayout(HWND window, DOCUMENTSTR* document, VIEWSTR* view) {
  if (document) txtReformatDocument(document, view);
  if (window) InvalidateRect(window, nullptr, 1);
}

}  // namespace

int32_t mfToggleWrapToLabel(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  LABELDESIGNSTR* row = CurrentRow(set, view);
  if (!row) return 0;
  // The margin stays as it was: turning wrapping off and on keeps it.
  row->flags ^= MFROW_WRAP;
  if (document) document->modified = 1;
  Relayout(window, document, view);
  return 0;
}

int32_t mfWrapMarginDialog(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kWrapMarginDialog, &count);
  if (!items) return 0;
  LABELDESIGNSTR* row = CurrentRow(set, view);
  if (row && count > 0) {
    // A row that does not wrap shows 0; accepting 0 then turns wrapping on
    // with the margin the row already has.
    const int64_t shown = (row->flags & MFROW_WRAP) ? mfWrapMargin(row) : 0;
    items[0].value = shown;
    if (gxGenDialogBox(gxGetAppRes(), kWrapMarginDialog, window, nullptr, items, count, 0)) {
      row->flags |= MFROW_WRAP;
      const int64_t value = items[0].value;
      if (value != shown && value >= 0 && value <= INT32_MAX) row->wrapMargin = ~static_cast<int32_t>(value);
      if (document) document->modified = 1;
    }
  }
  Relayout(window, document, view);
  gxFreeDialogData(items, count);
  return 0;
}

int32_t mfDrawWrapOutline(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row) {
  if (!dc || !block || !row || !(row->flags & MFROW_WRAP)) return 0;
  // Each outline of the chain draws its bands with the canvas's outline
  // pen; nothing before the chain of this margin is cached. The chain is
  // the one the text wraps to: a margin too wide for the label is kept
  // under margin 0 (once a layout has told the cache the label's size).
  const MFOUTLINECACHESTR& cache = block->outlines;
  const bool sized = cache.labelWidth > 0 && cache.labelHeight > 0;
  const int32_t margin =
      sized ? MarginFor(mfWrapMargin(row), cache.labelWidth, cache.labelHeight) : mfWrapMargin(row);
  int32_t n = 0;
  for (OBJECTSTR* o = mfFindCachedOutline(&cache, 0, margin); o && n < 0x10000; o = o->next, ++n)
    objDrawWrapBands(o, dc);
  return 0;
}

int32_t mfObjectWrapsToLabel(DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!object) return 0;
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!document || document->documentKind != DOCKIND_LABEL || !set) return 1;
  // A generated second-layer object wraps text only on a row that wraps
  // to the label.
  if ((object->designFlags & 0x1) && (object->flags & OF_SECOND_LAYER)) {
    const BLOCKSTR* block = mfBlock(set, object->layout, object->block);
    const LABELDESIGNSTR* row =
        block && block->rows && object->design >= 0 && object->design < block->designCount
            ? &block->rows[object->design]
            : nullptr;
    if (!row || !(row->flags & MFROW_WRAP)) return 0;
  }
  // A playlist text frame its design hides is no obstacle.
  return mfObjectHiddenByPlaylist(document->firstView, document, object) ? 0 : 1;
}

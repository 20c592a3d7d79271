// The objects of every page regrouped by design cell, so that a search
// through a page's objects meets one design's objects together.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "stocks/layoutgeom.h"

namespace {

// Bounds on what a damaged document may claim, so that the ranks below
// stay within 64 bits and the walk of a page ends.
constexpr int64_t kNoCell = INT64_MAX;
constexpr int32_t kMaxObjects = 0x100000;

// The rank of an object's cell on page `page`: cells numbered in the order
// of layouts, blocks and rows; kNoCell when it belongs to none of them.
int64_t RankOf(LAYOUTSETSTR* set, int32_t page, const OBJECTSTR* o) {
  const int32_t layouts = std::clamp(set->layoutCount, 1, int32_t(LAYOUTSET_MAX_LAYOUTS));
  int64_t base = 0;
  for (int32_t l = 0; l < layouts; ++l) {
    const int32_t sides = std::max(1, stkLayoutSides(set, l));
    const int64_t index = page / sides;
    const int32_t blocks = set->blocks[l] ? std::clamp(stkBlockCount(set, l), 0, int32_t(LAYOUT_MAX_BLOCKS)) : 0;
    for (int32_t b = 0; b < blocks; ++b) {
      const int64_t first = int64_t(std::max(0, stkBlockLabelCount(set, b, l))) * index;
      const int64_t rows = std::max(0, set->blocks[l][b].designCount);
      if (first >= rows) continue;
      if (o->layout == l && o->block == b && o->design >= first && o->design < rows) return base + (o->design - first);
      base += rows - first;
    }
  }
  return kNoCell;
}

}  // namespace

int32_t artSortPageObjects(LAYOUTSETSTR* set) {
  DOCUMENTSTR* d = set ? set->document : nullptr;
  if (!d) return 0;
  // The selection marks are taken off first: the objects under them move
  // in the lists.
  winShowSelectionIfAny(d->firstView, 0);
  std::vector<std::pair<int64_t, OBJECTSTR*>> order;
  for (int32_t p = 0; d->pages && p < d->pageCount; ++p) {
    order.clear();
    for (OBJECTSTR* o = d->pages[p].firstObject; o && int32_t(order.size()) < kMaxObjects; o = o->next)
      order.emplace_back(RankOf(set, p, o), o);
    if (order.size() < 2) continue;
    // A list longer than the walk took keeps its tail after the sorted part.
    OBJECTSTR* tail = order.back().second->next;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    OBJECTSTR* previous = nullptr;
    for (auto& [rank, o] : order) {
      o->previous = previous;
      if (previous) previous->next = o;
      else d->pages[p].firstObject = o;
      previous = o;
    }
    previous->next = tail;
    if (tail) tail->previous = previous;
  }
  return 1;
}

int32_t artPageHasCellObjects(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design) {
  DOCUMENTSTR* d = set ? set->document : nullptr;
  if (!d || !d->pages || layout < 0 || layout >= set->layoutCount || stkLayoutSides(set, layout) < 2) return 0;
  // The back side's page of the design (option 6).
  const int32_t page = stkDesignPageIndex(set, block, design, 6, layout);
  if (page < 0 || page >= d->pageCount) return 0;
  int32_t walked = 0;
  for (const OBJECTSTR* o = d->pages[page].firstObject; o && walked < kMaxObjects; o = o->next, ++walked)
    if (o->layout == layout && o->block == block && o->design == design) return 1;
  return 0;
}

// Areas, columns and pages of the layout machine, loading a store into it,
// and deferred layout: the step, the queues and the idle state machine.
#include <climits>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/framefit.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/tablelayout.h"
#include "text/textcaret.h"
#include "text/textstore.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/layoutint.h"

namespace {

constexpr int32_t kMaxColumns = 8;  // the column index has three bits in a line record

DOCUMENTSTR* g_documentQueue = nullptr;  // documents waiting for idle layout
DOCUMENTSTR* g_idleDocument = nullptr;   // the document idle layout works on

int32_t YInt(const LAYOUTCURSORSTR& c) { return static_cast<int32_t>(c.y >> 16); }
void SetYInt(LAYOUTCURSORSTR* c, int32_t y) { c->y = (static_cast<int64_t>(y) << 16) | 0x8000; }

bool IsMain(const TEXTSTORESTR* s) { return (s->flags & TS_KIND) == TS_KIND_MAIN; }

void AreaFromEntry(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  const LAYOUTENTRYSTR& e = store->layout[st->entry];
  st->areaLeft = e.marginLeft;
  st->areaTop = e.marginTop;
  st->areaWidth = e.width - e.marginRight;
  st->areaBottom = (e.bottom - e.top) - e.marginBottom;
  if (st->areaWidth <= st->areaLeft) st->areaWidth = st->areaLeft + 1;
  if (st->areaBottom < st->areaTop) st->areaBottom = st->areaTop;
}

// The rectangle and margins PageGeometry fills, copied into an entry.
void CopyPageGeometry(const LAYOUTENTRYSTR& g, LAYOUTENTRYSTR* e) {
  e->left = g.left;
  e->top = g.top;
  e->right = g.right;
  e->bottom = g.bottom;
  e->width = g.width;
  e->marginLeft = g.marginLeft;
  e->marginTop = g.marginTop;
  e->marginRight = g.marginRight;
  e->marginBottom = g.marginBottom;
}

bool HasBorder(const DOCUMENTSTR* d, const PARAFMTSTR& f) {
  return f.border > 0 && f.border < d->paraBorders.count;
}

// The page format's rectangle and margins for a page index (gutter by
// parity); false when the page format does not resolve.
bool PageGeometry(DOCUMENTSTR* d, int32_t pageFormat, int32_t index, LAYOUTENTRYSTR* e) {
  PAGEFMTSTR* f = txtPageFormat(d, pageFormat);
  if (!f) return false;
  // The four 32-bit measures hold eight 16-bit values, the first of each
  // pair in the low half: x, y, width, height, then the four margins.
  int16_t v[8];
  for (int i = 0; i < 4; ++i) {
    const uint32_t m = static_cast<uint32_t>(f->measures[i]);
    v[2 * i] = static_cast<int16_t>(m & 0xFFFFu);
    v[2 * i + 1] = static_cast<int16_t>(m >> 16);
  }
  e->left = v[0];
  e->top = v[1];
  e->right = static_cast<int16_t>(v[0] + v[2]);
  e->bottom = static_cast<int16_t>(v[1] + v[3]);
  e->width = v[2];
  e->marginLeft = v[4];
  e->marginTop = v[5];
  e->marginRight = v[6];
  e->marginBottom = v[7];
  if (f->flags & 0x80) {
    if (index % 2 == 0) e->marginLeft = static_cast<int16_t>(e->marginLeft + f->oddEvenOffset);
    else e->marginRight = static_cast<int16_t>(e->marginRight + f->oddEvenOffset);
  }
  return true;
}

// Grows the store's layout table to count entries, zeroed; for the main flow
// the document's page table grows with it (one page record per entry).
bool GrowLayoutTable(TEXTSTORESTR* store, int32_t count) {
  if (count <= store->entryCount) return true;
  if (count > 0xFFFF) return false;
  DOCUMENTSTR* d = store->document;
  const int32_t old = store->entryCount;
  void* table = vpRealloc(store->layout, static_cast<uint32_t>(count) * sizeof(LAYOUTENTRYSTR));
  if (!table) return false;
  store->layout = static_cast<LAYOUTENTRYSTR*>(table);
  for (int32_t k = old; k < count; ++k) store->layout[k] = LAYOUTENTRYSTR{};
  if (IsMain(store) && d) {
    const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(PAGESTR);
    void* pages = d->pages ? vpRealloc(d->pages, bytes) : vpAlloc(d->pools[0], bytes);
    if (!pages) return false;  // the layout table keeps its spare entries
    d->pages = static_cast<PAGESTR*>(pages);
    for (int32_t k = d->pageCount > 0 ? d->pageCount : 0; k < count; ++k) d->pages[k] = PAGESTR{};
    d->pageCount = count;
  }
  store->entryCount = static_cast<uint16_t>(count);
  return true;
}

// Drops the entries past count (the pages that layout no longer reaches).
void ShrinkLayoutTable(TEXTSTORESTR* store, int32_t count) {
  if (count <= 0 || count >= store->entryCount) return;
  // The dropped entries no longer name their paragraphs: a count left high
  // would make every later search for them read the whole table.
  for (int32_t k = count; k < store->entryCount; ++k) txtSetEntryParagraph(&store->layout[k], nullptr);
  store->entryCount = static_cast<uint16_t>(count);
  if (IsMain(store) && store->document && store->document->pageCount > count) store->document->pageCount = count;
}

// The entry count the main flow keeps once its text ends in entry used - 1:
// every page stays (the page count is the entry count, and a page past the
// text may hold objects, guides or a design side), each entry past the text
// without text (no start position, no floating objects) with its page
// format's geometry and a top that follows the pages before it.
int32_t KeepPagesPastText(TEXTSTORESTR* store, int32_t used) {
  DOCUMENTSTR* d = store->document;
  if (!d || !d->pages || used < 1) return used;
  const int32_t count = d->pageCount < store->entryCount ? d->pageCount : store->entryCount;
  const int32_t keep = count > used ? count : used;
  for (int32_t k = used; k < keep; ++k) {
    LAYOUTENTRYSTR& e = store->layout[k];
    const LAYOUTENTRYSTR& before = store->layout[k - 1];
    LAYOUTENTRYSTR g = before;
    if (!PageGeometry(d, d->pages[k].pageFormat, k, &g)) PageGeometry(d, d->pages[k - 1].pageFormat, k, &g);
    txtSetEntryParagraph(&e, nullptr);
    e = LAYOUTENTRYSTR{};
    e.number = static_cast<int16_t>(k);
    e.format = before.format;  // an entry without text still names a character format
    e.firstSection = before.sectionFormat;
    e.sectionFormat = before.sectionFormat;
    CopyPageGeometry(g, &e);
    d->pages[k].top = d->pages[k - 1].top + before.bottom + 2 * d->pageSpacing;
  }
  return keep;
}

// The machine as it stood where the current column set began: balancing
// lays the set again from here.
LAYOUTSTATESTR g_setStart{};
bool g_setStartValid = false;

// Set when balancing of the current column set gave up (the text does not
// fit the area even at its full height): the set goes on unbalanced, and
// its end is not balanced again. A new set clears it.
bool g_balanceGaveUp = false;

void CaptureSetStart() {
  g_setStart = *txtLayoutState();
  g_setStartValid = true;
  g_balanceGaveUp = false;
}

bool SetStartHolds(const TEXTSTORESTR* store) {
  const LAYOUTSTATESTR* st = txtLayoutState();
  return g_setStartValid && g_setStart.store == store && g_setStart.entry == st->entry &&
         g_setStart.setTop == st->setTop && g_setStart.setSection == st->setSection &&
         g_setStart.cur.pos.paragraph;
}

bool IsBalancedColumns(const DOCUMENTSTR* d, int32_t section) {
  const SECTIONFMTSTR* s = txtSection(d, section);
  return s && s->columns >= 2 && (s->flags & SECT_BALANCED);
}

}  // namespace

// ---------------------------------------------------------------------------
// Columns

int32_t txtColumnWidth(int32_t total, int32_t count, int32_t* gap) {
  if (count <= 1) return total;
  int32_t w = (total - (count - 1) * *gap) / count;
  if (w < 150) {
    w = 150;
    *gap = (total - count * 150) / (count - 1);
  }
  return w;
}

void txtSectionColumns(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  const PARAGRAPHSTR* p = st->cur.pos.paragraph;
  const bool takes = (store->flags & TS_KIND) == TS_KIND_MAIN || (store->flags & TS_KIND) == TS_KIND_FRAME;
  const int32_t index = (p && p->next && takes) ? p->sectionFormat : 0;
  st->cur.section = index;
  st->setSection = index;
  const SECTIONFMTSTR* s = txtSection(store->document, index);
  int32_t count = s ? s->columns : 1;
  if (count < 1) count = 1;  // no columns, or the mixed mark
  if (count > kMaxColumns) count = kMaxColumns;
  st->columnCount = count;
  st->columnGap = 0;
  st->setBottom = st->areaBottom;
  if (count >= 2 && s) {
    st->columnGap = s->gap < 0 ? 0 : s->gap;
    const LAYOUTENTRYSTR& e = store->layout[st->entry];
    int32_t height = s->height;
    if ((s->flags & SECT_BALANCED) && e.sectionFormat == index && e.balancedHeight > 0)
      height = e.balancedHeight;
    if (height <= 0) height = SECT_PAGE_HEIGHT;
    const int64_t bottom = static_cast<int64_t>(st->setTop) + height;
    st->setBottom = bottom > st->areaBottom ? st->areaBottom : static_cast<int32_t>(bottom);
  }
}

void txtColumnGeometry(TEXTSTORESTR* store) {
  (void)store;
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->columnCount <= 1) {
    st->columnLeft = st->areaLeft;
    st->columnRight = st->areaWidth;
    st->columnTop = st->areaTop;
    st->columnBottom = st->areaBottom;
    st->columnWidth = st->areaWidth - st->areaLeft;
  } else {
    st->columnTop = st->setTop;
    st->columnBottom = st->setBottom;
    int32_t gap = st->columnGap;
    st->columnWidth = txtColumnWidth(st->areaWidth - st->areaLeft, st->columnCount, &gap);
    st->columnGap = gap;
    st->columnLeft = st->areaLeft + st->column * (st->columnWidth + gap);
    st->columnRight = st->columnLeft + st->columnWidth;
  }
  if (st->columnRight <= st->columnLeft) st->columnRight = st->columnLeft + 1;
}

void txtStartColumnSet(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  st->setTop = YInt(st->cur);
  st->column = 0;
  // A new set is laid with its section's own height; a balanced one gets
  // its balanced height again where it ends.
  store->layout[st->entry].balancedHeight = 0;
  txtSectionColumns(store);
  txtColumnGeometry(store);
  if (st->columnCount >= 2) {
    if (SECTIONFMTSTR* s = txtSectionMutable(store->document, st->cur.section))
      s->setTop = static_cast<int16_t>(st->setTop);
  }
  CaptureSetStart();
}

void txtRestoreSnapshot(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  const bool changed = st->cur.pos.paragraph != st->snap.pos.paragraph;
  st->cur = st->snap;
  if (changed && st->cur.pos.paragraph) {
    txtLoadParagraphFormat(store);
    st->paraFlags = st->cur.pos.paragraph->flags & (PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS);
  }
}

int32_t txtNextColumn(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->column + 1 >= st->columnCount) return 0;
  txtRestoreSnapshot(store);
  ++st->column;
  txtColumnGeometry(store);
  SetYInt(&st->cur, st->columnTop);
  return 1;
}

// ---------------------------------------------------------------------------
// Areas

int32_t txtNextArea(VIEWSTR* view, TEXTSTORESTR* store, uint32_t breakFlags) {
  LAYOUTSTATESTR* st = txtLayoutState();
  DOCUMENTSTR* d = store->document;
  if (!IsMain(store)) return 0;  // a frame or a cell has one area
  if (st->entry >= TXT_PAGE_LIMIT) return 0;
  int32_t index = st->entry + 1;
  const int32_t pageFormat = st->snap.pageFormat;
  PAGEFMTSTR* pf = txtPageFormat(d, pageFormat);
  int32_t skipped = -1;
  if ((breakFlags & LS_PAGE_FORMAT) && pf) {
    const uint32_t parity = pf->flags & 3;
    if ((st->entry % 2 == 0 && parity == 0) || (st->entry % 2 == 1 && parity == 1)) {
      skipped = index;
      ++index;
    }
  }
  if (index > TXT_PAGE_LIMIT) index = TXT_PAGE_LIMIT, skipped = -1;
  const int32_t oldCount = store->entryCount;
  if (index >= oldCount && !GrowLayoutTable(store, index + 1)) return 0;
  const LAYOUTENTRYSTR& cur = store->layout[st->entry];
  auto fill = [&](int32_t k) {
    LAYOUTENTRYSTR& e = store->layout[k];
    OBJECTSTR* keep = nullptr;
    (void)keep;
    LAYOUTENTRYSTR g = cur;
    PageGeometry(d, pageFormat, k, &g);
    txtSetEntryParagraph(&e, st->snap.pos.paragraph);
    e.sequence = st->snap.pos.sequence;
    e.offset = st->snap.pos.offset;
    e.format = st->snap.pos.format;
    e.line = st->snap.pos.line;
    e.pieceOffset = st->snap.pos.pieceOffset;
    e.number = static_cast<int16_t>(k);
    e.firstSection = static_cast<int16_t>(st->snap.section);
    e.sectionFormat = static_cast<int16_t>(st->snap.section);
    e.balancedHeight = 0;
    e.floating = nullptr;
    CopyPageGeometry(g, &e);
    if (d->pages && k < d->pageCount) {
      const int32_t prevTop = d->pages[k - 1].top;
      const LAYOUTENTRYSTR& pe = store->layout[k - 1];
      d->pages[k].top = prevTop + pe.bottom + 2 * d->pageSpacing;
      d->pages[k].pageFormat = pageFormat;
      d->pages[k].value = 0;
    }
  };
  if (skipped > 0) fill(skipped);
  fill(index);
  if (index >= oldCount) txtPagesAdded(store, view, index);
  if ((breakFlags & LS_PAGE_FORMAT) && pf) pf->layoutPage = -1;
  txtRestoreSnapshot(store);
  st->entry = index;
  AreaFromEntry(store);
  // The visible phase of idle layout ends at the first page below the
  // window: an edit that moves every later line (a line more or less) has
  // the view repainted after the pages it shows, and the pages below it
  // laid out in later idle turns that input pre-empts, instead of holding
  // the repaint until the story's end.
  if (st->viewPosition != 0 && d->firstView)
    st->viewPosition = viaCanvas::viewPageVisibility(store, d->firstView, index);
  st->column = 0;
  st->setTop = st->areaTop;
  if (st->cur.pos.paragraph && HasBorder(d, st->paraFormat)) st->cur.borderBoundary = 1;
  txtSetupWrap(store);
  txtSectionColumns(store);
  txtColumnGeometry(store);
  SetYInt(&st->cur, st->columnTop);
  CaptureSetStart();
  return 1;
}

void txtPagesAdded(TEXTSTORESTR* store, VIEWSTR* view, int32_t page) {
  if (!store || !IsMain(store) || !store->document) return;
  winSetPageStatus(store->document, page + 1, page + 1, 1);
  if (!view) return;
  viewUpdateScrollRanges(view);
  // A new page in sight is drawn at once: the area of its first entry of
  // the main flow is invalidated in the view's window.
  if (page >= 0 && page < store->entryCount && store->layout && viaCanvas::viewPageVisibility(store, view, page) == 2) {
    const LAYOUTENTRYSTR& e = store->layout[page];
    const RECT area{e.left, e.top, e.right, e.bottom};
    viaCanvas::viewInvalidateDesignRect(view, page, &area);
  }
}

int32_t txtBreakToNext(VIEWSTR* view, TEXTSTORESTR* store, uint32_t breakFlags) {
  if (!(breakFlags & (LS_PAGE_BREAK | LS_PAGE_FORMAT)) && txtNextColumn(store)) return -1;
  // An overflowing balanced set may go on below itself in the same area.
  if (!breakFlags && txtBalanceColumns(view, store)) return -1;
  return txtNextArea(view, store, breakFlags) ? 1 : 0;
}

int32_t txtColumnSetStart(TEXTSTORESTR* store, int32_t entry, PARAGRAPHSTR* paragraph, TEXTPOSSTR* position) {
  *position = TEXTPOSSTR{};
  if (!store || !paragraph || entry < 0 || entry >= store->entryCount) return 0;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  PARAGRAPHSTR* q = paragraph;
  for (;; q = q->previous) {
    if (q == e.paragraph) {
      // The set began with the entry.
      *position = {e.paragraph, e.sequence, e.offset, e.format, e.line, e.pieceOffset, 0};
      return e.marginTop;
    }
    if ((q->flags & (PF_SECTION | PF_PAGE_FORMAT)) || !q->previous) break;
  }
  *position = {q, q->sequence, 0, 0, 0, 0, 0};
  const SECTIONFMTSTR* s = txtSection(store->document, q->sectionFormat);
  return s ? s->setTop : e.marginTop;
}

int32_t txtBalancedHeight(VIEWSTR* view, TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (!SetStartHolds(store)) return 0;
  const LAYOUTSTATESTR start = g_setStart;
  const int32_t section = st->setSection;
  const int32_t entry = st->entry;
  const int32_t setTop = st->setTop;
  const PARAGRAPHSTR* const endPara = st->cur.pos.paragraph;
  const uint16_t endLine = st->cur.pos.line;
  // The advances of the set's lines, with the distance of each column's
  // first line from the set top.
  int64_t sum = 0;
  int32_t lines = 0;
  uint32_t columnsSeen = 0;
  for (PARAGRAPHSTR* p = start.cur.pos.paragraph; p; p = p->next) {
    const int32_t from = p == start.cur.pos.paragraph ? start.cur.pos.line : 0;
    const int32_t to = p == endPara ? endLine : p->runCount;
    for (int32_t q = from; q < to && q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (!(r.flags & TR_LINE_START) || (r.entry & TR_ENTRY_MASK) != entry) continue;
      sum += r.advance;
      ++lines;
      const uint32_t bit = 1u << (r.entry >> TR_COLUMN_SHIFT);
      if (!(columnsSeen & bit)) {
        columnsSeen |= bit;
        if (r.top > setTop) sum += r.top - setTop;
      }
    }
    if (p == endPara) break;
  }
  if (!lines) return 0;
  const int32_t div = lines < st->columnCount ? lines : st->columnCount;
  const int32_t room = st->areaBottom - setTop;
  int32_t height = static_cast<int32_t>(sum / div);
  if (height > room) height = room;
  LAYOUTENTRYSTR& e = store->layout[entry];
  for (;;) {
    // The set is laid again from its start with the balanced bottom.
    const int32_t depth = st->depth, roomExhausted = st->roomExhausted, located = st->selLocated;
    *st = start;
    st->depth = depth;
    st->roomExhausted = roomExhausted;
    st->selLocated = located;
    e.sectionFormat = static_cast<int16_t>(section);
    e.balancedHeight = static_cast<int16_t>(height);
    st->setBottom = setTop + height;
    txtColumnGeometry(store);
    int32_t lowest = YInt(st->cur);
    bool overflow = false;
    while (st->cur.pos.paragraph) {
      if (txtLineStep(store, view) != 0) return -1;
      if (st->stepFlags & LS_OVERFLOW) {
        if (txtNextColumn(store)) continue;
        overflow = true;
        break;
      }
      if (YInt(st->cur) > lowest) lowest = YInt(st->cur);
      if (st->stepFlags & (LS_COLUMN_BREAK | LS_PAGE_BREAK | LS_SECTION | LS_PAGE_FORMAT)) break;
    }
    if (!overflow) {
      SetYInt(&st->cur, lowest);
      return 1;
    }
    if (st->columnBottom >= st->areaBottom) {
      // No room to rise: the text goes on unbalanced from the overflowing
      // line, as any overflow of the last column does, and the set's end is
      // not balanced again (that would lay the same set without end).
      e.balancedHeight = 0;
      g_balanceGaveUp = true;
      if (txtBreakToNext(view, store, 0)) return 2;
      // No next area: the overflowing line stays laid where it stood.
      st->roomExhausted = 1;
      return 3;
    }
    // The last column overflowed: the bottom rises to the overflowing
    // line's bottom, or to the area bottom when the line began at or below
    // the column bottom; every round rises, so the rounds end.
    int32_t bottom = YInt(st->cur) >= st->columnBottom ? st->areaBottom : st->lineBottom;
    if (bottom <= st->columnBottom) bottom = st->columnBottom + 1;
    if (bottom > st->areaBottom) bottom = st->areaBottom;
    height = bottom - setTop;
  }
}

int32_t txtBalanceIfAsked(VIEWSTR* view, DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph) {
  (void)paragraph;
  LAYOUTSTATESTR* st = txtLayoutState();
  const SECTIONFMTSTR* s = txtSection(document, st->setSection);
  if (!s || !(s->flags & SECT_BALANCED)) {
    SetYInt(&st->cur, st->columnBottom);
    return 0;
  }
  if (g_balanceGaveUp && SetStartHolds(store)) {
    // Balancing this set gave up: it ends as an unbalanced set does, below
    // any line that overflowed the area.
    if (YInt(st->cur) < st->columnBottom) SetYInt(&st->cur, st->columnBottom);
    return 0;
  }
  return txtBalancedHeight(view, store);
}

int32_t txtBalanceColumns(VIEWSTR* view, TEXTSTORESTR* store) {
  (void)view;
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->columnCount < 2 || !IsBalancedColumns(store->document, st->setSection)) return 0;
  if (st->setBottom < st->areaBottom) {
    // The rest of the section goes below the set, in a second set that
    // reaches the area bottom and is balanced where the section ends.
    const int32_t top = st->setBottom;
    txtRestoreSnapshot(store);
    st->setTop = top;
    st->setBottom = st->areaBottom;
    st->column = 0;
    txtColumnGeometry(store);
    SetYInt(&st->cur, top);
    CaptureSetStart();
    return 1;
  }
  LAYOUTENTRYSTR& e = store->layout[st->entry];
  e.sectionFormat = static_cast<int16_t>(st->setSection);
  e.balancedHeight = static_cast<int16_t>(st->setBottom - st->setTop);
  return 0;
}

namespace {

// The rest of a section change once the ending set is settled: a break
// moves on to the next column or area, a new section alone starts its
// column set at the current y. A frame has no next area: after a page
// break its text goes on below, in a set of the new paragraph's columns.
void ContinueSectionChange(TEXTSTORESTR* store, VIEWSTR* view, uint32_t f) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (f & (LS_COLUMN_BREAK | LS_PAGE_BREAK | LS_PAGE_FORMAT)) {
    st->snap = st->cur;
    if (!txtBreakToNext(view, store, f) && (f & (LS_PAGE_BREAK | LS_PAGE_FORMAT))) txtStartColumnSet(store);
  } else if (f & LS_SECTION) {
    txtStartColumnSet(store);
  }
}

}  // namespace

int32_t txtSectionChange(TEXTSTORESTR* store, VIEWSTR* view) {
  LAYOUTSTATESTR* st = txtLayoutState();
  const uint32_t f = st->stepFlags;
  if ((f & (LS_PAGE_BREAK | LS_SECTION | LS_PAGE_FORMAT)) && st->columnCount >= 2) {
    const int32_t r = txtBalanceIfAsked(view, store->document, store, st->cur.pos.paragraph);
    if (r < 0) return -1;
    if (r == 1) {
      // The set was laid again up to the same change, which goes on from
      // the lowest line of the balanced columns.
      ContinueSectionChange(store, view, f);
      return 0;
    }
    if (r == 3 && (st->stepFlags & (LS_COLUMN_BREAK | LS_PAGE_BREAK | LS_SECTION | LS_PAGE_FORMAT))) {
      // Balancing gave up on a line that overflowed the last area and ends
      // the set itself: it stays laid, as any overflow of the last area
      // leaves it, and the break or new section it carries still takes
      // effect (the set now ends unbalanced). Without this the next
      // section's paragraphs would go on in this set's columns, and whether
      // they do would hang on which line the balancing saw overflow first.
      return txtSectionChange(store, view);
    }
    if (r) return 0;
  }
  ContinueSectionChange(store, view, f);
  return 1;
}

void txtExtendToAnchored(TEXTSTORESTR* store, int32_t entry) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return;
  // The floating objects stand in the entry's own coordinates, as the lines
  // do; the text ends no higher than the lowest of their outer rectangles.
  int32_t n = 0;
  for (const OBJECTSTR* o = store->layout[entry].floating; o && n < 1000000; o = o->next, ++n) {
    const int64_t bottom = int64_t{o->y} + o->height;
    if (bottom * 65536 > st->cur.y) st->cur.y = bottom * 65536;
  }
}

void txtFinishStore(TEXTSTORESTR* store, VIEWSTR* view) {
  LAYOUTSTATESTR* st = txtLayoutState();
  st->cur.y -= st->extraAdvance;
  txtExtendToAnchored(store, st->entry);
  store->sequenceMark = 0xFFFF;
  txtMarkStoreComplete(store);
  // A layout from the top has now seen every paragraph.
  if (store->convergeKnown == 2) store->convergeKnown = 1;
  if ((store->flags & TS_KIND) == TS_KIND_CELL) {
    // The cell's table learns the height of the text (top inset included).
    txtCellStoreLaidOut(store, view, static_cast<TABLEGRIDSTR*>(store->owner), static_cast<int32_t>(st->cur.y >> 16));
  }
  if (IsMain(store)) {
    // Pages that layout no longer reaches stay: the objects and guides of a
    // page live in its record, and a page dropped here would lose them at
    // the next save.
    const int32_t used = KeepPagesPastText(store, st->entry + 1);
    ShrinkLayoutTable(store, used);
    if (store->document) store->document->pageCount = store->entryCount;
  }
}

// ---------------------------------------------------------------------------
// Loading a store

void txtForgetStore(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store == store) st->store = nullptr;
}

namespace {

// A resume position inside a balanced column set moves back to the set's
// start: balancing needs the whole set laid from its start, and the set is
// laid with its section's own height until it is balanced again.
void ResumeAtSetStart(TEXTSTORESTR* store) {
  TEXTPOSSTR& r = store->resume;
  PARAGRAPHSTR* p = r.paragraph;
  const int32_t kind = store->flags & TS_KIND;
  if (!p || !p->next || r.line >= p->runCount || (kind != TS_KIND_MAIN && kind != TS_KIND_FRAME)) return;
  if (!IsBalancedColumns(store->document, p->sectionFormat)) return;
  uint16_t line = r.line;
  while (line > 0 && !(p->runs[line].flags & TR_LINE_START)) --line;
  const int32_t entry = p->runs[line].entry & TR_ENTRY_MASK;
  if (entry >= store->entryCount) return;
  TEXTPOSSTR start{};
  txtColumnSetStart(store, entry, p, &start);
  if (!start.paragraph || start.line >= start.paragraph->runCount) return;
  const TEXTRUNSTR& first = start.paragraph->runs[start.line];
  if ((first.entry & TR_ENTRY_MASK) != entry) return;
  r = start;
  r.format = first.format;
  LAYOUTENTRYSTR& e = store->layout[entry];
  if (e.sectionFormat == p->sectionFormat) e.balancedHeight = 0;
}

// A resume position in the end paragraph moves back to the start of the
// last line before it. The end paragraph takes no section of its own, so a
// layout loaded there would set up the columns of section 0, while a layout
// that reaches it from the line before keeps the columns in effect there:
// the end paragraph's line stood in the column the text before it left,
// and resuming at it must put it there again.
void ResumeBeforeEndParagraph(TEXTSTORESTR* store) {
  TEXTPOSSTR& r = store->resume;
  PARAGRAPHSTR* p = r.paragraph;
  if (!p || p->next || r.line >= p->runCount) return;
  PARAGRAPHSTR* before = p->previous;
  if (!before || before->runCount == 0 || !before->runs) return;
  uint16_t line = static_cast<uint16_t>(before->runCount - 1);
  while (line > 0 && !(before->runs[line].flags & TR_LINE_START)) --line;
  const TEXTRUNSTR& first = before->runs[line];
  if ((first.entry & TR_ENTRY_MASK) >= store->entryCount) return;
  r = TEXTPOSSTR{};
  r.paragraph = before;
  r.sequence = before->sequence;
  r.offset = first.offset;
  r.format = first.format;
  r.line = line;
}

}  // namespace

void txtTrimAnchoredObjects(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (!store || st->store != store || !store->layout || st->entry < 0 || st->entry >= store->entryCount) return;
  const TEXTPOSSTR& cur = st->cur.pos;
  if (!cur.paragraph) return;
  LAYOUTENTRYSTR& e = store->layout[st->entry];
  // The list is newest first, so the objects the lines from the cursor on
  // placed stand at its front; those placed before it stay, and the text
  // laid out again keeps wrapping around them.
  int32_t n = 0;
  while (OBJECTSTR* o = e.floating) {
    const PARAGRAPHSTR* held = o->holdingParagraph;
    const bool after = !held || held->sequence > cur.paragraph->sequence ||
                       (held == cur.paragraph && o->holdingLine >= cur.line);
    if (!after || ++n > 1000000) break;
    e.floating = o->next;
    if (o->next) o->next->previous = nullptr;
    o->next = o->previous = nullptr;
  }
}

int32_t txtLoadStore(TEXTSTORESTR* store) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (!store || !store->first || !store->layout || store->entryCount == 0) return 0;
  ResumeBeforeEndParagraph(store);
  ResumeAtSetStart(store);
  txtForgetMeasure();
  const int32_t depth = st->depth;
  const int32_t room = st->roomExhausted;
  *st = LAYOUTSTATESTR{};
  st->depth = depth;
  st->roomExhausted = room;
  st->store = store;
  DOCUMENTSTR* d = store->document;
  TEXTPOSSTR resume = store->resume;
  PARAGRAPHSTR* p = resume.paragraph;
  bool resumed = false;
  if (p && resume.line < p->runCount) {
    // Back to the first piece of the line that holds the position.
    uint16_t line = resume.line;
    while (line > 0 && !(p->runs[line].flags & TR_LINE_START)) --line;
    const TEXTRUNSTR& r = p->runs[line];
    const int32_t entry = r.entry & TR_ENTRY_MASK;
    if (entry < store->entryCount) {
      resumed = true;
      st->cur.pos.paragraph = p;
      st->cur.pos.sequence = p->sequence;
      st->cur.pos.offset = r.offset;
      st->cur.pos.format = r.format;
      st->cur.pos.line = line;
      st->cur.pos.pieceOffset = 0;
      st->entry = entry;
      st->column = r.entry >> TR_COLUMN_SHIFT;
      SetYInt(&st->cur, r.top);
      st->cur.lineFlags = r.flags & static_cast<uint16_t>(~(TR_ALIGNED | TR_OBJECT));
      st->cur.borderBoundary = (r.flags & TR_BORDER_TOP) ? 1 : 0;
      st->cur.lineCounter = (r.flags >> 10) & 3;
      st->cur.section = p->sectionFormat;
      st->cur.pageFormat = p->pageFormat;
      // Numbering resumed inside the text is found again from the number
      // field before the next one.
      st->cur.numbering.depth = -1;
      if (store->sequenceMark == 0) p->runCount = line;
      st->paraFlags = p->flags & (PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS);
      txtLoadParagraphFormat(store);
      if (line == 0) {
        // A paragraph's first line starts where the step into the paragraph
        // starts it: at its first unit, in the paragraph's own format, with
        // the codes in front of the first piece applied by the line breaker.
        // The first try's height guess comes from that format, and the
        // stretches beside a wrapped obstacle depend on it.
        st->cur.pos.offset = 0;
        if (!txtLoadCursorFormat(d)) return 0;
      } else if (r.format >= d->charFormats.count) {
        // The format at the line start: the piece's cached format may name
        // an entry that no longer resolves.
        const int32_t f = txtFormatAtOffset(d, p, r.offset);
        if (f < 0) return 0;
        st->cur.pos.format = static_cast<uint16_t>(f);
      }
      txtTrimAnchoredObjects(store);
    }
  }
  if (!resumed) {
    store->resume = TEXTPOSSTR{};
    // A layout from the top learns afresh which paragraphs depend on the
    // text before them; until it reaches the end layout never stops early.
    store->convergeKnown = 2;
    store->lastSpecial = -1;
    p = store->first;
    st->cur.pos.paragraph = p;
    st->entry = 0;
    st->column = 0;
    LAYOUTENTRYSTR& e = store->layout[0];
    e.floating = nullptr;
    SetYInt(&st->cur, e.marginTop);
    st->cur.lineCounter = 3;
    st->cur.borderBoundary = 1;
    st->cur.section = p->sectionFormat;
    st->cur.pageFormat = p->pageFormat;
    if (SECTIONFMTSTR* s = txtSectionMutable(d, p->sectionFormat)) s->number = 1;
    if (store->sequenceMark == 0) p->runCount = 0;
    p->sequence = 0;
    txtSetEntryParagraph(&e, p);
    e.sequence = 0;
    e.offset = 0;
    e.line = 0;
    e.pieceOffset = 0;
    e.firstSection = static_cast<int16_t>(p->sectionFormat);
    e.balancedHeight = 0;
    if (IsMain(store) && d && d->pages && d->pageCount > 0) d->pages[0].top = d->firstPageTop;
    txtLoadParagraphFormat(store);
    if (!txtLoadCursorFormat(d)) return 0;
    e.format = st->cur.pos.format;
  }
  st->extraAdvance = store->extraAdvance;
  AreaFromEntry(store);
  const LAYOUTENTRYSTR& e = store->layout[st->entry];
  const SECTIONFMTSTR* s = txtSection(d, st->cur.section);
  st->setTop = (s && p->sectionFormat != e.firstSection && s->columns >= 2) ? s->setTop : st->areaTop;
  txtSetupWrap(store);
  st->wrapActive = txtHasWrapObstacles(txtWrapObstacles()) || (p->flags & PF_WRAPPED);
  txtSectionColumns(store);
  if (st->column >= st->columnCount) st->column = st->columnCount - 1;
  txtColumnGeometry(store);
  // Where the entry lies against the document's first view: stores below
  // the visible part wait until the view has been repainted.
  st->viewPosition = d && d->firstView ? viaCanvas::viewPageVisibility(store, d->firstView, st->entry) : 0;
  if (d && st->viewPosition != 3 && d->layoutState != 0) d->layoutState = 2;
  store->formatState = 5;
  CaptureSetStart();
  return 1;
}

// ---------------------------------------------------------------------------
// Queues

DOCUMENTSTR* txtQueuedDocuments() { return g_documentQueue; }

void txtQueueDocument(DOCUMENTSTR* d) {
  if (!d) return;
  if (d->layoutState == 0) {
    d->nextQueued = g_documentQueue;
    g_documentQueue = d;
    d->layoutState = 4;
  } else if (d->layoutState == 3) {
    d->layoutState = 2;
  }
  g_idleDocument = d;
  gxSetIdleProc(winIdleProc, 0);
}

void txtDequeueStore(TEXTSTORESTR* store) {
  if (!store) return;
  DOCUMENTSTR* d = store->document;
  if (d) {
    TEXTSTORESTR** link = &d->waitingStore;
    for (int32_t guard = 0; *link && guard < 1000000; ++guard) {
      if (*link == store) {
        *link = store->nextQueued;
        break;
      }
      link = &(*link)->nextQueued;
    }
    if (d->storeInLayout == store) d->storeInLayout = nullptr;
  }
  store->nextQueued = nullptr;
}

void txtMarkStoreComplete(TEXTSTORESTR* store) {
  txtDequeueStore(store);
  store->formatState = 1;
  store->lastInvalidated = -1;
  // A frame's text is laid out: the frame fits it (nothing while a
  // fitting of its own lays it out again).
  if ((store->flags & TS_KIND) == TS_KIND_FRAME && !(store->flags & TS_BUSY)) txtFrameLayoutDone(store, nullptr);
}

void txtQueueStore(TEXTSTORESTR* store) {
  DOCUMENTSTR* d = store->document;
  txtQueueDocument(d);
  if (d && d->storeInLayout != store) {
    if (store->formatState <= 1) {
      store->nextQueued = d->waitingStore;
      d->waitingStore = store;
    }
    d->storeInLayout = store;
  }
  store->formatState = 4;
}

void txtDequeueDocument(DOCUMENTSTR* d) {
  if (!d) return;
  DOCUMENTSTR** link = &g_documentQueue;
  while (*link) {
    if (*link == d) {
      *link = d->nextQueued;
      break;
    }
    link = &(*link)->nextQueued;
  }
  d->nextQueued = nullptr;
  if (g_idleDocument == d) g_idleDocument = g_documentQueue;
  d->layoutState = 0;
  if (d->mainText) d->mainText->formatState = 1;
  while (d->waitingStore) {
    TEXTSTORESTR* s = d->waitingStore;
    d->waitingStore = s->nextQueued;
    s->nextQueued = nullptr;
  }
  d->storeInLayout = nullptr;
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store && st->store->document == d) st->store = nullptr;
}

int32_t txtInvalidateFrom(TEXTSTORESTR* store, const TEXTPOSSTR* position, int32_t flags) {
  if (!store || !store->first) return 0;
  // Kept lines stand only for the edit that kept them: anything else (a
  // new width, another change to the paragraph, a layout from the top)
  // lets go of them, and the paragraph's PF_REBREAK has them broken again.
  if (!(flags & TXT_KEEP_LINES)) txtLetGoOfKeptLines(store);
  if (flags & 0x4000) store->sequenceMark = 0;
  const bool force = (flags & 0x2000) != 0;
  const int32_t rest = flags & ~(0x6000 | TXT_KEEP_LINES);
  // The furthest paragraph waiting for layout: layout may stop early only
  // past it. A paragraph never laid has no sequence yet, and a restart from
  // the top names none: then layout goes to the end.
  const PARAGRAPHSTR* named = position ? position->paragraph : nullptr;
  const int32_t furthest = named && named->runCount > 0 ? named->sequence : INT32_MAX;
  if (furthest > store->lastInvalidated) store->lastInvalidated = furthest;
  if (position && position->paragraph &&
      (position->line != 0 || position->paragraph->previous || force)) {
    const TEXTPOSSTR& r = store->resume;
    if (store->formatState > 2 &&
        (!r.paragraph || position->sequence > r.sequence ||
         (position->paragraph == r.paragraph && position->offset > r.offset)))
      return 1;
    // Layout stopped further on leaves the lines from there on waiting as
    // an invalidation would: layout from here may stop early only past
    // them (lines before them may stand where they belong while those
    // after them do not).
    if (store->formatState > 2 && r.paragraph && r.sequence > store->lastInvalidated)
      store->lastInvalidated = r.sequence;
    store->resume = *position;
  } else {
    store->resume = TEXTPOSSTR{};
    store->flags &= ~TS_PAGE_FIELD;
  }
  // The views editing this store find their selection ends again.
  DOCUMENTSTR* d = store->document;
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument)
    if (v->editStore == store) v->selEnds[SELEND_CARET].state = v->selEnds[SELEND_ANCHOR].state = 0;
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store == store) st->store = nullptr;  // loaded again from the new resume position
  txtQueueStore(store);
  if (rest == 1) return txtLoadStore(store);
  return 1;
}

// ---------------------------------------------------------------------------
// Steps

namespace {

// Finds the view's unlocated selection ends in the lines their paragraphs
// already have.
void LocateInPlace(TEXTSTORESTR* store, VIEWSTR* view) {
  for (SELENDSTR& e : view->selEnds) {
    PARAGRAPHSTR* p = e.position.paragraph;
    if (e.state || !p) continue;
    for (int32_t first = 0; first < p->runCount;) {
      int32_t last = first;
      while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
      if (txtLocateSelEnd(store, p, first, last, &e)) break;
      first = last + 1;
    }
  }
}

// Lines that depend on the text before them: objects, fields, numbering,
// tables, and lines broken again on every pass.
constexpr uint16_t kDependsOnBefore = PF_TABLE | PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS;

bool DependsOnTextBefore(const TEXTSTORESTR* store, const PARAGRAPHSTR* p) {
  if (p->flags & kDependsOnBefore) return true;
  const PARAFMTSTR* f = txtParaFormat(store->document, p->paraFormat);
  return f && f->valueWord != 0;
}

// After an edit the main flow is laid out again from the edit; once the
// cursor reaches a paragraph whose lines already stand where the cursor
// would put them, with the same numbering and nothing after it waiting to
// be broken again, every later line would only be moved onto itself: the
// store is complete there. Paragraphs whose text depends on what comes
// before them (objects, fields, numbering, tables) keep layout going.
bool LayoutConverged(TEXTSTORESTR* store, PARAGRAPHSTR* following, uint16_t oldSequence) {
  const LAYOUTSTATESTR* st = txtLayoutState();
  PARAGRAPHSTR* p = st->cur.pos.paragraph;
  if (!IsMain(store) || !p || p != following || !p->next || p->runCount == 0) return false;
  if (store->entryCount > TXT_PAGE_LIMIT) return false;  // lines past the limit keep room exhausted
  if (st->stepFlags || st->cur.pos.line != 0 || p->sequence != oldSequence || store->sequenceMark == 0 ||
      st->columnCount != 1 || st->extraAdvance != 0 || st->wrapActive || (store->flags & TS_PAGE_FIELD))
    return false;
  const TEXTRUNSTR& r = p->runs[0];
  if ((r.ascent & TR_OVERFLOW) || (r.entry & TR_ENTRY_MASK) != st->entry || (r.entry >> TR_COLUMN_SHIFT) != 0 ||
      r.top != YInt(st->cur) || ((r.flags >> 10) & 3) != (st->cur.lineCounter & 3) ||
      ((r.flags & TR_BORDER_TOP) != 0) != (st->cur.borderBoundary != 0) || !(r.flags & TR_LINE_START))
    return false;
  // Nothing after this line waits: no paragraph named by an invalidation
  // and none whose lines depend on the text before it lies past it. What a
  // single edit marks is contiguous from the paragraph it names, so layout
  // has passed it when it reaches a paragraph that is not marked itself.
  if (store->convergeKnown != 1 || p->sequence <= store->lastSpecial || p->sequence <= store->lastInvalidated)
    return false;
  return !(p->flags & PF_REBREAK) && !DependsOnTextBefore(store, p);
}

// Records a paragraph just laid whose lines depend on the text before it.
void NoteLaidParagraph(TEXTSTORESTR* store, const PARAGRAPHSTR* p) {
  if (p && DependsOnTextBefore(store, p) && p->sequence > store->lastSpecial) store->lastSpecial = p->sequence;
}

}  // namespace

int32_t txtReformatStep(TEXTSTORESTR* store, VIEWSTR* view) {
  LAYOUTSTATESTR* st = txtLayoutState();
  struct Depth {
    LAYOUTSTATESTR* s;
    explicit Depth(LAYOUTSTATESTR* x) : s(x) { ++s->depth; }
    ~Depth() { --s->depth; }
  } depth(st);
  if (st->store != store || store->formatState == 4 || store->formatState <= 2) {
    if (store->formatState <= 2 && st->store == store && st->cur.pos.paragraph == nullptr) {
      txtMarkStoreComplete(store);
      return 0;
    }
    if (!txtLoadStore(store)) {
      txtMarkStoreComplete(store);
      return 0;
    }
  }
  PARAGRAPHSTR* const laying = st->cur.pos.paragraph;
  PARAGRAPHSTR* const following = laying ? laying->next : nullptr;
  const uint16_t followingSequence = following ? following->sequence : 0;
  st->selLocated = 0;
  if (!st->cur.pos.paragraph || txtLineStep(store, view) != 0) {
    txtMarkStoreComplete(store);
    return 0;
  }
  NoteLaidParagraph(store, laying);
  if (view && view->editStore == store && st->selLocated) {
    // The caret's line was laid: in modes other than a text range the
    // anchor counts as found too, and the caret is shown.
    SELENDSTR& caret = view->selEnds[SELEND_CARET];
    SELENDSTR& anchor = view->selEnds[SELEND_ANCHOR];
    if (view->selectionMode != 1 && !anchor.state) anchor.state = 1;
    if (txtCaretScrollRequest()) {
      // An edit or a move asked for the caret in view: now it is found.
      caret.state = 2;
      txtScrollCaretIntoView(view, 1, 0);
      txtSetCaretScrollRequest(0);
    }
    txtShowCaret(view);
    caret.state = 2;
  }
  if (!(st->stepFlags & LS_OVERFLOW) && LayoutConverged(store, following, followingSequence)) {
    // The lines after this one stand where they stood: ends still waiting
    // in them are found in their lines as they are.
    if (view && view->editStore == store) LocateInPlace(store, view);
    st->roomExhausted = 0;
    store->sequenceMark = 0xFFFF;
    txtMarkStoreComplete(store);
    st->store = nullptr;  // loaded again from its resume position when needed
    return store->formatState;
  }
  if (st->stepFlags & LS_OVERFLOW) {
    const int32_t moved = txtBreakToNext(view, store, 0);
    if (moved) return 6;
    st->roomExhausted = 1;
    if (st->cur.pos.paragraph == st->snap.pos.paragraph && st->cur.pos.offset == st->snap.pos.offset &&
        st->cur.pos.line == st->snap.pos.line) {
      // Nothing advanced: never loop on the same line.
      txtMarkStoreComplete(store);
      return 0;
    }
  } else if (st->cur.pos.paragraph) {
    st->roomExhausted = 0;
  }
  if (st->stepFlags & (LS_COLUMN_BREAK | LS_PAGE_BREAK | LS_SECTION | LS_PAGE_FORMAT)) {
    const int32_t changed = txtSectionChange(store, view);
    if (changed < 0) {
      txtMarkStoreComplete(store);
      return 0;
    }
    if (!changed || st->store != store) return 6;
  }
  if (store->formatState > 3 && st->viewPosition == 3) store->formatState = 3;
  if (!st->cur.pos.paragraph) txtFinishStore(store, view);
  return store->formatState;
}

bool txtFormatStore(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store) return false;
  // Every step lays a line or moves to another area; the bound only guards
  // against a store whose chain loops.
  for (int64_t guard = 0; store->formatState > 2 && guard < 50000000; ++guard) {
    if (txtReformatStep(store, view) == 0) break;
  }
  return store->formatState == 1;
}

bool txtFormatStoreFully(TEXTSTORESTR* store, VIEWSTR* view, int32_t withInline) {
  if (withInline && store) txtReformatInlineObjects(store, view, store->first, nullptr);
  if (!txtInvalidateFrom(store, nullptr, 0x4001)) return false;
  return txtFormatStore(store, view);
}

int32_t txtFormatToEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t wait) {
  (void)wait;
  LAYOUTSTATESTR* st = txtLayoutState();
  while (store->formatState > 2) {
    if (st->store == store && st->entry >= entry) break;
    if (txtReformatStep(store, view) == 0) break;
  }
  return store->formatState;
}

int32_t txtFormatUntilEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y) {
  (void)x;
  LAYOUTSTATESTR* st = txtLayoutState();
  while (store->formatState > 2) {
    if (st->store == store &&
        (st->entry > entry || (st->entry == entry && (st->cur.y >> 16) > y && (st->cur.y >> 16) > st->areaTop)))
      break;
    if (txtReformatStep(store, view) == 0) break;
  }
  return store->formatState;
}

namespace {

int32_t FormatUntilEnd(TEXTSTORESTR* store, VIEWSTR* view, int32_t end) {
  if (!store || !view) return 0;
  for (int64_t guard = 0; store->formatState > 2 && !view->selEnds[end].state && guard < 50000000; ++guard)
    if (txtReformatStep(store, view) == 0) break;
  return view->selEnds[end].state;
}

}  // namespace

int32_t txtFormatUntilCaret(TEXTSTORESTR* store, VIEWSTR* view) { return FormatUntilEnd(store, view, SELEND_CARET); }

int32_t txtFormatUntilCaretEnd(TEXTSTORESTR* store, VIEWSTR* view) {
  return FormatUntilEnd(store, view, SELEND_ANCHOR);
}

int32_t txtIdleVisibleStep(TEXTSTORESTR* store, VIEWSTR* view) {
  if (store->formatState <= 2) return store->formatState;
  const int32_t r = txtReformatStep(store, view);
  return r == 0 ? 0 : store->formatState;
}

void txtAdvanceIdle(DOCUMENTSTR* d, TEXTSTORESTR* store, VIEWSTR* view) {
  g_idleDocument = d;
  d->storeInLayout = nullptr;
  switch (d->layoutState) {
    case 2: {
      TEXTSTORESTR* next = (store && store->formatState > 3) ? store : nullptr;
      for (TEXTSTORESTR* s = d->waitingStore; !next && s; s = s->nextQueued)
        if (s->formatState > 3) next = s;
      if (next) {
        d->storeInLayout = next;
      } else {
        // The visible part is laid out: the view repaints from the top of
        // its window before the rest is laid out.
        d->layoutState = 3;
        if (view) view->bandState = 2;
      }
      break;
    }
    case 3:
      if (!view || view->bandState == 0) d->layoutState = 4;
      break;
    case 4:
      if (d->waitingStore) d->storeInLayout = d->waitingStore;
      else txtDequeueDocument(d);
      break;
    case 0:
    case 1:
      g_idleDocument = g_documentQueue;
      if (g_idleDocument) gxSetIdleProc(winIdleProc, 0);
      break;
    default:
      break;
  }
}

VIEWSTR* txtIdleLayout(VIEWSTR* view) {
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->depth > 0) return view;  // a layout step is running
  DOCUMENTSTR* d = g_idleDocument ? g_idleDocument : g_documentQueue;
  if (!d) {
    gxClearIdleProc(winIdleProc);
    return view;
  }
  if (!view || view->document != d) {
    view = d->firstView;
    if (!view) {
      // Nobody shows the document: its layout counts as done.
      txtDequeueDocument(d);
      txtAdvanceIdle(d, nullptr, nullptr);
      return nullptr;
    }
  }
  if (!view->window) d->layoutState = 0;
  const int32_t state = d->layoutState;
  if (state == 2 || state == 4) {
    TEXTSTORESTR* s = d->storeInLayout;
    if (view->editStore && view->editStore->document == d && view->editStore->formatState > 2) s = view->editStore;
    if (s) {
      const int32_t r = state == 2 ? txtIdleVisibleStep(s, view) : txtReformatStep(s, view);
      if (r > 3) return view;  // more to do
      if (s->formatState <= 2) txtDequeueStore(s);
    }
    txtAdvanceIdle(d, s, view);
  } else if (state == 3) {
    if (view->bandState == 2 || view->bandState == 3) {
      viaCanvas::viewBandRepaint(d, view);  // one band per turn
      return view;
    }
    txtAdvanceIdle(d, nullptr, view);
  } else if (state <= 1) {
    txtDequeueDocument(d);
    txtAdvanceIdle(d, nullptr, view);
  }
  return view;
}

void txtFlushReformatQueue(DOCUMENTSTR* d, VIEWSTR* view) {
  for (int32_t guard = 0; d && d->waitingStore && guard < 100000; ++guard) {
    TEXTSTORESTR* s = d->waitingStore;
    txtFormatStore(s, view);
    if (d->waitingStore == s) txtDequeueStore(s);
  }
}

// ---------------------------------------------------------------------------
// Owners

OBJECTSTR* txtStoreOwner(TEXTSTORESTR* store) {
  if (!store) return nullptr;
  switch (store->flags & TS_KIND) {
    case TS_KIND_FRAME: return static_cast<OBJECTSTR*>(store->owner);
    // A cell's text belongs to the table above its grid, through any
    // nested grids.
    case TS_KIND_CELL: return txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(store->owner));
    default: return nullptr;
  }
}

// Paragraph formatting of the selection: summaries, change records, the
// indent steps and numbering.
#include "text/parasel.h"
#include "text/fmtstrip.h"

#include <algorithm>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objcharfmt.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/fmtedit.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/textenter.h"
#include "text/textedit.h"
#include "text/textstore.h"

namespace {

// One mark with two meanings: in a change record it says "keep the paragraph's own value", in a
// summary "the paragraphs differ". As a signed 16-bit number it is -0x8000, which is why the range
// checks and clamps below stop at -0x7FFF.
constexpr uint16_t kMark16 = 0x8000;
constexpr int32_t kUndoParaFormat = 6;   // "Format" (paragraph formats)
constexpr int32_t kUndoNumbering = 81;   // "Numbering"
constexpr int32_t kUndoBullets = 83;     // "Bullets"
constexpr int32_t kUndoEditObject = 31;  // "Edit Object"
constexpr int32_t kUndoFormatTable = 71; // "Format Table"
constexpr uint16_t kFieldNumber = 4;     // field kind of an automatic number
constexpr uint16_t kNumberDataUnits = 52;

// Ties a group of bits in a format's `flags` to the one bit in `mixed` that marks the group as
// differing in a summary, or as left alone in a change.
struct FlagGroup {
  uint16_t mask;
  uint8_t mixed;
};
constexpr FlagGroup kFlagGroups[6] = {{PF_ALIGN_BITS, PFM_ALIGN}, {0x0010, PFM_COLUMN_BREAK},
                                      {0x0040, PFM_PAGE_BREAK},   {0x0080, PFM_KEEP_NEXT},
                                      {0x0100, PFM_KEEP_TOGETHER}, {0x0200, PFM_WIDOW}};

// An index outside the table gives null. The pointer leads into the table itself, so callers copy
// the entry before they change anything.
const PARAFMTSTR* Format(const DOCUMENTSTR* d, int32_t n) {
  return d && d->paraFormats.entries && n >= 0 && n < d->paraFormats.count ? &d->paraFormats.entries[n] : nullptr;
}

// Treats the six 16-bit fields that begin at `style` as an array. They have to stay next to each
// other, in this order and of this type, because the mask, merge and apply loops all rely on it.
uint16_t* Indexes(PARAFMTSTR* f) { return &f->style; }
const uint16_t* Indexes(const PARAFMTSTR* f) { return &f->style; }

void SetModified(DOCUMENTSTR* d) {
  if (d) d->modified = 1;
}

// The paragraphs a selection covers: from the first end's paragraph to the
// second end's, which is left out when the ends lie in different
// paragraphs and the second stands at its paragraph's start; never the
// chain's end paragraph unless it is the only one.
std::vector<PARAGRAPHSTR*> SelectedParagraphs(const TEXTPOSSTR& a, const TEXTPOSSTR& b) {
  std::vector<PARAGRAPHSTR*> out;
  for (PARAGRAPHSTR* p = a.paragraph; p; p = p->next) {
    const bool last = p == b.paragraph;
    // A selection from the middle of P1 to offset 0 of P3 covers P1 and P2 only. Without a second
    // end the walk runs on to the end of the chain.
    if (last && p != a.paragraph && b.offset == 0) break;
    if (p->next || p == a.paragraph) out.push_back(p);
    if (last || !p->next) break;
  }
  return out;
}

// The part of a left indent that belongs to the bullet. Index 0, an index outside the table and
// kinds below 2 give 0; the kind is read without its top bit. Numbering and bullets subtract this
// before they replace a bullet, or the indent would pile up.
int32_t BulletIndent(const DOCUMENTSTR* d, int32_t bullet) {
  if (bullet <= 0 || !d->bullets.entries || bullet >= d->bullets.count) return 0;
  const BULLETSTR& b = d->bullets.entries[bullet];
  return (b.kind & 0x7F) >= 2 ? static_cast<int16_t>(b.value4) : 0;
}

// Lays the text out again from the start of `first`, which must not be null. Callers pass the
// first paragraph they changed, after all the new format indexes are in place.
void Relayout(TEXTSTORESTR* store, VIEWSTR* view, PARAGRAPHSTR* first) {
  TEXTPOSSTR restart{};
  restart.paragraph = first;
  restart.sequence = first->sequence;
  txtBackUpForRelayout(store, view, &restart, 1);
  txtInvalidateFrom(store, &restart, 1);
  txtMarkStoreChanged(store);
  SetModified(store->document);
  // The paragraph controls and the ruler show the new formats.
  txtQueueParaStripUpdate(view);
}

}  // namespace

void txtInitParaFormatMask(PARAFMTSTR* c) {
  if (!c) return;
  *c = PARAFMTSTR{};
  // With every mark set the record changes nothing when applied. Callers then clear just the marks
  // of what they want to change, so a new field in the format needs its mark set here too.
  c->mixed = 255;
  c->value = 255;
  for (int16_t& v : c->values) v = static_cast<int16_t>(kMark16);
  uint16_t* ix = Indexes(c);
  for (int i = 0; i < 6; ++i) ix[i] = kMark16;
}

// A field that has once become mixed stays so, because the mark differs from any real value that
// follows: indents of 300, 600 and 300 end as the mark, not as 300.
void txtMergeParaFormat(const PARAFMTSTR* f, PARAFMTSTR* s) {
  if (!f || !s) return;
  if (s->value != f->value) s->value = 255;
  for (int i = 0; i < 6; ++i)
    if (s->values[i] != f->values[i]) s->values[i] = static_cast<int16_t>(kMark16);
  uint16_t* si = Indexes(s);
  const uint16_t* fi = Indexes(f);
  for (int i = 0; i < 6; ++i)
    if (si[i] != fi[i]) si[i] = kMark16;
  // The summary keeps the first format's flag bits; `mixed` tells which groups of them can still
  // be believed, and its bits are only ever added here.
  for (const FlagGroup& g : kFlagGroups)
    if ((s->flags ^ f->flags) & g.mask) s->mixed = static_cast<uint8_t>(s->mixed | g.mixed);
}

int32_t txtCollectRangeParaFormats(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                   PARAFMTSTR* summary, int32_t first, int32_t alignmentFirst) {
  if (!d || !start || !start->paragraph || !summary) return 1;
  // No end means on to the end of the chain here, while txtApplyParaChangeToRange takes a missing
  // end as the start paragraph alone.
  TEXTPOSSTR e = end ? *end : TEXTPOSSTR{};
  for (PARAGRAPHSTR* p : SelectedParagraphs(*start, e)) {
    const PARAFMTSTR* f = Format(d, p->paraFormat);
    if (!f) continue;
    if (first) {
      // The alignment collected so far is read before the copy below overwrites it. It matters
      // only when `alignmentFirst` is 0, that is when the summary already carries an alignment
      // from elsewhere.
      const uint16_t oldAlign = summary->flags & PF_ALIGN_BITS;
      const bool alignWasMixed = (summary->mixed & PFM_ALIGN) != 0;
      *summary = *f;
      summary->mixed = 0;
      if (!alignmentFirst && (alignWasMixed || oldAlign != (f->flags & PF_ALIGN_BITS))) summary->mixed |= PFM_ALIGN;
      first = 0;
    } else {
      txtMergeParaFormat(f, summary);
    }
  }
  return 1;
}

namespace {

// A whole store's text as a range: its first paragraph to the chain's end.
bool StoreRange(TEXTSTORESTR* store, TEXTPOSSTR* a, TEXTPOSSTR* b) {
  if (!store || !store->first) return false;
  *a = TEXTPOSSTR{};
  *b = TEXTPOSSTR{};
  a->paragraph = store->first;
  a->sequence = store->first->sequence;
  PARAGRAPHSTR* last = store->first;
  while (last->next) last = last->next;
  // The end offset stays 0, so SelectedParagraphs leaves the chain's last paragraph out unless it
  // is the only one.
  b->paragraph = last;
  b->sequence = last->sequence;
  return true;
}

bool ObjectToolMode(const VIEWSTR* v) {
  switch (v->toolMode) {
    case 5: case 10: case 16: case 17: case 18: case 21: return true;
    default: return false;
  }
}

OBJECTSTR* FirstObjectOfView(VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  if (!d || !d->pages || v->currentPage < 0 || v->currentPage >= d->pageCount) return nullptr;
  return d->pages[v->currentPage].firstObject;
}

// Bounds the recursion through nested grids and groups. Beyond it collecting just stops, while
// applying reports failure.
constexpr int32_t kMaxDepth = 64;

// The cells first..last of a grid in order, the grid's access held around
// the walk; false when a visit fails.
template <typename Visit>
bool WalkCells(TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1, Visit visit) {
  if (!g || !g->rowArray || g->rows <= 0) return false;
  // The access has to be ended on every way out, so the visit's result is kept until after
  // txtTableEndAccess.
  txtTableBeginAccess(g);
  const bool ok = txtForEachCell(g, r0, c0, r1, c1, visit);
  txtTableEndAccess(g);
  return ok;
}

// Where a collection stands: nothing merged yet (first), and no
// alignment taken yet (alignFirst: a text effect or circular text gives
// the summary its alignment alone).
struct Collecting {
  // The two flags part only when an object's alignment comes first: FoldAlignment clears
  // `alignFirst` alone, Fold clears both. Something was found as soon as either is cleared.
  bool first = true;
  bool alignFirst = true;
  bool Found() const { return !first || !alignFirst; }
};

// Paragraph alignment 0 left, 1 right, 2 centre against the own values of
// text effects and circular texts (0 left, 1 centre, 2 right); -1 for the
// paragraph alignments they do not have.
int32_t OwnAlignment(int32_t paragraph) { return paragraph == 0 ? 0 : paragraph == 1 ? 2 : paragraph == 2 ? 1 : -1; }
// The way back from OwnAlignment: own 2 becomes 1, and every own value other than 0 and 2 becomes
// centre.
int32_t ParagraphAlignment(int32_t own) { return own == 0 ? 0 : own == 2 ? 1 : 2; }

// Merges one format into the summary, the first one setting it. When an
// object's alignment came before, the copy keeps the alignment mixed
// where the two differ.
void Fold(const PARAFMTSTR* f, PARAFMTSTR* summary, Collecting* at) {
  if (!f) return;
  if (at->first) {
    // Saved before the copy replaces it. A centred circular text followed by a left-aligned
    // paragraph gives that paragraph's format with the alignment marked mixed.
    const uint16_t align = summary->flags & PF_ALIGN_BITS;
    const bool wasMixed = summary->mixed & PFM_ALIGN;
    *summary = *f;
    summary->mixed = 0;
    if (!at->alignFirst && (wasMixed || align != (f->flags & PF_ALIGN_BITS))) summary->mixed |= PFM_ALIGN;
    at->first = false;
    at->alignFirst = false;
  } else {
    txtMergeParaFormat(f, summary);
  }
}

// The alignment of a text effect or circular text: the first one makes
// the summary a mask with that alignment; later ones mark it mixed where
// it differs.
void FoldAlignment(int32_t own, PARAFMTSTR* summary, Collecting* at) {
  if (own < 0) return;
  const uint16_t align = static_cast<uint16_t>(ParagraphAlignment(own));
  if (at->alignFirst) {
    // The other fields stay marked, since such an object has no paragraph values to offer. If a
    // paragraph follows, Fold replaces this mask with its format.
    txtInitParaFormatMask(summary);
    summary->flags = align;
    summary->mixed = static_cast<uint8_t>(summary->mixed & ~PFM_ALIGN);
    at->alignFirst = false;
  } else if ((summary->flags & PF_ALIGN_BITS) != align) {
    summary->mixed |= PFM_ALIGN;
  }
}

// An empty store adds nothing and leaves `at` as it was.
void CollectStore(DOCUMENTSTR* d, TEXTSTORESTR* store, PARAFMTSTR* summary, Collecting* at) {
  TEXTPOSSTR a{}, b{};
  if (!StoreRange(store, &a, &b)) return;
  for (PARAGRAPHSTR* p : SelectedParagraphs(a, b)) Fold(Format(d, p->paraFormat), summary, at);
}

void CollectCells(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1,
                  PARAFMTSTR* summary, Collecting* at, int32_t depth) {
  if (depth > kMaxDepth) return;
  WalkCells(g, r0, c0, r1, c1, [&](TABLECELLSTR& cell) {
    switch (cell.flags & TCF_KIND) {
      case TCF_STORE: CollectStore(d, static_cast<TEXTSTORESTR*>(cell.content), summary, at); break;
      case TCF_GRID:
        if (auto* inner = static_cast<TABLEGRIDSTR*>(cell.content))
          CollectCells(d, inner, 0, 0, inner->rows - 1, 0x7FFF, summary, at, depth + 1);
        break;
      // A cell of neither kind still has a paragraph format for the text it will take, so it
      // counts in the summary.
      default: Fold(Format(d, cell.paraFormat), summary, at); break;
    }
    // The visit succeeds whatever the cell holds, so the walk goes on to the last cell.
    return true;
  });
}

void CollectObjects(DOCUMENTSTR* d, OBJECTSTR* o, bool selectedOnly, PARAFMTSTR* summary, Collecting* at,
                    int32_t depth) {
  if (depth > kMaxDepth) return;
  for (; o; o = o->next) {
    if (selectedOnly && !(o->state & OS_SELECTED)) continue;
    if (o->type == OBJ_TEXTFRAME) {
      CollectStore(d, static_cast<TEXTFRAMESTR*>(o)->store, summary, at);
    } else if (o->type == OBJ_TABLE) {
      if (TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid)
        CollectCells(d, g, 0, 0, g->rows - 1, 0x7FFF, summary, at, 0);
    } else if (o->type == OBJ_GROUP) {
      // The selected state is tested on the group alone; once inside, all members take part.
      CollectObjects(d, static_cast<GROUPSTR*>(o)->firstMember, false, summary, at, depth + 1);
    } else if (o->type == OBJ_TEXTEFFECT || o->type == OBJ_CIRCTEXT) {
      FoldAlignment(viaCanvas::objGetOwnAlignment(o), summary, at);
    }
  }
}

}  // namespace

// Fills the summary from one of three sources: selected objects, selected cells or the text range.
// Object tools come first, whatever the selection mode says. The summary starts as a mask, so when
// the result is 0 it holds no value that could be taken for a real one.
int32_t txtGetSelectionParaFormat(DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary) {
  if (!d || !view || !summary) return 0;
  txtInitParaFormatMask(summary);
  if (ObjectToolMode(view) || view->selectionMode == SELMODE_OBJECTS) {
    Collecting at;
    CollectObjects(d, FirstObjectOfView(view), true, summary, &at, 0);
    if (!at.Found()) txtInitParaFormatMask(summary);
    return at.Found() ? 1 : 0;
  }
  if (view->selectionMode == SELMODE_CELLS) {
    Collecting at;
    CollectCells(d, static_cast<TABLEGRIDSTR*>(view->cellGrid), view->cellRows, view->cellColumns, view->cellEndRow,
                 view->cellEndColumn, summary, &at, 0);
    if (!at.Found()) txtInitParaFormatMask(summary);
    return at.Found() ? 1 : 0;
  }
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return 0;
  txtCollectRangeParaFormats(d, &a, &b, summary, 1, 1);
  return 1;
}

// Lays a change over a copy of format `n` and returns the index of the result, or -1. The entry
// itself is never edited, because other paragraphs may use the same index. The plain fields go
// first, then the lists and tables of `state`, which start from what the paragraph already has.
int32_t txtApplyParaChange(DOCUMENTSTR* d, const PARAFMTSTR* c, int32_t n, int32_t hint, const DLGPARASTATE* state) {
  const PARAFMTSTR* old = Format(d, n);
  if (!old || !c) return -1;
  PARAFMTSTR f = *old;
  if (c->value != 255) f.value = c->value;
  for (int i = 0; i < 6; ++i)
    if (static_cast<uint16_t>(c->values[i]) != kMark16) f.values[i] = c->values[i];
  const uint16_t* ci = Indexes(c);
  uint16_t* fi = Indexes(&f);
  for (int i = 0; i < 6; ++i)
    if (ci[i] != kMark16) fi[i] = ci[i];
  // The whole group is replaced, not merged, so alignment 0 can be set as well. A set `mixed` bit
  // leaves the group's old bits alone.
  for (const FlagGroup& g : kFlagGroups)
    if (!(c->mixed & g.mixed)) f.flags = static_cast<uint16_t>((f.flags & ~g.mask) | (c->flags & g.mask));
  // A stored format describes definite values, so no mixed bit may go into the table with it.
  f.mixed = 0;
  if (state && state->tabs) {
    // The tab edit merged into the paragraph's own stops.
    const int32_t tabs = dlgMergeTabList(d, f.tabList, state->tabs, state->clearedTabs);
    // The field holds 16 bits; a larger index would be cut and name another tab list.
    if (tabs < 0 || tabs > 0xFFFF) return -1;
    f.tabList = static_cast<uint16_t>(tabs);
  }
  if (state && state->chars) {
    // The default character format takes the font page's change.
    const int32_t chars = dlgApplyCharChange(d, state->chars, f.charFormat);
    if (chars < 0 || chars > 0x7FFF) return -1;
    f.charFormat = static_cast<uint16_t>(chars);
  }
  if (state && state->bullet) {
    // The bullet change goes over the paragraph's own bullet; a left indent
    // the change leaves alone moves with the bullet's position.
    const int32_t before = BulletIndent(d, f.bullet);
    const int32_t bullet = docChangeBullet(d, f.bullet, state->bullet);
    if (bullet < 0 || bullet > 0xFFFF) return -1;
    f.bullet = static_cast<uint16_t>(bullet);
    // With a left indent of 600, an old bullet indent of 300 and a new one of 500, the result is
    // 600 + 500 - 300 = 800, held at 0 or above. An indent the change sets itself is taken as
    // given.
    if (static_cast<uint16_t>(c->values[PV_LEFT]) == kMark16)
      f.values[PV_LEFT] = static_cast<int16_t>(
          std::clamp(f.values[PV_LEFT] + BulletIndent(d, f.bullet) - before, 0, 0x7FFF));
  }
  if (state && state->border) {
    // The border change goes over the paragraph's own border.
    const int32_t border = docApplyBorderChange(d, f.border, state->border);
    if (border < 0 || border > 0xFFFF) return -1;
    f.border = static_cast<uint16_t>(border);
  }
  // The hint is the index found for the previous paragraph; without one, the old index serves.
  return docInternParaFormat(d, &f, hint >= 0 ? hint : n);
}

// Neighbouring paragraphs often share a format, so the result for the previous old index is used
// again instead of being worked out anew. `from` holds that old index and `hint` the new one.
int32_t txtApplyParaChangeToRange(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                  const PARAFMTSTR* change, const DLGPARASTATE* state) {
  if (!d || !start || !start->paragraph || !change) return 0;
  const TEXTPOSSTR e = end ? *end : *start;
  int32_t hint = -1;
  int32_t from = -1;
  for (PARAGRAPHSTR* p : SelectedParagraphs(*start, e)) {
    int32_t index = p->paraFormat == from ? hint : txtApplyParaChange(d, change, p->paraFormat, hint, state);
    // A failure ends the walk at once; the paragraphs before this one keep their new formats.
    if (index < 0 || index > 0xFFFF) return 0;
    // Has to be read before the index is overwritten below, or the comparison for the next
    // paragraph would see the new format.
    from = p->paraFormat;
    hint = index;
    p->paraFormat = static_cast<uint16_t>(index);
    p->flags |= 0x8800;
  }
  SetModified(d);
  return 1;
}

namespace {

// A whole store takes the change and is laid out again.
bool ApplyToStore(VIEWSTR* view, TEXTSTORESTR* store, const PARAFMTSTR* change, const DLGPARASTATE* state) {
  TEXTPOSSTR a{}, b{};
  // A missing or empty store counts as done, so that it does not stop the walk over the other
  // cells or objects.
  if (!StoreRange(store, &a, &b)) return true;
  const int32_t ok = txtApplyParaChangeToRange(store->document, &a, &b, change, state);
  txtMarkStoreChanged(store);
  txtInvalidateFrom(store, nullptr, 0);
  // The main text is only marked for layout here; the stores of frames and cells are formatted at
  // once.
  if ((store->flags & TS_KIND) != TS_KIND_MAIN) txtFormatStore(store, view);
  return ok != 0;
}

bool ApplyToCells(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1,
                  const PARAFMTSTR* change, const DLGPARASTATE* state, int32_t depth) {
  if (depth > kMaxDepth) return false;
  // A visit that returns false makes the whole walk fail, and ApplyToObjects then leaves the
  // objects that follow untouched.
  const bool ok = WalkCells(g, r0, c0, r1, c1, [&](TABLECELLSTR& cell) {
    switch (cell.flags & TCF_KIND) {
      case TCF_STORE: return ApplyToStore(view, static_cast<TEXTSTORESTR*>(cell.content), change, state);
      case TCF_GRID: {
        auto* inner = static_cast<TABLEGRIDSTR*>(cell.content);
        return !inner || ApplyToCells(d, view, inner, 0, 0, inner->rows - 1, 0x7FFF, change, state, depth + 1);
      }
      default: {
        // No text yet: the paragraph format its text will take.
        if (!Format(d, cell.paraFormat)) return true;
        const int32_t index = txtApplyParaChange(d, change, cell.paraFormat, -1, state);
        // The limit is 0x7FFF and not 0xFFFF because the cell keeps its index in a signed field.
        if (index < 0 || index > 0x7FFF) return false;
        cell.paraFormat = static_cast<int16_t>(index);
        return true;
      }
    }
  });
  // Done after a failure too, since some cells may already have taken the change.
  txtMarkGridChanged(g);
  return ok;
}

bool ApplyToObjects(VIEWSTR* view, OBJECTSTR* o, bool selectedOnly, const PARAFMTSTR* change,
                    const DLGPARASTATE* state, int32_t depth) {
  if (depth > kMaxDepth) return false;
  DOCUMENTSTR* d = view->document;
  for (; o; o = o->next) {
    if (selectedOnly && !(o->state & OS_SELECTED)) continue;
    bool ok = true;
    if (o->type == OBJ_TEXTFRAME) {
      ok = ApplyToStore(view, static_cast<TEXTFRAMESTR*>(o)->store, change, state);
    } else if (o->type == OBJ_TABLE) {
      if (TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid) {
        ok = ApplyToCells(d, view, g, 0, 0, g->rows - 1, 0x7FFF, change, state, 0);
        // The new formats can alter the height of the cells, so the table is laid out again on its
        // page, also when only part of the cells took the change.
        viaCanvas::objRelayout(d, o, o->page, 0, 1, 1, 1);
      }
    } else if (o->type == OBJ_GROUP) {
      ok = ApplyToObjects(view, static_cast<GROUPSTR*>(o)->firstMember, false, change, state, depth + 1);
    } else if (o->type == OBJ_TEXTEFFECT) {
      // The result is not looked at: an effect or circular text that cannot take the change, say
      // one of the indents, must not stop the other objects.
      txtApplyAlignmentToEffect(view, o, change);
    } else if (o->type == OBJ_CIRCTEXT) {
      txtApplyAlignmentToCircText(view, o, change);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

namespace {

// Takes only the alignment out of a paragraph change and turns it into the object's own numbering:
// right is 1 in a paragraph and 2 here. A change that leaves the alignment alone, or asks for 3 or
// 4, does nothing and returns 0.
int32_t ApplyOwnAlignment(VIEWSTR* view, OBJECTSTR* o, const PARAFMTSTR* change) {
  if (!view || !o || !change || (change->mixed & PFM_ALIGN)) return 0;
  const int32_t own = OwnAlignment(change->flags & PF_ALIGN_BITS);
  if (own < 0) return 0;
  viaCanvas::objSetOwnAlignment(view, o, own);
  // An object with a negative page number has no page to be laid out on.
  if (o->page >= 0) viaCanvas::objRelayout(view->document, o, o->page, 1, 1, 1, 1);
  return 1;
}

}  // namespace

int32_t txtApplyAlignmentToEffect(VIEWSTR* view, OBJECTSTR* o, const PARAFMTSTR* change) {
  return o && o->type == OBJ_TEXTEFFECT ? ApplyOwnAlignment(view, o, change) : 0;
}

int32_t txtApplyAlignmentToCircText(VIEWSTR* view, OBJECTSTR* o, const PARAFMTSTR* change) {
  return o && o->type == OBJ_CIRCTEXT ? ApplyOwnAlignment(view, o, change) : 0;
}

// Applies a change to whatever is selected, by the same three ways that txtGetSelectionParaFormat
// reads it. Each way opens its undo record first and gives up untouched if that fails. The two
// strip updates come last, so that the controls read the new formats.
int32_t txtApplyParaChangeToSelection(VIEWSTR* view, const PARAFMTSTR* change, const DLGPARASTATE* state) {
  if (!view || !view->document || !change) return 0;
  DOCUMENTSTR* d = view->document;
  if (ObjectToolMode(view) || view->selectionMode == SELMODE_OBJECTS) {
    if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
    const bool ok = ApplyToObjects(view, FirstObjectOfView(view), true, change, state, 0);
    SetModified(d);
    txtQueueCharStripUpdate(view);
    txtQueueParaStripUpdate(view);
    return ok ? 1 : 0;
  }
  if (view->selectionMode == SELMODE_CELLS) {
    auto* g = static_cast<TABLEGRIDSTR*>(view->cellGrid);
    OBJECTSTR* table = txtTableOwnerObject(g);
    if (!g || !table) return 0;
    // Set before the undo call, so that the call finds the table as the current object.
    if (!view->currentObject) view->currentObject = table;
    if (!docUndoObjectCopies(view, kUndoFormatTable)) return 0;
    const bool ok = ApplyToCells(d, view, g, view->cellRows, view->cellColumns, view->cellEndRow,
                                 view->cellEndColumn, change, state, 0);
    viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
    txtReformatTableCells(g, view, 1);
    SetModified(d);
    txtQueueCharStripUpdate(view);
    txtQueueParaStripUpdate(view);
    return ok ? 1 : 0;
  }
  TEXTSTORESTR* store = view->editStore;
  if (!store) return 0;
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return 0;
  if (!docBeginParaStyleUndo(store, view, kUndoParaFormat)) return 0;
  // A change that leaves every paragraph of the range with the format it
  // had (a dialog confirmed as it opened) changes nothing: the text keeps
  // its change mark and layout as they were.
  std::vector<uint16_t> had;
  // Only the indexes are kept. This is enough because an unchanged format is expected to come back
  // from the table under its old index.
  for (PARAGRAPHSTR* p : SelectedParagraphs(a, b)) had.push_back(p->paraFormat);
  const int32_t ok = txtApplyParaChangeToRange(view->document, &a, &b, change, state);
  txtStoreSelectionRange(view, &a, &b);
  size_t k = 0;
  bool changed = false;
  // Both walks use the same range and so meet the paragraphs in the same order. Once a difference
  // is found, `k` no longer moves, but the answer is then settled.
  for (PARAGRAPHSTR* p : SelectedParagraphs(a, b)) changed = changed || k >= had.size() || had[k++] != p->paraFormat;
  if (changed) Relayout(store, view, a.paragraph);
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  return ok;
}

// Turns one tab drag on the ruler into an ordinary paragraph change that touches nothing but the
// tab list. Moving a stop from 600 to 900 clears 600 and merges in a single stop at 900; a new
// stop clears nothing, and one dragged off adds nothing.
int32_t txtApplyRulerTab(VIEWSTR* view, int32_t kind, const TXTRULERTABSTR* request) {
  if (!view || !request || kind < 0 || kind > 3) return 0;
  // A place is either the "no tab" value or within 16 bits without the mark, so the narrowing
  // below cannot alter it.
  auto position = [](int32_t p) { return p == TXT_RULER_NO_TAB || (p >= -0x7FFF && p <= 0x7FFF); };
  if (!position(request->position) || !position(request->oldPosition) || request->leader < 0 ||
      request->leader > 255)
    return 0;
  // One stop where the ruler put it (none when it was dragged off), the
  // old place cleared (nothing for a new stop); the default distance kept.
  struct {
    TABLISTSTR head;
    TABSTOPSTR stop;
  } edit{};
  // The mark tells the merge to keep the paragraph's own default distance, as this edit has none
  // to offer.
  edit.head.defaultDistance = kMark16;
  edit.head.stops = &edit.stop;
  if (request->position != TXT_RULER_NO_TAB) {
    edit.head.count = 1;
    edit.stop = TABSTOPSTR{static_cast<uint8_t>(kind), static_cast<uint8_t>(request->leader),
                           static_cast<int16_t>(request->position)};
  }
  // The list is closed by DLG_TABS_END, so the second entry stays the end mark even when the first
  // takes a position.
  int32_t cleared[2] = {DLG_TABS_END, DLG_TABS_END};
  if (request->oldPosition != TXT_RULER_NO_TAB) cleared[0] = request->oldPosition;
  DLGPARASTATE state{};
  state.view = view;
  state.tabs = &edit.head;
  state.clearedTabs = cleared;
  PARAFMTSTR change;
  txtInitParaFormatMask(&change);
  const int32_t ok = txtApplyParaChangeToSelection(view, &change, &state);
  docSealUndo();
  return ok;
}

// Builds a change with one field unmarked: 0 is the alignment, 1 to 3 are the left, first-line and
// right indents, 4 is the spacing. A value out of range returns 0 before anything is touched.
int32_t txtApplyParaAttribute(TEXTSTORESTR*, VIEWSTR* view, int32_t attribute, int32_t value) {
  PARAFMTSTR c;
  txtInitParaFormatMask(&c);
  switch (attribute) {
    case 0:
      if (value < 0 || value > 4) return 0;
      // The other flag bits become 0 here without harm, because their `mixed` bits are still set
      // and the change skips those groups.
      c.flags = static_cast<uint16_t>(value);
      c.mixed = static_cast<uint8_t>(c.mixed & ~PFM_ALIGN);
      break;
    case 1:
    case 2:
    case 3:
      if (value < -0x7FFF || value > 0x7FFF) return 0;
      c.values[attribute == 1 ? PV_LEFT : attribute == 2 ? PV_FIRST : PV_RIGHT] = static_cast<int16_t>(value);
      break;
    case 4:
      // Spacing starts at 1, unlike the indents, which may be zero or negative.
      if (value < 1 || value > 0x7FFF) return 0;
      c.values[PV_SPACING] = static_cast<int16_t>(value);
      break;
    default:
      return 0;
  }
  return txtApplyParaChangeToSelection(view, &c);
}

int32_t txtApplyParaStyle(DOCUMENTSTR* d, VIEWSTR* view, int32_t style) {
  if (!d || style < 0 || style >= d->paraStyles.count || !d->paraStyles.entries) return 0;
  const PARAFMTSTR* f = Format(d, d->paraStyles.entries[style].paraFormat);
  if (!f) return 0;
  PARAFMTSTR c = *f;
  // With no group marked, the style's flags replace the paragraph's own along with the other
  // fields. The copy also keeps the change apart from the table, which may grow while it is
  // applied.
  c.mixed = 0;
  // The paragraph has to name the chosen style, whatever number its format entry carries.
  c.style = static_cast<uint16_t>(style);
  return txtApplyParaChangeToSelection(view, &c);
}

// Moves the left or first-line indent of each selected paragraph by itself, so paragraphs with
// different indents stay different unless they reach the same multiple of the step.
int32_t txtStepIndent(DOCUMENTSTR* d, VIEWSTR* view, int32_t outdent, int32_t firstLine) {
  if (!d || !view || !view->editStore) return 0;
  TEXTSTORESTR* store = view->editStore;
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return 0;
  if (!docBeginParaStyleUndo(store, view, kUndoParaFormat)) return 0;
  const int32_t which = firstLine ? PV_FIRST : PV_LEFT;
  for (PARAGRAPHSTR* p : SelectedParagraphs(a, b)) {
    const PARAFMTSTR* old = Format(d, p->paraFormat);
    if (!old) continue;
    PARAFMTSTR f = *old;
    const int32_t v = f.values[which];
    // A remainder that is never negative: with a step of 300, an indent of -100 gives 200, so
    // stepping in goes to 0 and stepping out to -300.
    const int32_t rest = ((v % TXT_INDENT_STEP) + TXT_INDENT_STEP) % TXT_INDENT_STEP;
    int32_t next = v;
    if (outdent) {
      // The first-line indent counts from the left indent, so it may go below zero as long as the
      // line itself starts right of 0. With a left indent of 600 it steps out to -300 and -600,
      // then stops. An outdent of 450 goes to 300, and one of 600 also to 300.
      const int32_t reach = firstLine ? f.values[PV_LEFT] + v : v;
      if (reach > 0) next = v - (rest ? rest : TXT_INDENT_STEP);
    } else {
      // Always to the next multiple of the step (an indent of 450 goes to
      // 600, not 750).
      next = v + (TXT_INDENT_STEP - rest);
    }
    // A paragraph that cannot move is skipped, and the others still take their step.
    if (next == v || next < -0x7FFF || next > 0x7FFF) continue;
    f.values[which] = static_cast<int16_t>(next);
    const int32_t index = docInternParaFormat(d, &f, p->paraFormat);
    if (index < 0 || index > 0xFFFF) return 0;
    p->paraFormat = static_cast<uint16_t>(index);
    p->flags |= PF_NEW_MARKS;
  }
  Relayout(store, view, a.paragraph);
  return 1;
}

namespace {

// Whether the paragraph's text starts with a number field, past the codes,
// objects, optional hyphens and other fields before the first character.
bool StartsNumbered(const PARAGRAPHSTR* p) {
  for (uint32_t i = 0; i < p->length;) {
    const GXCHAR u = p->text[i];
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (u == TC_FIELD) {
      // A field's kind is its third unit, so a field cut short before that is passed over like any
      // other.
      if (i + 2 < p->length && p->text[i + 2] == kFieldNumber) return true;
    } else if (u != TC_FORMAT && u != TC_OBJECT && u != TC_HYPHEN) {
      return false;
    }
    i += n ? n : 1;
  }
  return false;
}

// Puts a number field (and a tab unless one follows) at the paragraph's
// start; the units inserted, 0 when none could be.
uint32_t InsertNumberField(TEXTSTORESTR* store, PARAGRAPHSTR* p) {
  // The field is framed alike at both ends, with the data length beside each outer code: 3 units,
  // 52 of zeroed data and 3 more, 58 in all, or 59 with the tab.
  std::vector<GXCHAR> units = {TC_FIELD, kNumberDataUnits, kFieldNumber};
  units.insert(units.end(), kNumberDataUnits, 0);
  units.push_back(255);
  units.push_back(kNumberDataUnits);
  units.push_back(TC_FIELD);
  // The first character, past the leading codes.
  uint32_t i = 0;
  while (i < p->length && p->text[i] == TC_FORMAT) i += TC_FORMAT_UNITS;
  // Looking past the format codes only decides about the tab. The field itself goes in front of
  // them, at the very start.
  if (i >= p->length || p->text[i] != TC_TAB) units.push_back(TC_TAB);
  const uint32_t n = static_cast<uint32_t>(units.size());
  // Offsets and lengths in a paragraph must stay within 16 bits.
  if (p->length + n > 0xFFFF) return 0;
  units.insert(units.end(), p->text, p->text + p->length);
  // Gives the new place of every old offset, the end included, hence one entry more than there are
  // units. Offset 0 stays in front of the number; with 59 units put in, offset 5 becomes 64.
  std::vector<uint32_t> map(p->length + 1u);
  map[0] = 0;
  for (uint32_t k = 1; k <= p->length; ++k) map[k] = k + n;
  if (!txtReplaceParagraphText(store, p, units.data(), static_cast<uint32_t>(units.size()), map.data())) return 0;
  p->flags |= PF_NUMBER_FIELD;
  return n;
}

}  // namespace

int32_t txtInsertNumbering(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view || !view->editStore) return 0;
  TEXTSTORESTR* store = view->editStore;
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 0);
  if (!a.paragraph) return 0;
  const bool range = view->selectionMode == SELMODE_TEXT && txtHasRange(view);
  SELENDSTR& caret = view->selEnds[SELEND_CARET];
  // Kept from before the text changes; the caret is rebuilt from this copy and the number of units
  // put in.
  const TEXTPOSSTR caretWas = caret.position;
  if (!docBeginTextUndo(store, view, kUndoNumbering)) return 0;
  // Without a range both ends are the same, which gives the caret's paragraph alone.
  const std::vector<PARAGRAPHSTR*> paras = SelectedParagraphs(a, range ? b : a);
  uint32_t beforeCaret = 0;
  for (PARAGRAPHSTR* p : paras) {
    const bool only = paras.size() == 1;
    // A paragraph that anchors a table holds only the table's rows: it
    // takes no number and keeps its format (the table keeps its place).
    if (p->flags & PF_TABLE) continue;
    const PARAFMTSTR* old = Format(d, p->paraFormat);
    if (!old) continue;
    PARAFMTSTR f = *old;
    // Any bullet goes.
    if (f.bullet != 0) {
      // The room the bullet took is given back first, while `f.bullet` still names it.
      f.values[PV_LEFT] = static_cast<int16_t>(f.values[PV_LEFT] - BulletIndent(d, f.bullet));
      f.bullet = 0;
    }
    // In a larger selection empty paragraphs get no number, but a single empty one does, so that
    // typing can start behind it. A paragraph that is numbered already keeps its field and only
    // loses its bullet.
    if ((p->length > 0 || only) && !StartsNumbered(p)) {
      const uint32_t n = InsertNumberField(store, p);
      if (!n) return 0;
      if (p == caretWas.paragraph) beforeCaret = n;
      // Makes a hanging indent: 0 and 0 become 300 and -300 with a step of 300, so the number
      // stands at the old edge and the text one step in. A first-line indent already set is
      // respected.
      if (f.values[PV_FIRST] == 0 && f.values[PV_LEFT] + TXT_INDENT_STEP <= 0x7FFF) {
        f.values[PV_LEFT] = static_cast<int16_t>(f.values[PV_LEFT] + TXT_INDENT_STEP);
        f.values[PV_FIRST] = static_cast<int16_t>(-TXT_INDENT_STEP);
      }
    }
    const int32_t index = docInternParaFormat(d, &f, p->paraFormat);
    if (index < 0 || index > 0xFFFF) return 0;
    p->paraFormat = static_cast<uint16_t>(index);
    p->flags |= PF_NEW_MARKS;
  }
  SELENDSTR& anchor = view->selEnds[SELEND_ANCHOR];
  if (range && !paras.empty()) {
    // A range is widened to whole paragraphs, because the old offsets no longer fit the new text:
    // the caret goes to the start of the first one and the anchor to the end of the last.
    caret.position = TEXTPOSSTR{};
    caret.position.paragraph = paras.front();
    anchor.position = TEXTPOSSTR{};
    anchor.position.paragraph = paras.back();
    anchor.position.offset = paras.back()->length;
  } else {
    caret.position = caretWas;
    // A caret at offset 4 moves to 63 when 59 units were put in. One at offset 0 also ends up
    // behind the number, unlike in the offset map. The paragraph's length is the upper limit.
    caret.position.offset = static_cast<uint16_t>(std::min<uint32_t>(
        caretWas.offset + beforeCaret, caretWas.paragraph ? caretWas.paragraph->length : 0));
    caret.position.line = 0;
    anchor = caret;
  }
  // Sequence and character format depend on the place, so both are read again for the two ends. If
  // no format is found, the old one stays.
  for (SELENDSTR* e : {&caret, &anchor}) {
    e->state = 0;
    if (e->position.paragraph) {
      e->position.sequence = e->position.paragraph->sequence;
      const int32_t fmt = txtFormatAtOffset(d, e->position.paragraph, e->position.offset);
      if (fmt >= 0) e->position.format = static_cast<uint16_t>(fmt);
    }
  }
  Relayout(store, view, paras.empty() ? a.paragraph : paras.front());
  return 1;
}

namespace {

// Kind 1 stands for "no bullet" in the callers, and an index outside the table is answered the
// same way.
int32_t BulletKind(const DOCUMENTSTR* d, int32_t bullet) {
  if (bullet < 0 || !d->bullets.entries || bullet >= d->bullets.count) return 1;
  return d->bullets.entries[bullet].kind & 0x7F;
}

// Keeps a computed indent within 16 bits and off the mark value.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -0x7FFF, 0x7FFF)); }

// The bullet the bullet command applies: the one the bullet dialog kept
// in this run; else the one it kept in an earlier run (the settings
// section "WPBLT", taken only when every value lies in the dialog's
// bounds); else a round dot of 4 points (67 units) placed a quarter inch
// in, in colour 0. A new run's first Bullets command thus always puts a
// bullet on.
constexpr char16_t kBulletSection[] = u"WPBLT";
// Lengths are in 1200ths of an inch: 4 points are 4 * 1200 / 72, rounded to 67, and a quarter inch
// is 300.
constexpr int16_t kDefaultDotSize = 67, kDefaultBulletIndent = 300;

DLGBULLETSTR CommandBullet() {
  const DLGBULLETSTR& kept = *dlgRememberedBullet();
  if (kept.kind >= 2 && kept.kind <= 4) return kept;
  DLGBULLETSTR fallback{};
  fallback.kind = 2;
  fallback.size = kDefaultDotSize;
  fallback.position = kDefaultBulletIndent;
  const int32_t kind = gxGetCfgInt(kBulletSection, u"TYPE", 0);
  if (kind < 2 || kind > 4) return fallback;
  // The defaults lie outside the bounds checked below, so a missing entry turns down the whole
  // stored bullet instead of mixing it with made-up values.
  const int32_t size = gxGetCfgInt(kBulletSection, u"SIZE", -1);
  const int32_t position = gxGetCfgInt(kBulletSection, u"XPOS", 0x10000);
  const int32_t offset = gxGetCfgInt(kBulletSection, u"YPOS", 0x10000);
  const int32_t colour = gxGetCfgInt(kBulletSection, u"COLOR", -1);
  const int32_t character = gxGetCfgInt(kBulletSection, u"BLTCH", -1);
  // Sizes: points for a character bullet (3 to 127), else units of 3 to
  // 127 points.
  const bool sizeOk = kind == 4 ? size >= 3 && size <= 127 : size >= 50 && size <= 127 * 1200 / 72;
  // For a dot the size bounds are 50 units for 3 points and 2116 for 127 points. One value out of
  // range is enough to fall back.
  if (!sizeOk || position < -2400 || position > 2400 || offset < -333 || offset > 333 || colour < 0 ||
      colour > 16 || character < 0 || character > 0xFFFF)
    return fallback;
  DLGBULLETSTR b{};
  b.kind = static_cast<uint16_t>(kind);
  b.size = static_cast<int16_t>(size);
  b.position = static_cast<int16_t>(position);
  b.offset = static_cast<int16_t>(offset);
  b.colour = static_cast<int16_t>(colour);
  b.character = static_cast<int16_t>(character);
  gxGetCfgString(kBulletSection, u"FACE", u"", b.face, 30);
  // Ends the name whatever was read, as the test below and the copy in BulletTemplate both stop at
  // the zero.
  b.face[29] = 0;
  if (kind == 4 && (!b.face[0] || character == 0)) return fallback;
  return b;
}

// The bullet change the bullet command applies (CommandBullet); a
// character bullet gets a character format of its face at its size.
bool BulletTemplate(DOCUMENTSTR* d, BULLETSTR* t) {
  const DLGBULLETSTR r = CommandBullet();
  *t = BULLETSTR{};
  t->kind = r.kind;
  t->value2 = static_cast<uint16_t>(r.size);
  t->value4 = static_cast<uint16_t>(r.position);
  t->value6 = static_cast<uint16_t>(r.offset);
  t->color = static_cast<uint16_t>(r.colour);
  t->value10 = static_cast<uint16_t>(r.character);
  // Only a character bullet needs a font and a character format; for the others the record is
  // complete.
  if (r.kind != 4) return true;
  DOCFONTSTR face{};
  // The last unit stays zero from the initialisation, so a name that fills the field is still
  // ended.
  for (int i = 0; i < DOCFONT_FACE_UNITS - 1 && r.face[i]; ++i) face.face[i] = r.face[i];
  const int32_t font = txtAddFont(d, &face);
  if (font < 0) return false;
  CHARFMTSTR c{};
  // Turns points into 1200ths of an inch: 12 points become 200.
  c.size = static_cast<int16_t>(std::clamp(gxSMulDiv(r.size, 1200, 72), 0, 0x7FFF));
  c.spacing = c.pitch = 50;
  c.font = static_cast<int16_t>(font);
  const int32_t format = txtAddCharFormat(d, &c, -1);
  if (format < 0 || format > 0x7FFF) return false;
  t->charFormat = static_cast<uint16_t>(format);
  return true;
}

}  // namespace

// The remembered bullet, zero (kind 0: every field kept) until the bullet
// dialog keeps one; it lasts for the run.
DLGBULLETSTR* dlgRememberedBullet() {
  static DLGBULLETSTR remembered{};
  return &remembered;
}

// Decides one direction for the whole selection, then brings every paragraph to it. A selection
// that is partly bulleted thus becomes uniform instead of having each paragraph flipped. The
// bullet is prepared and the paragraphs checked before the undo record is opened.
int32_t txtToggleBullets(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view || !view->editStore) return 0;
  TEXTSTORESTR* store = view->editStore;
  BULLETSTR t;
  if (!BulletTemplate(d, &t)) return 0;
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return 0;
  std::vector<PARAGRAPHSTR*> paras = SelectedParagraphs(a, b);
  // Counted before the table anchors are dropped: one paragraph left over from a larger selection
  // is still handled by the rules for several.
  const size_t selected = paras.size();
  // A table's anchor paragraph takes no bullet: it holds only the rows.
  std::erase_if(paras, [](const PARAGRAPHSTR* p) { return (p->flags & PF_TABLE) != 0; });
  if (paras.empty()) return 0;
  // The direction: the first paragraph with text (the only one of a single
  // paragraph) puts bullets on when it has none; all empty takes them off.
  bool on = false;
  if (selected == 1) {
    const PARAFMTSTR* f = Format(d, paras[0]->paraFormat);
    on = f && BulletKind(d, f->bullet) == 1;
  } else {
    for (PARAGRAPHSTR* p : paras) {
      // Empty paragraphs have no say in the direction; the first one with text decides for all.
      if (p->length == 0) continue;
      const PARAFMTSTR* f = Format(d, p->paraFormat);
      on = f && BulletKind(d, f->bullet) == 1;
      break;
    }
  }
  if (!docBeginParaStyleUndo(store, view, kUndoBullets)) return 0;
  for (PARAGRAPHSTR* p : paras) {
    const PARAFMTSTR* old = Format(d, p->paraFormat);
    if (!old) continue;
    PARAFMTSTR f = *old;
    const bool hasBullet = BulletKind(d, f.bullet) != 1;
    // When bullets go on, empty paragraphs within a larger selection lose theirs, so that blank
    // lines between items stay bare.
    if (!on || (p->length == 0 && selected > 1)) {
      if (!hasBullet) continue;
      f.values[PV_LEFT] = Clamp16(f.values[PV_LEFT] - BulletIndent(d, f.bullet));
      f.bullet = 0;
    } else {
      // The old bullet's indent goes out before the new one comes in: 900 with an old indent of
      // 300 and a new one of 500 gives 1100. This must be done while `f.bullet` still names the
      // old bullet.
      if (hasBullet) f.values[PV_LEFT] = Clamp16(f.values[PV_LEFT] - BulletIndent(d, f.bullet));
      f.values[PV_LEFT] = Clamp16(f.values[PV_LEFT] + static_cast<int16_t>(t.value4));
      const int32_t bullet = docChangeBullet(d, f.bullet, &t);
      if (bullet < 0 || bullet > 0xFFFF) return 0;
      f.bullet = static_cast<uint16_t>(bullet);
    }
    const int32_t index = docInternParaFormat(d, &f, p->paraFormat);
    if (index < 0 || index > 0xFFFF) return 0;
    p->paraFormat = static_cast<uint16_t>(index);
    p->flags |= PF_NEW_MARKS;
  }
  Relayout(store, view, paras.front());
  return 1;
}

// Maps command numbers to the functions above, which work on the view's selection; an unknown
// number returns 0.
int32_t txtParaCommand(VIEWSTR* view, int32_t command) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* store = view->editStore;
  switch (command) {
    case 515: return txtApplyParaAttribute(store, view, 0, 0);
    case 516: return txtApplyParaAttribute(store, view, 0, 1);
    case 517: return txtApplyParaAttribute(store, view, 0, 2);
    case 518: return txtApplyParaAttribute(store, view, 0, 3);
    case 21036: return txtApplyParaAttribute(store, view, 0, 0);
    // This second set of alignment commands has centre before right, the other way round from 516
    // and 517.
    case 21037: return txtApplyParaAttribute(store, view, 0, 2);
    case 21038: return txtApplyParaAttribute(store, view, 0, 1);
    case 21039: return txtApplyParaAttribute(store, view, 0, 3);
    case 21040: return txtApplyParaAttribute(store, view, 0, 4);
    case 396: return txtApplyParaAttribute(store, view, 4, 100);
    case 397: return txtApplyParaAttribute(store, view, 4, 150);
    case 398: return txtApplyParaAttribute(store, view, 4, 200);
    case 424: return txtStepIndent(d, view, 0, 0);
    case 425: return txtStepIndent(d, view, 1, 0);
    case 426: return txtStepIndent(d, view, 0, 1);
    case 427: return txtStepIndent(d, view, 1, 1);
    case 422: return txtInsertNumbering(d, view);
    case 423: return txtToggleBullets(d, view);
    default:
      // Style commands are numbered from 11000 by the style's place in the table, so 11003 applies
      // style 3; the upper bound follows the number of styles in the document.
      if (command >= 11000 && command < 11000 + d->paraStyles.count) return txtApplyParaStyle(d, view, command - 11000);
      return 0;
  }
}

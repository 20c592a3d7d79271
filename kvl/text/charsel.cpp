// Character formatting of the selection: summaries with mixed marks, and
// change records applied to ranges, stores, frames, objects and the
// view's insertion format.
#include "text/charsel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objcharfmt.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/fmtservices.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/fmtedit.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/textenter.h"
#include "text/textedit.h"
#include "text/textstore.h"

namespace {

// Read as a signed 16-bit value this is -32768, which marks style, font, size and value; the byte
// fields use 255 instead. In a summary the mark means the merged formats disagree. In a change
// record the same mark means the field is not being set, so one record type serves both uses.
constexpr uint16_t kMark16 = 0x8000;
constexpr uint32_t kUndoFormat = 4;      // "Format" (text)
constexpr uint32_t kUndoEditObject = 31;  // "Edit Object"
constexpr uint32_t kUndoFormatTable = 71;  // "Format Table"

// The six attribute groups with their mixed bits.
struct AttrGroup {
  uint16_t mask;
  uint8_t mixed;
};
constexpr AttrGroup kGroups[6] = {{CF_WEIGHT, CFM_WEIGHT}, {CF_UNDERLINE, CFM_UNDERLINE}, {CF_ITALIC, CFM_ITALIC},
                                  {CF_STRIKE, CFM_STRIKE}, {CF_CAPS, CFM_CAPS},           {CF_DOUBLE, CFM_DOUBLE}};

// Gives a pointer straight into the format table, or null for an index outside 0 to count - 1.
// Callers use that null for indexes such as the -1 of a failed lookup, and copy the entry before
// they change it.
const CHARFMTSTR* Entry(const DOCUMENTSTR* d, int32_t index) {
  int32_t count = 0;
  const CHARFMTSTR* t = txtCharFormats(d, &count);
  return t && index >= 0 && index < count ? &t[index] : nullptr;
}

// Follows the paragraph's format index to its default character format. Format 0 is also the
// fallback when there is no paragraph or its index lies outside the table, so a result of 0 does
// not prove that the paragraph names format 0.
int32_t ParaDefault(const DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  if (!p || !d->paraFormats.entries || p->paraFormat >= d->paraFormats.count) return 0;
  return d->paraFormats.entries[p->paraFormat].charFormat;
}

// Compares just these two fields, for the case where a summary has been replaced but must still
// show a disagreement with what it held before. With font 3 held and font 5 now, the result is the
// mark; a colour already held as 255 stays 255 against a real colour.
void MergeFontAndColour(const CHARFMTSTR* f, CHARFMTSTR* s) {
  if (s->font != f->font) s->font = static_cast<int16_t>(kMark16);
  if (s->color != f->color) s->color = 255;
}

// Whether the units before offset are all format codes.
bool AtParagraphStart(const PARAGRAPHSTR* p, uint32_t offset) {
  uint32_t i = 0;
  while (i < offset && i + TC_FORMAT_UNITS <= p->length && p->text[i] == TC_FORMAT) i += TC_FORMAT_UNITS;
  // The loop steps over whole codes, so an offset that falls inside a leading code also counts as
  // the start. Offset 0 does too, without a single step.
  return i >= offset;
}

void SetModified(DOCUMENTSTR* d) {
  if (d) d->modified = 1;
}

}  // namespace

// Builds the record in which nothing is decided: the 16-bit and byte fields carry their marks, and
// mixed is 255, so the zero attribute bits say nothing. It serves as an empty change, to be given
// just the fields to set, and as the summary for a selection that yields no format.
void txtInitCharFormatMask(CHARFMTSTR* c) {
  if (!c) return;
  *c = CHARFMTSTR{};
  c->style = c->font = c->size = c->value = static_cast<int16_t>(kMark16);
  c->attributes = 0;
  c->mixed = 255;
  c->smallCaps = c->color = c->spacing = c->pitch = c->superSize = 255;
  c->offset = CHARFMT_MIXED_OFFSET;
  c->freeMark = 0;
}

// Folds one concrete format into a running summary. A mark is never undone: for sizes 200, 200,
// 240, 240 the third sets the mark, and the fourth differs from the mark and so sets it again. The
// first format must be copied in, not merged into a zeroed record, or its fields would be compared
// with zeros.
void txtMergeCharFormat(const CHARFMTSTR* f, CHARFMTSTR* s) {
  if (!f || !s) return;
  if (s->style != f->style) s->style = static_cast<int16_t>(kMark16);
  if (s->font != f->font) s->font = static_cast<int16_t>(kMark16);
  if (s->size != f->size) s->size = static_cast<int16_t>(kMark16);
  if (s->value != f->value) s->value = static_cast<int16_t>(kMark16);
  if (s->smallCaps != f->smallCaps) s->smallCaps = 255;
  if (s->color != f->color) s->color = 255;
  if (s->spacing != f->spacing) s->spacing = 255;
  if (s->pitch != f->pitch) s->pitch = 255;
  if (s->superSize != f->superSize) s->superSize = 255;
  if (s->offset != f->offset) s->offset = CHARFMT_MIXED_OFFSET;
  // Groups are compared by their differing bits: weight 4 against 7 leaves 3, which lies in the
  // weight group, so its mixed bit is set. The attribute bits keep the first format's values, so a
  // reader must test the mixed bit before trusting them. The incoming format's own mixed bits are
  // not consulted.
  for (const AttrGroup& g : kGroups)
    if ((s->attributes ^ f->attributes) & g.mask) s->mixed = static_cast<uint8_t>(s->mixed | g.mixed);
}

// ---------------------------------------------------------------------------
// Collecting

int32_t txtCollectRangeCharFormats(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                                   CHARFMTSTR* summary, int32_t first, int32_t partial) {
  // With nothing to read this reports success and leaves the summary as it was, so the caller has
  // to have put a meaningful value there.
  if (!d || !start || !start->paragraph || !summary) return 1;
  PARAGRAPHSTR* p = start->paragraph;
  const PARAGRAPHSTR* endPara = end ? end->paragraph : nullptr;
  // The format in force at the start comes from the paragraph's default and any codes ahead of the
  // offset. If it is not in the table, the stock default format stands in.
  const int32_t at = txtFormatAtOffset(d, p, start->offset);
  CHARFMTSTR running{};
  if (const CHARFMTSTR* f = Entry(d, at)) running = *f;
  else txtDefaultCharFormat(&running);
  bool merged = false;
  if (first) {
    *summary = running;
    summary->freeMark = 0;
    // The summary already equals the running format, so the text up to the next code need not be
    // merged. It also means an empty range still reports the format at its start.
    merged = true;
  } else if (partial) {
    // Partial means the summary came from a source other than text. The text's format replaces it
    // as a whole, and just font and colour are compared with the earlier contribution.
    CHARFMTSTR held = *summary;
    *summary = running;
    summary->freeMark = 0;
    MergeFontAndColour(&held, summary);
    merged = true;
  } else {
    // Starting from the paragraph's default fits a start at offset 0, which is what the store walk
    // passes: codes at the front are then applied by the loop itself.
    if (const CHARFMTSTR* f = Entry(d, ParaDefault(d, p))) running = *f;
  }
  uint32_t offset = start->offset;
  for (; p; p = p->next, offset = 0) {
    if (p != start->paragraph) {
      if (!p->next) break;  // the chain's end paragraph carries no text
      if (const CHARFMTSTR* f = Entry(d, ParaDefault(d, p))) running = *f;
      // Each new paragraph starts from its own default, which may differ from the format the
      // previous one ended in, so it has to be merged afresh.
      merged = false;
    }
    const bool last = p == endPara;
    // With a null end, endPara is null and last stays false, so end is not touched here and the
    // walk runs to the end of the chain. The clamp covers an end offset beyond the text.
    const uint32_t stop = last ? std::min<uint32_t>(end->offset, p->length) : p->length;
    for (uint32_t i = offset; i < stop && p->text;) {
      const uint32_t n = txtElementLength(p->text, i, p->length);
      if (p->text[i] == TC_FORMAT && n == TC_FORMAT_UNITS) {
        txtApplyFormatCode(d, p, p->text + i, &running);
        // A code changes the running format but is not merged until text follows it. In red code,
        // blue code, "x", just blue reaches the summary, since no character is shown in red.
        merged = false;
      } else if (!merged) {
        txtMergeCharFormat(&running, summary);
        merged = true;
      }
      // An element length of 0 would stall the loop, so it counts as one unit.
      i += n ? n : 1;
    }
    // Leaving before the merge keeps codes at the very end of the range, with no text after them,
    // out of the summary. Earlier paragraphs go on to the merge below, so an empty paragraph
    // inside the range still contributes its format.
    if (last) break;
    if (!merged) {
      txtMergeCharFormat(&running, summary);
      merged = true;
    }
  }
  return 1;
}

// Covers the whole store by starting at offset 0 of the first paragraph and passing no end. The
// flags go through as they are: first copies, partial replaces but compares font and colour, and
// neither merges.
int32_t txtCollectStoreCharFormats(TEXTSTORESTR* store, CHARFMTSTR* summary, int32_t first, int32_t partial) {
  if (!store || !store->first || !store->document) return 1;
  TEXTPOSSTR s{};
  s.paragraph = store->first;
  return txtCollectRangeCharFormats(store->document, &s, nullptr, summary, first, partial);
}

namespace {

// Groups nest no deeper than the reader allows; the walks stop there too.
constexpr int32_t kMaxGroupDepth = 64;

void CollectObjects(DOCUMENTSTR* d, FMTSUMMARYSTR* summary, OBJECTSTR* o, int32_t count, int32_t selectedOnly,
                    uint32_t* validity, int32_t depth) {
  if (depth > kMaxGroupDepth) return;
  // A negative count walks to the end of the chain. Objects skipped for not being selected still
  // use up the count.
  for (int32_t k = 0; o && (count < 0 || k < count); o = o->next, ++k) {
    if (selectedOnly && !(o->state & OS_SELECTED)) continue;
    switch (o->type) {
      case OBJ_TEXTFRAME: {
        auto* f = static_cast<TEXTFRAMESTR*>(o);
        if (f->store) {
          // The value of validity picks the mode: 0 means nothing has contributed, so the text is
          // copied; FMT_FROM_TEXT means earlier text, so it is merged; anything else means the
          // summary came from another kind of object, so the partial mode applies. It must
          // therefore be read before it is overwritten below.
          txtCollectStoreCharFormats(f->store, &summary->chars, *validity == 0, *validity != FMT_FROM_TEXT);
          *validity = FMT_FROM_TEXT;
        }
        break;
      }
      case OBJ_TABLE:
        if (TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid) {
          // From cell 0, 0 to the last row, with 0x7FFF as the column limit, asks for the whole
          // grid. The format is copied if nothing has contributed yet and merged otherwise;
          // validity changes just when the collection succeeds.
          if (txtCollectCellCharFormats(d, g, 0, 0, g->rows - 1, 0x7FFF, &summary->chars, *validity == 0))
            *validity = FMT_FROM_TEXT;
        }
        break;
      case OBJ_GROUP:
        // Every member counts, selected or not.
        CollectObjects(d, summary, static_cast<GROUPSTR*>(o)->firstMember, -1, 0, validity, depth + 1);
        break;
      case OBJ_CIRCTEXT:
        // The first contribution is copied, later ones merge.
        if (viaCanvas::objGetCircTextCharFormat(d, o, &summary->chars, *validity != 0)) *validity |= 0x2F;
        break;
      case OBJ_TEXTEFFECT:
        viaCanvas::objGetEffectCharFormat(o, &summary->chars, validity);
        break;
      default:
        break;
    }
  }
}

}  // namespace

// The validity is read as well as written. It must be 0 for a fresh summary, and keeping its value
// carries one summary across several object lists, since it decides whether the next contribution
// is copied or merged.
int32_t txtCollectObjectCharFormats(DOCUMENTSTR* d, FMTSUMMARYSTR* summary, OBJECTSTR* o, int32_t count,
                                    int32_t selectedOnly, uint32_t* validity) {
  if (!summary || !validity) return 0;
  CollectObjects(d, summary, o, count, selectedOnly, validity, 0);
  return 1;
}

namespace {

// Grids nest no deeper than the reader allows.
constexpr int32_t kMaxGridDepth = OBJ_MAX_GRID_NESTING;

// The paragraph format an empty cell's text will start with.
const PARAFMTSTR* CellParaFormat(const DOCUMENTSTR* d, const TABLECELLSTR& cell) {
  return d->paraFormats.entries && cell.paraFormat >= 0 && cell.paraFormat < d->paraFormats.count
             ? &d->paraFormats.entries[cell.paraFormat]
             : nullptr;
}

// The first flag is passed by pointer and shared with the nested grids, so exactly one cell is
// copied into the summary whatever its depth, and the later ones are merged. 0 comes back when the
// nesting is too deep or an inner grid fails.
int32_t CollectCells(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1,
                     CHARFMTSTR* summary, bool* first, int32_t depth) {
  if (depth > kMaxGridDepth) return 0;
  // The depth test comes before this call, so each begin is matched by the end below, even when an
  // inner grid reports failure.
  txtTableBeginAccess(g);
  const bool ok = txtForEachCell(g, r0, c0, r1, c1, [&](TABLECELLSTR& cell) {
    switch (cell.flags & TCF_KIND) {
      case TCF_STORE:
        txtCollectStoreCharFormats(static_cast<TEXTSTORESTR*>(cell.content), summary, *first, 0);
        break;
      case TCF_GRID: {
        auto* inner = static_cast<TABLEGRIDSTR*>(cell.content);
        if (inner && !CollectCells(d, inner, 0, 0, inner->rows - 1, 0x7FFF, summary, first, depth + 1)) return false;
        // Returning here skips the clearing of the first flag. The inner walk clears it when one
        // of its cells contributes; a grid with no contributing cell has to leave it set so that
        // the next cell is copied.
        return true;
      }
      default: {
        const PARAFMTSTR* pf = CellParaFormat(d, cell);
        // A cell without content has no codes to read, so it counts with the default character
        // format of its paragraph format, or the stock default if that cannot be found.
        const CHARFMTSTR* f = pf ? Entry(d, pf->charFormat) : nullptr;
        CHARFMTSTR own{};
        if (f) own = *f;
        else txtDefaultCharFormat(&own);
        own.freeMark = 0;
        if (*first) *summary = own;
        else txtMergeCharFormat(&own, summary);
        break;
      }
    }
    *first = false;
    return true;
  });
  txtTableEndAccess(g);
  return ok ? 1 : 0;
}

}  // namespace

int32_t txtCollectCellCharFormats(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1,
                                  CHARFMTSTR* summary, int32_t first) {
  // Failure leaves the summary as it was; txtGetSelectionCharFormat then goes on to report the
  // format at the caret.
  if (!d || !g || !summary) return 0;
  bool isFirst = first != 0;
  return CollectCells(d, g, r0, c0, r1, c1, summary, &isFirst, 0);
}

// Picks the source in the order objects, text range, cells, caret. The returned validity says
// which part of the summary may be used, and 0 means none of it. The order and the tool modes
// match txtApplyCharChangeToSelection, so what is shown describes what a change would hit.
uint32_t txtGetSelectionCharFormat(DOCUMENTSTR* d, VIEWSTR* view, FMTSUMMARYSTR* summary) {
  if (!summary) return 0;
  *summary = FMTSUMMARYSTR{};
  if (!d || !view) return 0;
  const bool objectMode = view->selectionMode == SELMODE_OBJECTS || view->toolMode == 5 || view->toolMode == 10 ||
                          view->toolMode == 16 || view->toolMode == 17 || view->toolMode == 18 ||
                          view->toolMode == 21;
  if (objectMode) {
    uint32_t validity = 0;
    OBJECTSTR* first = view->currentPage >= 0 && view->currentPage < d->pageCount
                           ? d->pages[view->currentPage].firstObject
                           : nullptr;
    txtCollectObjectCharFormats(d, summary, first, -1, 1, &validity);
    // With no contributing object the summary is given its marks, because the zeros it holds would
    // read as real values, such as font 0 and colour 0.
    if (!validity) txtInitCharFormatMask(&summary->chars);
    return validity;
  }
  if (view->selectionMode == SELMODE_TEXT) {
    TEXTPOSSTR a{}, b{};
    txtGetSelectionRange(view, &a, &b, 0);
    txtCollectRangeCharFormats(d, &a, &b, &summary->chars, 1, 0);
    return FMT_FROM_TEXT;
  }
  if (view->selectionMode == SELMODE_CELLS && view->cellGrid) {
    auto* g = static_cast<TABLEGRIDSTR*>(view->cellGrid);
    if (txtCollectCellCharFormats(d, g, view->cellRows, view->cellColumns, view->cellEndRow, view->cellEndColumn,
                                  &summary->chars, 1))
      return FMT_FROM_TEXT;
  }
  const TEXTPOSSTR& c = view->selEnds[SELEND_CARET].position;
  int32_t index = c.paragraph ? txtFormatAtOffset(d, c.paragraph, c.offset) : -1;
  // An insertion format set at the caret wins over the format of the text there. Without this,
  // choosing italic with no range and then asking for the state would still answer with the
  // surrounding text's format.
  if (view->textValues[TXTV_INSERT_EXPLICIT] && view->textValues[TXTV_INSERT_FORMAT] >= 0)
    index = view->textValues[TXTV_INSERT_FORMAT];
  if (const CHARFMTSTR* f = Entry(d, index)) summary->chars = *f;
  else txtDefaultCharFormat(&summary->chars);
  summary->chars.freeMark = 0;
  return FMT_FROM_TEXT;
}

// ---------------------------------------------------------------------------
// Applying

int32_t txtResetCharChange(DOCUMENTSTR* d, CHARFMTSTR* change, const PARAGRAPHSTR* p, int32_t mode) {
  // Builds a change that sets every field, so applying it replaces the format instead of adjusting
  // it. For CHRESET_STYLE the path is paragraph format, style, the style's paragraph format, its
  // character format: format 12 may name style 3, whose paragraph format 5 gives character format
  // 9. If a link in that path is missing, the paragraph's own default is used.
  if (!d || !change || !p) return 0;
  int32_t index = ParaDefault(d, p);
  if (mode == CHRESET_STYLE && d->paraFormats.entries && p->paraFormat < d->paraFormats.count) {
    const int32_t style = d->paraFormats.entries[p->paraFormat].style;
    if (style >= 0 && style < d->paraStyles.count && d->paraStyles.entries) {
      const int32_t pf = d->paraStyles.entries[style].paraFormat;
      if (pf >= 0 && pf < d->paraFormats.count) index = d->paraFormats.entries[pf].charFormat;
    }
  }
  const CHARFMTSTR* f = Entry(d, index);
  if (!f) return 0;
  *change = *f;
  // No attribute group may stay marked mixed, or the reset would leave that group as it was in the
  // text.
  change->mixed = 0;
  change->freeMark = 0;
  return 1;
}

namespace {

// The change list that turns format `from` into `to`, appended to out;
// false when a format is not in the table.
bool Transition(DOCUMENTSTR* d, const PARAGRAPHSTR* p, int32_t from, int32_t to, std::u16string* out) {
  // Equal indexes need no codes and succeed with nothing appended. A negative index fails even
  // when both are equal, since it stands for a lookup or interning that failed.
  if (from == to || from < 0 || to < 0) return from >= 0 && to >= 0;
  const CHARFMTSTR* a = Entry(d, from);
  const CHARFMTSTR* b = Entry(d, to);
  if (!a || !b) return false;
  // The copies keep the diff independent of the table the pointers lead into.
  const CHARFMTSTR was = *a, now = *b;
  char16_t list[DLG_CHANGE_LIST_UNITS];
  const int32_t n = dlgDiffCharFormats(d, p, &was, &now, list);
  out->append(list, static_cast<size_t>(n));
  return true;
}

// One paragraph's share of a change: the units [a, b) take the change;
// codes at a turn the format there into the changed one (unless the whole
// paragraph changes), and codes at b turn it back.
struct ParaJob {
  PARAGRAPHSTR* p;
  uint32_t a, b;
  bool whole;
};

// Rewrites one paragraph. newA and newB get the range's new ends. 0 when a
// format cannot be interned or the text would pass the paragraph limit.
int32_t ApplyToParagraph(DOCUMENTSTR* d, TEXTSTORESTR* store, const ParaJob& job, const CHARFMTSTR* change,
                         uint32_t* newA, uint32_t* newB, int32_t* defaultCache) {
  PARAGRAPHSTR* p = job.p;
  // Both formats have to be read before the paragraph's default changes below, because text
  // without codes inherits that default. The end format is what the text after the range must
  // return to.
  const int32_t oldStart = txtFormatAtOffset(d, p, job.a);
  const int32_t oldEnd = txtFormatAtOffset(d, p, job.b);
  if (oldStart < 0 || oldEnd < 0) return 0;
  if (job.whole) {
    // The paragraph's default character format takes the change.
    if (!d->paraFormats.entries || p->paraFormat >= d->paraFormats.count) return 0;
    // Paragraph formats are shared through the table, so a copy is changed and interned, and the
    // paragraph is pointed at the result. Changing the entry in place would alter the other
    // paragraphs that use it.
    PARAFMTSTR pf = d->paraFormats.entries[p->paraFormat];
    int32_t changed;
    // The cache holds a source character format, its changed result, and the last interned
    // paragraph format. A run of paragraphs with the same default works out the change once. The
    // first two slots are valid for one change record only.
    if (defaultCache[0] == pf.charFormat && defaultCache[1] >= 0) {
      changed = defaultCache[1];
    } else {
      changed = dlgApplyCharChange(d, change, pf.charFormat);
      if (changed < 0) return 0;
      defaultCache[0] = pf.charFormat;
      defaultCache[1] = changed;
    }
    if (changed != pf.charFormat) {
      pf.charFormat = static_cast<uint16_t>(changed);
      const int32_t index = docInternParaFormat(d, &pf, defaultCache[2] >= 0 ? defaultCache[2] : p->paraFormat);
      if (index < 0 || index > 0xFFFF) return 0;
      defaultCache[2] = index;
      p->paraFormat = static_cast<uint16_t>(index);
    }
  }
  // This is the format the range's first character will have: the old one there with the change
  // laid over it.
  const int32_t newStart = dlgApplyCharChange(d, change, oldStart);
  if (newStart < 0) return 0;
  // The fields the change sets, by change code: elements of those codes
  // inside the range give way to it.
  int32_t sets[DLG_CHANGE_CODES];
  dlgCharFormatToCodes(change, sets);

  std::u16string out;
  // Maps each old offset to its new one, with one more entry for the end of the text.
  // txtReplaceParagraphText receives it along with the new units.
  std::vector<uint32_t> map(p->length + 1u, 0);
  const GXCHAR* t = p->text;
  uint32_t i = 0;
  for (; i < job.a; ++i) {
    map[i] = static_cast<uint32_t>(out.size());
    out += static_cast<char16_t>(t[i]);
  }
  map[job.a] = static_cast<uint32_t>(out.size());
  // A whole paragraph needs no opening codes, as its default has already taken the change.
  if (!job.whole && !Transition(d, p, oldStart, newStart, &out)) return 0;
  *newA = static_cast<uint32_t>(out.size());
  while (i < job.b) {
    const uint32_t n = std::max<uint32_t>(1, txtElementLength(t, i, p->length));
    // All units of an element map to the element's new start. When a code is dropped, an old
    // position inside it lands on whatever follows. Bounding by the length matters when an element
    // reaches past the end of the text.
    for (uint32_t k = 0; k < n && i + k <= p->length; ++k) map[i + k] = static_cast<uint32_t>(out.size());
    if (t[i] == TC_FORMAT && n == TC_FORMAT_UNITS) {
      const int32_t selector = t[i + 1];
      // A code is dropped when the change sets the same attribute, or it would switch the text
      // back partway through the range. A colour change thus removes colour codes in the range and
      // keeps the italic ones.
      if (selector < DLG_CHANGE_CODES && sets[selector] != DLG_CODE_MIXED) {
        i += n;  // the change decides this attribute now
        continue;
      }
      out.append(reinterpret_cast<const char16_t*>(t + i), n);
      if (selector == 0) {
        // A whole-format code stays; the change holds again right after it.
        const int32_t set = t[i + 2] == TC_DEFAULT_VALUE ? ParaDefault(d, p) : static_cast<int32_t>(t[i + 2]);
        if (Entry(d, set)) {
          const int32_t after = dlgApplyCharChange(d, change, set);
          if (after < 0 || !Transition(d, p, set, after, &out)) return 0;
        }
      }
    } else {
      out.append(reinterpret_cast<const char16_t*>(t + i), n);
    }
    i += n;
  }
  *newB = static_cast<uint32_t>(out.size());
  // If the range reaches the end of the paragraph, no text is left to protect and no closing codes
  // are written.
  if (job.b < p->length) {
    // The text after the range keeps the format it had.
    PARAGRAPHSTR probe = *p;
    // To learn the format in force at this point, the text built so far is put into a temporary
    // copy of the paragraph and looked up there. The document's paragraph keeps its old text
    // meanwhile, and the added terminator goes into a copy, not into the output.
    std::u16string head = out;
    head.push_back(0);
    probe.text = reinterpret_cast<GXCHAR*>(head.data());
    probe.length = static_cast<uint16_t>(std::min<size_t>(out.size(), 0xFFFF));
    const int32_t now = txtFormatAtOffset(d, &probe, probe.length);
    // For "abc" with "b" changed, and U units for each change list, the output is a, list, b,
    // list, c. The range becomes 1 + U to 2 + U, and the old offset 2 maps to 2 + 2U, after the
    // closing codes.
    if (now < 0 || !Transition(d, p, now, oldEnd, &out)) return 0;
  }
  // The copy goes on from i, not from the range's end, because an element that straddles the end
  // was taken whole above.
  for (; i < p->length; ++i) {
    map[i] = static_cast<uint32_t>(out.size());
    out += static_cast<char16_t>(t[i]);
  }
  map[p->length] = static_cast<uint32_t>(out.size());
  // Paragraph lengths and position offsets are 16-bit, so a longer result is refused before the
  // text is replaced.
  if (out.size() > 0xFFFFu) return 0;
  if (!txtReplaceParagraphText(store, p, reinterpret_cast<const GXCHAR*>(out.data()),
                               static_cast<uint32_t>(out.size()), map.data()))
    return 0;
  return 1;
}

}  // namespace

// Works out each paragraph's share first and then rewrites the paragraphs in order. On return
// start and end hold the offsets that enclose the changed text, which differ from the old ones
// where codes were added or dropped.
int32_t txtApplyCharChangeToRange(DOCUMENTSTR* d, TEXTSTORESTR* store, TEXTPOSSTR* start, TEXTPOSSTR* end,
                                  const CHARFMTSTR* change, int32_t reset, int32_t flags) {
  (void)flags;
  if (!d || !store || !start || !end || !start->paragraph || !change) return 0;
  CHARFMTSTR c = *change;
  // Resolving the reset for the first paragraph up front makes the call fail before anything is
  // altered if no format can be found. The loop below resolves it again for each paragraph.
  if (reset != CHRESET_NONE && !txtResetCharChange(d, &c, start->paragraph, reset)) return 0;
  PARAGRAPHSTR* endPara = end->paragraph;
  // The paragraphs of the range, each with its share.
  std::vector<ParaJob> jobs;
  for (PARAGRAPHSTR* p = start->paragraph; p; p = p->next) {
    const bool isFirst = p == start->paragraph;
    const bool isLast = p == endPara || !p->next;
    uint32_t a = isFirst ? std::min<uint32_t>(start->offset, p->length) : 0;
    uint32_t b = p == endPara ? std::min<uint32_t>(end->offset, p->length) : p->length;
    if (a > b) a = b;
    // Leading codes are drawn into the range. For a code followed by "hello", with all five
    // letters selected, the start moves from behind the code to 0, so the paragraph can count as
    // whole and its default takes the change.
    if (AtParagraphStart(p, a)) a = 0;
    // An end paragraph the range only touches at its start takes nothing,
    // and the chain's end paragraph carries no text of its own.
    const bool touchedOnly = !isFirst && p == endPara && AtParagraphStart(p, b);
    // Table paragraphs are passed over here. The last paragraph in the chain is taken just when
    // the range starts in it and covers some units.
    if (!touchedOnly && !(p->flags & PF_TABLE) && (p->next || (isFirst && a < b))) {
      // An empty paragraph inside the range counts as whole: it has no units to put codes around,
      // so its default has to carry the change.
      const bool whole = a == 0 && b == p->length && (start->paragraph != endPara || a < b || p->length == 0);
      jobs.push_back(ParaJob{p, a, b, whole});
    }
    if (isLast) break;
  }
  int32_t cache[3] = {-1, -1, -1};
  int32_t ok = 1;
  // The work stops at the first paragraph that fails; those done before it keep their change and
  // their new offsets, and the result is 0.
  for (const ParaJob& job : jobs) {
    CHARFMTSTR own = c;
    if (reset != CHRESET_NONE && !txtResetCharChange(d, &own, job.p, reset)) {
      ok = 0;
      break;
    }
    // Under a reset each paragraph has its own change record, so a result cached for the previous
    // one would be wrong here. The third slot, the last interned paragraph format, is kept.
    if (reset != CHRESET_NONE) cache[0] = cache[1] = -1;
    uint32_t na = job.a, nb = job.b;
    if (!ApplyToParagraph(d, store, job, &own, &na, &nb, cache)) {
      ok = 0;
      break;
    }
    if (job.p == start->paragraph) start->offset = static_cast<uint16_t>(na);
    if (job.p == endPara) end->offset = static_cast<uint16_t>(nb);
  }
  // The positions still hold the format, line and piece of the old text. The format is looked up
  // again at the new offset, and the layout fields are cleared.
  for (TEXTPOSSTR* pos : {start, end}) {
    if (!pos->paragraph) continue;
    const int32_t f = txtFormatAtOffset(d, pos->paragraph, pos->offset);
    if (f >= 0) pos->format = static_cast<uint16_t>(f);
    pos->line = 0;
    pos->pieceOffset = 0;
  }
  return ok;
}

// Builds a range from the start of the first paragraph to the end of the last one. Unless
// CHAPPLY_NO_LAYOUT is given, the layout is invalidated, and a store other than the main text is
// also formatted at once.
int32_t txtApplyCharChangeToStore(VIEWSTR* view, TEXTSTORESTR* store, const CHARFMTSTR* change, int32_t reset,
                                  int32_t flags) {
  if (!store || !store->first || !store->document) return 0;
  TEXTPOSSTR s{}, e{};
  s.paragraph = store->first;
  PARAGRAPHSTR* last = store->first;
  while (last->next) last = last->next;
  e.paragraph = last;
  e.offset = last->length;
  const int32_t ok = txtApplyCharChangeToRange(store->document, store, &s, &e, change, reset, flags);
  // The mark is set even after a failure, since paragraphs before the failing one may have been
  // rewritten.
  txtMarkStoreChanged(store);
  if (!(flags & CHAPPLY_NO_LAYOUT)) {
    txtInvalidateFrom(store, nullptr, 0);
    if ((store->flags & TS_KIND) != TS_KIND_MAIN) txtFormatStore(store, view);
  }
  return ok;
}

int32_t txtApplyCharChangeToFrame(VIEWSTR* view, TEXTFRAMESTR* frame, const CHARFMTSTR* change, int32_t reset,
                                  int32_t flags) {
  if (!frame || !change) return 0;
  // A colour set on the whole frame becomes its text fill too, so that the
  // glyphs take it whatever fill they had.
  if (reset == CHRESET_NONE && change->color != 255) {
    FRAMEATTRSTR& a = frame->attrs;
    a.flags = static_cast<uint16_t>((a.flags & ~uint16_t{TFX_MODE_A}) | 1);
    a.shade1 = SHADESTR{a.shade1.reserved, 1, 100, 0, change->color, 7};
  }
  // A frame without a store has no text to change, which counts as success, so that a walk over
  // several objects goes on past it.
  return frame->store ? txtApplyCharChangeToStore(view, frame->store, change, reset, flags) : 1;
}

namespace {

// Mirrors CollectCells: text stores, nested grids and cells without content each take the change
// in their own way. The depth test again precedes the begin call, so begin and end stay paired.
int32_t ApplyToCells(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1,
                     const CHARFMTSTR* change, int32_t reset, int32_t flags, int32_t depth) {
  if (depth > kMaxGridDepth) return 0;
  txtTableBeginAccess(g);
  const bool ok = txtForEachCell(g, r0, c0, r1, c1, [&](TABLECELLSTR& cell) {
    switch (cell.flags & TCF_KIND) {
      case TCF_STORE:
        return txtApplyCharChangeToStore(view, static_cast<TEXTSTORESTR*>(cell.content), change, reset, flags) != 0;
      case TCF_GRID: {
        auto* inner = static_cast<TABLEGRIDSTR*>(cell.content);
        return !inner || ApplyToCells(d, view, inner, 0, 0, inner->rows - 1, 0x7FFF, change, reset, flags,
                                      depth + 1) != 0;
      }
      default: {
        // No text yet: the paragraph format its text will take gets the
        // changed default character format.
        if (reset == CHRESET_PARAGRAPH) return true;
        const PARAFMTSTR* old = CellParaFormat(d, cell);
        if (!old) return true;
        PARAFMTSTR pf = *old;
        CHARFMTSTR c = *change;
        if (reset == CHRESET_STYLE) {
          // txtResetCharChange reads just the paragraph's format index, so a blank paragraph
          // carrying the cell's index is enough to resolve the style.
          PARAGRAPHSTR probe{};
          probe.paraFormat = static_cast<uint16_t>(cell.paraFormat);
          if (!txtResetCharChange(d, &c, &probe, reset)) return false;
        }
        const int32_t changed = dlgApplyCharChange(d, &c, pf.charFormat);
        if (changed < 0 || changed > 0xFFFF) return false;
        if (changed == pf.charFormat) return true;
        pf.charFormat = static_cast<uint16_t>(changed);
        const int32_t index = docInternParaFormat(d, &pf, cell.paraFormat);
        // The limit is 0x7FFF, not the 0xFFFF used for paragraphs, because the cell keeps the
        // index in a signed 16-bit field where a negative value means no format.
        if (index < 0 || index > 0x7FFF) return false;
        cell.paraFormat = static_cast<int16_t>(index);
        return true;
      }
    }
  });
  txtTableEndAccess(g);
  return ok ? 1 : 0;
}

}  // namespace

int32_t txtApplyCharChangeToCells(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, int32_t r0, int32_t c0,
                                  int32_t r1, int32_t c1, const CHARFMTSTR* change, int32_t reset, int32_t flags) {
  if (!d || !g || !change) return 0;
  const int32_t ok = ApplyToCells(d, view, g, r0, c0, r1, c1, change, reset, flags, 0);
  txtMarkGridChanged(g);
  return ok;
}

namespace {

// Walks the list as CollectObjects does, with group members taken whether selected or not. The
// first object that fails ends the walk with 0, while those before it keep the change; types
// without character formatting are passed over as successes.
int32_t ApplyToObjects(VIEWSTR* view, OBJECTSTR* o, int32_t count, int32_t selectedOnly, const CHARFMTSTR* change,
                       int32_t reset, int32_t flags, int32_t depth) {
  if (depth > kMaxGroupDepth) return 0;
  for (int32_t k = 0; o && (count < 0 || k < count); o = o->next, ++k) {
    if (selectedOnly && !(o->state & OS_SELECTED)) continue;
    int32_t ok = 1;
    switch (o->type) {
      case OBJ_TEXTFRAME:
        ok = txtApplyCharChangeToFrame(view, static_cast<TEXTFRAMESTR*>(o), change, reset, flags);
        break;
      case OBJ_TABLE:
        if (TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid) {
          ok = txtApplyCharChangeToCells(view ? view->document : nullptr, view, g, 0, 0, g->rows - 1, 0x7FFF, change,
                                         reset, flags);
          // New text sizes can alter the table's layout, so it is laid out again, but just after
          // the cells have all taken the change.
          if (ok && view && view->document) viaCanvas::objRelayout(view->document, o, o->page, 0, 1, 1, 1);
        }
        break;
      case OBJ_GROUP:
        ok = ApplyToObjects(view, static_cast<GROUPSTR*>(o)->firstMember, -1, 0, change, reset, flags, depth + 1);
        break;
      case OBJ_CIRCTEXT:
        // The reset commands leave a ring's own format alone.
        if (reset == CHRESET_NONE) ok = viaCanvas::objApplyCharChangeToCircText(view, o, change);
        break;
      case OBJ_TEXTEFFECT:
        if (reset == CHRESET_NONE) ok = viaCanvas::objApplyCharChangeToEffect(view, o, change);
        break;
      default:
        break;
    }
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

int32_t txtApplyCharChangeToObjects(VIEWSTR* view, OBJECTSTR* o, int32_t count, int32_t selectedOnly,
                                    const CHARFMTSTR* change, int32_t reset, int32_t flags) {
  return ApplyToObjects(view, o, count, selectedOnly, change, reset, flags, 0);
}

namespace {

// In these tool modes the objects are the target whatever the selection mode says. The list must
// match the one in txtGetSelectionCharFormat, or the format shown would belong to something other
// than what a change alters.
bool ObjectToolMode(const VIEWSTR* v) {
  switch (v->toolMode) {
    case 5: case 10: case 16: case 17: case 18: case 21: return true;
    default: return false;
  }
}

// Null for a page index out of range; the object walks take that as an empty list and report
// success.
OBJECTSTR* FirstObjectOfView(VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  if (!d || v->currentPage < 0 || v->currentPage >= d->pageCount || !d->pages) return nullptr;
  return d->pages[v->currentPage].firstObject;
}

}  // namespace

// Sends the change to the selected objects, the cell block, the text range or the insertion
// format. For the first three an undo step is taken before anything changes, and if it cannot be
// taken the call ends with 0.
int32_t txtApplyCharChangeToSelection(TEXTSTORESTR* store, VIEWSTR* view, const CHARFMTSTR* change,
                                      int32_t reset) {
  if (!view || !view->document || !change) return 0;
  DOCUMENTSTR* d = view->document;
  if (ObjectToolMode(view) || view->selectionMode == SELMODE_OBJECTS) {
    if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
    const int32_t ok = txtApplyCharChangeToObjects(view, FirstObjectOfView(view), -1, 1, change, reset, 0);
    txtQueueCharStripUpdate(view);
    SetModified(d);
    return ok;
  }
  if (view->selectionMode == SELMODE_CELLS) {
    auto* g = static_cast<TABLEGRIDSTR*>(view->cellGrid);
    OBJECTSTR* table = txtTableOwnerObject(g);
    if (!g || !table) return 0;
    if (!view->currentObject) view->currentObject = table;
    if (!docUndoObjectCopies(view, kUndoFormatTable)) return 0;
    const int32_t ok = txtApplyCharChangeToCells(d, view, g, view->cellRows, view->cellColumns, view->cellEndRow,
                                                 view->cellEndColumn, change, reset, 0);
    // The layout is redone whatever the result, because some cells may have changed before one
    // failed.
    viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
    txtReformatTableCells(g, view, 1);
    txtQueueCharStripUpdate(view);
    SetModified(d);
    return ok;
  }
  if (!store) store = view->editStore;
  if (!store) return 0;
  if (view->selectionMode == SELMODE_TEXT && txtHasRange(view)) {
    TEXTPOSSTR a{}, b{};
    txtGetSelectionRange(view, &a, &b, 0);
    if (!a.paragraph) return 0;
    // Keeps the original start, because applying the change moves the offset in a. The backup
    // before the change and the invalidation after it both use this position.
    TEXTPOSSTR restart = a;
    restart.line = 0;
    txtBackUpForRelayout(store, view, &restart, 1);
    if (!docBeginCharStyleUndo(view, kUndoFormat)) return 0;
    // The text and formats of the range's paragraphs as they were: a
    // change that leaves them so (a dialog confirmed as it opened) does not
    // mark the text changed.
    PARAGRAPHSTR* const first = a.paragraph;
    // The first and last paragraphs are fixed here so that the snapshots before and after cover
    // the same stretch.
    PARAGRAPHSTR* const last = b.paragraph ? b.paragraph : a.paragraph;
    const auto text = [&] {
      std::u16string units;
      int32_t guard = 0;
      for (PARAGRAPHSTR* p = first; p && guard < 0x10000; p = p->next, ++guard) {
        // The format index has to be part of the snapshot: a change to a whole paragraph may alter
        // just its default and leave the units as they are. The guard limits the walk to 0x10000
        // paragraphs.
        units.push_back(static_cast<char16_t>(p->paraFormat));
        if (p->text) units.append(reinterpret_cast<const char16_t*>(p->text), p->length);
        units.push_back(u'\n');
        if (p == last) break;
      }
      return units;
    };
    const std::u16string before = text();
    const int32_t ok = txtApplyCharChangeToRange(d, store, &a, &b, change, reset, 0);
    txtStoreSelectionRange(view, &a, &b);
    txtQueueCharStripUpdate(view);
    // The selection has already been stored with its new offsets; what is skipped is the relayout
    // and the marking of store and document as changed.
    if (text() == before) return ok;
    txtInvalidateFrom(store, &restart, 1);
    txtMarkStoreChanged(store);
    SetModified(d);
    return ok;
  }
  // A caret: the next typed text takes the format; nothing is recorded.
  if (view->textValues[TXTV_STRIP_PENDING]) txtRefreshInsertionFormat(view);
  CHARFMTSTR c = *change;
  const TEXTPOSSTR& at = view->selEnds[SELEND_CARET].position;
  if (reset != CHRESET_NONE && !txtResetCharChange(d, &c, at.paragraph, reset)) return 0;
  // Building on the current insertion format lets choices add up: if bold turns format 4 into 9, a
  // following italic starts from 9 and keeps the bold. The format at the caret is used when there
  // is none yet.
  int32_t base = view->textValues[TXTV_INSERT_FORMAT];
  if (base < 0 && at.paragraph) base = txtFormatAtOffset(d, at.paragraph, at.offset);
  if (base < 0) return 0;
  const int32_t index = dlgApplyCharChange(d, &c, base);
  if (index < 0) return 0;
  view->textValues[TXTV_INSERT_FORMAT] = index;
  // The explicit flag makes txtGetSelectionCharFormat report this index instead of the format at
  // the caret, and clearing the pending flag below keeps the next change from refreshing it away.
  view->textValues[TXTV_INSERT_EXPLICIT] = 1;
  view->textValues[TXTV_STRIP_PENDING] = 0;
  SetModified(d);
  return 1;
}

// ---------------------------------------------------------------------------
// Commands

int32_t txtCharStripCommand(VIEWSTR* view, int32_t attribute, const TXTSTRIPVALUESTR* value) {
  // Just the attributes 0 to 3 are accepted here: style, font, size and colour. The store falls
  // back to the main text when no edit store is set.
  if (!view || !value || attribute < 0 || attribute > 3) return 0;
  TEXTSTORESTR* store = view->editStore ? view->editStore : view->document ? view->document->mainText : nullptr;
  return txtApplyCharAttribute(store, view, attribute, value->value, 0);
}

// Starts from a record with nothing set and fills in the one attribute asked for, so the others in
// the selection stay as they are. Style is the exception, as it sets every field. A value out of
// range returns 0 before the selection is touched.
int32_t txtApplyCharAttribute(TEXTSTORESTR* store, VIEWSTR* view, int32_t attribute, int32_t value,
                              int32_t second) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  CHARFMTSTR c;
  txtInitCharFormatMask(&c);
  // Writes the bits of one group and clears its mixed bit, which is what makes the group count as
  // set. Clearing an attribute works the same way: zero bits with the mixed bit off.
  auto attr = [&](uint16_t mask, uint8_t mixed, uint16_t bits) {
    c.attributes = static_cast<uint16_t>((c.attributes & ~mask) | (bits & mask));
    c.mixed = static_cast<uint8_t>(c.mixed & ~mixed);
  };
  switch (attribute) {
    case 0: {
      if (value < 0 || value >= d->charStyles.count || !d->charStyles.entries) return 0;
      const CHARFMTSTR* f = Entry(d, d->charStyles.entries[value].charFormat);
      if (!f) return 0;
      c = *f;
      c.mixed = 0;
      c.freeMark = 0;
      // The index is written over whatever style the stored format names, so the text is tied to
      // the style that was chosen.
      c.style = static_cast<int16_t>(value);
      break;
    }
    case 1:
      if (value < 0 || value > 0x7FFF) return 0;
      c.font = static_cast<int16_t>(value);
      break;
    case 2:
      // Sizes are held in 1/1200 inch, with 72 points to the inch: 12 points become 12 * 1200 / 72
      // = 200.
      if (value < 1 || value > gxSMulDiv(TXT_MAX_POINTS, 1200, 72)) return 0;
      c.size = static_cast<int16_t>(value);
      break;
    case 3:
      // 255 is the mark for a colour that is not set, so the highest usable index is 254.
      if (value < 0 || value > 254) return 0;
      c.color = static_cast<uint8_t>(value);
      break;
    case 6:
      if (value < 0 || value > 254 || second < -126 || second > 126) return 0;
      c.superSize = static_cast<uint8_t>(value);
      c.offset = static_cast<int8_t>(second);
      break;
    case 7:
      if (value < 0 || value > 15) return 0;
      attr(CF_WEIGHT, CFM_WEIGHT, static_cast<uint16_t>(value));
      break;
    case 8:
      if (value < 0 || value > 2) return 0;
      // The underline value sits four bits up: 1 becomes 0x10 and 2 becomes 0x20, the values
      // txtCharCommand tests for.
      attr(CF_UNDERLINE, CFM_UNDERLINE, static_cast<uint16_t>(value * 16));
      break;
    case 9: attr(CF_DOUBLE, CFM_DOUBLE, value ? CF_DOUBLE : 0); break;
    case 10: attr(CF_ITALIC, CFM_ITALIC, value ? CF_ITALIC : 0); break;
    case 11: attr(CF_STRIKE, CFM_STRIKE, value ? CF_STRIKE : 0); break;
    case 12: attr(CF_CAPS, CFM_CAPS, value ? CF_CAPS : 0); break;
    case 13:
      if (value < 0 || value > 100) return 0;
      c.smallCaps = static_cast<uint8_t>(value);
      break;
    default:
      return 0;
  }
  return txtApplyCharChangeToSelection(store, view, &c, CHRESET_NONE);
}

namespace {

void ShowPointSizeError(VIEWSTR* view) {
  gxMessageBoxHelp(view ? view->window : nullptr, GXMAKEINTRESOURCE(MSG_POINT_SIZE), GXMAKEINTRESOURCE(2257),
                   0x10 /* OK, stop icon */, 0);
}

}  // namespace

// Tries the name as an installed face, then as a character style, and otherwise keeps it as a font
// of the document. A typed style name therefore applies that style, unless a face of the same name
// is installed.
int32_t txtApplyFontName(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* name) {
  if (!view || !view->document || !name || !name[0]) return 0;
  DOCUMENTSTR* d = view->document;
  DOCFONTSTR entry{};
  int32_t n = 0;
  // Stopping one unit short leaves the zero from the initialisation as the terminator; longer
  // names are cut.
  while (name[n] && n < DOCFONT_FACE_UNITS - 1) {
    entry.face[n] = name[n];
    ++n;
  }
  // The normalising works on a copy, so that entry keeps the name as it was typed.
  DOCFONTSTR probe = entry;
  const bool installed = txtNormaliseFaceName(&probe, entry.face);
  if (!installed) {
    const int32_t style = dlgFindCharStyle(d, entry.face);
    if (style >= 0) return txtApplyCharAttribute(store, view, 0, style, 0);
  }
  // A name that is not installed is still kept: the text shows in the
  // substitute face until the font is there.
  // 0 is the document's first font, and also the answer when the table
  // cannot grow: it counts only when that font is the one named.
  const int32_t font = txtAddFont(d, &entry);
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtFonts(d, &count);
  if (font < 0 || font >= count || !fonts) return 0;
  if (font == 0) {
    auto same = [&](const GXCHAR* face) {
      for (int32_t i = 0; i < DOCFONT_FACE_UNITS; ++i) {
        if (fonts[0].face[i] != face[i]) return false;
        if (!face[i]) return true;
      }
      return true;
    };
    if (!same(entry.face) && !same(probe.face)) return 0;
  }
  FMTSUMMARYSTR s;
  txtGetSelectionCharFormat(d, view, &s);
  // The selection already has this font throughout, so no undo step is made. A mixed selection
  // holds the negative mark, which cannot equal a valid index.
  if (s.chars.font == font) return 1;
  return txtApplyCharAttribute(store, view, 1, font, 0);
}

// Accepts up to four digits with optional spaces in front. A space after a digit is refused, so "
// 12" passes and "12 " does not. A bad entry shows the message and gives -1, distinct from the 0
// of a change that could not be made.
int32_t txtApplySizeText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* text) {
  if (!view || !view->document) return 0;
  int64_t n = 0;
  int32_t digits = 0;
  bool good = text != nullptr;
  for (int32_t i = 0; good && text[i] && i < 80; ++i) {
    if (text[i] == u' ' && digits == 0) continue;
    if (text[i] < u'0' || text[i] > u'9' || digits >= 4) {
      good = false;
      break;
    }
    n = n * 10 + (text[i] - u'0');
    ++digits;
  }
  if (!good || digits == 0 || n < 1 || n > TXT_MAX_POINTS) {
    ShowPointSizeError(view);
    return -1;
  }
  const int32_t size = gxSMulDiv(static_cast<int32_t>(n), 1200, 72);
  FMTSUMMARYSTR s;
  txtGetSelectionCharFormat(view->document, view, &s);
  if (s.chars.size == size) return 1;
  return txtApplyCharAttribute(store, view, 2, size, 0);
}

// The record is empty because the reset mode does the work: the text and cell paths fill it in
// from each paragraph's default or style.
int32_t txtResetCharFormatting(TEXTSTORESTR* store, VIEWSTR* view, int32_t toStyle) {
  CHARFMTSTR c;
  txtInitCharFormatMask(&c);
  return txtApplyCharChangeToSelection(store, view, &c, toStyle ? CHRESET_STYLE : CHRESET_PARAGRAPH);
}

int32_t txtCharCommand(VIEWSTR* view, int32_t command) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* store = view->editStore;
  FMTSUMMARYSTR s;
  txtGetSelectionCharFormat(d, view, &s);
  const CHARFMTSTR& f = s.chars;
  // A mixed group counts as not having the attribute. With half the selection bold, the first bold
  // command applies weight 7 to all of it, and the next one finds 7 throughout and returns it to
  // 4.
  auto has = [&](uint16_t mask, uint8_t mixed, uint16_t bits) {
    return !(f.mixed & mixed) && (f.attributes & mask) == bits;
  };
  switch (command) {
    case 508: return txtResetCharFormatting(store, view, 0);
    case 509: return txtResetCharFormatting(store, view, 1);
    case 510: return txtApplyCharAttribute(store, view, 7, has(CF_WEIGHT, CFM_WEIGHT, 7) ? 4 : 7, 0);
    case 511: return txtApplyCharAttribute(store, view, 10, has(CF_ITALIC, CFM_ITALIC, CF_ITALIC) ? 0 : 1, 0);
    case 512: return txtApplyCharAttribute(store, view, 8, has(CF_UNDERLINE, CFM_UNDERLINE, 0x10) ? 0 : 1, 0);
    case 513:
    case 392: return txtApplyCharAttribute(store, view, 8, has(CF_UNDERLINE, CFM_UNDERLINE, 0x20) ? 0 : 2, 0);
    case 393: return txtApplyCharAttribute(store, view, 6, 80, -15);
    case 394: return txtApplyCharAttribute(store, view, 6, 80, 20);
    case 395: return txtApplyCharAttribute(store, view, 6, 0, 0);
    case 405: return txtApplyCharAttribute(store, view, 12, has(CF_CAPS, CFM_CAPS, CF_CAPS) ? 0 : 1, 0);
    // A mixed value is 255, not 0, so here a mixed selection is turned off first, unlike the
    // toggles above.
    case 406: return txtApplyCharAttribute(store, view, 13, f.smallCaps == 0 ? 75 : 0, 0);
    default:
      // Style commands are numbered from 12000, so 12003 applies character style 3; numbers past
      // the last style fall through to 0.
      if (command >= 12000 && command < 12000 + d->charStyles.count)
        return txtApplyCharAttribute(store, view, 0, command - 12000, 0);
      return 0;
  }
}

// The layout machine: line pieces, the line step, filling a stretch with
// measured text, tabs, paragraphs, areas, columns and pages.
#include "text/layout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/inlineplace.h"
#include "doc/objtypes.h"
#include "doc/tablegrid.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "text/charfmt.h"
#include "text/layoutint.h"
#include "text/tablelayout.h"

namespace {

LAYOUTSTATESTR g_state{};

constexpr int32_t kXMax = 0x7FFFFFFF;
constexpr int32_t kGapWidth = 120;
// A paragraph's pieces are counted in 16 bits. One unit opens at most two
// pieces, so a stretch stops taking text a little below the count's end.
constexpr uint16_t kPieceLimit = 0xFFFF - 4;
// Text coordinates are 16-bit: values written into line records are cut to
// this range so that overflowing text never wraps to the other side.
constexpr int32_t kCoordMax = 0x7FFF;

int16_t Coord(int64_t v) {
  if (v > kCoordMax) return kCoordMax;
  if (v < -kCoordMax) return -kCoordMax;
  return static_cast<int16_t>(v);
}

int32_t SatAdd(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return s > kXMax ? kXMax : (s < -kXMax ? -kXMax : static_cast<int32_t>(s));
}

bool IsEndParagraph(const PARAGRAPHSTR* p) { return p && !p->next; }

int32_t YInt(const LAYOUTCURSORSTR& c) { return static_cast<int32_t>(c.y >> 16); }
void SetYInt(LAYOUTCURSORSTR* c, int32_t y) { c->y = (static_cast<int64_t>(y) << 16) | 0x8000; }

uint16_t EntryWord(int32_t entry, int32_t column) {
  return static_cast<uint16_t>((entry & TR_ENTRY_MASK) | ((column & 7) << TR_COLUMN_SHIFT));
}

}  // namespace

LAYOUTSTATESTR* txtLayoutState() { return &g_state; }

TXTWRAPOBSTACLESSTR* txtWrapObstacles() { return &g_state.wrap; }

bool txtHasWrapObstacles(const TXTWRAPOBSTACLESSTR* w) {
  for (const OBJECTSTR* l : w->lists)
    if (l) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Table look-ups that tolerate indexes that do not resolve.

const PARAFMTSTR* txtParaFormat(const DOCUMENTSTR* document, int32_t index) {
  if (!document || !document->paraFormats.entries || index < 0 || index >= document->paraFormats.count)
    return nullptr;
  return &document->paraFormats.entries[index];
}

const TABLISTSTR* txtTabList(const DOCUMENTSTR* document, int32_t index) {
  if (!document || !document->tabLists.entries || index < 0 || index >= document->tabLists.count)
    return nullptr;
  const TABLISTSTR* t = &document->tabLists.entries[index];
  if (t->count < 0) return nullptr;  // a free entry
  return t;
}

const SECTIONFMTSTR* txtSection(const DOCUMENTSTR* document, int32_t index) {
  if (!document || !document->sectionFormats.entries || index < 0 ||
      index >= document->sectionFormats.count)
    return nullptr;
  return &document->sectionFormats.entries[index];
}

SECTIONFMTSTR* txtSectionMutable(DOCUMENTSTR* document, int32_t index) {
  return const_cast<SECTIONFMTSTR*>(txtSection(document, index));
}

PAGEFMTSTR* txtPageFormat(DOCUMENTSTR* document, int32_t index) {
  if (!document || !document->pageFormats.entries || index < 0 || index >= document->pageFormats.count)
    return nullptr;
  return &document->pageFormats.entries[index];
}

HDC txtMeasuringDC(const DOCUMENTSTR* document) {
  if (document && document->infoContext) return document->infoContext;
  return prnMeasuringContext();
}

namespace {
// The format last selected for measuring; selection is skipped while the
// measuring state still holds its font.
int32_t g_measuredFormat = -1;
const DOCUMENTSTR* g_measuredDocument = nullptr;
HFONT g_measuredFont = nullptr;
}  // namespace

int32_t txtSelectMeasure(DOCUMENTSTR* document, int32_t format) {
  HDC dc = txtMeasuringDC(document);
  if (!dc) return 0;
  const TXTMEASURESTATE* m = txtMeasureState();
  if (m->dc == dc && m->font && m->font == g_measuredFont && format == g_measuredFormat &&
      document == g_measuredDocument)
    return 1;
  if (!txtSelectCharFormatFont(document, format, dc, false)) {
    g_measuredFormat = -1;
    return 0;
  }
  g_measuredFormat = format;
  g_measuredDocument = document;
  g_measuredFont = txtMeasureState()->font;
  return 1;
}

int32_t txtUnitWidth(GXCHAR unit) {
  const int32_t w = txtMeasuredUnitWidth(unit);
  return w > 0 ? w : 0;
}

void txtForgetMeasure() {
  g_measuredFormat = -1;
  g_measuredDocument = nullptr;
}

// ---------------------------------------------------------------------------
// Pieces

int32_t txtAppendPiece(PARAGRAPHSTR* p, int32_t x, uint32_t offset, uint32_t format, uint16_t flags) {
  const uint32_t need = (static_cast<uint32_t>(p->runCount) + 1) * sizeof(TEXTRUNSTR);
  if (p->runCount == 0xFFFF) return 0;
  if (!p->runs || vmSize(p->runs) < need) {
    // The array grows by half its size (at least 8 records, at most the
    // 65,535 a count can name), so that a paragraph of many short lines
    // costs a reallocation per growth step, not per piece.
    constexpr uint32_t kMaxBytes = 0xFFFFu * sizeof(TEXTRUNSTR);
    const uint32_t have = p->runs ? vmSize(p->runs) : 0;
    uint32_t bytes = have + have / 2;
    if (bytes < 8 * sizeof(TEXTRUNSTR)) bytes = 8 * sizeof(TEXTRUNSTR);
    if (bytes > kMaxBytes) bytes = kMaxBytes;
    if (bytes < need) bytes = need;
    void* grown = p->runs ? vpRealloc(p->runs, bytes)
                          : vpAlloc(txtLayoutPool(g_state.store ? g_state.store->document : nullptr), bytes);
    if (!grown && bytes > need) {
      bytes = need;  // short of memory: exactly what this piece needs
      grown = p->runs ? vpRealloc(p->runs, bytes)
                      : vpAlloc(txtLayoutPool(g_state.store ? g_state.store->document : nullptr), bytes);
    }
    if (!grown) return 0;
    p->runs = static_cast<TEXTRUNSTR*>(grown);
  }
  TEXTRUNSTR& r = p->runs[p->runCount++];
  r = TEXTRUNSTR{};
  r.entry = EntryWord(g_state.entry, g_state.column);
  r.x = Coord(x);
  r.offset = static_cast<uint16_t>(offset);
  r.format = static_cast<uint16_t>(format);
  r.flags = flags;
  r.length = 0xFFFF;
  return 1;
}

void txtClosePiece(PARAGRAPHSTR* p, int32_t xEnd, uint32_t offsetEnd, uint16_t flags) {
  if (!p->runCount) return;
  TEXTRUNSTR& r = p->runs[p->runCount - 1];
  r.width = Coord(static_cast<int64_t>(xEnd) - r.x);
  const int64_t len = static_cast<int64_t>(offsetEnd) - r.offset;
  if (len >= 0 && len < r.length) r.length = static_cast<uint16_t>(len);
  if (r.length == 0xFFFF) r.length = 0;
  r.flags = static_cast<uint16_t>(r.flags | flags);
  if (r.length == 0 && !(r.flags & TR_BREAK_END)) --p->runCount;
}

// ---------------------------------------------------------------------------
// Paragraphs

void txtLoadParagraphFormat(TEXTSTORESTR* store) {
  PARAGRAPHSTR* p = g_state.cur.pos.paragraph;
  g_state.paraFormat = PARAFMTSTR{};
  if (!p || IsEndParagraph(p)) return;
  const PARAFMTSTR* f = txtParaFormat(store->document, p->paraFormat);
  if (f) g_state.paraFormat = *f;
  else g_state.paraFormat.values[5] = 100;  // a format that does not resolve lays out plain
  if ((p->flags & (PF_TABLE | PF_NO_OUTLINE))) {
    g_state.paraFormat.value &= 0xF0;
    p->word2 &= 0xFFF0;
  } else {
    p->word2 = static_cast<uint16_t>((p->word2 & 0xFFF0) | (g_state.paraFormat.value & 0x0F));
  }
}

bool txtLoadCursorFormat(DOCUMENTSTR* document) {
  PARAGRAPHSTR* p = g_state.cur.pos.paragraph;
  if (!p) return true;
  // The paragraph's default format; the codes under the cursor are applied
  // as the line breaker meets them.
  const int32_t f = txtFormatAtOffset(document, p, 0);
  if (f < 0) return false;
  g_state.cur.pos.format = static_cast<uint16_t>(f);
  return true;
}

namespace {

bool StoreTakesSections(const TEXTSTORESTR* store) {
  const int32_t kind = store->flags & TS_KIND;
  return kind == TS_KIND_MAIN || kind == TS_KIND_FRAME;
}

}  // namespace

int32_t txtNextParagraph(TEXTSTORESTR* store) {
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* prev = c.pos.paragraph;
  PARAGRAPHSTR* p = prev ? prev->next : nullptr;
  const uint16_t seq = static_cast<uint16_t>(c.pos.sequence + 1);
  c.pos = TEXTPOSSTR{};
  c.pos.paragraph = p;
  c.pos.sequence = seq;
  c.lineFlags = 0;
  if (!p) return 1;
  p->flags &= static_cast<uint16_t>(~PF_WRAPPED);
  p->word3 &= 0x7FFF;
  txtLoadParagraphFormat(store);
  g_state.wrapActive = txtHasWrapObstacles(txtWrapObstacles());
  if (IsEndParagraph(p)) g_state.stepFlags |= LS_SECTION;
  const SECTIONFMTSTR* sect = txtSection(store->document, p->sectionFormat);
  const bool balanced = sect && (sect->flags & SECT_BALANCED);
  if (((g_state.paraFormat.flags & 0x10) || (p->flags & PF_COLUMN_BREAK)) && !balanced)
    g_state.stepFlags |= LS_COLUMN_BREAK;
  if ((g_state.paraFormat.flags & 0x40) || (p->flags & PF_PAGE_BREAK)) g_state.stepFlags |= LS_PAGE_BREAK;
  if ((p->flags & (PF_SECTION | PF_PAGE_FORMAT)) && StoreTakesSections(store)) {
    g_state.stepFlags |= LS_SECTION;
    const int32_t before = c.section;
    c.section = p->sectionFormat;
    SECTIONFMTSTR* s = txtSectionMutable(store->document, c.section);
    const SECTIONFMTSTR* old = txtSection(store->document, before);
    if (s) {
      if (s != old) s->number = static_cast<uint16_t>((old ? old->number : 0) + 1);
      if (s->flags & SECT_NEWPAGE) g_state.stepFlags |= LS_PAGE_BREAK;
    }
  } else if (prev && p->sectionFormat != prev->sectionFormat) {
    p->sectionFormat = prev->sectionFormat;
    p->flags |= 0x8800;
  }
  if (p->flags & PF_PAGE_FORMAT) {
    g_state.stepFlags |= LS_PAGE_FORMAT;
    c.pageFormat = p->pageFormat;
  } else if (prev && p->pageFormat != prev->pageFormat) {
    p->pageFormat = prev->pageFormat;
    p->flags |= 0x8800;
  }
  p->sequence = seq;
  if (seq >= store->sequenceMark) {
    p->flags |= PF_REBREAK;
    store->sequenceMark = seq;
  }
  g_state.paraFlags = 0;
  return txtLoadCursorFormat(store->document) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Filling a stretch

namespace {

struct BreakState {
  bool valid;
  uint32_t offset;  // the unit after which the line may end
  int32_t x;
  int32_t format;
  int32_t ascent, descent, hang;
  uint16_t runCount;
  uint16_t lineFlags;
  bool hyphen;
  // A run of format codes read but not yet interned at the break: the next
  // line begins with the units after the break in that running format.
  bool runPending;
  CHARFMTSTR running;
  GXCHAR* lastCode;
};

struct TabSegment {
  bool pending;
  int32_t kind;
  int32_t stop;
  int32_t first;  // first piece of the segment
  int32_t start;  // x where the segment began
  bool decimalSeen;
};

// The trailer (255, L, 3) of the field whose value text holds offset i:
// past the value's units and its terminating zeros. 0 when i does not lie
// in a value.
uint32_t FieldTrailerFrom(const GXCHAR* text, uint32_t i, uint32_t len) {
  uint32_t k = i;
  while (k < len && text[k] != 0) ++k;
  while (k < len && text[k] == 0) ++k;
  if (k + 2 < len && text[k] == 255 && text[k + 2] == TC_FIELD && k >= 3u + text[k + 1]) return k;
  return 0;
}

GXCHAR DecimalSeparator(const DOCUMENTSTR* d) {
  return (d && d->decimalTab > 0 && d->decimalTab < 0xFFFF) ? static_cast<GXCHAR>(d->decimalTab) : u'.';
}

}  // namespace

GXCHAR* txtFieldValue(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXCHAR* code,
                      int32_t* emptyLine, uint16_t* lineFlags) {
  switch (code[2]) {
    case 0:
    case 12:
      return mrgIndexedFieldValue(document, store, paragraph, code, emptyLine, lineFlags);
    case 1: return mrgPageFieldValue(store, code, lineFlags);
    case 2: return mrgDateTimeFieldValue(store, code, lineFlags);
    case 3: return mrgCounterFieldValue(store, code, lineFlags);
    case 4: return mrgNumberFieldValue(store, code, lineFlags);
    case 5: return mrgFileNameFieldValue(store, code, lineFlags);
    case 6: return mrgUserInfoFieldValue(store, paragraph, code, emptyLine, lineFlags);
    default: return nullptr;
  }
}

bool txtFieldHasValue(GXCHAR kind) { return kind <= 6 || kind == 12; }

int32_t txtFieldContext(TEXTSTORESTR* store, TXTFIELDCONTEXT* context) {
  if (!context) return 0;
  *context = TXTFIELDCONTEXT{};
  if (!store || g_state.store != store || !g_state.cur.pos.paragraph) return 0;
  context->paragraph = g_state.cur.pos.paragraph;
  context->entry = g_state.entry;
  context->outlineLevel = g_state.paraFormat.value & 0x0F;
  context->numbering = &g_state.cur.numbering;
  context->paraFlags = &g_state.paraFlags;
  return 1;
}

// Fills one free stretch with pieces. 1 the paragraph ended, 0 the line is
// full (or the stretch stayed empty with several set), -1 failure.
int32_t txtBreakStretch(TEXTSTORESTR* store, TXTSTRETCH* stretch, int32_t columnLeft,
                        int32_t* outAscent, int32_t* outDescent, int32_t* outHang, bool several) {
  DOCUMENTSTR* doc = store->document;
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* p = c.pos.paragraph;
  uint32_t len = p->text ? p->length : 0;
  GXCHAR* text = p->text;
  const int32_t right = stretch->right;
  int32_t x = stretch->left;
  int32_t ascent = *outAscent, descent = *outDescent, hang = *outHang;
  const uint16_t stretchRuns = p->runCount;
  const uint16_t flagsAtStart = c.lineFlags;
  int32_t format = c.pos.format;
  CHARFMTSTR running{};
  bool runPending = false;
  GXCHAR* lastCode = nullptr;
  bool open = false;
  BreakState br{};
  TabSegment seg{};
  GXCHAR lastChar = 0;  // last character or tab met in the stretch
  bool haveLast = false;
  int64_t firstUnit = -1;  // offset of the stretch's first character or object
  // Set by a field whose empty value reached the paragraph's end: a line
  // that shows nothing else is dropped (ascent 1, descent 0: no height and
  // no space before or after).
  int32_t emptyLine = 0;
  const GXCHAR decimal = DecimalSeparator(doc);
  const TABLISTSTR* tabs = txtTabList(doc, g_state.paraFormat.tabList);
  const int32_t leftIndent = g_state.paraFormat.values[0];
  bool ended = false;
  uint32_t i = c.pos.offset;
  // Inside a field's value text: the trailer that ends it. A line that
  // begins in a value (the line flags keep 0x2000) finds it from the text.
  uint32_t fieldTrailer = 0;
  // The format whose font the measuring state holds for ordinary
  // characters (-1: select it again), and its table of widths.
  int32_t measured = -1;
  const int32_t* widths = nullptr;
  if ((c.lineFlags & TR_UNIT) && text && i < len) {
    fieldTrailer = FieldTrailerFrom(text, i, len);
    if (!fieldTrailer) c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
  }

  auto enterMetrics = [&]() {
    const TXTMEASURESTATE* m = txtMeasureState();
    if (m->ascent > ascent) ascent = m->ascent;
    if (m->descent > descent) descent = m->descent;
  };
  auto internRun = [&]() -> bool {
    if (!runPending) return true;
    const int32_t hint = lastCode ? lastCode[3] : -1;
    const int32_t f = txtAddCharFormat(doc, &running, hint);
    if (f < 0) return false;
    if (lastCode) lastCode[3] = static_cast<GXCHAR>(f);
    format = f;
    runPending = false;
    return true;
  };
  auto openPiece = [&](uint32_t at, uint16_t extra) -> bool {
    if (!internRun()) return false;
    if (!txtSelectMeasure(doc, format)) return false;
    if (!txtAppendPiece(p, x, at, static_cast<uint32_t>(format), static_cast<uint16_t>(c.lineFlags | extra)))
      return false;
    c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT_START | TR_BULLET_LINE | TR_LINE_START | TR_STRETCH_START));
    open = true;
    return true;
  };
  auto closePiece = [&](uint32_t at, uint16_t flags) {
    if (open) txtClosePiece(p, x, at, flags);
    open = false;
  };
  auto record = [&](uint32_t after, bool hyphen, int32_t atX) {
    br.valid = true;
    br.offset = after;
    br.x = atX;
    br.format = format;
    br.ascent = ascent;
    br.descent = descent;
    br.hang = hang;
    br.runCount = p->runCount;
    br.lineFlags = c.lineFlags;
    br.hyphen = hyphen;
    br.runPending = runPending;
    br.running = running;
    br.lastCode = lastCode;
  };
  auto alignSegment = [&]() {
    if (seg.pending && seg.kind != 0)
      x = txtAlignTabSegment(p, seg.first, seg.kind, seg.stop, seg.decimalSeen, seg.start, x);
    seg.pending = false;
  };
  // Ends the line at the recorded break: pieces after it are dropped and
  // the last one closes there. That piece may still be open, or it may
  // have been closed beyond the break (at a format change, an optional
  // hyphen or an object after the break): either way it ends at the break.
  auto returnToBreak = [&]() {
    p->runCount = br.runCount;
    c.lineFlags = br.lineFlags;
    ascent = br.ascent;
    descent = br.descent;
    hang = br.hang;
    x = br.x;
    format = br.format;
    runPending = br.runPending;
    running = br.running;
    lastCode = br.lastCode;
    if (p->runCount > stretchRuns) {
      TEXTRUNSTR& last = p->runs[p->runCount - 1];
      const bool beyond = last.length != 0xFFFF && uint32_t{last.offset} + last.length > br.offset;
      if (last.length == 0xFFFF || br.hyphen || beyond) {
        open = true;
        txtClosePiece(p, x, br.offset, br.hyphen ? TR_HYPHEN_END : 0);
      }
    }
    open = false;
    i = br.offset;
    if (seg.pending && seg.first >= p->runCount) seg.pending = false;
  };

  while (true) {
    if (i > len) i = len;
    if (p->runCount >= kPieceLimit) {
      // The paragraph holds as many pieces as its count can name: the open
      // piece takes the rest of the text and the paragraph ends here, so
      // that layout goes on with the next paragraph. Without an open piece
      // the rest of the paragraph stays without a line.
      closePiece(len, TR_BREAK_END);
      ended = true;
      i = len;
      break;
    }
    const GXCHAR u = (i < len && text) ? text[i] : 0;
    // Units other than ordinary characters may measure in other fonts.
    if (u < 32 || fieldTrailer) measured = -1;
    if (fieldTrailer && (u == 0 || i >= fieldTrailer)) {
      // The end of a value: the zeros and the trailer are stepped over and
      // the position after the field is a break opportunity.
      closePiece(i, 0);
      i = fieldTrailer + 3;
      fieldTrailer = 0;
      c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
      record(i, false, x);
      continue;
    }
    // In value text every unit is an ordinary character.
    const bool ctl = fieldTrailer == 0;
    if (ctl && (u == TC_END || u == TC_LINEBREAK || (u == TC_GAP && !(store->flags & TS_GAP_UNIT)))) {
      if (!open) {
        if (!openPiece(i, 0)) return -1;
        if (ascent <= 0 && descent <= 0) {
          if (emptyLine && (u == TC_END || i >= len)) {
            ascent = 1;
            descent = 0;
          } else {
            enterMetrics();
          }
        }
      }
      alignSegment();
      if (u == TC_END || i >= len) {
        closePiece(len, TR_BREAK_END);
        ended = true;
        i = len;
      } else {
        closePiece(i, TR_BREAK_END);
        i += 1;
      }
      break;
    }
    if (!ctl && (u == u'\r' || u == u'\n')) {
      // A line break inside a field's value (CR LF, CR or LF: the lines of
      // a memo or of a quoted value of a text file) ends the line as the
      // paragraph's own line break does; the next line begins in the value.
      if (!open) {
        if (!openPiece(i, 0)) return -1;
        if (ascent <= 0 && descent <= 0) enterMetrics();
      }
      alignSegment();
      closePiece(i, TR_BREAK_END);
      i += (u == u'\r' && i + 1 < fieldTrailer && text[i + 1] == u'\n') ? 2 : 1;
      c.lineFlags |= TR_UNIT;
      break;
    }
    if (ctl && u == TC_GAP) {  // a fixed gap
      closePiece(i, TR_BREAK_END);
      x = SatAdd(x, kGapWidth);
      record(i + 1, false, x);
      ++i;
      if (!openPiece(i, 0)) return -1;
      continue;
    }
    if (ctl && u == TC_TAB) {
      alignSegment();
      if (!open && !openPiece(i, 0)) return -1;
      int32_t kind = 0, leader = 0;
      const int32_t stop = txtNextTabStop(doc, tabs, x, columnLeft, leftIndent, &kind, &leader);
      closePiece(i, static_cast<uint16_t>(TR_BREAK_END | (leader ? TR_LEADER_TAB : 0)));
      if (kind == 0 || stop > right) {
        x = stop > x ? stop : x;
        kind = 0;
      } else if (kind == 2) {
        if (right - stop < stop - x) x = 2 * stop - right;
      }
      haveLast = true;
      lastChar = TC_TAB;
      if (firstUnit < 0) firstUnit = i;
      record(i + 1, false, x);
      ++i;
      if (!openPiece(i, 0)) return -1;
      seg = TabSegment{true, kind, stop, p->runCount - 1, x, false};
      continue;
    }
    if (ctl && u == TC_HYPHEN) {
      closePiece(i, 0);
      if (!txtSelectMeasure(doc, runPending ? format : format)) return -1;
      const int32_t hw = txtUnitWidth(u'-');
      ++i;
      if (SatAdd(x, hw) <= right && p->runCount > stretchRuns) {
        // Reopen the closed piece's end as the break: x includes the hyphen.
        record(i, true, SatAdd(x, hw));
      }
      continue;
    }
    if (ctl && u == TC_FORMAT) {
      closePiece(i, 0);
      if (len - i < TC_FORMAT_UNITS) {  // a cut code: the rest is not text
        i = len;
        continue;
      }
      if (!runPending) {
        const CHARFMTSTR* table = doc->charFormats.entries;
        if (table && format >= 0 && format < doc->charFormats.count) running = table[format];
        else txtDefaultCharFormat(&running);
        runPending = true;
      }
      lastCode = p->text + i;
      txtApplyFormatCode(doc, p, lastCode, &running);
      i += TC_FORMAT_UNITS;
      continue;
    }
    if (ctl && u == TC_FIELD) {
      closePiece(i, 0);
      const uint32_t total = len - i >= 3 ? text[i + 1] + static_cast<uint32_t>(TC_FIELD_EXTRA) : 0;
      if (total == 0 || total > len - i) {  // a cut code: the rest is not text
        i = len;
        continue;
      }
      if (!txtFieldHasValue(text[i + 2])) {  // a kind without a value shows nothing
        i += total;
        record(i, false, x);
        continue;
      }
      if (!internRun()) return -1;
      GXCHAR* const before = p->text;
      GXCHAR* value = txtFieldValue(doc, store, p, p->text + i, &emptyLine, &c.lineFlags);
      if (!value) return -1;
      if (p->text != before) {
        // The element grew and the buffer moved: positions are offsets, only
        // the pointers into the text are taken again.
        if (lastCode) lastCode = p->text + (lastCode - before);
        text = p->text;
        len = p->length;
      }
      const uint32_t grown = len - i >= 3 ? text[i + 1] + static_cast<uint32_t>(TC_FIELD_EXTRA) : 0;
      if (grown == 0 || grown > len - i) {
        i = len;
        continue;
      }
      const uint32_t trailer = i + grown - 3;
      if (value >= text + i + 3 && value < text + trailer) {
        // The value is laid out in place of the element, as one unit that
        // may go on in the next line at a blank.
        i = static_cast<uint32_t>(value - text);
        if (firstUnit < 0) firstUnit = i;  // its first unit stays on a line of its own
        fieldTrailer = trailer;
        if (*value == 0) c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
      } else if (value >= text + i + grown && value <= text + len) {
        // An empty value: the layout goes on where the field left it, past
        // the element and, for a line that may be dropped, the blanks
        // behind it.
        c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
        i = static_cast<uint32_t>(value - text);
        record(i, false, x);
      } else {
        // A value held elsewhere cannot be addressed by the pieces: the
        // field shows nothing.
        c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
        i += grown;
        record(i, false, x);
      }
      continue;
    }
    if (ctl && u == TC_OBJECT) {
      closePiece(i, 0);
      g_state.paraFlags |= PF_OBJECTS;
      if (len - i < TC_OBJECT_UNITS) {
        i = len;
        continue;
      }
      TXTINLINEEXTENT ext{};
      txtInlineExtent(doc, p, i, &ext);
      const int32_t before = x;
      const uint16_t flagsBefore = c.lineFlags;
      const uint16_t runsBefore = p->runCount;
      if (!openPiece(i, TR_OBJECT | TR_UNIT | TR_UNIT_START)) return -1;
      g_state.hasObjects = 1;
      x = SatAdd(x, ext.width);
      const bool first = firstUnit < 0;
      if (x > right && !(first && !several)) {
        // The object begins the next line; the text before it stays.
        p->runCount = runsBefore;
        c.lineFlags = flagsBefore;
        x = before;
        open = false;
        break;
      }
      if (firstUnit < 0) firstUnit = i;
      switch (ext.kind) {
        case 0: case 6: case 7: case 8:
          if (ext.height > ascent) ascent = ext.height;
          break;
        case 1: case 2:
          hang = ext.height;
          break;
        case 3: case 4: case 5:
          if (ext.height / 2 > ascent) ascent = ext.height / 2;
          if (ext.height - ext.height / 2 > descent) descent = ext.height - ext.height / 2;
          break;
        default:
          break;
      }
      const bool overfull = x > right;
      if (x > right) x = right;
      closePiece(i + TC_OBJECT_UNITS, 0);
      c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
      i += TC_OBJECT_UNITS;
      record(i, false, x);
      if (overfull || ext.isTable) break;
      continue;
    }
    // An ordinary character. Its font is selected and its metrics entered
    // once for a run of ordinary characters in one format (anything else
    // met in between may select another font for measuring).
    if (!open) {
      if (!openPiece(i, 0)) return -1;
      measured = -1;
    }
    if (measured != format) {
      if (!txtSelectMeasure(doc, format)) return -1;
      enterMetrics();
      widths = txtMeasuredWidthTable();
      measured = format;
    }
    if (firstUnit < 0) firstUnit = i;
    const int32_t known = (widths && u < 256) ? widths[u] : -1;
    const int32_t w = known >= 0 ? known : txtUnitWidth(u);
    x = SatAdd(x, w);
    if (seg.pending && seg.kind == 3 && !seg.decimalSeen && u == decimal) {
      seg.decimalSeen = true;
      if (x < seg.stop) {
        const int32_t d = seg.stop - x;
        for (int32_t k = seg.first; k < p->runCount; ++k) p->runs[k].x = Coord(p->runs[k].x + d);
        seg.start += d;
        x = seg.stop;
      }
    }
    if (u == u' ') {
      record(i + 1, false, x);
      lastChar = u;
      haveLast = true;
      ++i;
      continue;
    }
    if (x > right) {
      if (br.valid) {
        returnToBreak();
        break;
      }
      if (several) {
        p->runCount = stretchRuns;
        c.lineFlags = flagsAtStart;
        *outAscent = ascent;
        *outDescent = descent;
        c.pos.format = static_cast<uint16_t>(c.pos.format);
        return 0;
      }
      if (static_cast<int64_t>(i) != firstUnit) {
        x -= w;
        closePiece(i, 0);
      } else {
        ++i;
        closePiece(i, 0);
      }
      break;
    }
    if (u == u'-' && haveLast && lastChar != u' ' && lastChar != u'-' && lastChar != u'/' &&
        lastChar != TC_TAB)
      record(i + 1, false, x);
    lastChar = u;
    haveLast = true;
    ++i;
  }
  alignSegment();
  if (ended && p->runCount > 0) {
    TEXTRUNSTR& last = p->runs[p->runCount - 1];
    last.width = Coord(last.width + txtParagraphMarkWidth(doc, last.format));
  }
  if (ascent <= 0 && descent <= 0) {
    if (txtSelectMeasure(doc, format)) enterMetrics();
  }
  *outAscent = ascent;
  *outDescent = descent;
  *outHang = hang;
  // The cursor's format is the format in effect at the break point.
  if (runPending && !internRun()) return -1;
  c.pos.format = static_cast<uint16_t>(format);
  c.pos.offset = static_cast<uint16_t>(i);
  stretch->right = right;
  return ended ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Laying a line

int32_t txtAddBorderWidth(const BORDERLINESTR& line, int32_t value) {
  if (line.kind == 1) return value + line.width[0];
  if (line.kind == 2) return value + line.width[0] + line.width[1] + line.width[2];
  return 0;
}

namespace {

// A distance of a paragraph border; one still marked mixed counts 0.
int32_t BorderDistance(const BORDERSTR* b, int32_t side) {
  return b->distances[side] == 0x8000 ? 0 : b->distances[side];
}

const BORDERSTR* ParaBorder(const DOCUMENTSTR* d, int32_t index) {
  if (index <= 0 || !d->paraBorders.entries || index >= d->paraBorders.count) return nullptr;
  return &d->paraBorders.entries[index];
}

void BorderGroupEnds(TEXTSTORESTR* store, PARAGRAPHSTR* p) {
  const DOCUMENTSTR* d = store->document;
  const BORDERSTR* b = ParaBorder(d, g_state.paraFormat.border);
  PARAGRAPHSTR* n = p->next;
  bool ends = !n || !n->next || (b && (b->flags & 1));
  if (!ends && n) {
    const PARAFMTSTR* nf = txtParaFormat(d, n->paraFormat);
    ends = !nf || nf->border != g_state.paraFormat.border || (n->flags & (PF_SECTION | PF_PAGE_FORMAT));
  }
  g_state.cur.borderBoundary = ends ? 1 : 0;
}

// The line is accepted at the current y: fits or overflows. A table row
// also needs the room its reserve asks below it.
bool LineFits(bool endPara, int32_t top) {
  if (endPara) return true;
  if (top <= g_state.columnTop) return true;
  return int64_t{g_state.lineBottom} <= int64_t{g_state.columnBottom} - g_state.rowReserve;
}

int32_t RowReserve(TEXTSTORESTR* store, PARAGRAPHSTR* p, int32_t piece) {
  return (p->flags & PF_TABLE) ? txtTableRowExtraHeight(store->document, p, piece) : 0;
}

}  // namespace

int32_t txtLayLine(TEXTSTORESTR* store, VIEWSTR* view) {
  (void)view;
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* p = c.pos.paragraph;
  const bool endPara = IsEndParagraph(p);
  const DOCUMENTSTR* doc = store->document;
  p->flags |= PF_CHANGED_C;
  int32_t guessAscent = 0, guessDescent = 0;
  if (txtSelectMeasure(store->document, c.pos.format)) {
    guessAscent = txtMeasureState()->ascent;
    guessDescent = txtMeasureState()->descent;
  }
  LAYOUTCURSORSTR attempt = c;
  const uint16_t attemptRuns = p->runCount;
  // A table row that fits beside no obstacle and has nothing below to
  // move under is laid over the column's whole width (see below).
  bool unwrapped = false;
  for (int32_t tries = 0;; ++tries) {
    c = attempt;
    p->runCount = attemptRuns;
    g_state.hasObjects = 0;
    const bool table = (p->flags & PF_TABLE) != 0;
    int32_t spacing = table ? 100 : g_state.paraFormat.values[5];
    if (spacing <= 0) spacing = 100;
    int32_t leftIndent = g_state.paraFormat.values[0];
    int32_t rightIndent = g_state.paraFormat.values[1];
    if (c.pos.line == 0 && !table) leftIndent += g_state.paraFormat.values[2];
    const int32_t colLeft = g_state.columnLeft;
    const int32_t colRight = g_state.columnRight;
    if (colLeft + leftIndent >= colRight - rightIndent) {
      leftIndent = colRight - rightIndent - colLeft - 1;
      if (leftIndent < 0) {
        leftIndent = 0;
        rightIndent = colRight - colLeft - 1;
      }
    }
    // Space before and the top border.
    int32_t before = 0;
    // The border's distances run left, top, right, bottom.
    const BORDERSTR* border = ParaBorder(doc, g_state.paraFormat.border);
    if (border) {
      if (c.borderBoundary) {
        c.lineFlags |= TR_BORDER_TOP;
        before = txtAddBorderWidth(border->sides[0], BorderDistance(border, 1));
      } else if (c.pos.line == 0 && border->outline.kind) {
        before = BorderDistance(border, 1);
      }
    }
    if (c.pos.line == 0) {
      before += g_state.paraFormat.values[3];
      if (g_state.paraFormat.bullet) c.lineFlags |= TR_BULLET_LINE;
    }
    // Free stretches.
    TXTSTRETCH stretches[TXT_MAX_STRETCHES];
    int32_t count = 1;
    int32_t hint = kXMax;
    const bool wrapping = g_state.wrapActive && (store->flags & TS_KIND) != TS_KIND_MAIN && !unwrapped;
    if (wrapping) {
      int32_t y = YInt(c);
      count = txtWrapStretches(store, stretches, &y, guessAscent + guessDescent + before, &hint,
                               colLeft, colRight - rightIndent, leftIndent);
      if (y != YInt(c)) SetYInt(&c, y);
      p->flags |= PF_WRAPPED;
    } else {
      stretches[0] = {colLeft, colRight - rightIndent};
      if (stretches[0].right <= stretches[0].left) stretches[0].right = stretches[0].left + 1;
    }
    for (int32_t k = 0; k < count; ++k) {
      if (stretches[k].left < 0) stretches[k].left = 0;
      if (stretches[k].right < 1) stretches[k].right = 1;
    }
    c.lineFlags = static_cast<uint16_t>((c.lineFlags & ~TR_LINE_COUNTER) | TR_LINE_START |
                                        ((c.lineCounter & 3) << 10));
    if (c.lineCounter < 3) ++c.lineCounter;
    int32_t ascent = 0, descent = 0, hang = 0;
    bool anyText = false;
    bool ended = false;
    const uint16_t firstRun = p->runCount;
    std::vector<int32_t> stretchFirst;
    // Beside an obstacle that the line can still move below, no stretch
    // has to take a character: a word that fits in none of them leaves
    // them empty and the line is tried again below the obstacle, instead of
    // being split to fill the last one.
    const bool canMoveBelow = wrapping && hint != kXMax && hint > YInt(c) && tries < 10000;
    // A table row is never squeezed into a stretch that an obstacle
    // narrowed: it goes where it fits, below the obstacle or over the
    // whole line, so that the rows of a table stay one below the other
    // at the column's left.
    const bool narrowed = wrapping && (count > 1 || hint != kXMax || stretches[0].left > colLeft ||
                                       stretches[0].right < colRight - rightIndent);
    const bool rowLine = table && narrowed;
    for (int32_t k = 0; k < count && !ended; ++k) {
      TXTSTRETCH s = stretches[k];
      if (!anyText) s.left += leftIndent;
      if (s.left >= s.right) s.right = s.left + 1;
      const uint16_t saved = c.lineFlags;
      c.lineFlags |= TR_STRETCH_START;
      const uint16_t runs = p->runCount;
      const int32_t r = txtBreakStretch(store, &s, colLeft, &ascent, &descent, &hang,
                                        (wrapping && count > 1 && k + 1 < count) || canMoveBelow || rowLine);
      if (r < 0) return 2;
      for (uint16_t q = runs; q < p->runCount; ++q) {
        p->runs[q].left = Coord(s.left);
        p->runs[q].right = Coord(s.right);
      }
      if (p->runCount == runs) {
        c.lineFlags = saved;
      } else {
        anyText = true;
        c.lineFlags &= static_cast<uint16_t>(~(TR_LINE_START | TR_BULLET_LINE));
      }
      if (r == 1) ended = true;  // a full stretch goes on with the next one
    }
    if (!anyText && wrapping && hint != kXMax && hint > YInt(attempt) && tries < 10000) {
      // Blocked by obstacles: try again below them.
      SetYInt(&attempt, hint);
      continue;
    }
    if (!anyText && rowLine) {
      // Nothing to move below (the label's outline gives no place below
      // it): the line is laid as if no obstacle cut it, as the wrap does
      // for a line that finds no room and no hint.
      unwrapped = true;
      continue;
    }
    if (ascent == 1 && descent == 0) before = 0;
    if (hang > ascent + descent) descent = hang - ascent;
    // A line taller than its text's guess is cut again at its own height,
    // so that taller text keeps clear of the obstacles; an object in the
    // line does not widen the band (the band is the text's), or a tall
    // picture would be pushed below every obstacle and out of its frame.
    bool holdsObject = false;
    for (uint16_t q = firstRun; q < p->runCount && !holdsObject; ++q) holdsObject = (p->runs[q].flags & TR_OBJECT) != 0;
    if (wrapping && anyText && !holdsObject && guessAscent + guessDescent < ascent + descent && tries < 2) {
      guessAscent = ascent;
      guessDescent = descent;
      continue;
    }
    // Accept the line.
    g_state.rowReserve = RowReserve(store, p, firstRun);
    const int32_t y = YInt(c);
    g_state.lineBottom = endPara ? y : y + ascent + descent + before;
    int32_t after = 0;
    if (ended) {
      if (!(ascent == 1 && descent == 0)) after = g_state.paraFormat.values[4];
      for (uint16_t q = firstRun; q < p->runCount; ++q) p->runs[q].flags |= TR_LAST_LINE;
      p->flags = static_cast<uint16_t>((p->flags & ~(PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS)) |
                                       g_state.paraFlags);
      BorderGroupEnds(store, p);
      if (border) {
        if (c.borderBoundary) {
          c.lineFlags |= TR_BORDER_BOTTOM;
          after += txtAddBorderWidth(border->sides[1], BorderDistance(border, 3));
        } else {
          after += txtAddBorderWidth(border->outline, BorderDistance(border, 3));
        }
      }
    } else {
      c.borderBoundary = 0;
      c.pos.pieceOffset = 0;
    }
    c.pos.line = p->runCount;
    const bool fits = LineFits(endPara, y);
    if (!fits) g_state.stepFlags |= LS_OVERFLOW;
    const int32_t adv = gxSMulDiv(ascent + descent, spacing, 100) + before + after;
    g_state.ascent = ascent;
    g_state.descent = descent;
    g_state.advance = adv;
    g_state.paraEnded = ended ? 1 : 0;
    const uint16_t lineBits = c.lineFlags & (TR_BORDER_TOP | TR_BORDER_BOTTOM);
    for (uint16_t q = firstRun; q < p->runCount; ++q) {
      TEXTRUNSTR& r = p->runs[q];
      r.entry = EntryWord(g_state.entry, g_state.column);
      r.top = Coord(y);
      r.y = Coord(static_cast<int64_t>(y) + before);
      r.ascent = static_cast<int16_t>((ascent > 0x7FFF ? 0x7FFF : ascent) | (fits ? 0 : TR_OVERFLOW));
      r.height = Coord(ascent + descent);
      r.advance = Coord(adv);
      // A bordered group starts at the line's first piece only: its other
      // pieces share the space before but start nothing of their own.
      r.flags |= lineBits;
      if (q != firstRun) r.flags &= static_cast<uint16_t>(~TR_BORDER_TOP);
    }
    c.lineFlags &= static_cast<uint16_t>(~(TR_BORDER_TOP | TR_BORDER_BOTTOM));
    return 0;
  }
}

int32_t txtMoveLine(TEXTSTORESTR* store, VIEWSTR* view) {
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* p = c.pos.paragraph;
  const uint16_t first = c.pos.line;
  uint16_t last = first;
  while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
  for (uint16_t q = first; q <= last; ++q) {
    if ((p->runs[q].flags & TR_UNIT_START) && q + 1 < p->runCount) {
      p->runCount = first;
      return txtLayLine(store, view);
    }
  }
  const TEXTRUNSTR& head = p->runs[first];
  const int32_t before = head.y - head.top;
  const int32_t adv = head.advance;
  const TEXTRUNSTR& tail = p->runs[last];
  const bool ends = static_cast<uint32_t>(tail.offset) + tail.length >= p->length;
  if (!ends && last + 1 >= p->runCount) {
    // The kept pieces stop short of the text's end (a field value ends the
    // last line before the element's trailer) with no line after them:
    // nothing says where the next line begins, so the line is broken again.
    p->runCount = first;
    return txtLayLine(store, view);
  }
  const int32_t y = YInt(c);
  g_state.rowReserve = RowReserve(store, p, first);
  g_state.lineBottom = IsEndParagraph(p) ? y : y + head.height + before;
  if (ends) {
    BorderGroupEnds(store, p);
    p->flags = static_cast<uint16_t>((p->flags & ~(PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS)) |
                                     g_state.paraFlags);
    for (uint16_t q = first; q <= last; ++q)
      if (p->runs[q].flags & TR_OBJECT) p->flags |= PF_OBJECTS;
  } else {
    const TEXTRUNSTR& next = p->runs[last + 1];
    c.pos.offset = next.offset;
    c.pos.format = next.format;
    c.borderBoundary = 0;
    // A field value that goes on in the next line: that line begins in it.
    if ((next.flags & TR_UNIT) && !(next.flags & (TR_UNIT_START | TR_OBJECT))) c.lineFlags |= TR_UNIT;
    else c.lineFlags &= static_cast<uint16_t>(~(TR_UNIT | TR_UNIT_START));
  }
  c.pos.line = static_cast<uint16_t>(last + 1);
  c.pos.pieceOffset = 0;
  const bool fits = LineFits(IsEndParagraph(p), y);
  if (!fits) g_state.stepFlags |= LS_OVERFLOW;
  g_state.ascent = head.ascent & 0x7FFF;
  g_state.descent = head.height - (head.ascent & 0x7FFF);
  g_state.advance = adv;
  g_state.paraEnded = ends ? 1 : 0;
  const uint16_t word = EntryWord(g_state.entry, g_state.column);
  const bool overflowBefore = (head.ascent & TR_OVERFLOW) != 0;
  if (head.top == y && overflowBefore == !fits && head.entry == word) return 0;
  const int32_t oldColumn = head.entry >> TR_COLUMN_SHIFT;
  const int32_t oldEntry = head.entry & TR_ENTRY_MASK;
  int32_t dx = (g_state.column - oldColumn) * (g_state.columnWidth + g_state.columnGap);
  if (oldEntry != g_state.entry && oldEntry < store->entryCount)
    dx += store->layout[g_state.entry].marginLeft - store->layout[oldEntry].marginLeft;
  for (uint16_t q = first; q <= last; ++q) {
    TEXTRUNSTR& r = p->runs[q];
    r.entry = word;
    r.top = Coord(y);
    r.y = Coord(static_cast<int64_t>(y) + before);
    r.ascent = static_cast<int16_t>((r.ascent & 0x7FFF) | (fits ? 0 : TR_OVERFLOW));
    r.x = Coord(r.x + dx);
    r.left = Coord(r.left + dx);
    r.right = Coord(r.right + dx);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Lines kept across an edit

namespace {

// Paragraphs whose lines depend on more than their own text (objects,
// fields, numbering, tables) are always broken again to their end.
constexpr uint16_t kKeepsNoLines = PF_TABLE | PF_OBJECTS | PF_NUMBER_FIELD | PF_REBREAK_ALWAYS;
// Room for the kept lines and the line laid behind them: the pieces of a
// paragraph are counted in 16 bits.
constexpr uint16_t kKeptPieceLimit = 0x7FFF;

}  // namespace

void txtKeepLinesAcrossInsert(TEXTSTORESTR* store, PARAGRAPHSTR* p, uint32_t at, uint32_t n, uint32_t line,
                              bool plain) {
  if (!store || !p) return;
  if (store->keptParagraph && store->keptParagraph != p) txtLetGoOfKeptLines(store);
  const bool keep = plain && n > 0 && !(p->flags & kKeepsNoLines) && p->runs && p->runCount > 0 &&
                    p->runCount <= kKeptPieceLimit;
  if (!keep) {
    txtLetGoOfKeptLines(store);
    if (line < p->runCount) p->runCount = static_cast<uint16_t>(line);
    return;
  }
  // The pieces are in text order: those from the first one at or after
  // the insertion move with the text behind it.
  uint32_t lo = 0, hi = p->runCount;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (p->runs[mid].offset < at) lo = mid + 1;
    else hi = mid;
  }
  for (uint32_t q = lo; q < p->runCount; ++q) p->runs[q].offset = static_cast<uint16_t>(p->runs[q].offset + n);
  // What the edits touched ends behind the inserted units (and behind
  // what earlier kept edits touched, moved with the text).
  uint32_t end = at + n;
  if (store->keptParagraph == p) {
    uint32_t before = store->keptEnd;
    if (before >= at) before += n;
    end = std::max(end, before);
    // The gaps move with the text too: where lines end before one stays
    // unless the units went in behind that.
    for (uint32_t g = 0; g < store->keptGaps; ++g) {
      KEPTGAPSTR& gap = store->keptGap[g];
      if (gap.from > at) gap.from += n;
      if (gap.to >= at) gap.to += n;
    }
  } else {
    store->keptGaps = 0;
  }
  store->keptParagraph = p;
  store->keptEnd = end;
  store->keptBreaking = 1;
}

void txtLetGoOfKeptLines(TEXTSTORESTR* store) {
  if (!store) return;
  store->keptParagraph = nullptr;
  store->keptGaps = 0;
  store->keptBreaking = 0;
}

namespace {

// Whether the kept line that begins at piece j can follow the line just
// laid (its first piece at laidFirst) as it is: it begins where the next
// line begins, at or after what the edits touched, in the same format,
// with the same line counter, and in the same stretch as the line before
// it (a paragraph's lines but its first share their stretch).
bool KeptLineFollows(const TEXTSTORESTR* store, const PARAGRAPHSTR* p, uint32_t j, uint32_t laidFirst,
                     bool laidFirstLine) {
  const LAYOUTCURSORSTR& c = g_state.cur;
  const TEXTRUNSTR& r = p->runs[j];
  const TEXTRUNSTR& laid = p->runs[laidFirst];
  if (r.offset != c.pos.offset || c.pos.offset < store->keptEnd || r.format != c.pos.format) return false;
  if (((r.flags >> 10) & 3) != (c.lineCounter & 3)) return false;
  if ((r.flags & (TR_UNIT | TR_UNIT_START | TR_OBJECT | TR_BORDER_TOP)) ||
      (c.lineFlags & (TR_UNIT | TR_UNIT_START)) || c.borderBoundary)
    return false;
  return r.right == laid.right && (laidFirstLine || r.left == laid.left);
}

// The nearest gap ahead is gone: the next one, if any, is the nearest.
void DropNearestGap(TEXTSTORESTR* store) {
  if (store->keptGaps == 0) return;
  store->keptGap[0] = store->keptGap[1];
  --store->keptGaps;
}

// Breaks the line at the cursor of a paragraph with kept lines. The line
// is laid behind the kept pieces and then takes the place of the kept
// lines it covers; when it ends where a kept line that can follow it
// begins, the paragraph's other lines are the kept ones and layout moves
// them from there on. 0, or 2 on failure.
int32_t LayKeptLine(TEXTSTORESTR* store, VIEWSTR* view) {
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* p = c.pos.paragraph;
  const uint32_t line = c.pos.line;
  const uint32_t kept = p->runCount;
  if (txtLayLine(store, view) != 0) return 2;
  const uint32_t laid = p->runCount - kept;
  // The kept lines after the one at the cursor that begin at or after the
  // next line's start stay; the first of them may follow at once.
  uint32_t from = kept;
  bool follows = false;
  if (!g_state.paraEnded && laid > 0) {
    for (uint32_t j = line + 1; j < kept; ++j) {
      const TEXTRUNSTR& r = p->runs[j];
      if (!(r.flags & TR_LINE_START) || r.offset < c.pos.offset) continue;
      from = j;
      follows = KeptLineFollows(store, p, j, kept, line == 0);
      break;
    }
  }
  // [line, from) is covered and [from, kept) stays; the new line, laid at
  // [kept, kept + laid), goes to `line` with what stays behind it.
  const uint32_t stays = kept - from;
  TEXTRUNSTR* runs = p->runs;
  if (from - line == laid) {
    std::memcpy(runs + line, runs + kept, laid * sizeof(TEXTRUNSTR));
  } else {
    std::memmove(runs + line, runs + from, (stays + laid) * sizeof(TEXTRUNSTR));
    std::rotate(runs + line, runs + line + stays, runs + line + stays + laid);
  }
  p->runCount = static_cast<uint16_t>(line + laid + stays);
  c.pos.line = static_cast<uint16_t>(line + laid);
  // A gap ahead is passed once a line ends beyond where the lines before
  // it ended (the lines covered took the kept ones after it along).
  while (store->keptGaps && c.pos.offset > store->keptGap[0].from) DropNearestGap(store);
  if (g_state.paraEnded || stays == 0 || (follows && !store->keptGaps)) {
    txtLetGoOfKeptLines(store);
    p->flags &= static_cast<uint16_t>(~PF_REBREAK);
  } else if (follows) {
    // The kept lines are moved up to the nearest gap ahead.
    store->keptBreaking = 0;
  } else {
    // Layout may stop here, leaving the text up to the next kept line in
    // no line: that is the nearest gap now. The kept lines between it and
    // a gap ahead were laid one after another and stay fit to be moved,
    // so that gap is kept too; a new gap that reaches the kept line after
    // it takes its place. With more gaps than are known, those ahead are
    // told apart from this one no longer: lines converge only past them.
    const KEPTGAPSTR gap{c.pos.offset, p->runs[c.pos.line].offset, c.pos.format};
    if (store->keptGaps && gap.to >= store->keptGap[0].to) DropNearestGap(store);
    if (store->keptGaps == 2) {
      store->keptEnd = std::max({store->keptEnd, store->keptGap[0].to, store->keptGap[1].to});
      store->keptGaps = 0;
    }
    if (store->keptGaps == 1) store->keptGap[1] = store->keptGap[0];
    store->keptGap[0] = gap;
    ++store->keptGaps;
  }
  return 0;
}

}  // namespace

int32_t txtLineStep(TEXTSTORESTR* store, VIEWSTR* view) {
  if (g_state.store != store || store->formatState == 4) {
    if (!txtLoadStore(store)) return 2;
  }
  LAYOUTCURSORSTR& c = g_state.cur;
  PARAGRAPHSTR* p = c.pos.paragraph;
  if (!p) return 2;
  g_state.snap = c;
  c.lineFlags &= (TR_UNIT | TR_UNIT_START);
  g_state.stepFlags = 0;
  bool rebreak = (p->flags & (PF_TABLE | PF_REBREAK_ALWAYS | PF_REBREAK)) || g_state.wrapActive ||
                 g_state.paraFormat.valueWord != 0;
  if (!rebreak && c.pos.line < p->runCount) {
    const TEXTRUNSTR& r = p->runs[c.pos.line];
    if ((r.ascent & TR_OVERFLOW) ||
        ((store->flags & TS_KIND) != TS_KIND_MAIN && (r.entry & TR_ENTRY_MASK) != g_state.entry)) {
      rebreak = true;
      // A line that goes to another column or page is broken there; the
      // lines after it stay for it to converge on, as after an edit (a
      // column of another width has it break them all again).
      if (!(p->flags & kKeepsNoLines) && !g_state.wrapActive && g_state.paraFormat.valueWord == 0 &&
          store->sequenceMark != 0 && p->runCount <= kKeptPieceLimit && (r.flags & TR_LINE_START)) {
        if (store->keptParagraph != p) {
          txtLetGoOfKeptLines(store);
          store->keptParagraph = p;
          store->keptEnd = c.pos.offset;
        } else {
          store->keptEnd = std::max<uint32_t>(store->keptEnd, c.pos.offset);
        }
        store->keptBreaking = 1;
        p->flags |= PF_REBREAK;
      }
    }
  }
  // Lines an edit kept: broken again from here until one ends where a kept
  // line begins (a paragraph that no longer qualifies lets go of them).
  bool kept = false, moveKept = false;
  if (store->keptParagraph == p) {
    kept = rebreak && c.pos.line < p->runCount && !(p->flags & kKeepsNoLines) && !g_state.wrapActive &&
           g_state.paraFormat.valueWord == 0 && store->sequenceMark != 0 && p->runCount <= kKeptPieceLimit &&
           (p->runs[c.pos.line].flags & TR_LINE_START);
    if (!kept) {
      txtLetGoOfKeptLines(store);
    } else if (!store->keptBreaking) {
      if (store->keptGaps && p->runs[c.pos.line].offset == store->keptGap[0].to) {
        // The nearest gap: the next line begins where the lines before it
        // end (the snapshot too, from which the line is laid again in the
        // next column or page).
        c.pos.offset = static_cast<uint16_t>(store->keptGap[0].from);
        c.pos.format = store->keptGap[0].format;
        g_state.snap.pos.offset = c.pos.offset;
        g_state.snap.pos.format = c.pos.format;
        DropNearestGap(store);
        store->keptBreaking = 1;
      } else {
        moveKept = true;
        kept = false;
      }
    }
  }
  if (rebreak && !kept && !moveKept) {
    if (c.pos.line < p->runCount) p->runCount = c.pos.line;
    p->flags &= static_cast<uint16_t>(~PF_REBREAK);
  }
  if (c.pos.line > p->runCount) c.pos.line = p->runCount;
  // A line moved without breaking computes no field values: the next
  // automatic number finds its numbering again from the one before it.
  if (c.pos.line < p->runCount && (p->flags & PF_NUMBER_FIELD)) c.numbering.depth = -1;
  const int32_t r = kept                           ? LayKeptLine(store, view)
                    : (c.pos.line == p->runCount) ? txtLayLine(store, view)
                                                  : txtMoveLine(store, view);
  if (r != 0) return 2;
  if (g_state.hasObjects) {
    for (uint16_t q = g_state.snap.pos.line; q < p->runCount; ++q)
      if ((p->runs[q].flags & TR_STRETCH_START) && !(p->runs[q].flags & TR_ALIGNED))
        txtAlignLine(store, p, q);
  }
  // Every object piece of the new line takes its place (a moved line too).
  // A table row is laid out when it is placed at a new place, which can
  // change its height after the line took the height it had: the line is
  // then laid again from its start with the row's new height.
  bool relay = false;
  for (uint16_t q = g_state.snap.pos.line; q < p->runCount; ++q) {
    const TEXTRUNSTR& r = p->runs[q];
    if (q > g_state.snap.pos.line && (r.flags & TR_LINE_START)) break;
    if (!(r.flags & TR_OBJECT) || r.offset + TC_OBJECT_UNITS > p->length || p->text[r.offset] != TC_OBJECT)
      continue;
    OBJECTSTR* o = objInlineObject(store->document, p->text + r.offset);
    if (!o) continue;
    const int32_t row = p->text[r.offset + 2];
    int32_t width = 0, before = 0, after = 0;
    const bool table = o->type == OBJ_TABLE && txtTableRowExtent(store->document, o, row, &width, &before);
    viaCanvas::objPlaceInline(view, store, o, p, q);
    if (table && txtTableRowExtent(store->document, o, row, &width, &after) && after != before) relay = true;
  }
  if (relay) {
    store->resume = g_state.snap.pos;
    txtInvalidateFrom(store, &g_state.snap.pos, 0x2000);
    return 0;
  }
  if (!(g_state.stepFlags & LS_OVERFLOW) && !IsEndParagraph(p)) {
    c.y += static_cast<int64_t>(g_state.advance) << 16;
    c.y += g_state.extraAdvance;
  }
  store->resume = g_state.snap.pos;
  // Selection ends in the line just laid: the caret end always, the
  // anchor too while a range or objects are selected.
  if (view && view->editStore == store && g_state.snap.pos.line < p->runCount) {
    const int32_t first = g_state.snap.pos.line;
    int32_t last = first;
    while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
    if (txtLocateSelEnd(store, p, first, last, &view->selEnds[SELEND_CARET])) g_state.selLocated = 1;
    if (view->selectionMode == 1 || view->selectionMode == 3)
      txtLocateSelEnd(store, p, first, last, &view->selEnds[SELEND_ANCHOR]);
  }
  if (g_state.paraEnded) {
    if (!txtNextParagraph(store)) return 2;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Tab stops

int32_t txtNextTabStop(const DOCUMENTSTR* document, const TABLISTSTR* tabs, int32_t x, int32_t origin,
                       int32_t leftIndent, int32_t* kind, int32_t* leader) {
  (void)document;
  const int32_t rx = x - origin;
  *kind = 0;
  *leader = 0;
  if (tabs && tabs->stops) {
    for (int32_t k = 0; k < tabs->count; ++k) {
      const TABSTOPSTR& s = tabs->stops[k];
      if (s.position > rx) {
        if (leftIndent > rx && leftIndent < s.position) return origin + leftIndent;
        *kind = s.kind <= 3 ? s.kind : 0;
        *leader = s.leader;
        return origin + s.position;
      }
    }
  }
  if (rx < leftIndent) return origin + leftIndent;
  const int32_t d = tabs ? tabs->defaultDistance : 0;
  if (d <= 0 || d == 0x8000) return x;
  const int32_t next = rx >= 0 ? (rx / d + 1) * d : ((rx + 1) / d) * d;
  return origin + next;
}

int32_t txtAlignTabSegment(PARAGRAPHSTR* p, int32_t first, int32_t kind, int32_t stop, bool decimalSeen,
                           int32_t segmentStart, int32_t x) {
  if (first < 0 || first >= p->runCount) return x;
  const int32_t width = x - segmentStart;
  auto layFrom = [&](int32_t from) {
    int32_t at = from;
    for (int32_t k = first; k < p->runCount; ++k) {
      p->runs[k].x = Coord(at);
      at += p->runs[k].width;
    }
  };
  switch (kind) {
    case 1:
      if (x < stop) {
        // The open last piece has no width yet: it ends at x.
        p->runs[p->runCount - 1].width = Coord(x - p->runs[p->runCount - 1].x);
        layFrom(stop - width);
        return stop;
      }
      return x;
    case 2:
      if (x < 2 * stop - segmentStart) {
        p->runs[p->runCount - 1].width = Coord(x - p->runs[p->runCount - 1].x);
        layFrom(stop - width / 2);
        return stop + width / 2;
      }
      return x;
    case 3:
      p->runs[p->runCount - 1].width = Coord(x - p->runs[p->runCount - 1].x);
      if (decimalSeen || x >= stop) {
        layFrom(segmentStart);
        return x;
      }
      layFrom(segmentStart + (stop - x));
      return stop;
    default:
      return x;
  }
}

// ---------------------------------------------------------------------------
// Line alignment

namespace {

int32_t UnitsWidth(DOCUMENTSTR* doc, const PARAGRAPHSTR* p, uint32_t from, uint32_t to) {
  int32_t w = 0;
  for (uint32_t k = from; k < to && k < p->length; ++k) w = SatAdd(w, txtUnitWidth(p->text[k]));
  (void)doc;
  return w;
}

// The piece that carries the paragraph mark's width: the paragraph's last
// piece, on the line that ended the paragraph. A piece that merely reaches
// the end of the text (a last character put on a line of its own in a
// narrow column, the end unit going to the next line) does not.
// The start of the text element that holds a unit offset (a field's or
// an object's first unit for an offset inside it).
uint32_t ElementStartAt(const PARAGRAPHSTR* p, uint32_t offset) {
  uint32_t i = 0;
  while (p->text && i < p->length) {
    const uint32_t n = std::max<uint32_t>(1, txtElementLength(p->text, i, p->length));
    if (offset < i + n) return i;
    i += n;
  }
  return offset;
}

bool HoldsParagraphMark(const PARAGRAPHSTR* p, int32_t q) {
  return q + 1 == p->runCount && (p->runs[q].flags & TR_LAST_LINE);
}

bool LastOfStretch(const PARAGRAPHSTR* p, int32_t q) {
  return q + 1 >= p->runCount || (p->runs[q + 1].flags & TR_STRETCH_START);
}

}  // namespace

int32_t txtLineContentEnd(TEXTSTORESTR* store, PARAGRAPHSTR* p, int32_t q, int32_t* length) {
  const TEXTRUNSTR& r = p->runs[q];
  int32_t end = r.x + r.width;
  int32_t n = r.length;
  if (!LastOfStretch(p, q) || (r.flags & TR_OBJECT)) {
    if (length) *length = n;
    return end;
  }
  DOCUMENTSTR* doc = store->document;
  const bool endsText = HoldsParagraphMark(p, q);
  if (txtSelectMeasure(doc, r.format)) {
    if (!(endsText && (store->flags & TS_TRAILING_BLANKS))) {
      while (n > 0 && p->text[r.offset + n - 1] == u' ') {
        end -= txtUnitWidth(u' ');
        --n;
      }
    }
  }
  if (endsText) end -= txtParagraphMarkWidth(doc, r.format);
  if (length) *length = n;
  return end;
}

int32_t txtJustifyExtra(DOCUMENTSTR* doc, PARAGRAPHSTR* p, int32_t q, int32_t* count) {
  const TEXTRUNSTR& r = p->runs[q];
  int32_t n = r.length;
  int32_t width = r.width;
  if (!txtSelectMeasure(doc, r.format)) {
    if (count) *count = n;
    return 0;
  }
  if (LastOfStretch(p, q)) {
    while (n > 0 && p->text[r.offset + n - 1] == u' ') {
      width -= txtUnitWidth(u' ');
      --n;
    }
    if (HoldsParagraphMark(p, q)) width -= txtParagraphMarkWidth(doc, r.format);
  }
  int32_t natural = UnitsWidth(doc, p, r.offset, static_cast<uint32_t>(r.offset) + n);
  if (r.flags & TR_HYPHEN_END) natural += txtUnitWidth(u'-');
  int32_t blanks = 0;
  for (int32_t k = 0; k < n; ++k)
    if (p->text[r.offset + k] == u' ') ++blanks;
  if (count) *count = n;
  const int32_t rest = width - natural;
  if (!blanks || rest <= 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(rest) * 65536) / blanks);
}

int32_t txtPieceTextWidth(DOCUMENTSTR* doc, PARAGRAPHSTR* p, int32_t q, int32_t count, int32_t format) {
  const TEXTRUNSTR& r = p->runs[q];
  if (r.flags & TR_OBJECT) {
    if (count == 0) return 0;
    int32_t w = r.width;
    if (q + 1 == p->runCount) w -= txtParagraphMarkWidth(doc, r.format);
    return w;
  }
  if (static_cast<uint32_t>(r.offset) + count > p->length || count >= r.length + 1) return r.width;
  int32_t extra = 0, eligible = 0;
  if (r.flags & TR_JUSTIFIED) extra = txtJustifyExtra(doc, p, q, &eligible);
  if (!txtSelectMeasure(doc, format >= 0 ? format : r.format)) return 0;
  int64_t acc = 0x8000;
  for (int32_t k = 0; k < count; ++k) {
    const GXCHAR u = p->text[r.offset + k];
    if (u == u' ' && k < eligible) acc += extra;
    acc += static_cast<int64_t>(txtUnitWidth(u)) << 16;
  }
  return static_cast<int32_t>(acc >> 16);
}

int32_t txtEffectiveAlignment(const DOCUMENTSTR* doc, const TEXTSTORESTR* store, const PARAGRAPHSTR* p,
                              int32_t entry, int32_t column) {
  (void)entry;
  const PARAFMTSTR* f = txtParaFormat(doc, p->paraFormat);
  if (!f || !p->next) return 0;
  const int32_t a = f->flags & 7;
  if (a != 4) return a <= 3 ? a : 0;
  const SECTIONFMTSTR* s = txtSection(doc, p->sectionFormat);
  if (s && s->columns == 2 && (s->flags & SECT_MIRRORED)) {
    const int32_t rightColumn = (s->flags & SECT_SECOND_RIGHT) ? 1 : 0;
    return column == rightColumn ? 1 : 0;
  }
  // Otherwise the horizontal alignment the owning text frame keeps in bits
  // 3-4 of its fitting flags (the width-mode byte); left for any other
  // owner. The attribute words are the navigation number and the limits.
  if (store && (store->flags & TS_KIND) == TS_KIND_FRAME && store->owner) {
    const auto* frame = static_cast<const TEXTFRAMESTR*>(store->owner);
    if (frame->type == OBJ_TEXTFRAME && frame->store == store) return (frame->widthMode >> 3) & 3;
  }
  return 0;
}

void txtAlignLine(TEXTSTORESTR* store, PARAGRAPHSTR* p, int32_t q0) {
  DOCUMENTSTR* doc = store->document;
  if (q0 < 0 || q0 >= p->runCount) return;
  int32_t qEnd = q0;
  while (!LastOfStretch(p, qEnd)) ++qEnd;
  uint16_t collected = 0;
  int32_t firstAligned = q0;
  for (int32_t q = q0; q <= qEnd; ++q) {
    TEXTRUNSTR& r = p->runs[q];
    r.flags |= TR_ALIGNED;
    if (q < qEnd) {
      collected |= r.flags;
      if (r.flags & TR_BREAK_END) {
        r.width = Coord(p->runs[q + 1].x - r.x);
        firstAligned = q + 1;
      }
    }
  }
  const TEXTRUNSTR& head = p->runs[q0];
  const int32_t left = head.left, right = head.right;
  int32_t contentWidth = 0;
  for (int32_t q = firstAligned; q < qEnd; ++q) contentWidth += p->runs[q].width;
  contentWidth += txtLineContentEnd(store, p, qEnd, nullptr) - p->runs[qEnd].x;
  const int32_t column = head.entry >> TR_COLUMN_SHIFT;
  const int32_t align = txtEffectiveAlignment(doc, store, p, head.entry & TR_ENTRY_MASK, column);
  auto layFrom = [&](int32_t at) {
    for (int32_t q = firstAligned; q <= qEnd; ++q) {
      p->runs[q].x = Coord(at);
      at += p->runs[q].width;
    }
  };
  const bool hasTab = (collected & TR_BREAK_END) != 0;
  if (align == 1 && !hasTab) {
    const int32_t at = right - contentWidth;
    layFrom(at > left ? at : left);
  } else if (align == 2 && !hasTab) {
    const int32_t at = (left + right - contentWidth) / 2;
    layFrom(at > left ? at : left);
  } else if (align == 3) {
    const TEXTRUNSTR& fa = p->runs[firstAligned];
    if ((fa.flags & TR_LAST_LINE) && qEnd + 1 >= p->runCount) return;
    const int32_t room = right - fa.x - contentWidth;
    if (room <= 0) return;
    // The blanks that take part: all of them, the trailing blanks of the
    // last piece excluded.
    int32_t lastLength = 0;
    txtLineContentEnd(store, p, qEnd, &lastLength);
    auto blanksOf = [&](int32_t q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (r.flags & TR_OBJECT) return 0;
      const int32_t n = q == qEnd ? std::min<int32_t>(lastLength, r.length) : r.length;
      int32_t b = 0;
      for (int32_t k = 0; k < n && uint32_t{r.offset} + k < p->length; ++k)
        if (p->text[r.offset + k] == u' ') ++b;
      return b;
    };
    int32_t total = 0;
    for (int32_t q = firstAligned; q <= qEnd; ++q) total += blanksOf(q);
    if (!total) return;
    // A 16.16 position from the first piece's x plus one half: every blank
    // adds the step, every piece its width; each piece starts at the whole
    // part, so the rounding is spread over the line and its end lands on
    // the right limit.
    const int64_t step = (int64_t{room} << 16) / total;
    int64_t pos = (int64_t{fa.x} << 16) + 0x8000;
    for (int32_t q = firstAligned; q <= qEnd; ++q) {
      TEXTRUNSTR& r = p->runs[q];
      const int32_t x = static_cast<int32_t>(pos >> 16);
      r.x = Coord(x);
      pos += step * blanksOf(q);
      pos += int64_t{r.width} << 16;
      r.width = Coord((pos >> 16) - x);
      r.flags |= TR_JUSTIFIED;
    }
  }
}

void txtAlignAllLines(TEXTSTORESTR* store) {
  for (PARAGRAPHSTR* p = store->first; p; p = p->next)
    for (int32_t q = 0; q < p->runCount; ++q)
      if ((p->runs[q].flags & TR_STRETCH_START) && !(p->runs[q].flags & TR_ALIGNED)) txtAlignLine(store, p, q);
}

int32_t txtLocateSelEnd(TEXTSTORESTR* store, PARAGRAPHSTR* p, int32_t first, int32_t last, SELENDSTR* end) {
  if (!store || !p || !end || end->position.paragraph != p || first < 0 || last >= p->runCount || first > last)
    return 0;
  const uint32_t off = end->position.offset;
  // An end already located before this line stays where it was found.
  if (end->state && off < p->runs[first].offset) return 0;
  for (int32_t q = first; q <= last; ++q) {
    const TEXTRUNSTR& r = p->runs[q];
    const uint32_t pieceEnd = uint32_t{r.offset} + (r.length == 0xFFFF ? 0 : r.length);
    const bool lastPiece = q + 1 == p->runCount;
    const uint32_t nextStart = lastPiece ? pieceEnd : p->runs[q + 1].offset;
    const bool endsText = lastPiece && !p->next;
    const bool tabAfter = pieceEnd < p->length && p->text && p->text[pieceEnd] == 9;
    const bool belongs = off < pieceEnd || endsText || (tabAfter && off < nextStart) ||
                         (off == pieceEnd && off < nextStart) || (lastPiece && q == last && off >= pieceEnd);
    if (!belongs) continue;
    if (!(p->runs[first].flags & TR_ALIGNED)) txtAlignLine(store, p, first);
    // A field's value piece stands for the whole field: a position before
    // or inside it stands before the field, never in its code.
    const bool fieldValue = (r.flags & TR_UNIT) && !(r.flags & TR_OBJECT);
    const uint32_t before = fieldValue ? ElementStartAt(p, r.offset) : r.offset;
    const bool atFieldStart = fieldValue && off < pieceEnd;
    const uint32_t inPiece = off > r.offset && !atFieldStart ? off - r.offset : 0;
    int64_t x = r.x;
    if (r.length != 0xFFFF && inPiece >= r.length) {
      // At the end of a paragraph's text the caret stands before the mark.
      x += r.width;
      if (!(r.flags & TR_OBJECT) && HoldsParagraphMark(p, q)) x -= txtParagraphMarkWidth(store->document, r.format);
    } else if (inPiece > 0) x += txtPieceTextWidth(store->document, p, q, static_cast<int32_t>(inPiece), -1);
    const int32_t entry = r.entry & TR_ENTRY_MASK;
    if (store->layout && entry < store->entryCount && x > store->layout[entry].width)
      x = store->layout[entry].width;
    end->state = 1;
    end->position.sequence = p->sequence;
    end->position.line = static_cast<uint16_t>(q);
    end->position.pieceOffset = static_cast<uint16_t>(inPiece);
    if (atFieldStart) end->position.offset = static_cast<uint16_t>(before);
    else if (off < r.offset) end->position.offset = r.offset;
    end->position.format = r.format;
    end->y = r.y;
    end->lineHeight = r.height;
    end->entry = entry;
    end->x = static_cast<int16_t>(x > 0x7FFF ? 0x7FFF : x < -0x8000 ? -0x8000 : x);
    end->goalX = end->x;
    end->goalHeight = 0x7FFF;
    return 1;
  }
  return 0;
}

int32_t txtTableRowExtraHeight(DOCUMENTSTR* document, PARAGRAPHSTR* p, int32_t piece) {
  if (!p || !p->runs || !p->text || piece < 0 || piece >= p->runCount) return 0;
  const uint32_t at = p->runs[piece].offset;
  if (at + TC_OBJECT_UNITS > p->length || p->text[at] != TC_OBJECT) return 0;
  const OBJECTSTR* o = objInlineObject(document, p->text + at);
  if (!o || o->type != OBJ_TABLE) return 0;
  const TABLEGRIDSTR* g = static_cast<const TABLEOBJSTR*>(o)->grid;
  const int32_t row = p->text[at + 2];
  if (!g || !g->rowArray || row >= g->rows) return 0;
  // Option 2: the row keeps the rest of the table with it; option 1: the
  // next row stays with this one.
  if (g->rowArray[row].options & 2) return 0x7FFFFFFF;
  int64_t sum = 0;
  for (int32_t k = row + 1; k < g->rows && (g->rowArray[k - 1].options & 1); ++k) sum += g->rowArray[k].height;
  return static_cast<int32_t>(std::min<int64_t>(sum, 0x7FFFFFFF));
}

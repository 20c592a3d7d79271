// Text drawing: the line records of a layout entry with their fonts and
// colours, justified pieces, optional hyphens, paragraph marks, tab
// leaders, list bullets, inline objects and the band that marks text which
// did not fit; bordered and shaded paragraph groups and column rules.
//
// Line coordinates are relative to the entry's rectangle; the context is
// mapped so that they draw in place (viewSetupPageDC, objDrawTextFrame).
#include <algorithm>
#include <climits>
#include <vector>

#include "canvas/bulletshape.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "text/charfmt.h"
#include "text/layout.h"

namespace {

constexpr COLORREF kOverflowRed = 0x0000FF;

HBRUSH OverflowBrush() {
  static HBRUSH brush = gxCreateSolidBrush(kOverflowRed);
  return brush;
}

bool LastOfStretch(const PARAGRAPHSTR* p, int32_t q) {
  return q + 1 >= p->runCount || (p->runs[q + 1].flags & TR_STRETCH_START);
}

int32_t RunEntry(const TEXTRUNSTR& r) { return r.entry & TR_ENTRY_MASK; }
int32_t RunColumn(const TEXTRUNSTR& r) { return r.entry >> TR_COLUMN_SHIFT; }
bool Overflow(const TEXTRUNSTR& r) { return (static_cast<uint16_t>(r.ascent) & TR_OVERFLOW) != 0; }
int32_t Ascent(const TEXTRUNSTR& r) { return static_cast<uint16_t>(r.ascent) & 0x7FFF; }

const PARAFMTSTR* ParaFormat(DOCUMENTSTR* d, const PARAGRAPHSTR* p) { return txtParaFormat(d, p->paraFormat); }

const BULLETSTR* BulletOf(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  const PARAFMTSTR* f = ParaFormat(d, p);
  if (!f || f->bullet == 0 || f->bullet >= d->bullets.count || !d->bullets.entries) return nullptr;
  return &d->bullets.entries[f->bullet];
}

const TABLISTSTR* TabsOf(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  const PARAFMTSTR* f = ParaFormat(d, p);
  if (!f || f->tabList >= d->tabLists.count || !d->tabLists.entries) return nullptr;
  return &d->tabLists.entries[f->tabList];
}

const SECTIONFMTSTR* SectionOf(DOCUMENTSTR* d, int32_t index) {
  if (index < 0 || index >= d->sectionFormats.count || !d->sectionFormats.entries) return nullptr;
  return &d->sectionFormats.entries[index];
}

// The entry's inner area, relative to its rectangle.
struct Area {
  int32_t left, top, right, bottom;
};

// The clip of the entry being drawn: the context, the level saved before
// the entry's clip was set, that clip, and whether a paragraph box may
// reach past it (entries of the main flow and of frames that do not cut
// their text to the content rectangle).
struct EntryClip {
  HDC dc = nullptr;
  int32_t level = 0;
  RECT clip{};
  bool widen = false;
};
thread_local EntryClip g_entryClip;

// A frame's store whose text is cut to the frame's content rectangle
// (width fit mode 4) or spread over its height (vertical alignment 3):
// its paragraph boxes stay inside that clip too.
bool ClipsToContent(const TEXTSTORESTR* store) {
  if ((store->flags & TS_KIND) != TS_KIND_FRAME || !store->owner) return false;
  const auto* frame = static_cast<const TEXTFRAMESTR*>(store->owner);
  if (frame->type != OBJ_TEXTFRAME || frame->store != store) return false;
  return (frame->widthMode & 7) == 4 || ((store->flags & TS_VALIGN) >> 11) == 3;
}
Area AreaOf(const LAYOUTENTRYSTR& e) {
  Area a{e.marginLeft, e.marginTop, e.width - e.marginRight, (e.bottom - e.top) - e.marginBottom};
  if (a.right <= a.left) a.right = a.left + 1;
  if (a.bottom < a.top) a.bottom = a.top;
  return a;
}

// Left and right edges of a column of the entry's section; the whole
// inner area with one column.
struct Span {
  int32_t left, right;
};
Span ColumnSpan(DOCUMENTSTR* d, const LAYOUTENTRYSTR& e, int32_t section, int32_t column) {
  const Area a = AreaOf(e);
  const SECTIONFMTSTR* s = SectionOf(d, section);
  const int32_t count = s && s->columns > 1 && s->columns < 100 ? s->columns : 1;
  if (count <= 1) return Span{a.left, a.right};
  int32_t gap = s->gap;
  const int32_t w = txtColumnWidth(a.right - a.left, count, &gap);
  const int32_t left = a.left + std::clamp(column, 0, count - 1) * (w + gap);
  return Span{left, std::min(left + w, a.right)};
}

// Left edge of a column of the entry's section.
int32_t ColumnLeft(DOCUMENTSTR* d, const LAYOUTENTRYSTR& e, int32_t section, int32_t column) {
  return column <= 0 ? AreaOf(e).left : ColumnSpan(d, e, section, column).left;
}

// Selects the font of a character format into dc for drawing and returns
// its metrics; false when the format has no font.
bool SelectFont(DOCUMENTSTR* d, int32_t format, HDC dc, bool arial, GXTEXTMETRIC* tm) {
  if (!txtSelectScreenFont(d, format, dc, arial)) return false;
  return gxGetTextMetric(dc, tm) != 0;
}

int32_t Width(HDC dc, GXCHAR u) {
  const int32_t w = gxGetCharWidth(dc, nullptr, u);
  return w < 0 ? 0 : w;
}

// Device-pixel conversions of sizes.
int32_t ToPxX(HDC dc, int32_t v) { return std::max(1, std::abs(gxLdxToDdx(dc, v))); }
int32_t ToPxY(HDC dc, int32_t v) { return std::max(1, std::abs(gxLdyToDdy(dc, v))); }

void DrawBullet(DOCUMENTSTR* d, HDC dc, const PARAGRAPHSTR* p, const TEXTRUNSTR& r, int32_t print) {
  const BULLETSTR* b = BulletOf(d, p);
  if (!b) return;
  const int32_t size = static_cast<int16_t>(b->value2);
  const int32_t xo = static_cast<int16_t>(b->value4), yo = static_cast<int16_t>(b->value6);
  const int32_t colour = static_cast<int16_t>(b->color);
  const int32_t x = r.x - xo, y = r.y - yo;
  if (b->kind == OBJ_BULLET_DOT || b->kind == OBJ_BULLET_DIAMOND) {
    const int32_t w = ToPxX(dc, std::max(0, size)), h = ToPxY(dc, std::max(0, size));
    objDrawBulletShape(d, dc, b->kind, w, h, x, y, y + r.height, colour, print);
    return;
  }
  if (b->kind == 4) {
    GXTEXTMETRIC tm{};
    if (!SelectFont(d, b->charFormat, dc, false, &tm)) return;
    gxSetTextColor(dc, objGetColorValue(d, colour, print));
    const GXCHAR ch = static_cast<GXCHAR>(b->value10);
    gxExtTextOut(dc, x, r.y + Ascent(r) - yo, 0, nullptr, &ch, 1, nullptr);
  }
}

// The leader of a piece that ends at a tab: a rule or a row of characters
// on a grid of their width, so that leaders of successive lines line up.
void DrawLeader(DOCUMENTSTR* d, TEXTSTORESTR* store, HDC dc, PARAGRAPHSTR* p, int32_t q, int32_t print) {
  const TEXTRUNSTR& r = p->runs[q];
  const LAYOUTENTRYSTR& e = store->layout[RunEntry(r)];
  const int32_t origin = ColumnLeft(d, e, p->sectionFormat, RunColumn(r));
  int32_t kind = 0, leader = 0;
  txtNextTabStop(d, TabsOf(d, p), r.x + r.width - 1, origin, 0, &kind, &leader);
  if (!leader) return;
  GXTEXTMETRIC tm{};
  if (!SelectFont(d, r.format, dc, false, &tm)) return;
  // The piece's text runs up to the tab unit that ends it.
  int32_t textWidth = 0;
  for (int32_t k = 0; k < r.length; ++k) {
    const GXCHAR u = p->text[r.offset + k];
    if (u == TC_TAB) break;
    if (u >= 32) textWidth += Width(dc, u);
  }
  const int32_t start = r.x + textWidth, end = r.x + r.width, base = r.y + Ascent(r);
  if (end <= start) return;
  const CHARFMTSTR* f = (r.format < d->charFormats.count) ? &d->charFormats.entries[r.format] : nullptr;
  const int32_t colour = f ? f->color : 0;
  if (leader == 1) {
    const int32_t thick = std::max(objMin1Px(dc, r.height * 3 / 100, 0), 1);
    RECT rc{start, base - thick, end, base};
    POINT pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    gxLPtoDP(dc, pts, 2);
    gxDPtoLP(dc, pts, 2);
    rc = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    if (rc.bottom <= rc.top) rc.top = rc.bottom - objMin1Px(dc, 1, 0);
    gxFillRect(dc, &rc, objGetSolidBrush(d, colour, print));
    return;
  }
  GXCHAR ch = leader == 2 ? u'-' : u'.';
  if (ch < tm.firstChar || ch >= tm.firstChar + tm.charCount) ch = static_cast<GXCHAR>(tm.firstChar + tm.defaultChar);
  const int32_t w = Width(dc, ch);
  if (w <= 0) return;
  const int32_t gridStart = ((start + w - 1) / w) * w;
  const int32_t gridEnd = (end / w) * w;
  if (gridStart >= gridEnd) return;
  const int32_t n = (gridEnd - gridStart) / w;
  std::vector<GXCHAR> row;
  try {
    row.assign(static_cast<size_t>(n), ch);
  } catch (...) {
    return;
  }
  objSetTextColour(d, dc, colour, print);
  gxExtTextOut(dc, gridStart, base, 0, nullptr, row.data(), n, nullptr);
}

// The anchor mark of an object floating beside the text: an 8 by 8 anchor
// (rows from the top, bit 7 leftmost) scaled to a square of the given side.
constexpr uint8_t kAnchorMask[8] = {0x18, 0x24, 0x18, 0x7E, 0x18, 0x99, 0x5A, 0x3C};

void DrawAnchorMark(DOCUMENTSTR* d, HDC dc, int32_t left, int32_t bottom, int32_t side, int32_t print) {
  if (side <= 0) return;
  HBRUSH ink = objGetSolidBrush(d, 0, print);
  const int32_t top = bottom - side;
  for (int32_t row = 0; row < 8; ++row) {
    for (int32_t col = 0; col < 8; ++col) {
      if (!(kAnchorMask[row] & (0x80 >> col))) continue;
      RECT cell{left + col * side / 8, top + row * side / 8, left + (col + 1) * side / 8, top + (row + 1) * side / 8};
      if (cell.right > cell.left && cell.bottom > cell.top) gxFillRect(dc, &cell, ink);
    }
  }
}

void DrawInline(DOCUMENTSTR* d, VIEWSTR* view, HDC dc, PARAGRAPHSTR* p, const TEXTRUNSTR& r, int32_t owner,
                DRAWFLAGS flags) {
  if (r.offset + TC_OBJECT_UNITS > p->length) return;
  const GXCHAR* element = p->text + r.offset;
  OBJECTSTR* o = objInlineObject(d, element);
  if (!o || o == reinterpret_cast<OBJECTSTR*>(p)) return;
  if ((o->options & 0x0F) == 15) {
    // A floating object is drawn with the entry's floating objects; its
    // piece only marks the anchor (a piece as wide as the mark while field
    // and object marks are shown, else empty).
    DrawAnchorMark(d, dc, r.x, r.y + Ascent(r), r.width, (flags & DF_PRINT) ? 1 : 0);
    return;
  }
  // A table's element names the row this line shows.
  const int32_t row = o->type == OBJ_TABLE ? static_cast<int32_t>(element[2]) : -1;
  // In newspaper columns the object stays within its stretch, so that it
  // cannot spill into the next column; downwards it is not limited (line
  // coordinates are 16-bit, so 0x10000 lies below any of them).
  const SECTIONFMTSTR* s = SectionOf(d, p->sectionFormat);
  const RECT clip{r.left, 0, r.right, 0x10000};
  viewDrawObject(d, view, o, owner, dc, flags | DF_TEXTSEL, row, s && s->columns > 1 ? &clip : nullptr);
}

}  // namespace

void txtJustifyLine(PARAGRAPHSTR* p, int32_t first, int32_t further, int32_t used, int32_t lastLength) {
  if (!p || first < 0 || first + further >= p->runCount) return;
  TEXTRUNSTR& head = p->runs[first];
  const int32_t extra = head.right - head.x - used;
  if (extra <= 0) return;
  int32_t spaces = 0;
  for (int32_t q = first; q <= first + further; ++q) {
    const TEXTRUNSTR& r = p->runs[q];
    const int32_t n = q == first + further ? std::min<int32_t>(lastLength, r.length) : r.length;
    for (int32_t k = 0; k < n && r.offset + k < p->length; ++k)
      if (p->text[r.offset + k] == u' ') ++spaces;
  }
  if (!spaces) return;
  const int64_t step = (int64_t{extra} << 16) / spaces;
  int64_t pos = (int64_t{head.x} << 16) + 0x8000;
  for (int32_t q = first; q <= first + further; ++q) {
    TEXTRUNSTR& r = p->runs[q];
    const int32_t n = q == first + further ? std::min<int32_t>(lastLength, r.length) : r.length;
    const int32_t x = static_cast<int32_t>(pos >> 16);
    r.x = static_cast<int16_t>(x);
    for (int32_t k = 0; k < n && r.offset + k < p->length; ++k)
      if (p->text[r.offset + k] == u' ') pos += step;
    pos += int64_t{r.width} << 16;
    r.width = static_cast<int16_t>((pos >> 16) - x);
    r.flags |= TR_JUSTIFIED;
  }
}

int32_t viewGetEntryClipRect(TEXTSTORESTR* store, RECT* rect, int32_t entry, int32_t useWidth) {
  if (!rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  if (!store || entry < 0 || entry >= store->entryCount || !store->layout) return 0;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const Area a = AreaOf(e);
  *rect = RECT{0, 0, useWidth ? e.width : a.right, e.bottom - e.top};
  // A frame whose text is clipped to its content (horizontal fit mode 4)
  // or spread over its height (vertical alignment 3) clips to the content
  // rectangle, turned with the frame and taken into the entry's area.
  if ((store->flags & TS_KIND) != TS_KIND_FRAME || !store->owner) return 0;
  auto* frame = static_cast<TEXTFRAMESTR*>(store->owner);
  if (frame->type != OBJ_TEXTFRAME || frame->store != store) return 0;
  const bool clipped = (frame->widthMode & 7) == 4;
  const bool spread = ((store->flags & TS_VALIGN) >> 11) == 3;
  if (!clipped && !spread) return 0;
  RECT c;
  objGetRect(frame, &c, 2);
  const int32_t w = c.right - c.left, h = c.bottom - c.top;
  switch (((objGetRotation(frame) / 9000) % 4 + 4) % 4) {
    case 1: c = RECT{c.left + w, c.top, c.left + w + h, c.top + w}; break;
    case 2: c = RECT{c.left + w, c.top + h, c.left + 2 * w, c.top + 2 * h}; break;
    case 3: c = RECT{c.left, c.top + h, c.left + h, c.top + h + w}; break;
    default: break;
  }
  *rect = RECT{c.left - e.left, c.top - e.top, c.right - e.left, c.bottom - e.top};
  return clipped ? 1 : 0;
}

void txtDrawLine(TEXTSTORESTR* store, VIEWSTR* view, int32_t owner, HDC dc, PARAGRAPHSTR* p, int32_t q,
                 int32_t mark, DRAWFLAGS flags) {
  DOCUMENTSTR* d = store->document;
  if (!p || q < 0 || q >= p->runCount) return;
  const TEXTRUNSTR r = p->runs[q];
  const int32_t print = (flags & DF_PRINT) ? 1 : 0;
  if (r.flags & TR_BULLET_LINE) DrawBullet(d, dc, p, r, print);
  if (r.flags & TR_OBJECT) {
    DrawInline(d, view, dc, p, r, owner, flags);
    return;
  }
  if (r.offset > p->length) return;
  GXTEXTMETRIC tm{};
  if (!SelectFont(d, r.format, dc, false, &tm)) return;
  const int32_t ascent = Ascent(r);
  const int32_t baseline = r.y + ascent - txtBaselineShift(d, r.format);
  int32_t length = std::min<int32_t>(r.length, p->length - r.offset);
  int32_t right = r.x + r.width;
  uint32_t options = 0x1000;
  const bool last = LastOfStretch(p, q);
  // Control units (tabs, breaks, format codes) are not text: the piece's
  // visible text ends at the first of them.
  for (int32_t k = 0; k < length; ++k) {
    if (p->text[r.offset + k] < 32 && p->text[r.offset + k] != TC_HYPHEN) {
      length = k;
      break;
    }
  }
  if (r.flags & TR_JUSTIFIED) {
    int32_t width = r.width;
    if (last) {
      while (length > 0 && p->text[r.offset + length - 1] == u' ') {
        width -= Width(dc, u' ');
        --length;
      }
    }
    right = r.x + width;
    options |= 0x4000;
  } else if (last) {
    while (length > 0 && p->text[r.offset + length - 1] == u' ') --length;
  } else {
    options |= 0x8000;
  }
  const CHARFMTSTR* f = r.format < d->charFormats.count ? &d->charFormats.entries[r.format] : nullptr;
  objSetTextColour(d, dc, f ? f->color : 0, print);
  // The text with an optional hyphen shown as "-" (a copy: the stored text
  // stays as it is).
  std::vector<GXCHAR> text(p->text + r.offset, p->text + r.offset + length);
  for (auto& u : text)
    if (u == TC_HYPHEN) u = u' ';
  if (r.flags & TR_HYPHEN_END) text.push_back(u'-');
  RECT rc{r.x, r.height, right, r.y + ascent};
  if (!gxExtTextOut(dc, r.x, baseline, options, &rc, text.data(), static_cast<int32_t>(text.size()), nullptr)) return;
  if (mark) {
    GXTEXTMETRIC mt{};
    if (SelectFont(d, r.format, dc, true, &mt)) {
      const GXCHAR pilcrow = 0xB6;
      if (!gxExtTextOut(dc, r.x + r.width - Width(dc, pilcrow), baseline, 0, nullptr, &pilcrow, 1, nullptr)) return;
    }
  }
  if (r.flags & TR_LEADER_TAB) DrawLeader(d, store, dc, p, q, print);
}

int32_t txtDrawLayoutEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t owner, int32_t entryIndex, HDC dc,
                           int32_t wrap, OBJECTSTR* frame, DRAWFLAGS flags) {
  if (!store || !store->layout || entryIndex < 0 || entryIndex >= store->entryCount || !dc) return PAINT_DONE;
  DOCUMENTSTR* d = store->document;
  LAYOUTENTRYSTR& e = store->layout[entryIndex];
  const int32_t print = (flags & DF_PRINT) ? 1 : 0;
  RECT clipBox{};
  gxGetClipBox(dc, &clipBox);
  // Where layout stops: an unfinished store is drawn up to its resume point.
  const PARAGRAPHSTR* stopPara = nullptr;
  int32_t stopLine = 0;
  if (store->formatState > 2 && store->resume.paragraph) {
    stopPara = store->resume.paragraph;
    stopLine = store->resume.line;
  }
  const int32_t level = gxSaveDC(dc);
  gxSetTextAlign(dc, 24);  // text is placed by its baseline
  // The whole entry: borders of paragraph groups reach into the margins.
  RECT clip;
  viewGetEntryClipRect(store, &clip, entryIndex, 1);
  gxIntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  // Objects drawn inside the entry draw entries of their own: the outer
  // entry's clip comes back when this one is done.
  const EntryClip outerClip = g_entryClip;
  struct Restore {
    const EntryClip& saved;
    ~Restore() { g_entryClip = saved; }
  } restoreClip{outerClip};
  const int32_t kind = store->flags & TS_KIND;
  g_entryClip = EntryClip{dc, level, clip,
                          kind == TS_KIND_MAIN || (kind == TS_KIND_FRAME && !ClipsToContent(store))};
  int32_t result = PAINT_DONE;
  // Floating objects placed from the entry's text first.
  if (e.floating) {
    const DRAWFLAGS passes[3] = {flags | DF_SECOND_LAYER, flags, flags | DF_SECOND_LAYER | DF_UPPER_LAYER};
    for (DRAWFLAGS pass : passes) {
      result = viewDrawObjectList(d, view, e.floating, entryIndex, dc, pass);
      if (result) break;
    }
  }
  // The text selection of the main flow on screen: its two ends ordered
  // by paragraph sequence, then offset.
  struct End {
    int32_t sequence, line, offset;
  };
  bool selecting = false;
  End selStart{}, selEnd{};
  if (!print && (flags & DF_TEXTSEL) && view && view->selectionMode == 1 && view->caretAllowed &&
      store == d->mainText && view->editStore == store && owner == view->currentPage) {
    // The view's two selection ends, by their paragraphs' numbers now.
    auto endOf = [&](int32_t which) {
      const TEXTPOSSTR& pos = view->selEnds[which].position;
      return End{pos.paragraph ? static_cast<int32_t>(pos.paragraph->sequence) : -1, pos.line, pos.offset};
    };
    End a = endOf(SELEND_CARET);
    End b = endOf(SELEND_ANCHOR);
    if (b.sequence < a.sequence || (b.sequence == a.sequence && b.offset < a.offset)) std::swap(a, b);
    selStart = a;
    selEnd = b;
    selecting = !(a.sequence == b.sequence && a.offset == b.offset);
  }
  auto invert = [&](PARAGRAPHSTR* p, int32_t q) {
    const TEXTRUNSTR& r = p->runs[q];
    const int32_t seq = p->sequence;
    if (seq < selStart.sequence || seq > selEnd.sequence) return;
    if (seq == selStart.sequence && q < selStart.line) return;
    if (seq == selEnd.sequence && q > selEnd.line) return;
    int32_t l = r.x, rr = r.x + r.width;
    auto xAt = [&](int32_t offset) {
      const int32_t n = std::clamp<int32_t>(offset - r.offset, 0, r.length);
      return r.x + txtPieceTextWidth(d, p, q, n, -1);
    };
    if (seq == selStart.sequence && q == selStart.line) l = xAt(selStart.offset);
    if (seq == selEnd.sequence && q == selEnd.line) rr = xAt(selEnd.offset);
    if (rr <= l) return;
    RECT box{l, r.top, rr, r.top + r.advance};
    gxInvertRect(dc, &box);
  };
  const SECTIONFMTSTR* lastSection = nullptr;
  int32_t prevColumn = 0;
  PARAGRAPHSTR* p = e.paragraph;
  int32_t q = e.line;
  const bool showMarks = !print && view && (view->optionFlags & 1);
  for (; p && result == PAINT_DONE; p = p->next, q = 0) {
    if (!p->next || !p->runs || p->runCount == 0) break;  // the end paragraph is never drawn
    if (p == stopPara && q >= stopLine) break;
    bool ended = false;
    for (; q < p->runCount; ++q) {
      if (p == stopPara && q >= stopLine) {
        ended = true;
        break;
      }
      TEXTRUNSTR& r = p->runs[q];
      const int32_t column = RunColumn(r);
      if (column > prevColumn && RunEntry(r) == entryIndex) {
        if (txtDrawColumnRule(view, dc, d, &e, owner >= 0 && (store->flags & TS_KIND) == TS_KIND_MAIN ? objPageRecord(d, owner) : nullptr,
                              frame, p->sectionFormat, p, q, print) == PAINT_FAILED) {
          result = PAINT_FAILED;
          break;
        }
      }
      prevColumn = column;
      if (RunEntry(r) != entryIndex) {
        ended = true;
        break;
      }
      if (r.flags & TR_BORDER_TOP) {
        if (txtDrawParagraphBorders(view, dc, store, p, q, entryIndex, &e, wrap, frame, print) == PAINT_FAILED) {
          result = PAINT_FAILED;
          break;
        }
      }
      if (Overflow(r)) {
        if (!print) {
          // Only when text remains from here on.
          bool text = false;
          for (const PARAGRAPHSTR* t = p; t && t->next && !text; t = t->next) text = t->length > 0;
          if (text) {
            const int32_t px3 = std::abs(gxDdyToLdy(dc, 3));
            const int32_t top = std::min<int32_t>(r.y, clipBox.bottom - px3);
            RECT band{r.left, top, r.right, std::max<int32_t>(r.y + r.height, top + px3)};
            gxFillRect(dc, &band, OverflowBrush());
          }
        }
        ended = true;
        break;
      }
      const SECTIONFMTSTR* s = SectionOf(d, p->sectionFormat);
      lastSection = s;
      const int32_t columns = s && s->columns > 1 ? s->columns : 1;
      if (column >= columns - 1 && r.top > clipBox.bottom && !(r.flags & TR_BULLET_LINE)) {
        ended = true;
        break;
      }
      if (!(r.flags & TR_ALIGNED)) txtAlignLine(store, p, q);
      const int32_t bottom = std::max(r.top + r.advance, r.y + r.height);
      if (bottom >= clipBox.top) {
        const bool lastRecord = q + 1 == p->runCount;
        txtDrawLine(store, view, owner, dc, p, q, lastRecord && showMarks, flags);
      }
      if (selecting) invert(p, q);
    }
    if (ended) break;
  }
  (void)lastSection;
  gxRestoreDC(dc, -1);
  txtReleaseDCFonts(dc);
  return result;
}

int32_t viewSelectionEndPosition(const VIEWSTR* view, TEXTSTORESTR* store, int32_t which, TEXTPOSSTR* out) {
  if (!view || !store || !out || (which != SELEND_CARET && which != SELEND_ANCHOR)) return 0;
  const TEXTPOSSTR& end = view->selEnds[which].position;
  const int32_t line = end.line, offset = end.offset;
  if (!end.paragraph) return 0;
  // The end's paragraph must be one of the store's; the chain is walked
  // with a guard: a damaged store ends the search.
  int32_t guard = 0;
  for (PARAGRAPHSTR* p = store->first; p && guard < 0x10000; p = p->next, ++guard) {
    if (p != end.paragraph) continue;
    if (!p->runs || line >= p->runCount) return 0;
    const TEXTRUNSTR& r = p->runs[line];
    const int32_t at = std::min<int32_t>(offset, p->length);
    *out = TEXTPOSSTR{};
    out->paragraph = p;
    out->sequence = p->sequence;
    out->offset = static_cast<uint16_t>(at);
    out->format = r.format;
    out->line = static_cast<uint16_t>(line);
    out->pieceOffset = static_cast<uint16_t>(std::clamp<int32_t>(at - r.offset, 0, r.length));
    return 1;
  }
  return 0;
}

void viewInvertEntryTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR*, int32_t entry, const TEXTPOSSTR* a,
                         const TEXTPOSSTR* b) {
  if (!dc || !store || !a || !b || !a->paragraph || !b->paragraph || entry < 0) return;
  // Order the ends by paragraph sequence, then offset.
  const TEXTPOSSTR* s = a;
  const TEXTPOSSTR* t = b;
  if (b->sequence < a->sequence || (b->sequence == a->sequence && b->offset < a->offset)) std::swap(s, t);
  RECT clip;
  viewGetEntryClipRect(store, &clip, entry, 0);
  for (PARAGRAPHSTR* p = s->paragraph; p; p = p->next) {
    const int32_t first = p == s->paragraph ? s->line : 0;
    const int32_t last = p == t->paragraph ? t->line : p->runCount - 1;
    for (int32_t q = first; q <= last && q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (Overflow(r)) return;
      if (RunEntry(r) != entry) continue;
      int32_t l = r.x, rr = r.x + r.width;
      if (p == s->paragraph && q == s->line)
        l = r.x + txtPieceTextWidth(store->document, p, q, s->pieceOffset, -1);
      if (p == t->paragraph && q == t->line)
        rr = r.x + txtPieceTextWidth(store->document, p, q, t->pieceOffset, -1);
      RECT box{std::max<int32_t>(l, clip.left), std::max<int32_t>(r.top, clip.top),
               std::min<int32_t>(rr, clip.right), std::min<int32_t>(r.top + r.advance, clip.bottom)};
      if (box.right > box.left && box.bottom > box.top) gxInvertRect(dc, &box);
    }
    if (p == t->paragraph) return;
  }
}

// ---------------------------------------------------------------------------
// Paragraph borders, column rules and the objects text wraps around

int32_t txtExcludeWrapObjects(VIEWSTR* view, HDC dc, LAYOUTENTRYSTR* entry, PAGESTR* page, OBJECTSTR* frame) {
  if (!page || !entry) return 0;
  int32_t saved = 0;
  POINT org{};
  gxGetWindowOrg(dc, &org);
  for (OBJECTSTR* o = page->firstObject; o; o = o->next) {
    if (o == frame || (o->flags & OF_WRAP_MASK) == 0) continue;
    if (view && view->design >= 0 && (o->design != view->design || o->block != view->block)) continue;
    if (!saved) {
      if (!gxSaveDC(dc)) return -1;
      saved = 1;
    }
    // Object rectangles are page coordinates; the context draws the entry's.
    const int32_t dx = entry->left, dy = entry->top;
    if ((o->flags & OF_WRAP_MASK) == 1) {
      const Area a = AreaOf(*entry);
      gxExcludeClipRect(dc, 0, o->y - dy, a.right, o->y + o->height - dy);
    } else {
      gxExcludeClipRect(dc, o->x - dx, o->y - dy, o->x + o->width - dx, o->y + o->height - dy);
    }
  }
  return saved;
}

int32_t txtDrawColumnRule(VIEWSTR* view, HDC dc, DOCUMENTSTR* d, LAYOUTENTRYSTR* e, PAGESTR* page, OBJECTSTR* frame,
                          int32_t section, PARAGRAPHSTR* p, int32_t line, int32_t print) {
  const SECTIONFMTSTR* s = SectionOf(d, section);
  if (!s || !e || !p || line < 0 || line >= p->runCount) return PAINT_DONE;
  const BORDERLINESTR& rule = s->separator;
  if (rule.kind != 1 && rule.kind != 2) return PAINT_DONE;
  if (s->columns <= 1) return PAINT_DONE;
  const Area a = AreaOf(*e);
  const int32_t column = RunColumn(p->runs[line]);
  int32_t gap = s->gap;
  const int32_t w = txtColumnWidth(a.right - a.left, s->columns, &gap);
  const int32_t total = objBorderWidth(&rule);
  const int32_t x = a.left + (gap + w) * column - (total + gap) / 2;
  const bool startsHere = (s->flags & SECT_BALANCED) && section == e->sectionFormat;
  int32_t top = section == e->firstSection ? a.top : s->setTop;
  int32_t length = startsHere ? (e->bottom - e->top) : s->height;
  if (length == SECT_PAGE_HEIGHT || length <= 0) length = a.bottom - top;
  length = std::min(length, a.bottom - top);
  if (length <= 0) return PAINT_DONE;
  const int32_t cut = page ? txtExcludeWrapObjects(view, dc, e, page, frame) : 0;
  if (cut < 0) return PAINT_FAILED;
  objDrawVLine(dc, x, top, top + length, &rule, nullptr, nullptr, nullptr, nullptr, 0,
               objGetSolidBrush(d, rule.color, print));
  if (cut) gxRestoreDC(dc, -1);
  return PAINT_DONE;
}

namespace {

// One box of a bordered paragraph group with its widened sides, shade and
// the lines between its paragraphs.
void DrawParagraphBox(DOCUMENTSTR* d, HDC dc, const BORDERSTR& spec, RECT box, const std::vector<int32_t>& gaps,
                      int32_t print, VIEWSTR* view, LAYOUTENTRYSTR* e, int32_t wrap, OBJECTSTR* frame,
                      int32_t owner, TEXTSTORESTR* store) {
  const BORDERLINESTR& top = spec.sides[0];
  const BORDERLINESTR& bottom = spec.sides[1];
  const BORDERLINESTR& left = spec.sides[2];
  const BORDERLINESTR& right = spec.sides[3];
  auto dist = [&](int i) { return spec.distances[i] == 0x8000 ? 0 : static_cast<int32_t>(spec.distances[i]); };
  if (left.kind) box.left -= objBorderWidth(&left) + dist(0);
  if (top.kind) box.top -= objBorderWidth(&top) + dist(1);
  if (right.kind) box.right += objBorderWidth(&right) + dist(2);
  if (bottom.kind) box.bottom += objBorderWidth(&bottom) + dist(3);
  // The box grows past the text area by its lines and distances, beyond
  // the entry's clip: it is drawn in the clip the entry was given, cut to
  // the entry grown by the box, and the entry's clip is set again after.
  EntryClip& ec = g_entryClip;
  const bool widen = ec.dc == dc && ec.widen && ec.level > 0;
  if (widen) {
    gxRestoreDC(dc, ec.level);
    ec.level = gxSaveDC(dc);
    gxIntersectClipRect(dc, std::min(ec.clip.left, box.left), std::min(ec.clip.top, box.top),
                        std::max(ec.clip.right, box.right), std::max(ec.clip.bottom, box.bottom));
  }
  int32_t cut = 0;
  if (wrap) {
    PAGESTR* page = (store->flags & TS_KIND) == TS_KIND_MAIN ? objPageRecord(d, owner)
                                                             : (frame ? objPageRecord(d, frame->page) : nullptr);
    cut = txtExcludeWrapObjects(view, dc, e, page, frame);
    if (cut < 0) cut = 0;
  }
  objDrawBox(d, dc, box.left, box.top, box.right, box.bottom, spec.sides, &spec.shade, print);
  const BORDERLINESTR& between = spec.outline;
  if (between.kind == 1 || between.kind == 2) {
    HBRUSH brush = objGetSolidBrush(d, between.color, print);
    for (int32_t y : gaps) {
      objDrawHLine(dc, box.left, box.right, y + objBorderWidth(&between), &between, &left, &left, &right, &right,
                   0x01 | 0x08 | 0x10, brush);
    }
  }
  if (cut) gxRestoreDC(dc, -1);
  if (widen) {
    gxRestoreDC(dc, ec.level);
    ec.level = gxSaveDC(dc);
    gxSetTextAlign(dc, 24);
    gxIntersectClipRect(dc, ec.clip.left, ec.clip.top, ec.clip.right, ec.clip.bottom);
    // The restore took the fonts selected since out of the context.
    txtReleaseDCFonts(dc);
  }
}

}  // namespace

int32_t txtDrawParagraphBorders(VIEWSTR* view, HDC dc, TEXTSTORESTR* store, PARAGRAPHSTR* p, int32_t line,
                                int32_t entryIndex, LAYOUTENTRYSTR* e, int32_t wrap, OBJECTSTR* frame,
                                int32_t print) {
  DOCUMENTSTR* d = store->document;
  const PARAFMTSTR* f = ParaFormat(d, p);
  if (!f || f->border == 0 || f->border >= d->paraBorders.count || !d->paraBorders.entries) return PAINT_DONE;
  const BORDERSTR spec = d->paraBorders.entries[f->border];
  const int32_t mode = spec.shadeChoice;
  if (mode != 2 && mode != 3) return PAINT_DONE;
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  std::vector<int32_t> gaps;
  int32_t column = -1;
  auto flush = [&]() {
    if (box.left < box.right && box.top < box.bottom)
      DrawParagraphBox(d, dc, spec, box, gaps, print, view, e, wrap, frame, e->number, store);
    box = RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    gaps.clear();
  };
  int32_t q = line;
  for (PARAGRAPHSTR* para = p; para && para->next; para = para->next, q = 0) {
    const BULLETSTR* bullet = BulletOf(d, para);
    const int32_t indent = bullet ? static_cast<int16_t>(bullet->value4) : 0;
    bool stop = false;
    for (; q < para->runCount; ++q) {
      const TEXTRUNSTR& r = para->runs[q];
      if (RunEntry(r) != entryIndex || Overflow(r)) {
        stop = true;
        break;
      }
      if (column >= 0 && RunColumn(r) != column) flush();
      column = RunColumn(r);
      box.top = std::min<int32_t>(box.top, r.y);
      box.bottom = std::max<int32_t>(box.bottom, r.y + r.height);
      // Each box keeps to the column its lines stand in: in two columns
      // the gap between them stays clear.
      const Span area = ColumnSpan(d, *e, para->sectionFormat, column);
      if (mode == 2) {
        box.left = std::min<int32_t>(box.left, area.left - indent);
        box.right = std::max<int32_t>(box.right, area.right);
      } else {
        box.left = std::min<int32_t>(box.left, r.x - indent);
        const int32_t end = std::min(txtLineContentEnd(store, para, q, nullptr), area.right);
        box.right = std::max<int32_t>(box.right, end);
      }
    }
    if (stop || para->runCount == 0) break;
    if (para->runs[para->runCount - 1].flags & TR_BORDER_BOTTOM) break;
    if (spec.outline.kind == 1 || spec.outline.kind == 2) {
      const int32_t dBottom = spec.distances[3] == 0x8000 ? 0 : spec.distances[3];
      try {
        gaps.push_back(box.bottom + dBottom);
      } catch (...) {
        return PAINT_FAILED;
      }
    }
  }
  flush();
  return PAINT_DONE;
}

// Find and replace: the search engine over the stories of a document and
// the replacement of its hits.
#include "text/find.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <iterator>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/masterpages.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "doc/viewselect.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/tablekeys.h"
#include "text/tablestruct.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr uint32_t kFindCaseKey = 2562;  // "FindCase" in the main settings section

TXTFINDSTATE& State() {
  static TXTFINDSTATE state = [] {
    TXTFINDSTATE s{};
    txtResetPatternFormats(&s.find);
    txtResetPatternFormats(&s.replace);
    s.ignoreCase = gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kFindCaseKey), 1) ? 1 : 0;
    s.allObjects = 1;
    return s;
  }();
  return state;
}

// The store where the current search began, with the view it runs on.
// A search that began in a text effect or circular text has that object
// for its start (and no start store).
struct StartStore {
  const VIEWSTR* view;
  TEXTSTORESTR* store;
  const DOCUMENTSTR* document;  // the view's document when it was set
  OBJECTSTR* object;
};
StartStore gStart{};

OBJECTSTR* StartObject(const VIEWSTR* view) { return gStart.view == view ? gStart.object : nullptr; }

// A hit selected in a text effect's or circular text's text (found), or
// where the next search begins in such a text (not found), with what the
// view showed when it was set: it stands while the view still shows that.
struct ObjectSpot {
  const VIEWSTR* view = nullptr;
  const DOCUMENTSTR* document = nullptr;
  TXTOBJECTHIT hit{};
  bool found = false;
  TEXTSTORESTR* store = nullptr;
  int32_t selectionMode = 0;
  OBJECTSTR* current = nullptr;
  PARAGRAPHSTR* caretParagraph = nullptr;
  uint32_t caretOffset = 0;
};
ObjectSpot gSpot;

void ForgetSpotOf(const DOCUMENTSTR* document) {
  if (gSpot.document == document) gSpot = ObjectSpot{};
}

// ---------------------------------------------------------------------------
// Reading a paragraph's text

bool HoldsText(const PARAGRAPHSTR* p) { return p && p->text && p->length > 0; }
bool AnchorsTable(const PARAGRAPHSTR* p) { return p && (p->flags & PF_TABLE); }


enum class Tok { End, Char, Field, Object, Table };

// One thing the walk meets: a character (a paragraph end read as one has
// paraEnd set), a field, an object reference or an inline table.
struct Token {
  Tok kind;
  GXCHAR unit;
  PARAGRAPHSTR* paragraph;
  uint32_t offset;  // where it starts
  uint32_t end;     // one past it (for a paragraph end: 0 in the next paragraph)
  bool paraEnd;
  bool formatOk;    // the running format and the paragraph match the patterns
};

// A forward cursor over a story's text with the running format.
struct Cursor {
  PARAGRAPHSTR* p;
  uint32_t i;
  CHARFMTSTR format;
  bool paraOk;
};

struct Walk {
  DOCUMENTSTR* document;
  const TXTFINDPATTERN* pattern;
  bool useChars;
  bool usePara;
  bool readEnds;     // paragraph ends are read as characters (text search)
  bool crossEnds;    // paragraph ends are crossed as units of no room (format search)
  bool lastPara;     // the story's final paragraph is walked (format search)
};

bool ParaOk(const Walk& w, const PARAGRAPHSTR* p) {
  if (!w.usePara) return true;
  const DOCUMENTSTR* d = w.document;
  if (!d || !d->paraFormats.entries || p->paraFormat >= static_cast<uint32_t>(std::max(d->paraFormats.count, 0)))
    return false;
  return txtParaFormatMatches(w.document, &d->paraFormats.entries[p->paraFormat], &w.pattern->para,
                              w.pattern->extras);
}

void EnterParagraph(const Walk& w, Cursor* c, PARAGRAPHSTR* p) {
  c->p = p;
  c->i = 0;
  if (w.useChars) txtCharStyleBaseFormat(w.document, -1, p->paraFormat, &c->format);
  c->paraOk = ParaOk(w, p);
}

Cursor CursorAt(const Walk& w, PARAGRAPHSTR* p, uint32_t offset) {
  Cursor c{};
  EnterParagraph(w, &c, p);
  c.i = std::min<uint32_t>(offset, p->length);
  if (w.useChars && c.i > 0) {
    const int32_t f = txtFormatAtOffset(w.document, p, c.i);
    if (f >= 0 && f < w.document->charFormats.count) c.format = w.document->charFormats.entries[f];
  }
  return c;
}

bool FormatOk(const Walk& w, const Cursor& c) {
  return c.paraOk && (!w.useChars || txtCharFormatMatches(&w.pattern->chars, &c.format));
}

// The next token from the cursor, which moves past it; End at the end of
// the walk.
Token Next(const Walk& w, Cursor* c) {
  Token t{};
  for (;;) {
    PARAGRAPHSTR* p = c->p;
    if (!p) return t;
    const bool walkable = p->next || w.lastPara;
    if (!walkable) return t;
    if (c->i < p->length && p->text && p->text[c->i] != TC_END) {
      GXCHAR* u = p->text + c->i;
      // A plain character is one unit long.
      const uint32_t n = *u > TC_FIELD ? 1 : txtElementLength(p->text, c->i, p->length);
      switch (*u) {
        case TC_FORMAT:
          if (w.useChars) txtApplyFormatCode(w.document, p, u, &c->format);
          c->i += n;
          continue;
        case TC_HYPHEN:
          c->i += n;
          continue;
        default:
          break;
      }
      t.paragraph = p;
      t.offset = c->i;
      t.end = c->i + n;
      t.unit = *u;
      t.formatOk = FormatOk(w, *c);
      if (*u == TC_FIELD) {
        t.kind = Tok::Field;
      } else if (*u == TC_OBJECT) {
        OBJECTSTR* o = objInlineObject(w.document, u);
        t.kind = o && o->type == OBJ_TABLE ? Tok::Table : Tok::Object;
      } else {
        t.kind = Tok::Char;
      }
      c->i = t.end;
      return t;
    }
    // The paragraph's end.
    PARAGRAPHSTR* next = p->next;
    if (!next) return t;
    if (w.readEnds) {
      // A text search ends in front of the story's final paragraph; the end
      // is read unless a table stands on either side.
      if (!next->next) return t;
      Token e{};
      e.kind = Tok::Char;
      e.paraEnd = true;
      e.paragraph = p;
      e.offset = p->length;
      e.unit = HoldsText(p) && HoldsText(next) ? 13 : 10;
      e.formatOk = FormatOk(w, *c);
      const bool read = !AnchorsTable(p) && !AnchorsTable(next);
      EnterParagraph(w, c, next);
      if (read) return e;
      continue;
    }
    if (!w.crossEnds) return t;
    // A format search crosses the end as a unit of no room: the run goes on
    // when the next paragraph matches.
    EnterParagraph(w, c, next);
    Token e{};
    e.kind = Tok::Char;
    e.paraEnd = true;
    e.paragraph = p;
    e.offset = p->length;
    e.formatOk = c->paraOk;
    return e;
  }
}

// Steps the cursor over the plain characters of its paragraph that cannot
// start a hit (they fold to another unit than the pattern's first). Only
// units of one unit's length that are no control element are stepped
// over: the running format changes at format elements alone, so the walk
// from behind them is the one Next would have made, token by token.
void SkipToFirstUnit(Cursor* c, GXCHAR first, int32_t ignoreCase) {
  const PARAGRAPHSTR* p = c->p;
  if (!p || !p->text) return;
  const GXCHAR* t = p->text;
  uint32_t i = c->i;
  const uint32_t n = p->length;
  // Eight units a step while none of them can stop the walk: a control
  // unit, the first unit itself, its small letter when case is ignored, or
  // a unit above ASCII (whose folding is looked up one at a time).
  typedef uint16_t Units __attribute__((vector_size(16)));
  const GXCHAR small = ignoreCase && first >= u'A' && first <= u'Z' ? static_cast<GXCHAR>(first + 32) : first;
  const uint16_t high = ignoreCase ? 0x80 : 0xFFFF;
  while (n - i >= 8) {
    Units v;
    std::memcpy(&v, t + i, sizeof v);
    const Units stop = (v <= uint16_t{TC_HYPHEN}) | (v == uint16_t{first}) | (v == uint16_t{small}) | (v >= high);
    uint64_t half[2];
    std::memcpy(half, &stop, sizeof half);
    if (half[0] | half[1]) break;
    i += 8;
  }
  if (!ignoreCase) {
    while (i < n && t[i] > TC_HYPHEN && t[i] != first) ++i;
  } else {
    for (; i < n && t[i] > TC_HYPHEN; ++i) {
      const GXCHAR u = t[i];
      const GXCHAR folded = u < 0x80 ? (u >= u'a' && u <= u'z' ? static_cast<GXCHAR>(u - 32) : u)
                                     : txtSearchFold(u, 1);
      if (folded == first) break;
    }
  }
  c->i = i;
}

// The pattern characters read forwards, held where the search runs: a
// Replace All searches once a hit, and a pattern has at most the units of
// its text.
struct PatternUnits {
  GXCHAR units[TXT_FIND_CHARS + 1];
  size_t count = 0;
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  GXCHAR operator[](size_t k) const { return units[k]; }
};

// txtSearchFold with its ASCII part inline.
inline GXCHAR Fold(GXCHAR u, int32_t ignoreCase) {
  if (!ignoreCase || u < 32) return u;
  if (u < 0x80) return u >= u'a' && u <= u'z' ? static_cast<GXCHAR>(u - 32) : u;
  return txtSearchFold(u, ignoreCase);
}

PatternUnits ForwardUnits(const GXCHAR* text, int32_t ignoreCase) {
  PatternUnits out;
  // A text without escapes is its units, folded.
  if (text) {
    size_t k = 0;
    while (k < std::size(out.units) && text[k] && text[k] != u'^') {
      out.units[k] = Fold(text[k], ignoreCase);
      ++k;
    }
    if (k == std::size(out.units) || !text[k]) {
      out.count = k;
      return out;
    }
  }
  GXCHAR ch = 0;
  for (const GXCHAR* s = text; s && out.count < std::size(out.units) && (s = txtNextPatternChar(s, &ch, ignoreCase));)
    out.units[out.count++] = ch;
  return out;
}

std::vector<GXCHAR> BackwardPattern(const GXCHAR* text, int32_t ignoreCase) {
  std::vector<GXCHAR> out;  // last character first
  const int32_t n = gxStrLen(text);
  GXCHAR ch = 0;
  for (const GXCHAR* s = text + n; (s = txtPrevPatternChar(text, s, &ch, ignoreCase));) out.push_back(ch);
  return out;
}

// Layout state of a hit's ends: not laid out while the store has layout
// work pending and the caret was not located when the search began, or
// when the end lies at or after where deferred layout stopped.
struct EndState {
  TEXTSTORESTR* store;
  bool caretLocated;
};

int32_t StateOf(const EndState& e, const TEXTPOSSTR& pos) {
  const TEXTSTORESTR* s = e.store;
  if (s->formatState < 3) return 1;
  if (!e.caretLocated) return 0;
  if (!s->resume.paragraph || !txtPosBefore(&pos, &s->resume)) return 0;
  return 1;
}

TEXTPOSSTR PosAt(PARAGRAPHSTR* p, uint32_t offset, uint16_t format) {
  TEXTPOSSTR pos{};
  pos.paragraph = p;
  pos.sequence = p->sequence;
  pos.offset = static_cast<uint16_t>(offset);
  pos.format = format;
  return pos;
}

// Selects a hit: anchor end and caret end, mode 1.
void SelectHit(VIEWSTR* view, const EndState& e, const TEXTPOSSTR& anchor, const TEXTPOSSTR& caret) {
  for (int32_t k : {SELEND_ANCHOR, SELEND_CARET}) {
    SELENDSTR& end = view->selEnds[k];
    end = SELENDSTR{};
    end.position = k == SELEND_CARET ? caret : anchor;
    end.goalHeight = 0x7FFF;
    end.state = StateOf(e, end.position);
    if (end.state) txtPosLocateFromOffset(&end.position);
  }
  view->selectionMode = 1;
}

Walk MakeWalk(VIEWSTR* view, const TXTSEARCHARGS* a) {
  Walk w{};
  w.document = view->document;
  w.pattern = a->pattern;
  w.useChars = a->pattern->charFlag != 0;
  w.usePara = a->pattern->paraFlag != 0;
  return w;
}

bool Located(const VIEWSTR* view) { return view->selEnds[SELEND_CARET].state != 0; }

// The caret end's position in the current store, clamped to its paragraph.
bool CaretStart(VIEWSTR* view, PARAGRAPHSTR** p, uint32_t* offset) {
  const TEXTPOSSTR& c = view->selEnds[SELEND_CARET].position;
  if (!view->editStore || !c.paragraph) return false;
  *p = c.paragraph;
  *offset = std::min<uint32_t>(c.offset, c.paragraph->length);
  return true;
}

// An inline table met by a store search: entered, then the search goes on
// in the cell unless it is the start store. 1 entered, -1 start store, 0
// not entered.
int32_t EnterMetTable(VIEWSTR* view, const Token& t, int32_t backward) {
  OBJECTSTR* table = objInlineObject(view->document, t.paragraph->text + t.offset);
  if (!table || !txtSearchEnterTable(view, table, backward)) return 0;
  return view->editStore == txtSearchStartStore(view) ? -1 : 1;
}

// How one pass of a store search ends: no hit, a hit selected, back at the
// start store (-1), or in a table met on the way, whose cell the next pass
// searches from its caret.
enum class Pass { Missed, Hit, Failed, InTable };

// A table token met by a pass: Missed when the pass goes on past it.
Pass MeetTable(VIEWSTR* view, const Token& t, int32_t backward) {
  const int32_t r = EnterMetTable(view, t, backward);
  return r < 0 ? Pass::Failed : r > 0 ? Pass::InTable : Pass::Missed;
}

// Runs a store search pass after pass while each ends in a table entered
// (bounded); 1 hit, 0 none, -1 back at the start store.
template <typename PassFn>
int32_t RunPasses(PassFn pass) {
  for (int32_t entered = 0; entered < (1 << 20); ++entered) {
    switch (pass()) {
      case Pass::Hit: return 1;
      case Pass::Missed: return 0;
      case Pass::Failed: return -1;
      case Pass::InTable: break;
    }
  }
  return 0;
}

// One paragraph's tokens, in text order, for the backward searches.
std::vector<Token> ParagraphTokens(const Walk& w, PARAGRAPHSTR* p, uint32_t until) {
  std::vector<Token> out;
  Walk one = w;
  one.readEnds = false;
  one.crossEnds = false;
  one.lastPara = true;
  Cursor c{};
  EnterParagraph(one, &c, p);
  for (;;) {
    if (c.p != p || c.i >= p->length) break;
    Token t = Next(one, &c);
    if (t.kind == Tok::End || t.paragraph != p) break;
    if (t.end > until) break;
    out.push_back(t);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// State

TXTFINDSTATE* txtFindState() { return &State(); }

void txtResetPatternFormats(TXTFINDPATTERN* pattern) {
  if (!pattern) return;
  txtInitCharFormatMask(&pattern->chars);
  txtInitParaFormatMask(&pattern->para);
  pattern->extras = nullptr;
  pattern->charFlag = pattern->paraFlag = 0;
}

void txtResetFindFormats() {
  TXTFINDSTATE& s = State();
  txtResetPatternFormats(&s.find);
  txtResetPatternFormats(&s.replace);
  s.patternDocument = nullptr;
}

void txtEndFindReplace(DOCUMENTSTR* document) {
  if (document && State().patternDocument == document) txtResetFindFormats();
  if (gStart.document == document) gStart = StartStore{};
  ForgetSpotOf(document);
}

TEXTSTORESTR* txtSearchStartStore(const VIEWSTR* view) { return gStart.view == view ? gStart.store : nullptr; }

void txtSetSearchStartStore(VIEWSTR* view, TEXTSTORESTR* store) {
  gStart = StartStore{view, store, view ? view->document : nullptr, nullptr};
  // A search set to begin in an object begins at the store now.
  if (!gSpot.found) gSpot = ObjectSpot{};
}

void txtSetSearchStartObject(VIEWSTR* view, OBJECTSTR* object) {
  gStart = StartStore{view, nullptr, view ? view->document : nullptr, object};
}

// ---------------------------------------------------------------------------
// Patterns and comparisons

GXCHAR txtSearchFold(GXCHAR unit, int32_t ignoreCase) {
  if (!ignoreCase || unit < 32) return unit;
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<GXCHAR>(unit - 32) : unit;
  GXCHAR s[2] = {unit, 0};
  gxToUpper(s);
  return s[0];
}

bool txtIsWordUnit(GXCHAR u) {
  if (u < 0x80) return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc && iswalnum_l(static_cast<wint_t>(u), loc);
}

const GXCHAR* txtNextPatternChar(const GXCHAR* pattern, GXCHAR* out, int32_t ignoreCase) {
  if (!pattern || !*pattern) return nullptr;
  if (pattern[0] == u'^' && pattern[1]) {
    switch (pattern[1]) {
      case u't': *out = 9; break;
      case u'r': *out = 13; break;
      case u'n': *out = 10; break;
      default: *out = pattern[1]; break;
    }
    return pattern + 2;
  }
  *out = txtSearchFold(pattern[0], ignoreCase);
  return pattern + 1;
}

const GXCHAR* txtPrevPatternChar(const GXCHAR* start, const GXCHAR* at, GXCHAR* out, int32_t ignoreCase) {
  if (!start || !at || at <= start) return nullptr;
  --at;
  *out = txtSearchFold(*at, ignoreCase);
  return at;
}

bool txtCharFormatMatches(const CHARFMTSTR* pattern, const CHARFMTSTR* format) {
  if (!pattern || !format) return false;
  auto word = [](int16_t a, int16_t b) {
    return a == b || static_cast<uint16_t>(a) == FMT_MIXED16 || static_cast<uint16_t>(b) == FMT_MIXED16;
  };
  auto byte = [](uint8_t a, uint8_t b) { return a == b || a == FMT_MIXED8 || b == FMT_MIXED8; };
  if (!word(pattern->style, format->style) || !word(pattern->font, format->font) ||
      !word(pattern->size, format->size))
    return false;
  if (!byte(pattern->smallCaps, format->smallCaps) || !byte(pattern->color, format->color) ||
      !byte(pattern->spacing, format->spacing) || !byte(pattern->pitch, format->pitch) ||
      !byte(pattern->superSize, format->superSize))
    return false;
  if (pattern->offset != format->offset && pattern->offset != CHARFMT_MIXED_OFFSET &&
      format->offset != CHARFMT_MIXED_OFFSET)
    return false;
  static constexpr struct {
    uint16_t mask;
    uint8_t mixed;
  } kFields[] = {{CF_WEIGHT, CFM_WEIGHT}, {CF_UNDERLINE, CFM_UNDERLINE}, {CF_ITALIC, CFM_ITALIC},
                 {CF_STRIKE, CFM_STRIKE}, {CF_CAPS, CFM_CAPS},           {CF_DOUBLE, CFM_DOUBLE}};
  for (const auto& f : kFields) {
    if ((pattern->mixed | format->mixed) & f.mixed) continue;
    if ((pattern->attributes & f.mask) != (format->attributes & f.mask)) return false;
  }
  return true;
}

bool txtParaFormatMatches(DOCUMENTSTR* document, const PARAFMTSTR* format, const PARAFMTSTR* pattern,
                          const DLGPARASTATE* extras) {
  if (!format || !pattern) return false;
  if (format->value != pattern->value && format->value != FMT_MIXED8 && pattern->value != FMT_MIXED8) return false;
  for (int32_t k = 0; k < 6; ++k)
    if (format->values[k] != pattern->values[k] && static_cast<uint16_t>(format->values[k]) != FMT_MIXED16 &&
        static_cast<uint16_t>(pattern->values[k]) != FMT_MIXED16)
      return false;
  static constexpr struct {
    uint16_t mask;
    uint8_t mixed;
  } kFlags[] = {{0x0007, 0x01}, {0x0000, 0x02}, {0x0010, 0x04}, {0x0040, 0x10},
                {0x0080, 0x20}, {0x0100, 0x40}, {0x0200, 0x80}};
  for (const auto& f : kFlags) {
    if ((format->mixed | pattern->mixed) & f.mixed) continue;
    if ((format->flags & f.mask) != (pattern->flags & f.mask)) return false;
  }
  if (!extras || !document) return true;
  // The extra's own pattern for the paragraph's default character format,
  // independent of the pattern the text is searched in.
  if (extras->chars) {
    if (format->charFormat >= static_cast<uint32_t>(std::max(document->charFormats.count, 0))) return false;
    if (!txtCharFormatMatches(extras->chars, &document->charFormats.entries[format->charFormat])) return false;
  }
  if (extras->bullet) {
    const BULLETSTR* b = format->bullet && format->bullet < document->bullets.count
                             ? &document->bullets.entries[format->bullet]
                             : nullptr;
    const uint16_t kind = b ? static_cast<uint16_t>(b->kind & 0x7F) : 1;
    const BULLETSTR& want = *extras->bullet;
    if (want.kind && kind && want.kind != kind) return false;
    auto eq = [](uint16_t a, uint16_t x) { return x == FMT_MIXED16 || a == x; };
    if (b && (want.kind == 2 || want.kind == 3) &&
        !(eq(b->value2, want.value2) && eq(b->value4, want.value4) && eq(b->value6, want.value6)))
      return false;
    if (b && want.kind == 4 &&
        !(eq(b->value10, want.value10) && eq(b->color, want.color) && eq(b->charFormat, want.charFormat)))
      return false;
  }
  if (extras->border) {
    const BORDERSTR* have = format->border && format->border < document->paraBorders.count
                                ? &document->paraBorders.entries[format->border]
                                : nullptr;
    const BORDERSTR& want = *extras->border;
    for (int32_t s = 0; s < 4; ++s) {
      const uint8_t kind = have ? have->sides[s].kind : 0;
      if (want.sides[s].kind != FMT_MIXED_LINEKIND && want.sides[s].kind != kind) return false;
      if (have && want.sides[s].color != FMT_MIXED8 && want.sides[s].kind && want.sides[s].color != have->sides[s].color)
        return false;
    }
  }
  if (extras->tabs) {
    const TABLISTSTR* have = format->tabList && format->tabList < document->tabLists.count
                                 ? &document->tabLists.entries[format->tabList]
                                 : nullptr;
    const TABLISTSTR& want = *extras->tabs;
    if (want.defaultDistance != FMT_MIXED16 && (!have || have->defaultDistance != want.defaultDistance))
      return false;
    for (int32_t k = 0; k < std::max<int32_t>(want.count, 0); ++k) {
      const TABSTOPSTR& stop = want.stops[k];
      bool found = false;
      for (int32_t j = 0; have && have->stops && j < std::max<int32_t>(have->count, 0) && !found; ++j)
        found = std::memcmp(&have->stops[j], &stop, sizeof stop) == 0;
      if (!found) return false;
    }
  }
  return true;
}

bool txtIsWholeWord(const GXCHAR* text, uint32_t length, uint32_t hitStart, uint32_t hitEnd) {
  if (!text) return false;
  // Before the hit: format changes (five units ending with 1) and optional
  // hyphens stepped back over.
  uint32_t k = hitStart;
  while (k > 0) {
    if (text[k - 1] == TC_HYPHEN) {
      --k;
    } else if (text[k - 1] == TC_FORMAT && k >= TC_FORMAT_UNITS && text[k - TC_FORMAT_UNITS] == TC_FORMAT) {
      k -= TC_FORMAT_UNITS;
    } else {
      break;
    }
  }
  if (k > 0 && text[k - 1] > TC_HYPHEN && txtIsWordUnit(text[k - 1])) return false;
  uint32_t i = hitEnd;
  while (i < length && (text[i] == TC_FORMAT || text[i] == TC_HYPHEN)) i += txtElementLength(text, i, length);
  if (i >= length || text[i] == TC_END || text[i] == TC_OBJECT || text[i] == TC_FIELD) return true;
  return !txtIsWordUnit(text[i]);
}

// ---------------------------------------------------------------------------
// Searching one store

int32_t txtFindTextForward(VIEWSTR* view, const TXTSEARCHARGS* a) {
  if (!view || !a || !a->pattern) return 0;
  const PatternUnits pat = ForwardUnits(a->pattern->text, a->ignoreCase);
  if (pat.empty()) return 0;
  return RunPasses([&]() -> Pass {
    TEXTSTORESTR* store = view->editStore;
    PARAGRAPHSTR* p0 = nullptr;
    uint32_t o0 = 0;
    if (!store || !CaretStart(view, &p0, &o0)) return Pass::Missed;
    Walk w = MakeWalk(view, a);
    w.readEnds = true;
    const EndState es{store, Located(view)};
    Cursor c = CursorAt(w, p0, o0);
    for (;;) {
      SkipToFirstUnit(&c, pat[0], a->ignoreCase);
      const Token t = Next(w, &c);
      if (t.kind == Tok::End) return Pass::Missed;
      if (t.kind == Tok::Table) {
        if (const Pass s = MeetTable(view, t, 0); s != Pass::Missed) return s;
        continue;
      }
      if (t.kind != Tok::Char || !t.formatOk) continue;
      if (Fold(t.unit, a->ignoreCase && !t.paraEnd) != pat[0]) continue;
      PARAGRAPHSTR* endPara = nullptr;
      uint32_t endOffset = 0;
      Token last = t;
      // Plain units behind the first character read as characters of the
      // same format: they are compared in place, and the walk below runs
      // only where an element or the paragraph's end comes first.
      size_t k = 1;
      if (!t.paraEnd && t.paragraph == c.p) {
        const GXCHAR* text = t.paragraph->text;
        uint32_t j = t.end;
        const uint32_t n = t.paragraph->length;
        while (k < pat.size() && j < n && text[j] > TC_HYPHEN && Fold(text[j], a->ignoreCase) == pat[k]) {
          ++j;
          ++k;
        }
        if (k < pat.size() && j < n && text[j] > TC_HYPHEN) continue;  // a plain unit that differs
        if (k == pat.size()) {
          endPara = t.paragraph;
          endOffset = j;
        }
      }
      if (!endPara) {
        // A partial hit: read on from behind its first character.
        Cursor m = c;
        k = 1;
        while (k < pat.size()) {
          const Token u = Next(w, &m);
          if (u.kind == Tok::Field || u.kind == Tok::Object) continue;
          if (u.kind != Tok::Char || !u.formatOk || Fold(u.unit, a->ignoreCase && !u.paraEnd) != pat[k])
            break;
          last = u;
          ++k;
        }
        if (k < pat.size()) continue;
        endPara = last.paraEnd ? m.p : last.paragraph;
        endOffset = last.paraEnd ? 0 : last.end;
      }
      if (a->wholeWords) {
        if (endPara != t.paragraph || last.paraEnd ||
            !txtIsWholeWord(t.paragraph->text, t.paragraph->length, t.offset, endOffset))
          continue;
      }
      const TEXTPOSSTR anchor = PosAt(t.paragraph, t.offset, 0);
      const TEXTPOSSTR caret = PosAt(endPara, endOffset, 0);
      SelectHit(view, es, anchor, caret);
      return Pass::Hit;
    }
  });
}

int32_t txtFindTextBackward(VIEWSTR* view, const TXTSEARCHARGS* a) {
  if (!view || !a || !a->pattern) return 0;
  const std::vector<GXCHAR> pat = BackwardPattern(a->pattern->text, a->ignoreCase);
  if (pat.empty()) return 0;
  return RunPasses([&]() -> Pass {
    TEXTSTORESTR* store = view->editStore;
    PARAGRAPHSTR* p = nullptr;
    uint32_t until = 0;
    if (!store || !CaretStart(view, &p, &until)) return Pass::Missed;
    const Walk w = MakeWalk(view, a);
    const EndState es{store, Located(view)};
    for (; p; p = p->previous, until = p ? p->length : 0) {
      if (!p->next) continue;  // the story's final paragraph
      const std::vector<Token> toks = ParagraphTokens(w, p, until);
      for (size_t j = toks.size(); j-- > 0;) {
        const Token& t = toks[j];
        if (t.kind == Tok::Table) {
          if (const Pass s = MeetTable(view, t, 1); s != Pass::Missed) return s;
          continue;
        }
        if (t.kind != Tok::Char || !t.formatOk || txtSearchFold(t.unit, a->ignoreCase) != pat[0]) continue;
        size_t k = 1;
        size_t first = j;
        for (size_t q = j; k < pat.size() && q-- > 0;) {
          const Token& u = toks[q];
          if (u.kind == Tok::Field || u.kind == Tok::Object) continue;
          if (u.kind != Tok::Char || !u.formatOk || txtSearchFold(u.unit, a->ignoreCase) != pat[k]) break;
          first = q;
          ++k;
        }
        if (k < pat.size()) continue;
        if (a->wholeWords && !txtIsWholeWord(p->text, p->length, toks[first].offset, t.end)) continue;
        SelectHit(view, es, PosAt(p, t.end, 0), PosAt(p, toks[first].offset, 0));
        return Pass::Hit;
      }
    }
    return Pass::Missed;
  });
}

int32_t txtFindFormatForward(VIEWSTR* view, const TXTSEARCHARGS* a) {
  if (!view || !a || !a->pattern || (!a->pattern->charFlag && !a->pattern->paraFlag)) return 0;
  return RunPasses([&]() -> Pass {
    TEXTSTORESTR* store = view->editStore;
    PARAGRAPHSTR* p0 = nullptr;
    uint32_t o0 = 0;
    if (!store || !CaretStart(view, &p0, &o0)) return Pass::Missed;
    Walk w = MakeWalk(view, a);
    w.crossEnds = true;
    w.lastPara = true;
    const EndState es{store, Located(view)};
    Cursor c = CursorAt(w, p0, o0);
    for (;;) {
      const Token t = Next(w, &c);
      if (t.kind == Tok::End) return Pass::Missed;
      if (t.kind == Tok::Table) {
        if (const Pass s = MeetTable(view, t, 0); s != Pass::Missed) return s;
        continue;
      }
      if (t.kind == Tok::Object || !t.formatOk || t.paraEnd) continue;
      if (!t.paragraph->next) return Pass::Missed;  // never started in the story's final paragraph
      // The run goes on up to the first unit that does not match.
      Cursor m = c;
      PARAGRAPHSTR* endPara = t.paragraph;
      uint32_t endOffset = t.end;
      for (;;) {
        const Token u = Next(w, &m);
        if (u.kind == Tok::End) break;
        // The run ends behind the last unit that matched.
        if (u.kind == Tok::Object || u.kind == Tok::Table || !u.formatOk) break;
        if (u.paraEnd) {
          endPara = m.p;
          endOffset = 0;
        } else {
          endPara = u.paragraph;
          endOffset = u.end;
        }
      }
      SelectHit(view, es, PosAt(t.paragraph, t.offset, 0), PosAt(endPara, endOffset, 0));
      return Pass::Hit;
    }
  });
}

int32_t txtFindFormatBackward(VIEWSTR* view, const TXTSEARCHARGS* a) {
  if (!view || !a || !a->pattern || (!a->pattern->charFlag && !a->pattern->paraFlag)) return 0;
  return RunPasses([&]() -> Pass {
    TEXTSTORESTR* store = view->editStore;
    PARAGRAPHSTR* p = nullptr;
    uint32_t until = 0;
    if (!store || !CaretStart(view, &p, &until)) return Pass::Missed;
    const Walk w = MakeWalk(view, a);
    const EndState es{store, Located(view)};
    bool inRun = false;
    TEXTPOSSTR runEnd{}, runStart{};
    for (; p; p = p->previous, until = p ? p->length : 0) {
      const std::vector<Token> toks = ParagraphTokens(w, p, until);
      for (size_t j = toks.size(); j-- > 0;) {
        const Token& t = toks[j];
        if (t.kind == Tok::Table) {
          if (inRun) {
            SelectHit(view, es, runEnd, runStart);
            return Pass::Hit;
          }
          if (const Pass s = MeetTable(view, t, 1); s != Pass::Missed) return s;
          continue;
        }
        if (t.kind != Tok::Char) continue;
        if (t.formatOk && p->next) {
          if (!inRun) {
            inRun = true;
            runEnd = PosAt(p, t.end, 0);
          }
          runStart = PosAt(p, t.offset, 0);
        } else if (inRun) {
          runStart = PosAt(p, t.end, 0);
          SelectHit(view, es, runEnd, runStart);
          return Pass::Hit;
        }
      }
    }
    if (inRun) {
      SelectHit(view, es, runEnd, runStart);
      return Pass::Hit;
    }
    return Pass::Missed;
  });
}

// ---------------------------------------------------------------------------
// Text effects and circular texts on the walk

namespace {

// A plain string's field code (unit 1, kind, parameter, unit 1) and a
// circular text's line break.
constexpr GXCHAR kCodeMark = 1;
constexpr GXCHAR kRingBreak = 5;

bool KeepsPlainText(const OBJECTSTR* o) { return o && (o->type == OBJ_TEXTEFFECT || o->type == OBJ_CIRCTEXT); }

// A search that may stop in such objects: what it looks for, and what the
// walk met on its way.
struct ObjectRun {
  VIEWSTR* view;
  const TXTSEARCHARGS* args;
  PatternUnits pattern;  // the units a hit reads, first to last
  bool text;             // a text search without find formats: objects take part
  bool ended;            // the walk came back to the object where the search began
  bool found;
  TXTOBJECTHIT hit;
};
ObjectRun* gRun = nullptr;

ObjectRun MakeRun(VIEWSTR* view, const TXTSEARCHARGS* a) {
  ObjectRun run{};
  run.view = view;
  run.args = a;
  const TXTFINDPATTERN* f = a->pattern;
  run.text = f->text[0] && !f->charFlag && !f->paraFlag;
  if (!run.text) return run;
  if (!a->backward) {
    run.pattern = ForwardUnits(f->text, a->ignoreCase);
  } else {
    // Backwards the pattern's characters stand for themselves.
    const std::vector<GXCHAR> back = BackwardPattern(f->text, a->ignoreCase);
    for (size_t k = back.size(); k-- > 0 && run.pattern.count < std::size(run.pattern.units);)
      run.pattern.units[run.pattern.count++] = back[k];
  }
  run.text = !run.pattern.empty();
  return run;
}

// The hit of one text nearest to `from` in the search's direction: one
// that starts at or after it forwards, one that ends at or before it
// backwards. Field codes never match, nor does a hit run across one (next
// to one counts as a word's edge); a circular text's line break reads as
// a line feed.
bool SearchPlainText(const ObjectRun& run, OBJECTSTR* o, int32_t slot, uint32_t from, TXTOBJECTHIT* hit) {
  GXCHAR** slotText = docObjectTextSlot(o, slot);
  const GXCHAR* text = slotText ? *slotText : nullptr;
  if (!text) return false;
  uint32_t length = 0;
  while (text[length] && length < 0xFFFFFFu) ++length;
  const uint32_t n = static_cast<uint32_t>(run.pattern.size());
  if (n == 0 || n > length) return false;
  std::vector<bool> inField(length, false);
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != kCodeMark) continue;
    uint32_t j = i + 1;
    while (j < length && text[j] != kCodeMark) ++j;
    for (uint32_t k = i; k <= j && k < length; ++k) inField[k] = true;
    i = j;
  }
  const bool ring = o->type == OBJ_CIRCTEXT;
  const int32_t ignoreCase = run.args->ignoreCase;
  auto matchAt = [&](uint32_t i) {
    for (uint32_t k = 0; k < n; ++k) {
      if (inField[i + k]) return false;
      const GXCHAR u = ring && text[i + k] == kRingBreak ? GXCHAR(TC_LINEBREAK) : text[i + k];
      if (Fold(u, ignoreCase) != run.pattern[k]) return false;
    }
    if (!run.args->wholeWords) return true;
    const uint32_t end = i + n;
    return !(i > 0 && !inField[i - 1] && txtIsWordUnit(text[i - 1])) &&
           !(end < length && !inField[end] && txtIsWordUnit(text[end]));
  };
  if (!run.args->backward) {
    for (uint32_t i = std::min(from, length); i + n <= length; ++i)
      if (matchAt(i)) {
        *hit = TXTOBJECTHIT{o, slot, i, i + n};
        return true;
      }
    return false;
  }
  for (uint32_t end = std::min(from, length); end >= n; --end)
    if (matchAt(end - n)) {
      *hit = TXTOBJECTHIT{o, slot, end - n, end};
      return true;
    }
  return false;
}

// Searches an object's texts from `from` in text `slot` on: forwards its
// text then its second text, backwards the other way round.
bool SearchObjectTexts(ObjectRun& run, OBJECTSTR* o, int32_t slot, uint32_t from) {
  const bool backward = run.args->backward != 0;
  for (int32_t s = slot; s >= 0 && s <= 1; s += backward ? -1 : 1) {
    if (SearchPlainText(run, o, s, s == slot ? from : (backward ? UINT32_MAX : 0), &run.hit)) {
      run.found = true;
      return true;
    }
  }
  return false;
}

// The walk offers a text effect or circular text: it takes the search
// when its text holds a hit, or ends it when the search began there.
int32_t OfferPlainObject(VIEWSTR* view, OBJECTSTR* o) {
  ObjectRun* run = gRun;
  if (!run || run->view != view) return 0;
  if (o == StartObject(view)) {
    run->ended = true;
    return 1;
  }
  if (!run->text) return 0;
  return SearchObjectTexts(*run, o, run->args->backward ? 1 : 0, run->args->backward ? UINT32_MAX : 0) ? 1 : 0;
}

// Whether a store search's walk goes on: not once it came back to where
// it began, and yes when it stopped in an object with a hit.
int32_t GoOn(const VIEWSTR* view, const TEXTSTORESTR* start) {
  if (gRun && gRun->view == view) {
    if (gRun->ended) return 0;
    if (gRun->found) return 1;
  }
  return view->editStore != start;
}

bool SpotStands(const VIEWSTR* view);

void Snapshot(ObjectSpot* s, VIEWSTR* view) {
  s->view = view;
  s->document = view->document;
  s->store = view->editStore;
  s->selectionMode = view->selectionMode;
  s->current = view->currentObject;
  s->caretParagraph = view->selEnds[SELEND_CARET].position.paragraph;
  s->caretOffset = view->selEnds[SELEND_CARET].position.offset;
}

// A hit in an object: the text's selection goes and the object is
// selected, as a click on it in the text tool selects it.
void SelectObjectHit(VIEWSTR* view, const TXTOBJECTHIT& hit) {
  txtCollapseSelection(view, 0, 0);
  view->selectionMode = 0;
  viaCanvas::viewSelectObject(view, hit.object, 0);
  view->selectionMode = 3;
  gSpot = ObjectSpot{};
  gSpot.hit = hit;
  gSpot.found = true;
  Snapshot(&gSpot, view);
}

// The search leaves an object hit: the object is let go and the text
// tool's selection goes back to the story behind it (its frame or table
// the selected object again), as the text tool does when it leaves an
// object selection.
void LeaveObjectHit(VIEWSTR* view) {
  viaCanvas::viewSelectObject(view, txtStoreOwner(view->editStore), 0);
  view->selectionMode = 0;
  gSpot = ObjectSpot{};
}

bool ListHoldsObject(const OBJECTSTR* first, const OBJECTSTR* object, int32_t depth) {
  for (const OBJECTSTR* o = first; o; o = o->next) {
    if (o == object) return true;
    if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING &&
        ListHoldsObject(static_cast<const GROUPSTR*>(o)->firstMember, object, depth + 1))
      return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Moving from story to story

int32_t txtSearchEnterTable(VIEWSTR* view, OBJECTSTR* table, int32_t backward) {
  if (!view || !table || table->type != OBJ_TABLE) return 0;
  if (TEXTSTORESTR* s = view->editStore; s && s->formatState > 2) txtFormatUntilCaret(s, view);
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!grid || grid->rows <= 0) return 0;
  return txtTableEnter(view, table, backward ? grid->rows - 1 : 0, backward ? TXTDIR_LEFT : TXTDIR_NONE);
}

namespace {

int32_t EnterObject(VIEWSTR* view, OBJECTSTR* o, int32_t backward, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return 0;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      return txtFrameEnterText(view, o, backward ? TXTDIR_UP : TXTDIR_NONE);
    case OBJ_TABLE: {
      TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
      if (!grid || grid->rows <= 0) return 0;
      return txtTableEnter(view, o, backward ? grid->rows - 1 : 0, backward ? TXTDIR_LEFT : TXTDIR_NONE);
    }
    case OBJ_GROUP:
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (EnterObject(view, m, backward, depth + 1)) return 1;
      return 0;
    case OBJ_TEXTEFFECT:
    case OBJ_CIRCTEXT:
      return OfferPlainObject(view, o);
    default:
      return 0;
  }
}

int32_t EnterList(VIEWSTR* view, OBJECTSTR* first, int32_t backward) {
  for (OBJECTSTR* o = first; o; o = o->next)
    if (EnterObject(view, o, backward, 0)) return 1;
  return 0;
}

// The master lists in the order the walk takes them: one each time the
// page format changes from one page to the next (the first page counts),
// when that page shows its format's master objects.
std::vector<PAGESTR*> MasterLists(DOCUMENTSTR* d) {
  std::vector<PAGESTR*> out;
  for (int32_t pg = 0; d->pages && pg < d->pageCount; ++pg) {
    if (pg > 0 && d->pages[pg].pageFormat == d->pages[pg - 1].pageFormat) continue;
    if (!docPageShowsMaster(d, pg)) continue;
    if (PAGESTR* m = winGetPageRecord(d, pg, 0)) out.push_back(m);
  }
  return out;
}

bool ListHolds(const PAGESTR* list, const OBJECTSTR* object) {
  for (const OBJECTSTR* o = list ? list->firstObject : nullptr; o; o = o->next)
    if (o == object) return true;
  return false;
}

// The object lies on a page or on a master list the walk visits.
bool DocumentHolds(DOCUMENTSTR* d, const OBJECTSTR* object) {
  for (int32_t pg = 0; d->pages && pg < d->pageCount; ++pg)
    if (ListHoldsObject(d->pages[pg].firstObject, object, 0)) return true;
  for (PAGESTR* m : MasterLists(d))
    if (ListHoldsObject(m->firstObject, object, 0)) return true;
  return false;
}

bool SpotStands(const VIEWSTR* view) {
  const ObjectSpot& s = gSpot;
  if (!view || s.view != view || !s.hit.object || s.document != view->document || !view->document) return false;
  if (view->editStore != s.store || view->selectionMode != s.selectionMode || view->currentObject != s.current ||
      view->selEnds[SELEND_CARET].position.paragraph != s.caretParagraph ||
      view->selEnds[SELEND_CARET].position.offset != s.caretOffset)
    return false;
  return DocumentHolds(view->document, s.hit.object);
}

// The first text effect or circular text the walk from the start of the
// document offers before it reaches `stop` (a top-level object or a group
// member; none: the walk's whole way).
OBJECTSTR* FirstPlainObjectBefore(OBJECTSTR* first, const OBJECTSTR* stop, bool* stopped, int32_t depth) {
  for (OBJECTSTR* o = first; o && !*stopped; o = o->next) {
    if (o == stop) {
      *stopped = true;
      return nullptr;
    }
    if (KeepsPlainText(o)) return o;
    if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING)
      if (OBJECTSTR* m = FirstPlainObjectBefore(static_cast<GROUPSTR*>(o)->firstMember, stop, stopped, depth + 1))
        return m;
  }
  return nullptr;
}

}  // namespace

const TXTOBJECTHIT* txtObjectHit(const VIEWSTR* view) {
  return gSpot.found && SpotStands(view) ? &gSpot.hit : nullptr;
}

int32_t txtBeginSearchAtDocumentStart(VIEWSTR* view) {
  if (!view || !view->document || !view->document->mainText) return 0;
  DOCUMENTSTR* d = view->document;
  if (txtObjectHit(view)) LeaveObjectHit(view);
  if (!txtPlaceCaretForMove(d->mainText, view, TXTDIR_NONE)) return 0;
  txtSetSearchStartStore(view, d->mainText);
  txtSearchNextStory(view, 0, 1);
  txtSetSearchStartStore(view, view->editStore);
  OBJECTSTR* owner = view->editStore == d->mainText ? nullptr : txtStoreOwner(view->editStore);
  if (owner && (owner->flags & OF_INLINE)) owner = txtOutermostContainer(owner);
  bool stopped = false;
  OBJECTSTR* first = nullptr;
  for (int32_t pg = 0; !first && !stopped && d->pages && pg < d->pageCount; ++pg)
    first = FirstPlainObjectBefore(d->pages[pg].firstObject, owner, &stopped, 0);
  for (PAGESTR* m : MasterLists(d)) {
    if (first || stopped) break;
    first = FirstPlainObjectBefore(m->firstObject, owner, &stopped, 0);
  }
  if (!first) return 1;
  // The search begins at the start of that object's text.
  txtSetSearchStartObject(view, first);
  gSpot = ObjectSpot{};
  gSpot.hit = TXTOBJECTHIT{first, 0, 0, 0};
  Snapshot(&gSpot, view);
  return 1;
}

int32_t txtSearchNextObject(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object, int32_t backward) {
  if (!d || !view) return 0;
  int32_t firstPage = 0;
  bool onMaster = false;
  OBJECTSTR* top = object;
  if (object) {
    // The objects that follow it in its list, climbing out of groups.
    for (int32_t depth = 0; top && depth <= OBJ_MAX_NESTING; ++depth) {
      if (EnterList(view, top->next, backward)) return 1;
      if (!(top->flags & OF_GROUP_MEMBER)) break;
      top = top->previous;
    }
    onMaster = top && (top->flags & OF_MASTER);
    firstPage = top ? top->page + 1 : 0;
  }
  if (!onMaster)
    for (int32_t pg = std::max(firstPage, 0); d->pages && pg < d->pageCount; ++pg)
      if (EnterList(view, d->pages[pg].firstObject, backward)) return 1;
  const std::vector<PAGESTR*> masters = MasterLists(d);
  size_t from = 0;
  if (onMaster) {
    from = masters.size();
    for (size_t k = 0; k < masters.size(); ++k)
      if (ListHolds(masters[k], top)) {
        from = k + 1;
        break;
      }
  }
  for (size_t k = from; k < masters.size(); ++k)
    if (EnterList(view, masters[k]->firstObject, backward)) return 1;
  return txtPlaceCaretForMove(d->mainText, view, backward ? TXTDIR_UP : TXTDIR_NONE);
}

int32_t txtSearchNextStory(VIEWSTR* view, int32_t backward, int32_t all) {
  if (!view || !view->editStore || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* store = view->editStore;
  if (store->formatState > 2) txtFormatStore(store, view);
  TEXTSTORESTR* const start = txtSearchStartStore(view);
  switch (store->flags & TS_KIND) {
    case TS_KIND_FRAME: {
      if (!all) return 0;
      OBJECTSTR* frame = txtStoreOwner(store);
      if (!txtSearchNextObject(d, view, frame, backward) && !txtSearchNextObject(d, view, nullptr, backward))
        return 0;
      return GoOn(view, start);
    }
    case TS_KIND_CELL: {
      OBJECTSTR* table = txtCellStoreTable(store);
      if (txtMoveToNeighbourCell(d, view, backward ? TXTDIR_PREV : TXTDIR_NEXT, 1)) {
        // The caret at the cell's start (its end backwards), not over its
        // whole text as a Tab leaves it.
        if (!txtPlaceCaretForMove(view->editStore, view, backward ? TXTDIR_UP : TXTDIR_NONE)) return 0;
        return GoOn(view, start);
      }
      OBJECTSTR* outer = table;
      if (TEXTSTORESTR* s = view->editStore; s && (s->flags & TS_KIND) == TS_KIND_CELL) outer = txtCellStoreTable(s);
      if (!outer) return 0;
      if (outer->flags & OF_INLINE) {
        if (!txtLeaveTableByKey(d, view, outer, backward ? TXTDIR_LEFT : TXTDIR_RIGHT)) return 0;
        if (backward) {
          // On backwards from the end of the text before the table.
          SELENDSTR& c = view->selEnds[SELEND_CARET];
          if (PARAGRAPHSTR* p = c.position.paragraph) {
            c.position.offset = p->length;
            c.state = 0;
            view->selEnds[SELEND_ANCHOR] = c;
          }
        }
        return 1;
      }
      if (!all) return 0;
      if (!txtSearchNextObject(d, view, outer, backward) && !txtSearchNextObject(d, view, nullptr, backward))
        return 0;
      return GoOn(view, start);
    }
    case TS_KIND_MAIN:
      if (!all) return 0;
      if (!txtSearchNextObject(d, view, nullptr, backward)) return 0;
      return GoOn(view, start);
    default:
      return 0;
  }
}

namespace {

// Both ends of a position pair read in the same format: one paragraph and
// no format element between them.
bool NoFormatBetween(const TEXTPOSSTR& a, const TEXTPOSSTR& b) {
  const PARAGRAPHSTR* p = a.paragraph;
  if (!p || p != b.paragraph || !p->text) return false;
  const uint32_t x = std::min<uint32_t>(a.offset, p->length), y = std::min<uint32_t>(b.offset, p->length);
  const GXCHAR* from = p->text + std::min(x, y);
  const GXCHAR* to = p->text + std::max(x, y);
  return std::find(from, to, GXCHAR(TC_FORMAT)) == to;
}

// The format read at the anchor end of Replace All's last hit. The text
// in front of a hit's anchor end stays as it was through the hit's
// replacement, so a later hit of the same paragraph with no format element
// between reads in the same format without the paragraph's codes being
// read from its start again.
struct FormatMemo {
  TEXTPOSSTR at{};
  int32_t format = -1;
};

// txtSearch; *anchorFormat (when given) the format the hit's anchor end
// was given, read from its text, or -1. memo (when given) is what the
// previous hit read, and becomes what this one read.
// With `objects` the search also stops in text effects and circular texts
// (a hit there is selected as the object), and goes on from such a hit
// that stands in the view.
int32_t Search(VIEWSTR* view, const TXTSEARCHARGS* a, int32_t waitCursor, int32_t* anchorFormat,
               FormatMemo* memo = nullptr, bool objects = false) {
  if (anchorFormat) *anchorFormat = -1;
  if (!view || !a || !a->pattern) return 0;
  HCURSOR was = waitCursor ? gxSetCursor(gxLoadCursor(nullptr, GX_IDC_WAIT)) : nullptr;
  const bool text = a->pattern->text[0] != 0;
  int32_t found = 0;
  ObjectRun run{};
  ObjectSpot from{};
  if (objects) {
    run = MakeRun(view, a);
    if (SpotStands(view)) from = gSpot;
    if (from.found) LeaveObjectHit(view);
    gSpot = ObjectSpot{};
    gRun = &run;
  }
  bool searchStores = true;
  if (from.hit.object) {
    // On from the hit (or the start) in the object: the rest of its texts,
    // then the objects after it.
    const TXTOBJECTHIT& h = from.hit;
    const uint32_t at = !from.found ? 0 : a->backward ? h.start : h.end;
    if (!(run.text && SearchObjectTexts(run, h.object, h.slot, at))) {
      if (!a->allObjects || !txtSearchNextObject(view->document, view, h.object, a->backward) || run.ended)
        searchStores = false;
    }
  }
  // Each turn moves to another story; a cycle through the document ends at
  // the start store, and the bound only guards a document whose stories do
  // not come round to it. A search that began in an object ends when the
  // walk offers it again; the main story reached a third time also ends it.
  int32_t mainStory = 0;
  for (int32_t turn = 0; searchStores && !run.found && turn < (1 << 22); ++turn) {
    const int32_t r = text ? (a->backward ? txtFindTextBackward(view, a) : txtFindTextForward(view, a))
                           : (a->backward ? txtFindFormatBackward(view, a) : txtFindFormatForward(view, a));
    if (r == 1) {
      DOCUMENTSTR* d = view->document;
      // The ends of a hit mostly share a paragraph and a format: the codes
      // in front of the second are read again only when one lies between.
      const TEXTPOSSTR* read = nullptr;
      int32_t readFormat = -1;
      if (memo && memo->format >= 0 && memo->at.paragraph == view->selEnds[SELEND_CARET].position.paragraph &&
          memo->at.offset <= view->selEnds[SELEND_CARET].position.offset) {
        read = &memo->at;
        readFormat = memo->format;
      }
      int32_t anchorRead = -1;
      for (int32_t k : {SELEND_CARET, SELEND_ANCHOR}) {
        TEXTPOSSTR& pos = view->selEnds[k].position;
        int32_t f = -1;
        if (d && pos.paragraph) {
          f = read && readFormat >= 0 && NoFormatBetween(*read, pos) ? readFormat
                                                                   : txtFormatAtOffset(d, pos.paragraph, pos.offset);
          read = &pos;
          readFormat = f;
        }
        if (f >= 0) pos.format = static_cast<uint16_t>(f);
        if (k == SELEND_ANCHOR) anchorRead = f;
      }
      if (anchorFormat) *anchorFormat = anchorRead;
      if (memo) {
        // A hit across a paragraph end joins paragraphs when it is
        // replaced: nothing is kept of it.
        const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
        memo->at = anchor;
        memo->format = anchor.paragraph == view->selEnds[SELEND_CARET].position.paragraph ? anchorRead : -1;
      }
      found = 1;
      break;
    }
      if (r < 0 || !txtSearchNextStory(view, a->backward, a->allObjects)) break;
    if (StartObject(view) && view->editStore == view->document->mainText && ++mainStory > 2) break;
  }
  if (objects) {
    gRun = nullptr;
    if (run.found && !found) {
      SelectObjectHit(view, run.hit);
      found = 1;
    }
  }
  if (waitCursor) gxSetCursor(was);
  return found;
}

}  // namespace

int32_t txtSearch(VIEWSTR* view, const TXTSEARCHARGS* a, int32_t waitCursor) {
  return Search(view, a, waitCursor, nullptr, nullptr, true);
}

namespace {

// An object hit brought into the window (the object's top at the window's
// top when the view must move) and the strips refreshed.
void ShowObjectHit(VIEWSTR* view, OBJECTSTR* o) {
  if (view->toolMode != 1) view->toolMode = 1;
  DOCUMENTSTR* d = view->document;
  if (d->mainText && o->page >= 0 && o->page < d->pageCount && o->width > 0 && o->height > 0)
    viaCanvas::viewScrollRectIntoView(d->mainText, view, o->page, o->x, o->y, o->width, o->height, 2400, 1, 0);
  if (view->window) {
    InvalidateRect(view->window, nullptr, 0);
    UpdateWindow(view->window);
  }
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
}

}  // namespace

int32_t txtFindNext(VIEWSTR* view, const TXTSEARCHARGS* a) {
  if (!view || !a) return 0;
  if (!txtSearch(view, a, 1)) {
    txtShowCaret(view);
    if (view->window) InvalidateRect(view->window, nullptr, 0);
    return 0;
  }
  if (const TXTOBJECTHIT* hit = txtObjectHit(view)) {
    ShowObjectHit(view, hit->object);
    return 1;
  }
  TEXTSTORESTR* store = view->editStore;
  if (view->toolMode != 1) view->toolMode = 1;
  SELENDSTR& caret = view->selEnds[SELEND_CARET];
  if (caret.state == 0 && store->formatState > 2) txtFormatUntilCaret(store, view);
  for (int32_t k : {SELEND_CARET, SELEND_ANCHOR}) {
    SELENDSTR& e = view->selEnds[k];
    if (!e.position.paragraph) return 0;
    txtPosLocateFromOffset(&e.position);
    if (!txtLocateSelectionEnd(store, view, k) && e.state == 0) {
      // A hit whose line cannot be found: shown as it stands.
      e.state = 1;
    }
  }
  const SELENDSTR& an = view->selEnds[SELEND_ANCHOR];
  const bool oneLine = an.position.paragraph == caret.position.paragraph && an.position.line == caret.position.line;
  const bool formatOnly = a->pattern->text[0] == 0;
  const int32_t width = formatOnly ? 0 : (oneLine ? std::abs(caret.x - an.x) : 600);
  const int32_t height = std::max<int32_t>(an.lineHeight, 0);
  viaCanvas::viewScrollRectIntoView(store, view, an.entry, an.x, an.y, width, height, 2400,
                                    (a->backward || formatOnly) ? 2 : 1, 0);
  if (view->window) {
    InvalidateRect(view->window, nullptr, 0);
    UpdateWindow(view->window);
  }
  // A store that paused below the visible part goes on with its deferred
  // layout from where the view now shows it.
  if (store->formatState == 3) {
    store->formatState = 5;
    if (LAYOUTSTATESTR* st = txtLayoutState(); st && st->store == store) st->viewPosition = 0;
  }
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  txtShowCaret(view);
  return 1;
}

// ---------------------------------------------------------------------------
// Replacing

int32_t txtInsertReplacement(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* text, const CHARFMTSTR* chars,
                             const PARAFMTSTR* para, const DLGPARASTATE* extras, int32_t anchorFormat) {
  if (!store || !view) return 0;
  DOCUMENTSTR* d = view->document;
  const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
  int32_t format = -1;
  if (anchor.paragraph)
    format = anchorFormat >= 0 ? anchorFormat : txtFormatAtOffset(d, anchor.paragraph, anchor.offset);
  if (format >= 0 && chars) format = dlgApplyCharChange(d, chars, format);
  if (format < 0 && chars) return 0;
  // The replacement is read with the escapes of a pattern; a paragraph end
  // (^r) goes in as a line break, since a replacement stays in the hit's
  // paragraph, and no other control unit of the text's own elements is
  // taken from it.
  GXCHAR units[TXT_FIND_CHARS + 1];
  uint32_t count = 0;
  GXCHAR ch = 0;
  const GXCHAR* s = text ? text : u"";
  // Up to the first escape the units are read as they stand.
  while (count < std::size(units) && *s && *s != u'^') {
    GXCHAR u = *s++;
    if (u == 13) u = TC_LINEBREAK;
    if (u >= 32 || u == TC_TAB || u == TC_LINEBREAK) units[count++] = u;
  }
  for (; count < std::size(units) && (s = txtNextPatternChar(s, &ch, 0));) {
    if (ch == 13) ch = TC_LINEBREAK;
    if (ch >= 32 || ch == TC_TAB || ch == TC_LINEBREAK) units[count++] = ch;
  }
  if (count == 0) {
    if (!txtHasRange(view)) return 1;
    if (!txtDeleteSelectedText(view)) return 0;
  } else if (anchorFormat >= 0) {
    // The deletion of the hit need not read the format at its start again.
    TEXTPOSSTR front = anchor;
    front.format = static_cast<uint16_t>(anchorFormat);
    if (!txtReplaceSelectedText(store, view, units, count, format, &front)) return 0;
  } else if (!txtInsertText(store, view, units, count, format, 0)) {
    return 0;
  }
  if (para) {
    PARAGRAPHSTR* p = view->selEnds[SELEND_CARET].position.paragraph;
    if (!p) return 0;
    const int32_t n = txtApplyParaChange(d, para, p->paraFormat, p->paraFormat, extras);
    if (n < 0) return 0;
    p->paraFormat = static_cast<uint16_t>(n);
    p->flags |= 0x8800;
  }
  if (d) d->modified = 1;
  txtMarkStoreChanged(store);
  return 1;
}

int32_t txtReplaceFormats(TEXTSTORESTR* store, VIEWSTR* view, const CHARFMTSTR* chars, const PARAFMTSTR* para,
                          const DLGPARASTATE* extras) {
  if (!store || !view) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  if (!first.paragraph) return 0;
  int32_t result = 1;
  if (chars) {
    CHARFMTSTR change = *chars;
    // A style given fills the fields the pattern leaves open from the
    // style's own format.
    if (static_cast<uint16_t>(change.style) != FMT_MIXED16 && change.style >= 0 &&
        change.style < d->charStyles.count) {
      const uint16_t sf = d->charStyles.entries[change.style].charFormat;
      if (sf < d->charFormats.count) {
        CHARFMTSTR filled = d->charFormats.entries[sf];
        const CHARFMTSTR& p = *chars;
        if (static_cast<uint16_t>(p.font) != FMT_MIXED16) filled.font = p.font;
        if (static_cast<uint16_t>(p.size) != FMT_MIXED16) filled.size = p.size;
        for (auto [mine, theirs] : {std::pair{&filled.smallCaps, p.smallCaps}, std::pair{&filled.color, p.color},
                                     std::pair{&filled.spacing, p.spacing}, std::pair{&filled.pitch, p.pitch},
                                     std::pair{&filled.superSize, p.superSize}})
          if (theirs != FMT_MIXED8) *mine = theirs;
        if (p.offset != CHARFMT_MIXED_OFFSET) filled.offset = p.offset;
        static constexpr struct {
          uint16_t mask;
          uint8_t mixed;
        } kFields[] = {{CF_WEIGHT, CFM_WEIGHT}, {CF_UNDERLINE, CFM_UNDERLINE}, {CF_ITALIC, CFM_ITALIC},
                       {CF_STRIKE, CFM_STRIKE}, {CF_CAPS, CFM_CAPS},           {CF_DOUBLE, CFM_DOUBLE}};
        for (const auto& f : kFields)
          if (!(p.mixed & f.mixed))
            filled.attributes = static_cast<uint16_t>((filled.attributes & ~f.mask) | (p.attributes & f.mask));
        filled.mixed = 0;
        change = filled;
      }
    }
    result = txtApplyCharChangeToRange(d, store, &first, &second, &change, CHRESET_NONE, CHAPPLY_NO_LAYOUT);
  }
  if (para && !txtApplyParaChangeToRange(d, &first, &second, para, extras) && !chars) result = 0;
  txtStoreSelectionRange(view, &first, &second);
  if (result) {
    if (d) d->modified = 1;
    txtMarkStoreChanged(store);
  }
  return result;
}

namespace {

// The replacement of the selected hit whose paragraphs the Replace undo
// step already holds.
int32_t ReplaceRecorded(TEXTSTORESTR* store, VIEWSTR* view, const TXTFINDPATTERN* r, int32_t anchorFormat = -1) {
  const CHARFMTSTR* chars = r->charFlag ? &r->chars : nullptr;
  const PARAFMTSTR* para = r->paraFlag ? &r->para : nullptr;
  if (r->text[0] || (!chars && !para))
    return txtInsertReplacement(store, view, r->text, chars, para, r->extras, anchorFormat);
  return txtReplaceFormats(store, view, chars, para, r->extras);
}

}  // namespace

int32_t txtReplaceMatch(TEXTSTORESTR* store, VIEWSTR* view, const TXTFINDPATTERN* r, int32_t undoKind) {
  if (!store || !view || !r) return 0;
  if (!docUndoSelectionText(store, view, undoKind)) return 0;
  return ReplaceRecorded(store, view, r);
}

int32_t txtReplaceSelection(TEXTSTORESTR* store, VIEWSTR* view, const TXTFINDPATTERN* r, int32_t undoKind) {
  if (!store || !view || !r) return 0;
  TEXTPOSSTR start{};
  if (!txtDeleteSelection(store, view, &start, r->paraFlag ? 1 : 0)) {
    TEXTPOSSTR first{}, second{};
    txtGetSelectionRange(view, &first, &second, 0);
    start = first;
    if (!start.paragraph) start.paragraph = store->first;
    start.line = 0;
    txtBackUpForRelayout(store, view, &start, 1);
  }
  const int32_t ok = txtReplaceMatch(store, view, r, undoKind);
  txtInvalidateFrom(store, &start, 0);
  return ok;
}

namespace {

// ---------------------------------------------------------------------------
// Objects that keep their text as a plain string: text effects (their
// main text) and circular texts (their text and second text). Their field
// codes (unit 1, kind, parameter, unit 1) are stepped over whole and never
// match, nor does a hit run across one; a circular text's line break (unit
// 5) reads as a line feed. Only a text search reaches them, and only the
// replacement's text goes in: a plain string has no formats.


bool RingText(const OBJECTSTR* o) { return o->type == OBJ_CIRCTEXT; }

// The hits of the pattern in a plain string, left to right and not
// overlapping: [start, end) offsets.
std::vector<std::pair<uint32_t, uint32_t>> PlainHits(const GXCHAR* text, bool ring, const PatternUnits& pat,
                                                     int32_t ignoreCase, int32_t wholeWords) {
  std::vector<std::pair<uint32_t, uint32_t>> hits;
  if (!text || pat.empty()) return hits;
  uint32_t length = 0;
  while (text[length]) ++length;
  auto read = [&](uint32_t i) {
    const GXCHAR u = ring && text[i] == kRingBreak ? GXCHAR(TC_LINEBREAK) : text[i];
    return Fold(u, ignoreCase);
  };
  // A field's units (its marks included) take no part.
  std::vector<bool> inField(length, false);
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != kCodeMark) continue;
    uint32_t j = i + 1;
    while (j < length && text[j] != kCodeMark) ++j;
    for (uint32_t k = i; k <= j && k < length; ++k) inField[k] = true;
    i = j;
  }
  for (uint32_t i = 0; i + pat.size() <= length;) {
    uint32_t k = 0;
    while (k < pat.size() && !inField[i + k] && read(i + k) == pat[k]) ++k;
    const uint32_t end = i + static_cast<uint32_t>(pat.size());
    // Next to a field counts as a word's edge.
    if (k == pat.size() && wholeWords &&
        ((i > 0 && !inField[i - 1] && txtIsWordUnit(text[i - 1])) ||
         (end < length && !inField[end] && txtIsWordUnit(text[end]))))
      k = 0;
    if (k == pat.size()) {
      hits.emplace_back(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  return hits;
}

// The replacement's units as a plain string of the object takes them: the
// escapes read, a paragraph end or line break the object's line break, any
// other control unit but the tab dropped.
std::u16string PlainReplacement(const GXCHAR* text, bool ring) {
  std::u16string out;
  GXCHAR ch = 0;
  for (const GXCHAR* s = text ? text : u""; out.size() < TXT_FIND_CHARS && (s = txtNextPatternChar(s, &ch, 0));) {
    if (ch == 13 || ch == TC_LINEBREAK) ch = ring ? kRingBreak : GXCHAR(TC_LINEBREAK);
    if (ch >= 32 || ch == TC_TAB || ch == TC_LINEBREAK || (ring && ch == kRingBreak)) out += ch;
  }
  return out;
}

// The longest text an object's record holds (an effect's two texts share
// one count).
uint32_t RoomFor(const OBJECTSTR* o, int32_t slot) {
  if (o->type == OBJ_TEXTEFFECT) {
    const GXCHAR* second = static_cast<const TEXTEFFECTSTR*>(o)->secondText;
    uint32_t n = 0;
    while (second && second[n]) ++n;
    return second ? 0xFFFF - n - 1 : 0xFFFF;
  }
  return 0xFFFF;
}

// One text of an object becomes `result` under the Replace step, and the
// object is laid out and painted again. 0 when the step could not record
// the text, memory ran out or the text would outgrow its record (the text
// then stays as it was).
bool SetObjectText(VIEWSTR* view, OBJECTSTR* o, int32_t slot, const std::u16string& result) {
  GXCHAR** text = docObjectTextSlot(o, slot);
  if (!text || result.size() > RoomFor(o, slot)) return false;
  DOCUMENTSTR* d = view->document;
  if (!docUndoObjectText(view, TXT_UNDO_REPLACE, o, slot)) return false;
  GXCHAR* made = nullptr;
  // A circular text keeps no empty second text.
  if (!result.empty() || slot == 0) {
    made = static_cast<GXCHAR*>(vpAlloc(d->pools[0], static_cast<uint32_t>((result.size() + 1) * sizeof(GXCHAR))));
    if (!made) return false;
    std::copy(result.begin(), result.end(), made);
    made[result.size()] = 0;
  }
  viaCanvas::viewInvalidateObject(view, o);
  vmFree(*text);
  *text = made;
  if (o->page >= 0 || (o->flags & OF_MASTER)) viaCanvas::objRelayout(d, o, -1, 1, 1, 1, 0);
  viaCanvas::viewInvalidateObject(view, o);
  d->modified = 1;
  return true;
}

// Replaces the hits in one text of an object under the Replace step; the
// number replaced added to *count. 0 when the step could not record the
// text, memory ran out or the text would outgrow its record (the text then
// stays as it was).
int32_t ReplaceInObjectText(VIEWSTR* view, OBJECTSTR* o, int32_t slot, const TXTSEARCHARGS* a,
                            const PatternUnits& pat, const TXTFINDPATTERN* r, int32_t* count) {
  GXCHAR** text = docObjectTextSlot(o, slot);
  if (!text || !*text) return 1;
  const bool ring = RingText(o);
  const auto hits = PlainHits(*text, ring, pat, a->ignoreCase, a->wholeWords);
  if (hits.empty()) return 1;
  const std::u16string with = PlainReplacement(r->text, ring);
  std::u16string result;
  uint32_t from = 0;
  for (const auto& [start, end] : hits) {
    result.append(*text + from, *text + start);
    result += with;
    from = end;
  }
  result += *text + from;
  if (!SetObjectText(view, o, slot, result)) return 0;
  if (count) *count += static_cast<int32_t>(hits.size());
  return 1;
}

int32_t ReplaceInObjectList(VIEWSTR* view, OBJECTSTR* first, const TXTSEARCHARGS* a, const PatternUnits& pat,
                            const TXTFINDPATTERN* r, int32_t* count, int32_t depth) {
  for (OBJECTSTR* o = first; o; o = o->next) {
    if (o->type == OBJ_GROUP && depth < OBJ_MAX_NESTING &&
        !ReplaceInObjectList(view, static_cast<GROUPSTR*>(o)->firstMember, a, pat, r, count, depth + 1))
      return 0;
    for (int32_t slot : {0, 1})
      if (docObjectTextSlot(o, slot) && !ReplaceInObjectText(view, o, slot, a, pat, r, count)) return 0;
  }
  return 1;
}

// Replace All over the text effects and circular texts of the document:
// the pages' objects in page and list order, then those of the master
// pages in the order the story search takes them.
int32_t ReplaceInObjects(VIEWSTR* view, const TXTSEARCHARGS* a, const TXTFINDPATTERN* r, int32_t* count) {
  DOCUMENTSTR* d = view->document;
  const TXTFINDPATTERN* f = a->pattern;
  if (!d || !a->allObjects || !f || !f->text[0] || f->charFlag || f->paraFlag) return 1;
  // A replacement of formats alone leaves a plain string as it is.
  if (!r->text[0] && (r->charFlag || r->paraFlag)) return 1;
  const PatternUnits pat = ForwardUnits(f->text, a->ignoreCase);
  for (int32_t pg = 0; d->pages && pg < d->pageCount; ++pg)
    if (!ReplaceInObjectList(view, d->pages[pg].firstObject, a, pat, r, count, 0)) return 0;
  for (PAGESTR* m : MasterLists(d))
    if (!ReplaceInObjectList(view, m->firstObject, a, pat, r, count, 0)) return 0;
  return 1;
}

}  // namespace

int32_t txtReplaceObjectHit(VIEWSTR* view, const TXTFINDPATTERN* r) {
  const TXTOBJECTHIT* standing = txtObjectHit(view);
  if (!standing || !r) return 0;
  const TXTOBJECTHIT hit = *standing;
  // A plain string takes no formats: a replacement of formats alone leaves
  // it as it is.
  if (!r->text[0] && (r->charFlag || r->paraFlag)) return 1;
  GXCHAR** text = docObjectTextSlot(hit.object, hit.slot);
  if (!text || !*text) return 0;
  const std::u16string was(*text);
  if (hit.start > hit.end || hit.end > was.size()) return 0;
  const std::u16string with = PlainReplacement(r->text, hit.object->type == OBJ_CIRCTEXT);
  std::u16string result = was.substr(0, hit.start) + with + was.substr(hit.end);
  if (!SetObjectText(view, hit.object, hit.slot, result)) return 0;
  // The search goes on behind the replacement.
  gSpot.hit.end = hit.start + static_cast<uint32_t>(with.size());
  Snapshot(&gSpot, view);
  return 1;
}

int32_t txtReplaceAll(VIEWSTR* view, const TXTSEARCHARGS* a, const TXTFINDPATTERN* r, int32_t currentHit,
                      int32_t* count) {
  if (count) *count = 0;
  if (!view || !a || !r) return 0;
  // A hit selected in an object is no hit of a story: the stories are
  // searched from the caret, the objects' texts after them as always.
  if (txtObjectHit(view)) {
    LeaveObjectHit(view);
    currentHit = 0;
  }
  TXTSEARCHARGS forward = *a;
  forward.backward = 0;
  // The format the search read at the hit's anchor end (-1: not read).
  int32_t anchorFormat = -1;
  // Replacement text leaves the text in front of each hit as it was; a
  // change of formats or of the paragraph's format may not.
  FormatMemo front;
  FormatMemo* memo = r->text[0] && !r->paraFlag ? &front : nullptr;
  if (!currentHit && !Search(view, &forward, 1, &anchorFormat, memo)) {
    int32_t inObjects = 0;
    const int32_t done = ReplaceInObjects(view, &forward, r, &inObjects);
    if (count) *count = inObjects;
    return done;
  }
  TEXTSTORESTR* laidFrom = nullptr;
  // Stores whose paragraphs from their first hit to their end the Replace
  // step holds: one range a store rather than one a hit, since every later
  // hit of the store lies in it (a story left into a table and entered
  // again goes on behind the part already searched).
  std::vector<TEXTSTORESTR*> recorded;
  int32_t ok = 1;
  for (int32_t n = 0;; ++n) {
    TEXTSTORESTR* store = view->editStore;
    if (!store) break;
    if (store != laidFrom) {
      // A new store: laid out again from the line before its first hit.
      TEXTPOSSTR first{}, second{};
      txtGetSelectionRange(view, &first, &second, 0);
      TEXTPOSSTR start = first;
      if (!start.paragraph) start.paragraph = store->first;
      start.line = 0;
      txtBackUpForRelayout(store, view, &start, 1);
      txtInvalidateFrom(store, &start, 0);
      laidFrom = store;
    }
    if (std::find(recorded.begin(), recorded.end(), store) == recorded.end()) {
      TEXTPOSSTR first{}, second{};
      txtGetSelectionRange(view, &first, &second, 0);
      PARAGRAPHSTR* last = first.paragraph;
      while (last && last->next) last = last->next;
      if (!first.paragraph || !docBeginMultiUndo(store, view, TXT_UNDO_REPLACE, first.paragraph, last)) {
        ok = 0;
        break;
      }
      recorded.push_back(store);
    }
    // The hit lies in the store's chain: the search found it there, and the
    // step's recording checked the store's first. Its deletion need not
    // walk the chain from the start again, once a hit.
    TEXTPOSSTR hitStart{}, hitEnd{};
    txtGetSelectionRange(view, &hitStart, &hitEnd, 0);
    txtNoteParagraphInStore(store, hitStart.paragraph);
    const int32_t replacedHit = ReplaceRecorded(store, view, r, anchorFormat);
    txtNoteParagraphInStore(nullptr, nullptr);
    if (!replacedHit) {
      ok = 0;
      break;
    }
    if (count) *count = n + 1;
    // A replacement that leaves a range (formats only) goes on behind it.
    if (txtHasRange(view)) txtCollapseSelection(view, 1, 0);
    if (!Search(view, &forward, 0, &anchorFormat, memo)) break;
  }
  // Then the texts the objects keep as plain strings, in the same step.
  int32_t inObjects = 0;
  if (ok && !ReplaceInObjects(view, &forward, r, &inObjects)) ok = 0;
  if (count) *count += inObjects;
  if (TEXTSTORESTR* store = view->editStore) {
    txtCollapseSelection(view, 1, 0);
    txtFormatUntilCaret(store, view);
    txtLocateSelectionEnd(store, view, SELEND_CARET);
    txtScrollCaretIntoView(view, 0, 0);
    txtShowCaret(view);
  }
  return ok;
}

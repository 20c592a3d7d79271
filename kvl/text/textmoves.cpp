// Moves of text positions by line start and end, word and sentence, and
// over format codes, built on the unit moves of textpos.cpp.
#include <cwctype>
#include <locale.h>

#include "doc/document.h"
#include "text/layout.h"

namespace {

void SetPiece(TEXTPOSSTR* pos, int32_t line, int32_t pieceOffset) {
  const TEXTRUNSTR& r = pos->paragraph->runs[line];
  pos->line = static_cast<uint16_t>(line);
  pos->pieceOffset = static_cast<uint16_t>(pieceOffset);
  pos->offset = static_cast<uint16_t>(r.offset + pieceOffset);
  pos->format = r.format;
}

bool IsUnitPiece(const TEXTRUNSTR& r) { return (r.flags & TR_UNIT) != 0; }
// A piece that continues a field value begun in an earlier piece.
bool IsValueContinuation(const TEXTRUNSTR& r) {
  return (r.flags & TR_UNIT) && !(r.flags & TR_UNIT_START) && !(r.flags & TR_OBJECT);
}

int32_t LineStartPiece(const PARAGRAPHSTR* p, int32_t q) {
  while (q > 0 && !(p->runs[q].flags & TR_LINE_START)) --q;
  return q;
}

// The first piece of the field value that piece q belongs to.
int32_t ValueStartPiece(const PARAGRAPHSTR* p, int32_t q) {
  while (q > 0 && IsValueContinuation(p->runs[q])) --q;
  return q;
}

// Word characters: letters and digits of any script. The C library's
// built-in UTF-8 locale classifies beyond ASCII; surrogate halves are not
// word characters.
bool IsWordChar(GXCHAR u) {
  if (u < 0x80) return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc && iswalnum_l(static_cast<wint_t>(u), loc);
}

// What stands after a position.
enum class Unit { End, Word, Other, Blank, Period };

Unit UnitAt(const TEXTPOSSTR& pos) {
  const PARAGRAPHSTR* p = pos.paragraph;
  if (!p || !p->runCount || !p->text) return Unit::End;
  const TEXTRUNSTR& r = p->runs[pos.line < p->runCount ? pos.line : p->runCount - 1];
  if (IsUnitPiece(r) && pos.pieceOffset < r.length)
    return (r.flags & TR_OBJECT) ? Unit::Other : Unit::Word;  // a field value is one word
  uint32_t i = pos.offset;
  while (i < p->length && (p->text[i] == TC_FORMAT || p->text[i] == TC_HYPHEN))
    i += p->text[i] == TC_FORMAT ? TC_FORMAT_UNITS : 1;
  if (i >= p->length || p->text[i] == TC_END) return Unit::End;
  const GXCHAR u = p->text[i];
  if (u == u' ') return Unit::Blank;
  if (u == u'.') return Unit::Period;
  return IsWordChar(u) ? Unit::Word : Unit::Other;
}

// The unit before a position, or End at the start of its paragraph.
Unit UnitBefore(TEXTSTORESTR* store, const TEXTPOSSTR& pos) {
  TEXTPOSSTR back = pos;
  const int32_t m = txtPosPrevUnit(store, &back);
  if (m & (TXTMOVE_EDGE | TXTMOVE_PARAGRAPH)) return Unit::End;
  return UnitAt(back);
}

bool Same(const TEXTPOSSTR& a, const TEXTPOSSTR& b) {
  return a.paragraph == b.paragraph && a.offset == b.offset && a.line == b.line && a.pieceOffset == b.pieceOffset;
}

// Bounds every walk: a move never takes more steps than a store has units.
constexpr int32_t kWalkLimit = 1 << 26;

}  // namespace

void txtPosToParagraphStart(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  (void)store;
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p) return;
  pos->sequence = p->sequence;
  pos->line = pos->pieceOffset = 0;
  if (p->runCount) {
    pos->offset = p->runs[0].offset;
    pos->format = p->runs[0].format;
  }
}

void txtPosAtParagraphStart(TEXTPOSSTR* pos) { pos->line = pos->pieceOffset = 0; }

int32_t txtPosToLineStart(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t skipField) {
  (void)store;
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->runCount) return 0;
  const TEXTPOSSTR was = *pos;
  int32_t q = LineStartPiece(p, pos->line < p->runCount ? pos->line : p->runCount - 1);
  if (skipField && IsValueContinuation(p->runs[q])) {
    // The line begins inside a field value: its start is after the field.
    while (q + 1 < p->runCount && IsValueContinuation(p->runs[q + 1])) ++q;
    if (q + 1 < p->runCount) SetPiece(pos, q + 1, 0);
    else SetPiece(pos, q, p->runs[q].length);
  } else {
    SetPiece(pos, q, 0);
  }
  return Same(was, *pos) ? 0 : TXTMOVE_MOVED;
}

int32_t txtPosToLineEnd(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  (void)store;
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->runCount) return 0;
  const TEXTPOSSTR was = *pos;
  int32_t q = pos->line < p->runCount ? pos->line : p->runCount - 1;
  while (q + 1 < p->runCount && !(p->runs[q + 1].flags & TR_LINE_START)) ++q;
  if (IsUnitPiece(p->runs[q]) && !(p->runs[q].flags & TR_OBJECT) && q + 1 < p->runCount &&
      IsValueContinuation(p->runs[q + 1])) {
    // A field value that goes on in the next line: the position before it.
    SetPiece(pos, ValueStartPiece(p, q), 0);
  } else {
    SetPiece(pos, q, p->runs[q].length);
  }
  return Same(was, *pos) ? 0 : TXTMOVE_MOVED;
}

int32_t txtPosPrevLine(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t skipField, int32_t toStart) {
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p) return TXTMOVE_EDGE;
  const int32_t here = p->runCount ? LineStartPiece(p, pos->line < p->runCount ? pos->line : p->runCount - 1) : 0;
  int32_t flags = TXTMOVE_LINE | TXTMOVE_PIECE | TXTMOVE_MOVED;
  int32_t q;
  if (p->runCount && here > 0) {
    q = LineStartPiece(p, here - 1);
  } else {
    TEXTPOSSTR back = *pos;
    const int32_t m = txtPosPrevParagraph(store, &back);
    if (m == TXTMOVE_EDGE) {
      if (toStart && p->runCount) SetPiece(pos, here, 0);
      return TXTMOVE_EDGE;
    }
    *pos = back;
    p = pos->paragraph;
    flags |= TXTMOVE_PARAGRAPH;
    if (!p->runCount) return flags;
    q = LineStartPiece(p, p->runCount - 1);
  }
  if (skipField && IsValueContinuation(p->runs[q])) q = ValueStartPiece(p, q);
  SetPiece(pos, q, 0);
  return flags;
}

int32_t txtStartOfFlow(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* pos) {
  PARAGRAPHSTR* p = store ? store->first : nullptr;
  if (!p) return TXTMOVE_FAILED;
  if (!p->runCount && txtReformatStep(store, view) == 0 && !p->runCount) return TXTMOVE_FAILED;
  pos->paragraph = p;
  txtPosToParagraphStart(store, pos);
  return TXTMOVE_EDGE;
}

int32_t txtPosSkipFormatCodes(TEXTPOSSTR* pos) {
  const PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->text) return 0;
  uint32_t i = pos->offset;
  while (i + TC_FORMAT_UNITS <= p->length && p->text[i] == TC_FORMAT) i += TC_FORMAT_UNITS;
  if (i == pos->offset) return 0;
  pos->offset = static_cast<uint16_t>(i);
  txtPosLocateFromOffset(pos);
  return 2;
}

int32_t txtPosSkipFormatCodesBack(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  (void)store;
  const PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->text) return 0;
  uint32_t i = pos->offset;
  // A format code's last unit is 1 as well as its first.
  while (i >= TC_FORMAT_UNITS && i <= p->length && p->text[i - 1] == TC_FORMAT &&
         p->text[i - TC_FORMAT_UNITS] == TC_FORMAT)
    i -= TC_FORMAT_UNITS;
  if (i == pos->offset) return 0;
  pos->offset = static_cast<uint16_t>(i);
  txtPosLocateFromOffset(pos);
  return 2;
}

int32_t txtPosOverNextUnit(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->text) return TXTMOVE_EDGE;
  uint32_t i = pos->offset;
  while (i < p->length && (p->text[i] == TC_FORMAT || p->text[i] == TC_HYPHEN))
    i += p->text[i] == TC_FORMAT ? TC_FORMAT_UNITS : 1;
  if (i >= p->length || p->text[i] == TC_END) {
    TEXTPOSSTR next = *pos;
    if (txtPosNextParagraph(store, &next, 0) == TXTMOVE_EDGE) return TXTMOVE_EDGE;
    *pos = next;
    txtPosSkipFormatCodes(pos);
    return TXTMOVE_PARAGRAPH;
  }
  i += p->text[i] == TC_OBJECT || p->text[i] == TC_FIELD ? txtElementLength(p->text, i, p->length) : 1;
  if (i > p->length) i = p->length;
  pos->offset = static_cast<uint16_t>(i);
  txtPosLocateFromOffset(pos);
  return TXTMOVE_MOVED;
}

bool txtPosWordEnd(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  bool moved = false;
  for (int32_t n = 0; n < kWalkLimit && UnitAt(*pos) == Unit::Word; ++n) {
    const int32_t m = txtPosNextUnit(store, pos, 0);
    if (m & TXTMOVE_EDGE) break;
    moved = true;
    if (m & TXTMOVE_PARAGRAPH) break;
  }
  return moved;
}

bool txtPosWordStart(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  bool moved = false;
  for (int32_t n = 0; n < kWalkLimit && UnitBefore(store, *pos) == Unit::Word; ++n) {
    txtPosPrevUnit(store, pos);
    moved = true;
  }
  return moved;
}

int32_t txtPosNextWord(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  int32_t flags = 0;
  bool inWord = UnitAt(*pos) == Unit::Word;
  for (int32_t n = 0; n < kWalkLimit; ++n) {
    const Unit u = UnitAt(*pos);
    if (u == Unit::Word && !inWord) break;  // the next word's first character
    if (u != Unit::Word) inWord = false;
    const int32_t m = txtPosNextUnit(store, pos, 0);
    if (m & TXTMOVE_EDGE) return flags ? flags : m;
    flags = m | 1;
    if (m & TXTMOVE_PARAGRAPH) break;
  }
  return flags;
}

int32_t txtPosPrevWord(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  int32_t n = 0;
  bool moved = false;
  for (; n < kWalkLimit && UnitBefore(store, *pos) != Unit::Word; ++n) {
    const int32_t m = txtPosPrevUnit(store, pos);
    if (m & TXTMOVE_EDGE) return moved ? 1 : m;
    moved = true;
  }
  txtPosWordStart(store, pos);
  return 1;
}

int32_t txtPosNextSentence(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  bool period = false;
  int32_t flags = 0;
  for (int32_t n = 0; n < kWalkLimit; ++n) {
    const Unit u = UnitAt(*pos);
    if (period && u != Unit::Blank) break;
    const int32_t m = txtPosNextUnit(store, pos, 0);
    if (m & TXTMOVE_EDGE) return flags ? flags : m;
    flags = m | 1;
    if (m & TXTMOVE_PARAGRAPH) break;  // the start of the next paragraph
    if (u == Unit::Period) period = true;
  }
  return flags;
}

int32_t txtPosPrevSentence(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  // A sentence starts after the blanks that follow a period, or at the
  // start of a paragraph. Walking back, the first such start before the
  // position is taken; a position that already stands on a sentence start
  // goes to the one before.
  const TEXTPOSSTR origin = *pos;
  TEXTPOSSTR cur = *pos;
  TEXTPOSSTR candidate{};  // the first non-blank after the latest run of blanks seen
  bool haveCandidate = false;
  bool crossedPeriod = false;
  for (int32_t n = 0; n < kWalkLimit; ++n) {
    const Unit at = UnitAt(cur);
    TEXTPOSSTR back = cur;
    const int32_t m = txtPosPrevUnit(store, &back);
    const bool paraStart = (m & (TXTMOVE_EDGE | TXTMOVE_PARAGRAPH)) != 0;
    if (paraStart) {
      // The paragraph's start begins a sentence.
      if (!Same(cur, origin) || (m & TXTMOVE_EDGE)) {
        *pos = cur;
        return Same(cur, origin) ? TXTMOVE_EDGE : TXTMOVE_MOVED | 1;
      }
      cur = back;  // standing on a paragraph start: into the previous paragraph
      crossedPeriod = false;
      haveCandidate = false;
      continue;
    }
    const Unit before = UnitAt(back);
    if (at != Unit::Blank && before == Unit::Blank) {
      candidate = cur;
      haveCandidate = true;
    }
    if (before == Unit::Period) {
      if (haveCandidate && !Same(candidate, origin)) {
        *pos = candidate;
        return TXTMOVE_MOVED | 1;
      }
      if (!haveCandidate && at != Unit::Blank && !Same(cur, origin) && crossedPeriod) {
        *pos = cur;
        return TXTMOVE_MOVED | 1;
      }
      crossedPeriod = true;
      haveCandidate = false;
    } else if (before != Unit::Blank) {
      haveCandidate = false;
    }
    cur = back;
  }
  *pos = cur;
  return TXTMOVE_MOVED | 1;
}

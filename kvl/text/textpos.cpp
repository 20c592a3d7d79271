// Text positions after layout: locating them in the line pieces, moves by
// unit, line and paragraph, and points to positions (hit testing).
#include <algorithm>
#include <cstdlib>

#include "text/charfmt.h"
#include "text/layout.h"
#include "text/layoutint.h"
#include "text/textstore.h"
#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/services.h"

namespace {

// Keeps text positions in step with the laid-out pieces (runs) of a paragraph, moves them by unit,
// line and paragraph, and turns points into positions. A position names its place twice, as an
// offset in the paragraph and as a piece index with an offset inside that piece, and most moves
// set both through SetPiece. A hit test turns the point into the entry's own directions, has
// missing layout done, picks a piece, and then narrows the x to a piece of that line and a unit in
// it. The moves report what they crossed in TXTMOVE flags and go over to the neighbouring
// paragraph when the pieces run out.
int32_t PieceEnd(const TEXTRUNSTR& r) { return r.offset + r.length; }

// The line must index an existing piece, and paragraph and sequence are the caller's to set. The
// paragraph offset is derived: piece offset 3 in a piece starting at 40 gives 43.
void SetPiece(TEXTPOSSTR* pos, int32_t line, int32_t pieceOffset) {
  const TEXTRUNSTR& r = pos->paragraph->runs[line];
  pos->line = static_cast<uint16_t>(line);
  pos->pieceOffset = static_cast<uint16_t>(pieceOffset);
  pos->offset = static_cast<uint16_t>(r.offset + pieceOffset);
  pos->format = r.format;
}

// A position past the pieces laid out so far (its line beyond the records,
// or its piece offset beyond its piece, as the caret is while the text
// after the last laid line waits for layout) cannot be stepped by its
// pieces: it is stepped by the text's elements instead, so that it never
// stops inside an object, field or format element.
bool PastThePieces(const PARAGRAPHSTR* p, const TEXTPOSSTR* pos) {
  if (pos->line >= p->runCount) return true;
  const TEXTRUNSTR& r = p->runs[pos->line];
  // Standing exactly at the piece's end is not past it, so the ordinary piece steps handle that
  // case.
  return r.length != 0xFFFF && pos->pieceOffset > r.length;
}

// The start of the element that ends at or covers the unit before offset:
// found from its closing unit when that element, read forwards, ends at
// offset (format codes end in 1 five units back, objects in 2 six back,
// fields in 3 after their length); otherwise the text is walked from its
// start.
uint32_t ElementStartBefore(const PARAGRAPHSTR* p, uint32_t offset) {
  if (offset == 0 || offset > p->length) return 0;
  const GXCHAR last = p->text[offset - 1];
  uint32_t guess = offset - 1;
  if (last == TC_FORMAT && offset >= TC_FORMAT_UNITS) guess = offset - TC_FORMAT_UNITS;
  else if (last == TC_OBJECT && offset >= TC_OBJECT_UNITS) guess = offset - TC_OBJECT_UNITS;
  else if (last == TC_FIELD && offset >= 2 && offset >= p->text[offset - 2] + static_cast<uint32_t>(TC_FIELD_EXTRA))
    guess = offset - (p->text[offset - 2] + static_cast<uint32_t>(TC_FIELD_EXTRA));
  // The closing unit alone proves nothing, so the guess must also read forwards to exactly offset.
  // With offset 20 and an object's closing unit before it, the guess is 14 and holds only if the
  // element at 14 is six units long.
  if (txtElementLength(p->text, guess, p->length) == offset - guess) return guess;
  uint32_t start = 0;
  // Start trails i by one element, so it ends on the element that covers or ends at offset. A zero
  // length advances by one unit to keep the loop moving.
  for (uint32_t i = 0; i < offset && i < p->length;) {
    start = i;
    const uint32_t n = txtElementLength(p->text, i, p->length);
    i += n ? n : 1;
  }
  return start;
}

// Moves a position past the pieces to another offset of its paragraph,
// keeping its piece offset relative to the same piece.
void MoveByUnits(TEXTPOSSTR* pos, uint32_t offset) {
  const int32_t delta = static_cast<int32_t>(offset) - pos->offset;
  // Line and format stay as they were. From offset 50 at piece offset 12, a move to 56 gives 18; a
  // step back beyond the piece's start gives 0.
  const int32_t piece = pos->pieceOffset + delta;
  pos->pieceOffset = static_cast<uint16_t>(piece > 0 ? piece : 0);
  pos->offset = static_cast<uint16_t>(offset);
}

}  // namespace

// Page coordinates become distances along the line (x) and across the lines (y), measured from the
// entry's corner. The entry index is not checked here. With left 500 and top 100, the point 480,
// 130 becomes 30, 20 under turn 1.
void txtTurnPoint(const TEXTSTORESTR* store, int32_t entry, int32_t* x, int32_t* y) {
  const LAYOUTENTRYSTR& e = store->layout[entry];
  // Both inputs are copied first, since the quarter turns need the old x after it has been
  // overwritten.
  const int32_t px = *x, py = *y;
  switch ((store->flags & TS_TURN) >> 8) {
    case 1:
      *x = py - e.top;
      *y = e.left - px;
      break;
    case 2:
      *x = e.left - px;
      *y = e.top - py;
      break;
    case 3:
      *x = e.top - py;
      *y = px - e.left;
      break;
    default:
      *x = px - e.left;
      *y = py - e.top;
      break;
  }
}

void txtPosLocateFromOffset(TEXTPOSSTR* pos) {
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->runCount) return;
  int32_t q = 0;
  // The last piece takes whatever is left, so an offset beyond the laid-out text gets a piece
  // offset greater than the piece's length, which is what PastThePieces looks for.
  while (q + 1 < p->runCount) {
    const TEXTRUNSTR& r = p->runs[q];
    if (pos->offset < PieceEnd(r)) break;
    // An offset at a piece's end normally belongs to the next piece. Before a break it stays: if a
    // piece covers 0 to 10 and the next starts at 11, offset 10 remains at the end of the first.
    if ((r.flags & TR_BREAK_END) && pos->offset < p->runs[q + 1].offset) break;
    ++q;
  }
  const int32_t in = pos->offset - p->runs[q].offset;
  pos->line = static_cast<uint16_t>(q);
  pos->pieceOffset = static_cast<uint16_t>(in > 0 ? in : 0);
  pos->format = p->runs[q].format;
}

void txtPosFromLine(TEXTPOSSTR* pos, PARAGRAPHSTR* p, int32_t line, int32_t pieceOffset) {
  pos->paragraph = p;
  pos->sequence = p->sequence;
  // Without pieces there is no format to take, so the position's format is left alone.
  if (!p->runCount) {
    pos->line = pos->pieceOffset = pos->offset = 0;
    return;
  }
  // A line past the last piece means the end of the laid-out text, whatever piece offset was asked
  // for.
  if (line >= p->runCount) {
    line = p->runCount - 1;
    pieceOffset = p->runs[line].length;
  }
  SetPiece(pos, line, pieceOffset);
}

int32_t txtPosFromXInPiece(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t q, int32_t x) {
  PARAGRAPHSTR* p = pos->paragraph;
  DOCUMENTSTR* d = store->document;
  const TEXTRUNSTR& r = p->runs[q];
  if (r.flags & TR_UNIT) {
    // A field value or an object is one unit: before it or after it.
    if (x < r.x + r.width / 2) {
      SetPiece(pos, q, 0);
    } else if (r.flags & TR_OBJECT) {
      SetPiece(pos, q, r.length);
    } else {
      // One field value can be spread over several pieces; those after the first lack
      // TR_UNIT_START. The position behind it is the start of the piece that follows them, or the
      // end of the last one.
      int32_t k = q;
      while (k + 1 < p->runCount && (p->runs[k + 1].flags & TR_UNIT) && !(p->runs[k + 1].flags & TR_UNIT_START)) ++k;
      if (k + 1 < p->runCount) SetPiece(pos, k + 1, 0);
      else SetPiece(pos, k, p->runs[k].length);
    }
    return pos->offset;
  }
  int32_t extra = 0, eligible = 0;
  if (r.flags & TR_JUSTIFIED) extra = txtJustifyExtra(d, p, q, &eligible);
  // Without a measure for the format the widths are unknown, so the piece's start is the answer.
  if (!txtSelectMeasure(d, r.format)) {
    SetPiece(pos, q, 0);
    return pos->offset;
  }
  // Widths are summed in 16.16 fixed point so that fractions of the justification are not lost;
  // 0x8000 is the rounding half. With the piece at 100 and units 10 wide, x 104 gives unit 0, x
  // 105 gives 1 and x 117 gives 2.
  int64_t acc = (static_cast<int64_t>(r.x) << 16) + 0x8000;
  int32_t k = 0;
  for (; k < r.length; ++k) {
    const GXCHAR u = p->text[r.offset + k];
    int64_t w = static_cast<int64_t>(txtUnitWidth(u)) << 16;
    // Only spaces among the first eligible units carry the extra width.
    if (u == u' ' && k < eligible) w += extra;
    if ((acc + w / 2) >> 16 > x) break;  // x lies left of this unit's middle
    acc += w;
  }
  SetPiece(pos, q, k);
  return pos->offset;
}

OBJECTSTR* txtPosFromX(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* pos, int32_t x) {
  (void)view;
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->runCount) return nullptr;
  // The position's line may lie beyond the pieces, so it is clamped before the search for the
  // bounds of its line.
  int32_t first = pos->line < p->runCount ? pos->line : p->runCount - 1;
  while (first > 0 && !(p->runs[first].flags & TR_LINE_START)) --first;
  int32_t last = first;
  while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
  // The x values compared below need the line aligned, so each stretch not yet aligned is handed
  // to txtAlignLine first.
  if (!(p->runs[first].flags & TR_ALIGNED)) {
    for (int32_t q = first; q <= last; ++q)
      if ((p->runs[q].flags & TR_STRETCH_START) && !(p->runs[q].flags & TR_ALIGNED)) txtAlignLine(store, p, q);
  }
  // A point left of the line stays with the first piece, one right of it ends at the last.
  int32_t q = first;
  while (q < last && x >= p->runs[q + 1].x) ++q;
  txtPosFromXInPiece(store, pos, q, x);
  const TEXTRUNSTR& r = p->runs[q];
  // The right edge is not tested, so a point beyond an object that ends the line returns it too;
  // txtStoreAtPoint checks the object's area before entering it.
  if ((r.flags & TR_OBJECT) && x >= r.x && r.length >= TC_OBJECT_UNITS)
    return objInlineObject(store->document, p->text + r.offset);
  return nullptr;
}

int32_t txtPosToParagraphEnd(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  (void)store;
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p->runCount) {
    pos->offset = pos->line = pos->pieceOffset = 0;
    return 0;
  }
  // This is the end of what is laid out, which can come before the end of the paragraph's text.
  SetPiece(pos, p->runCount - 1, p->runs[p->runCount - 1].length);
  return 0;
}

int32_t txtPosNextParagraph(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t intoEnd) {
  (void)store;
  PARAGRAPHSTR* n = pos->paragraph ? pos->paragraph->next : nullptr;
  // The paragraph without a successor is the story's end paragraph and is entered only on request.
  // At the edge the position stays unchanged.
  if (!n || (!n->next && !intoEnd)) return TXTMOVE_EDGE;
  pos->paragraph = n;
  pos->sequence = n->sequence;
  pos->line = pos->pieceOffset = 0;
  pos->offset = n->runCount ? n->runs[0].offset : 0;
  if (n->runCount) pos->format = n->runs[0].format;
  return TXTMOVE_PARAGRAPH;
}

int32_t txtPosPrevParagraph(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  (void)store;
  PARAGRAPHSTR* b = pos->paragraph ? pos->paragraph->previous : nullptr;
  if (!b) return TXTMOVE_EDGE;
  pos->paragraph = b;
  pos->sequence = b->sequence;
  // The move lands on the paragraph's start; txtPosPrevUnit goes on to its end itself.
  pos->line = pos->pieceOffset = 0;
  pos->offset = b->runCount ? b->runs[0].offset : 0;
  if (b->runCount) pos->format = b->runs[0].format;
  return TXTMOVE_PARAGRAPH;
}

int32_t txtPosNextLine(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t intoEnd) {
  PARAGRAPHSTR* p = pos->paragraph;
  for (int32_t q = pos->line + 1; q < p->runCount; ++q) {
    if (p->runs[q].flags & TR_LINE_START) {
      SetPiece(pos, q, 0);
      return TXTMOVE_LINE | TXTMOVE_PIECE | TXTMOVE_MOVED;
    }
  }
  const int32_t r = txtPosNextParagraph(store, pos, 0);
  // Here intoEnd does not open the end paragraph: the position goes to the end of the current
  // paragraph's last piece, while the result still says edge.
  if (r == TXTMOVE_EDGE && intoEnd) {
    int32_t q = p->runCount - 1;
    if (q >= 0) SetPiece(pos, q, p->runs[q].length);
  }
  return r;
}

int32_t txtPosNextUnit(TEXTSTORESTR* store, TEXTPOSSTR* pos, int32_t intoEnd) {
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p || !p->runCount) return txtPosNextParagraph(store, pos, intoEnd);
  // Once the text is used up this step no longer applies, and the move falls through to the next
  // paragraph.
  if (PastThePieces(p, pos) && pos->offset < p->length) {
    const uint32_t n = txtElementLength(p->text, pos->offset, p->length);
    MoveByUnits(pos, std::min<uint32_t>(p->length, pos->offset + (n ? n : 1)));
    return TXTMOVE_MOVED;
  }
  if (pos->line >= p->runCount) return txtPosNextParagraph(store, pos, intoEnd);
  const TEXTRUNSTR& r = p->runs[pos->line];
  const bool last = pos->line + 1 >= p->runCount;
  if (r.flags & TR_UNIT) {
    if (pos->pieceOffset >= r.length && last) {
      const int32_t m = txtPosNextParagraph(store, pos, intoEnd);
      return m == TXTMOVE_EDGE ? m : m | TXTMOVE_PIECE | TXTMOVE_MOVED;
    }
    int32_t k = pos->line;
    while (k + 1 < p->runCount && (p->runs[k + 1].flags & TR_UNIT) && !(p->runs[k + 1].flags & TR_UNIT_START)) ++k;
    if (k + 1 < p->runCount) SetPiece(pos, k + 1, 0);
    else SetPiece(pos, k, p->runs[k].length);
    return TXTMOVE_MOVED;
  }
  // With the caret at 3 and a format code at 4, next goes from 4 to 9, behind the code's five
  // units.
  if (pos->pieceOffset < r.length) {
    // Format codes are stepped over with the unit before them.
    int32_t next = pos->pieceOffset + 1;
    while (next < r.length && p->text[r.offset + next] == TC_FORMAT) next += TC_FORMAT_UNITS;
    if (next >= r.length && !last && !(r.flags & TR_BREAK_END)) {
      // The end of a piece that does not end at a break is the same place
      // as the next piece's start: the caret goes there at once instead of
      // stopping twice.
      SetPiece(pos, pos->line + 1, 0);
      return TXTMOVE_PIECE | TXTMOVE_MOVED;
    }
    // A format code may reach over the piece's end, so the offset is held to the piece's length.
    SetPiece(pos, pos->line, next > r.length ? r.length : next);
    return TXTMOVE_MOVED;
  }
  if (last) {
    const int32_t m = txtPosNextParagraph(store, pos, intoEnd);
    return m == TXTMOVE_EDGE ? m : m | TXTMOVE_PIECE | TXTMOVE_MOVED;
  }
  // At the end of a piece: on to the next piece's start; a break unit is a
  // position of its own, stood on before.
  SetPiece(pos, pos->line + 1, 0);
  return TXTMOVE_PIECE | TXTMOVE_MOVED;
}

int32_t txtPosPrevUnit(TEXTSTORESTR* store, TEXTPOSSTR* pos) {
  PARAGRAPHSTR* p = pos->paragraph;
  if (!p) return TXTMOVE_EDGE;
  // This comes before the piece steps, which would index runs with a line that may not exist.
  if (p->runCount && PastThePieces(p, pos) && pos->offset > 0) {
    MoveByUnits(pos, ElementStartBefore(p, pos->offset));
    return TXTMOVE_MOVED;
  }
  if (p->runCount && pos->pieceOffset > 0) {
    const TEXTRUNSTR& r = p->runs[pos->line];
    if (r.flags & TR_UNIT) SetPiece(pos, pos->line, 0);
    else SetPiece(pos, pos->line, pos->pieceOffset - 1);
    return TXTMOVE_MOVED;
  }
  // The end of the previous piece is the same place as this piece's start unless a break lies
  // between. From a piece of length 8 the caret therefore lands on 7, or on 8 before a break.
  if (p->runCount && pos->line > 0) {
    int32_t q = pos->line - 1;
    const TEXTRUNSTR& r = p->runs[q];
    if (r.flags & TR_UNIT) {
      while (q > 0 && !(p->runs[q].flags & TR_UNIT_START)) --q;
      SetPiece(pos, q, 0);
    } else if (r.flags & TR_BREAK_END) {
      SetPiece(pos, q, r.length);
    } else {
      SetPiece(pos, q, r.length > 0 ? r.length - 1 : 0);
    }
    return TXTMOVE_PIECE | TXTMOVE_MOVED;
  }
  const int32_t m = txtPosPrevParagraph(store, pos);
  // At the story's start the position is unchanged, and TXTMOVE_MOVED is absent from the result.
  if (m == TXTMOVE_EDGE) return TXTMOVE_EDGE | TXTMOVE_PIECE;
  txtPosToParagraphEnd(store, pos);
  return m | TXTMOVE_PIECE | TXTMOVE_MOVED;
}

int32_t txtEndOfFlow(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* pos, int32_t intoEnd) {
  // The end is known only after layout, so a store that still needs it is formatted first; on
  // failure the position is untouched.
  if (store->formatState > 2 && !txtFormatStore(store, view)) return TXTMOVE_FAILED;
  PARAGRAPHSTR* p = store->first;
  while (p->next && (p->next->next || intoEnd)) p = p->next;
  pos->paragraph = p;
  pos->sequence = p->sequence;
  txtPosToParagraphEnd(store, pos);
  return TXTMOVE_EDGE;
}

OBJECTSTR* txtHitTestPoint(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* pos, int32_t entry, int32_t x,
                           int32_t y, int32_t* margin, int32_t intoEnd) {
  if (margin) *margin = 0;
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return nullptr;
  txtTurnPoint(store, entry, &x, &y);
  if (store->formatState > 2) txtFormatUntilEntry(store, view, entry, x, y);
  // The count is tested again and the entry read only after the layout call, so neither rests on
  // values from before it.
  if (entry >= store->entryCount) return nullptr;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  if (!e.paragraph) {
    txtEndOfFlow(store, view, pos, 0);
    return nullptr;
  }
  PARAGRAPHSTR* best = nullptr;
  int32_t bestPiece = 0;
  int64_t bestDistance = INT64_MAX;
  bool direct = false;
  bool visited = false;
  for (PARAGRAPHSTR* p = e.paragraph; p && !direct && (p->next || intoEnd); p = p->next) {
    int32_t q = p == e.paragraph ? e.line : 0;
    bool left = false;
    for (; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      // Pieces of other entries are skipped until the first of this entry is met; the next foreign
      // piece after that ends the whole search.
      if ((r.entry & TR_ENTRY_MASK) != entry) {
        left = visited;
        if (left) break;
        continue;
      }
      visited = true;
      const int64_t d = std::llabs(static_cast<int64_t>(r.top) + r.advance / 2 - y) +
                        std::llabs((static_cast<int64_t>(r.left) + r.right) / 2 - x);
      // The distance is the sum of the horizontal and vertical distances to the piece's middle. It
      // decides only when no piece matches directly, and a tie keeps the earlier piece.
      if (d < bestDistance) {
        bestDistance = d;
        best = p;
        bestPiece = q;
      }
      // Top and left are not tested: in reading order, the first piece ending below and right of
      // the point wins. With lines at 0 to 20 and 20 to 40, y 25 passes over the first and takes
      // the second.
      if (r.top + r.advance > y && r.right > x) {
        best = p;
        bestPiece = q;
        direct = true;
        break;
      }
    }
    if (left) break;
  }
  if (!best) {
    // The piece just before the entry's start.
    PARAGRAPHSTR* p = e.paragraph;
    if (e.line > 0) {
      best = p;
      bestPiece = e.line - 1;
    } else if (p->previous) {
      best = p->previous;
      bestPiece = best->runCount ? best->runCount - 1 : 0;
    } else {
      best = p;
      bestPiece = 0;
    }
  }
  // The piece's start is only a seed that names the line; txtPosFromX then searches all pieces of
  // that line.
  txtPosFromLine(pos, best, bestPiece, 0);
  if (!best->runCount) return nullptr;
  OBJECTSTR* hit = txtPosFromX(store, view, pos, x);
  if (margin) {
    const TEXTRUNSTR& r = best->runs[pos->line];
    // Left of the text the margin is negative: left 200 and x 150 give -50. Right of the piece it
    // is instead the x where the piece ends.
    if (y >= r.top && y < r.top + r.advance && x < r.left && (x >= r.left - 120 || r.left > 120)) {
      *margin = x - r.left;
    } else if (x > r.x + r.width) {
      *margin = r.x + r.width;
    }
  }
  return hit;
}

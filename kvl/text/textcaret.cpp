// The caret and the selection: key movements, collapsing, word selection,
// locating ends in their lines and the system caret. See textcaret.h.
#include "text/textcaret.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "doc/fmttables.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

// Movement flags: remember the new x as goal x; place the caret at the
// goal x on its line; reset the goal height; bring the caret into view.
enum : int32_t { MF_GOAL = 1, MF_AT_GOAL = 2, MF_RESET_HEIGHT = 4, MF_SHOW = 8 };
constexpr int32_t kFlags13 = MF_GOAL | MF_RESET_HEIGHT | MF_SHOW;
constexpr int32_t kFlags14 = MF_AT_GOAL | MF_RESET_HEIGHT | MF_SHOW;

int32_t LineStartPiece(const PARAGRAPHSTR* p, int32_t q) {
  q = std::clamp<int32_t>(q, 0, p->runCount - 1);
  while (q > 0 && !(p->runs[q].flags & TR_LINE_START)) --q;
  return q;
}
int32_t LineEndPiece(const PARAGRAPHSTR* p, int32_t q) {
  while (q + 1 < p->runCount && !(p->runs[q + 1].flags & TR_LINE_START)) ++q;
  return q;
}

// Whether the caret end's position has a valid line record.
bool LineValid(const TEXTPOSSTR& pos) {
  const PARAGRAPHSTR* p = pos.paragraph;
  if (!p || pos.line >= p->runCount) return false;
  const TEXTRUNSTR& r = p->runs[pos.line];
  return r.length != 0xFFFF && pos.offset >= r.offset && pos.offset <= r.offset + r.length;
}

bool SameEnds(const SELENDSTR& a, const SELENDSTR& b) {
  return a.position.paragraph == b.position.paragraph && a.position.offset == b.position.offset && a.x == b.x;
}

// The primitive of a movement: where the caret end goes. Returns the move
// result (TXTMOVE_*; 0 when it stayed).
int32_t Step(TEXTSTORESTR* store, VIEWSTR* view, TXTMOVEKIND kind, int32_t extend, TEXTPOSSTR* pos) {
  switch (kind) {
    case TXTM_RIGHT: return txtPosNextUnit(store, pos, extend);
    case TXTM_LEFT: return txtPosPrevUnit(store, pos);
    case TXTM_DOWN:
      if (store->formatState > 2) txtIdleVisibleStep(store, view);
      return txtPosNextLine(store, pos, extend);
    case TXTM_UP: return txtPosPrevLine(store, pos, 1, extend);
    case TXTM_HOME: {
      const PARAGRAPHSTR* p = pos->paragraph;
      if (extend && txtCaretBeforeAnchor(view) == 0 && txtHasRange(view) && p && pos->line < p->runCount &&
          pos->pieceOffset == 0 && (p->runs[pos->line].flags & TR_LINE_START))
        return txtPosPrevLine(store, pos, 0, 0);
      return txtPosToLineStart(store, pos, 1);
    }
    case TXTM_END:
      if (extend) return txtPosNextLine(store, pos, 1);
      return txtPosToLineEnd(store, pos);
    case TXTM_NEXT_WORD: return txtPosNextWord(store, pos);
    case TXTM_PREV_WORD: return txtPosPrevWord(store, pos);
    case TXTM_NEXT_PARAGRAPH: return txtPosNextParagraph(store, pos, extend);
    case TXTM_PREV_PARAGRAPH: return txtPosPrevParagraph(store, pos);
    case TXTM_STORY_START: {
      const TEXTPOSSTR old = *pos;
      if (txtStartOfFlow(store, view, pos) == TXTMOVE_FAILED) return TXTMOVE_FAILED;
      return old.paragraph == pos->paragraph && old.offset == pos->offset ? TXTMOVE_EDGE : TXTMOVE_MOVED;
    }
    case TXTM_STORY_END: {
      const TEXTPOSSTR old = *pos;
      if (txtEndOfFlow(store, view, pos, extend) == TXTMOVE_FAILED) return TXTMOVE_FAILED;
      txtPosLocateFromOffset(pos);
      return old.paragraph == pos->paragraph && old.offset == pos->offset ? TXTMOVE_EDGE : TXTMOVE_MOVED;
    }
    case TXTM_NEXT_SENTENCE: return txtPosNextSentence(store, pos);
    case TXTM_PREV_SENTENCE: return txtPosPrevSentence(store, pos);
    case TXTM_WORD_END: return txtPosWordEnd(store, pos) ? TXTMOVE_MOVED : 0;
    case TXTM_WORD_START: return txtPosWordStart(store, pos) ? TXTMOVE_MOVED : 0;
  }
  return 0;
}

struct MoveRow {
  int32_t collapse;  // 0 none, 1 to the end, 2 to the start
  int32_t collapseOnly;
  int32_t flags;
  int32_t flagsExtending;
};

MoveRow RowOf(TXTMOVEKIND kind) {
  switch (kind) {
    case TXTM_RIGHT: return {1, 1, kFlags13, kFlags13};
    case TXTM_LEFT: return {2, 1, kFlags13, kFlags13};
    case TXTM_DOWN: return {1, 0, kFlags14, kFlags14};
    case TXTM_UP: return {2, 0, kFlags14, kFlags14};
    case TXTM_HOME: return {2, 0, kFlags13, kFlags13};
    case TXTM_END: return {1, 0, kFlags13, kFlags13};
    case TXTM_NEXT_WORD: return {1, 0, kFlags13, kFlags13};
    case TXTM_PREV_WORD: return {2, 0, kFlags13, kFlags13};
    case TXTM_NEXT_PARAGRAPH: return {1, 0, kFlags13, kFlags13};
    case TXTM_PREV_PARAGRAPH: return {2, 0, kFlags13, kFlags13};
    case TXTM_STORY_START: return {0, 0, kFlags13, kFlags13};
    case TXTM_STORY_END: return {0, 0, kFlags13, kFlags13};
    case TXTM_NEXT_SENTENCE: return {1, 0, kFlags13, kFlags13};
    case TXTM_PREV_SENTENCE: return {1, 0, kFlags13, kFlags13};
    case TXTM_WORD_END: return {0, 0, kFlags13, kFlags13};
    case TXTM_WORD_START: return {0, 0, kFlags13, MF_GOAL | MF_RESET_HEIGHT};
  }
  return {0, 0, 0, 0};
}

// The caret end placed at its goal x on its line, located, with the goal
// x and height kept or renewed as the flags say.
void PlaceAndLocate(TEXTSTORESTR* store, VIEWSTR* view, int32_t flags) {
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  const int16_t goal = c.goalX;
  const int16_t height = c.goalHeight;
  if ((flags & MF_AT_GOAL) && LineValid(c.position)) txtPosFromX(store, view, &c.position, goal);
  txtLocateEndInLine(store, view, SELEND_CARET);
  c.goalX = (flags & MF_GOAL) ? c.x : goal;
  c.goalHeight = (flags & MF_RESET_HEIGHT) ? static_cast<int16_t>(0x7FFF) : height;
}

}  // namespace

int32_t txtLocateEndInLine(TEXTSTORESTR* store, VIEWSTR* view, int32_t which) {
  if (!store || !view || (which != SELEND_CARET && which != SELEND_ANCHOR)) return 0;
  SELENDSTR& e = view->selEnds[which];
  PARAGRAPHSTR* p = e.position.paragraph;
  if (!p) return 0;
  if (LineValid(e.position)) {
    const int32_t q = e.position.line;
    const TEXTRUNSTR& r = p->runs[q];
    const uint32_t pieceEnd = uint32_t{r.offset} + r.length;
    const bool wrapEnd = e.position.offset == pieceEnd && q + 1 < p->runCount &&
                         (p->runs[q + 1].flags & TR_LINE_START) && p->runs[q + 1].offset == pieceEnd &&
                         !(r.flags & TR_BREAK_END);
    if (wrapEnd) {
      // The end of a line that wrapped: the same offset starts the next
      // line, but this end stands after the last unit of this one.
      const int32_t first = LineStartPiece(p, q);
      if (!(p->runs[first].flags & TR_ALIGNED)) txtAlignLine(store, p, first);
      const int32_t entry = r.entry & TR_ENTRY_MASK;
      int64_t x = int64_t{r.x} + r.width;
      if (store->layout && entry < store->entryCount && x > store->layout[entry].width) x = store->layout[entry].width;
      e.state = 2;
      e.position.sequence = p->sequence;
      e.position.pieceOffset = r.length;
      e.position.format = r.format;
      e.y = r.y;
      e.lineHeight = r.height;
      e.entry = entry;
      e.x = static_cast<int16_t>(std::clamp<int64_t>(x, -0x8000, 0x7FFF));
      e.goalX = e.x;
      return 1;
    }
    e.state = 0;
    const int32_t first = LineStartPiece(p, q);
    if (txtLocateSelEnd(store, p, first, LineEndPiece(p, first), &e)) {
      e.state = 2;
      return 1;
    }
  }
  e.state = 0;
  txtLocateSelectionEnd(store, view, which);
  return e.state ? 1 : 0;
}

void txtCollapseSelection(VIEWSTR* view, int32_t toEnd, int32_t show) {
  if (!view || view->selectionMode != 1 || !view->editStore) return;
  TEXTSTORESTR* store = view->editStore;
  if (store->formatState > 2) txtFormatStore(store, view);
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  view->selectionMode = 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c.position = toEnd ? second : first;
  PARAGRAPHSTR* p = c.position.paragraph;
  if (p && c.position.line < p->runCount) {
    const TEXTRUNSTR& r = p->runs[c.position.line];
    if (c.position.pieceOffset > r.length) c.position.pieceOffset = r.length;
    if (toEnd && c.position.pieceOffset == 0 && (r.flags & TR_LINE_START) && c.position.line > 0 &&
        !(p->runs[c.position.line - 1].flags & TR_BREAK_END)) {
      // The end of a range at the start of a wrapped line stands at the end
      // of the line before it.
      c.position.line = static_cast<uint16_t>(c.position.line - 1);
      c.position.pieceOffset = p->runs[c.position.line].length;
    }
  }
  view->selEnds[SELEND_ANCHOR] = c;
  if (show) {
    txtLocateEndInLine(store, view, SELEND_CARET);
    view->selEnds[SELEND_ANCHOR] = c;
    txtSetCaretScrollRequest(0);
    txtShowCaret(view);
  }
}

int32_t txtMoveCommand(VIEWSTR* view, TXTMOVEKIND kind, int32_t extend) {
  if (!view || !view->editStore || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  TEXTSTORESTR* store = view->editStore;
  if (view->selectionMode == 2 || view->selectionMode == 3) {
    view->selectionMode = 0;
    view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
  }
  const MoveRow row = RowOf(kind);
  if (!extend && view->selectionMode == 1 && row.collapse) {
    txtCollapseSelection(view, row.collapse == 1, row.collapseOnly);
    if (row.collapseOnly) return 1;
  }
  int32_t flags = extend ? row.flagsExtending : row.flags;
  txtSetCaretScrollRequest(flags & MF_SHOW);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (!c.state && !txtLocateEndInLine(store, view, SELEND_CARET)) return 0;
  if (!LineValid(c.position)) txtPosLocateFromOffset(&c.position);
  int32_t moved = 0;
  if (extend) {
    if (view->selectionMode != 1) {
      a = c;
      txtDestroyCaret(view);
    }
    const int32_t r = Step(store, view, kind, 1, &c.position);
    moved = r != 0 && r != TXTMOVE_FAILED && !(r & TXTMOVE_EDGE);
    if ((r & TXTMOVE_EDGE) && r != TXTMOVE_FAILED) flags &= ~MF_AT_GOAL;
    PlaceAndLocate(store, view, flags);
    if (SameEnds(c, a)) {
      view->selectionMode = 0;
      a = c;
      txtShowCaret(view);
    } else {
      view->selectionMode = 1;
    }
  } else {
    view->selectionMode = 0;
    const int32_t r = Step(store, view, kind, 0, &c.position);
    moved = r != 0 && r != TXTMOVE_FAILED && !(r & TXTMOVE_EDGE);
    if ((r & TXTMOVE_EDGE) && r != TXTMOVE_FAILED) flags &= ~MF_AT_GOAL;
    PlaceAndLocate(store, view, flags);
    a = c;
    txtShowCaret(view);
  }
  txtSetCaretScrollRequest(0);
  txtQueueCharStripUpdate(view);
  return moved ? 1 : 0;
}

int32_t txtSelectWord(VIEWSTR* view) {
  if (!view || !view->editStore) return 0;
  txtMoveCommand(view, TXTM_WORD_END, 0);
  view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
  txtMoveCommand(view, TXTM_WORD_START, 1);
  return view->selectionMode == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The system caret

namespace {

// Design units of the view to window pixels: 1200 units an inch on a
// 96 dpi screen at the view's zoom (1200 = 100 %).
int32_t ToPixels(int64_t units, int32_t zoom) {
  if (zoom <= 0) zoom = 1200;
  return static_cast<int32_t>(units * 96 * zoom / (int64_t{1200} * 1200));
}

}  // namespace

int32_t txtCaretRect(VIEWSTR* view, TEXTSTORESTR* store, const SELENDSTR* end, RECT* out) {
  if (!out) return 0;
  *out = RECT{};
  if (!view || !store || !end || !store->layout || end->entry < 0 || end->entry >= store->entryCount) return 0;
  const LAYOUTENTRYSTR& e = store->layout[end->entry];
  const int32_t turns = (store->flags & TS_TURN) >> 8;
  // The end's point on the page, with the store's quarter turns applied.
  int64_t px = 0, py = 0;
  switch (turns) {
    case 1: px = int64_t{e.left} - end->y; py = int64_t{e.top} + end->x; break;
    case 2: px = int64_t{e.left} - end->x; py = int64_t{e.top} - end->y; break;
    case 3: px = int64_t{e.left} + end->y; py = int64_t{e.top} - end->x; break;
    default: px = int64_t{e.left} + end->x; py = int64_t{e.top} + end->y; break;
  }
  const int32_t x = ToPixels(px - view->scrollX, view->zoom);
  const int32_t y = ToPixels(py - view->scrollY, view->zoom);
  const int32_t length = ToPixels(end->lineHeight, view->zoom);
  RECT r{};
  switch (turns) {
    case 1: r = RECT{x - length, y - 1, x, y + 1}; break;
    case 2: r = RECT{x - 1, y - length, x + 1, y}; break;
    case 3: r = RECT{x, y - 1, x + length, y + 1}; break;
    default: r = RECT{x - 1, y, x + 1, y + length}; break;
  }
  // Inside the area: shortened along its length, moved inside across it.
  const RECT area{ToPixels(int64_t{e.left} - view->scrollX, view->zoom), ToPixels(int64_t{e.top} - view->scrollY, view->zoom),
                  ToPixels(int64_t{e.right} - view->scrollX, view->zoom), ToPixels(int64_t{e.bottom} - view->scrollY, view->zoom)};
  const bool upright = turns == 0 || turns == 2;
  if (upright) {
    r.top = std::max(r.top, area.top);
    r.bottom = std::min(r.bottom, area.bottom);
    if (r.left < area.left) r = RECT{area.left, r.top, area.left + 2, r.bottom};
    if (r.right > area.right && area.right - 2 >= area.left) r = RECT{area.right - 2, r.top, area.right, r.bottom};
  } else {
    r.left = std::max(r.left, area.left);
    r.right = std::min(r.right, area.right);
    if (r.top < area.top) r = RECT{r.left, area.top, r.right, area.top + 2};
    if (r.bottom > area.bottom && area.bottom - 2 >= area.top) r = RECT{r.left, area.bottom - 2, r.right, area.bottom};
  }
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  *out = r;
  return 1;
}

void txtShowCaret(VIEWSTR* view) {
  if (!view || !view->focus || view->caretAllowed != 1 || view->selectionMode != 0 || !view->editStore) return;
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  if (!c.state) return;
  RECT r{};
  if (!txtCaretRect(view, view->editStore, &c, &r)) {
    gxDestroyCaret();
    return;
  }
  gxCreateCaret(view->window, r.right - r.left, r.bottom - r.top);
  // The composition window is as tall as the insertion format's text.
  int32_t count = 0;
  const CHARFMTSTR* formats = view->document ? txtCharFormats(view->document, &count) : nullptr;
  const int32_t f = view->textValues[TXTV_INSERT_FORMAT];
  if (formats && f >= 0 && f < count && formats[f].size > 0)
    gxSetIMEHeight(view->window, ToPixels(formats[f].size, view->zoom));
  gxSetCaretPos(r.left, r.top);
  gxShowCaret(view->window);
}

void txtDestroyCaret(VIEWSTR* view) {
  if (view && view->window) gxDestroyCaret();
}

// ---------------------------------------------------------------------------
// Mouse selection

namespace {

constexpr int8_t kToolText = 1;
constexpr int8_t kToolLines = 4;
constexpr int8_t kToolObjects = 5;

// The layout entry a point is tested against: the page for the main story,
// the caret's own entry for a frame's or a cell's.
int32_t HitEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t page) {
  if ((store->flags & TS_KIND) == TS_KIND_MAIN) return page;
  const int32_t e = view->selEnds[SELEND_CARET].entry;
  return e >= 0 && e < store->entryCount ? e : 0;
}

// Whether a point lies on the entry's area, and the position hit there.
bool HitText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, TEXTPOSSTR* pos,
             int32_t* margin) {
  const int32_t entry = HitEntry(store, view, page);
  if (!store->layout || entry < 0 || entry >= store->entryCount) return false;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  if (x < e.left || x >= e.right || y < e.top || y >= e.bottom) return false;
  *pos = view->selEnds[SELEND_CARET].position;
  txtHitTestPoint(store, view, pos, entry, x, y, margin, 0);
  return pos->paragraph != nullptr;
}

bool Before(const TEXTPOSSTR& a, const TEXTPOSSTR& b) {
  if (a.paragraph == b.paragraph) return a.offset < b.offset || (a.offset == b.offset && a.line < b.line);
  for (const PARAGRAPHSTR* p = a.paragraph; p; p = p->next)
    if (p == b.paragraph) return true;
  return false;
}

}  // namespace

int32_t txtMouseDownInText(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keyFlags) {
  if (!view || !view->editStore) return 0;
  TEXTSTORESTR* store = view->editStore;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (keyFlags & 4) {
    if (view->selectionMode != 1) {
      txtDestroyCaret(view);
      a = c;
      view->selectionMode = 1;
    }
    view->textValues[TXTV_TEXT_DRAG] = 1;
    if (view->window) gxSetCapture(view->window);
    return txtMouseMoveInText(store, view, x, y, page, 1);
  }
  const int32_t oldMode = view->selectionMode;
  view->selectionMode = 0;
  TEXTPOSSTR pos{};
  int32_t margin = 0;
  if (!HitText(store, view, x, y, page, &pos, &margin)) {
    // Nothing to type into here: the object tool takes over.
    gxReleaseCapture();
    view->textValues[TXTV_TEXT_DRAG] = 0;
    view->selectionMode = oldMode == 3 ? 0 : oldMode;
    a = c;
    view->toolMode = kToolObjects;
    txtQueueCharStripUpdate(view);
    return 0;
  }
  c.position = pos;
  txtLocateEndInLine(store, view, SELEND_CARET);
  c.goalX = c.x;
  c.goalHeight = 0x7FFF;
  a = c;
  view->textValues[TXTV_TEXT_DRAG] = 1;
  if (view->window) gxSetCapture(view->window);
  view->selectionMode = 1;  // a drag selection with equal ends until the button comes up
  return 1;
}

int32_t txtMouseMoveInText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t hit) {
  if (!store || !view || store != view->editStore) return 0;
  TEXTPOSSTR pos{};
  int32_t margin = 0;
  if (!hit || !HitText(store, view, x, y, page, &pos, &margin)) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (!view->textValues[TXTV_TEXT_DRAG]) {
    view->toolMode = margin < 0 ? kToolLines : kToolText;
    return 1;
  }
  if (view->toolMode == kToolLines) {
    const bool caretBefore = Before(c.position, a.position);
    if (Before(pos, a.position)) {
      if (!caretBefore) {
        // The drag turned back over the anchor: the line first clicked
        // stays selected, so the anchor goes to the next line's start.
        txtPosNextLine(store, &a.position, 1);
        txtLocateEndInLine(store, view, SELEND_ANCHOR);
      }
      txtPosToLineStart(store, &pos, 1);
    } else {
      if (caretBefore) {
        txtPosPrevLine(store, &a.position, 1, 1);
        txtLocateEndInLine(store, view, SELEND_ANCHOR);
      }
      txtPosNextLine(store, &pos, 1);
    }
  } else if (margin > 0 && txtHasRange(view)) {
    txtPosNextLine(store, &pos, 1);
  }
  c.position = pos;
  txtLocateEndInLine(store, view, SELEND_CARET);
  c.goalHeight = 0x7FFF;
  view->selectionMode = 1;
  return 1;
}

void txtMouseUpInText(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view || !view->textValues[TXTV_TEXT_DRAG]) return;
  view->textValues[TXTV_TEXT_DRAG] = 0;
  gxReleaseCapture();
  txtQueueCharStripUpdate(view);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (view->selectionMode == 1 && c.position.paragraph == a.position.paragraph &&
      c.position.offset == a.position.offset) {
    if (c.position.line != a.position.line) c = a;
    if (c.position.pieceOffset == a.position.pieceOffset) {
      view->selectionMode = 0;
      a = c;
      txtShowCaret(view);
    }
  }
}

int32_t txtSelectLineAtPoint(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  if (!store || !view) return 0;
  TEXTPOSSTR pos{};
  int32_t margin = 0;
  if (!HitText(store, view, x, y, page, &pos, &margin)) return 0;
  TEXTPOSSTR anchor = pos, caret = pos;
  txtPosToLineStart(store, &anchor, 1);
  txtPosNextLine(store, &caret, 1);
  const int32_t ok = txtSetSelection(store, view, &caret, &anchor, 1);
  if (ok) {
    txtLocateEndInLine(store, view, SELEND_CARET);
    txtLocateEndInLine(store, view, SELEND_ANCHOR);
  }
  return ok;
}

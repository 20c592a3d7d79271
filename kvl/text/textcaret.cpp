// The caret and the selection: key movements, collapsing, word selection,
// locating ends in their lines and the system caret. See textcaret.h.
#include "text/textcaret.h"
#include "text/viewcmds.h"
#include "text/fmtstrip.h"

#include <algorithm>
#include <cstdlib>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "doc/fmttables.h"
#include "doc/invertrange.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pagedc.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/tablelayout.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

// Movement flags: remember the new x as goal x; place the caret at the
// goal x on its line; reset the goal height; bring the caret into view.
enum : int32_t {
  MF_GOAL = TXTMF_GOAL,
  MF_AT_GOAL = TXTMF_AT_GOAL,
  MF_RESET_HEIGHT = TXTMF_RESET_HEIGHT,
  MF_SHOW = TXTMF_SHOW
};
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

// The highlight of the text between two positions of the view's store is
// inverted on the view's context in every entry its window shows, while
// the view shows its selection: a range that grows or shrinks is drawn by
// inverting only the part between the old and the new caret end. Without
// a window or a context nothing is drawn (the next repaint shows the
// selection as it is).
void InvertBetween(VIEWSTR* view, TEXTSTORESTR* store, const TEXTPOSSTR& a, const TEXTPOSSTR& b) {
  if (!view || !store || !view->dc || !view->window || !view->selectionShown || !view->caretAllowed) return;
  if (!a.paragraph || !b.paragraph || (a.paragraph == b.paragraph && a.offset == b.offset && a.line == b.line &&
                                       a.pieceOffset == b.pieceOffset))
    return;
  viaCanvas::viewInvertTextRange(view->dc, store, view, -1, &a, &b);
}

// A shown range is taken off the screen before the selection becomes a
// caret.
void HideRange(VIEWSTR* view) {
  if (!view || view->selectionMode != 1) return;
  InvertBetween(view, view->editStore, view->selEnds[SELEND_ANCHOR].position, view->selEnds[SELEND_CARET].position);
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
    default: break;
  }
  return 0;
}

struct MoveRow {
  int32_t collapse;  // 0 none, 1 to the end, 2 to the start
  int32_t collapseOnly;
  int32_t flags;
  int32_t flagsExtending;
  int32_t entry;  // the direction an inline object is entered from (TXTDIR_*), 0 none
};

MoveRow RowOf(TXTMOVEKIND kind) {
  switch (kind) {
    case TXTM_RIGHT: return {1, 1, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_LEFT: return {2, 1, kFlags13, kFlags13, TXTDIR_LEFT};
    case TXTM_DOWN: return {1, 0, kFlags14, kFlags14, TXTDIR_DOWN};
    case TXTM_UP: return {2, 0, kFlags14, kFlags14, TXTDIR_UP};
    case TXTM_HOME: return {2, 0, kFlags13, kFlags13, TXTDIR_NONE};
    case TXTM_END: return {1, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_NEXT_WORD: return {1, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_PREV_WORD: return {2, 0, kFlags13, kFlags13, TXTDIR_LEFT};
    case TXTM_NEXT_PARAGRAPH: return {1, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_PREV_PARAGRAPH: return {2, 0, kFlags13, kFlags13, TXTDIR_LEFT};
    case TXTM_STORY_START: return {0, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_STORY_END: return {0, 0, kFlags13, kFlags13, TXTDIR_LEFT};
    case TXTM_NEXT_SENTENCE: return {1, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_PREV_SENTENCE: return {1, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_WORD_END: return {0, 0, kFlags13, kFlags13, TXTDIR_RIGHT};
    case TXTM_WORD_START: return {0, 0, kFlags13, MF_GOAL | MF_RESET_HEIGHT, TXTDIR_LEFT};
    default: break;
  }
  return {0, 0, 0, 0, TXTDIR_NONE};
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

// Ctrl+Home at the very start of a frame's or a cell's story goes to the
// start of the document's main story, and Ctrl+End at the end of a story's
// last real paragraph to the main story's end, except in label documents
// (flag bits 0x8004): their main story is never shown or printed, and
// text typed there would be saved out of sight, so the caret stays in the
// frame's or cell's text. The store the movement then works in.
TEXTSTORESTR* StoryEdgeStore(VIEWSTR* view, TXTMOVEKIND kind) {
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* main = d ? d->mainText : nullptr;
  const TEXTPOSSTR& pos = view->selEnds[SELEND_CARET].position;
  const PARAGRAPHSTR* p = pos.paragraph;
  if (!main || main == store || !main->first || !p || (d->flags & (DOCF_LABEL | DOCF_LABEL_B))) return store;
  if (kind == TXTM_STORY_START) {
    if (p != store->first || pos.offset != 0 || pos.line != 0) return store;
    if (!txtActivateStore(main, view)) return store;
    return main;
  }
  // At the paragraph's end: nothing but format changes follow the caret.
  for (uint32_t i = pos.offset; i < p->length; i += txtElementLength(p->text, i, p->length))
    if (p->text[i] != TC_FORMAT) return store;
  if (p->next && p->next->next) return store;
  // The main story directly, without activating it: the caret stands at its
  // start until the movement takes it to the end. No frame or cell is
  // current any more.
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c = SELENDSTR{};
  c.position.paragraph = main->first;
  c.position.sequence = main->first->sequence;
  c.goalHeight = 0x7FFF;
  view->editStore = main;
  view->currentObject = nullptr;
  view->cellGrid = nullptr;
  return main;
}

// Window pixels of the view (96 dpi at the view's zoom) and back.
int32_t UnitsToPixels(int64_t units, int32_t zoom) {
  if (zoom <= 0) zoom = 1200;
  return static_cast<int32_t>(std::clamp<int64_t>(units * gxWindowDpi() / zoom, INT32_MIN, INT32_MAX));
}
int64_t PixelsToUnits(int64_t pixels, int32_t zoom) {
  if (zoom <= 0) zoom = 1200;
  return pixels * zoom / gxWindowDpi();
}

// The top of the page a layout entry of a store lies on.
int64_t EntryPageTop(const VIEWSTR* view, const TEXTSTORESTR* store, int32_t entry) {
  const DOCUMENTSTR* d = view->document;
  if (!d || !d->pages || !store || !store->layout || entry < 0 || entry >= store->entryCount) return 0;
  const int32_t page = (store->flags & TS_KIND) == TS_KIND_MAIN ? entry : store->layout[entry].number;
  return page >= 0 && page < d->pageCount ? d->pages[page].top : 0;
}

int32_t ClientHeightPixels(const VIEWSTR* view) {
  RECT r{};
  if (!view->window || !GetClientRect(view->window, &r)) return 0;
  return std::max<int32_t>(0, r.bottom - r.top);
}

// Page Down and Up, window top and bottom: the caret placed at a point of
// the window, then, for the page forms, the view scrolled by a window.
int32_t PageMove(VIEWSTR* view, TXTMOVEKIND kind, int32_t extend) {
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = view->document;
  const int32_t client = ClientHeightPixels(view);
  if (!d || !d->pages || d->pageCount <= 0 || client <= 0) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (!c.state && !txtLocateEndInLine(store, view, SELEND_CARET)) return 0;
  if (!store->layout || c.entry < 0 || c.entry >= store->entryCount) return 0;
  const LAYOUTENTRYSTR& e = store->layout[c.entry];
  const int64_t pageTop = EntryPageTop(view, store, c.entry);
  // The goal height: the middle of the caret's line when it is in the
  // window, else the line's height (half the window for a taller line).
  if (c.goalHeight == 0x7FFF) {
    const int32_t top = UnitsToPixels(pageTop + e.top + c.y - view->scrollY, view->zoom);
    const int32_t height = UnitsToPixels(c.lineHeight, view->zoom);
    int32_t goal = 0;
    if (top + height >= 0 && top <= client) goal = top + height / 2;
    else goal = height >= client ? client / 2 : height;
    c.goalHeight = static_cast<int16_t>(std::clamp(goal, -0x7FFE, 0x7FFE));
  }
  const bool windowForm = kind == TXTM_WINDOW_TOP || kind == TXTM_WINDOW_BOTTOM;
  const int32_t xPx = windowForm ? 0 : UnitsToPixels(int64_t{e.left} + c.goalX - view->scrollX, view->zoom);
  int64_t yPx = 0;
  switch (kind) {
    case TXTM_PAGE_DOWN: yPx = int64_t{c.goalHeight} + client; break;
    case TXTM_PAGE_UP: yPx = int64_t{c.goalHeight} - client; break;
    case TXTM_WINDOW_BOTTOM: yPx = client; break;
    default: yPx = 0; break;
  }
  const int64_t lx = view->scrollX + PixelsToUnits(xPx, view->zoom);
  const int64_t ly = view->scrollY + PixelsToUnits(yPx, view->zoom);
  const int32_t page = txtPageAtLayoutY(d, static_cast<int32_t>(std::clamp<int64_t>(ly, INT32_MIN, INT32_MAX)));
  const int32_t px = static_cast<int32_t>(std::clamp<int64_t>(lx, INT32_MIN, INT32_MAX));
  const int32_t py = static_cast<int32_t>(std::clamp<int64_t>(ly - d->pages[page].top, INT32_MIN, INT32_MAX));
  if (extend && view->selectionMode != 1) {
    a = c;
    txtDestroyCaret(view);
  }
  if (!extend) HideRange(view);
  const TEXTPOSSTR before = c.position;
  const bool inMain = store == d->mainText;
  int32_t flags = TXTPT_OBJECTS | TXTPT_MAIN;
  if (extend && inMain) flags = TXTPT_MAIN;
  if (!extend && (d->flags & (DOCF_LABEL | DOCF_LABEL_B))) flags |= TXTPT_NEAREST;
  TEXTPOSSTR pos{};
  int32_t entry = 0;
  TEXTSTORESTR* hit = txtStoreAtPoint(d, view, &pos, px, py, page, flags, &entry);
  const int16_t goalHeight = c.goalHeight;
  if (hit && (!extend || hit == store)) {
    if (hit != store) {
      if (!txtActivateStore(hit, view)) return 0;
      store = hit;
    }
    c.position = pos;
    c.state = 0;
    txtLocateEndInLine(store, view, SELEND_CARET);
    c.goalHeight = goalHeight;
    c.goalX = static_cast<int16_t>(std::clamp<int64_t>(lx - store->layout[c.entry].left, -0x8000, 0x7FFF));
    if (!extend) a = c;
    else InvertBetween(view, store, before, c.position);
    view->selectionMode = extend && !SameEnds(c, a) ? 1 : 0;
  } else {
    // Nothing of the story under the point: its end (or start) instead.
    TEXTPOSSTR edge = c.position;
    const bool toEnd = kind == TXTM_PAGE_DOWN || kind == TXTM_WINDOW_BOTTOM;
    if (toEnd) {
      if (txtEndOfFlow(store, view, &edge, 0) == TXTMOVE_FAILED) return 0;
      txtPosLocateFromOffset(&edge);
    } else if (txtStartOfFlow(store, view, &edge) == TXTMOVE_FAILED) {
      return 0;
    }
    c.position = edge;
    c.state = 0;
    txtLocateEndInLine(store, view, SELEND_CARET);
    c.goalHeight = goalHeight;
    if (!extend) a = c;
    else InvertBetween(view, store, before, c.position);
    view->selectionMode = extend && !SameEnds(c, a) ? 1 : 0;
    txtSetCaretScrollRequest(1);
  }
  if (kind == TXTM_PAGE_DOWN) viaCanvas::viewVScroll(view, VIEWSB_PAGE_DOWN, 0, 1);
  else if (kind == TXTM_PAGE_UP) viaCanvas::viewVScroll(view, VIEWSB_PAGE_UP, 0, 1);
  if (view->selectionMode == 0) txtShowCaret(view);
  if (txtCaretScrollRequest()) txtScrollCaretIntoView(view, 1, 0);
  txtSetCaretScrollRequest(0);
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  return 1;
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
  HideRange(view);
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

namespace {

// The caret at the end of a table's anchor paragraph goes to the end of the
// table's last cell; false when it stands in no anchor or the table cannot
// be entered.
bool EnterEndingTable(VIEWSTR* view) {
  const PARAGRAPHSTR* p = view->selEnds[SELEND_CARET].position.paragraph;
  if (!p || !(p->flags & PF_TABLE)) return false;
  OBJECTSTR* table = txtParagraphTable(view->document, p);
  if (!table || table->type != OBJ_TABLE) return false;
  const TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!grid || grid->rows <= 0 || !txtTableEnter(view, table, grid->rows - 1, TXTDIR_LEFT)) return false;
  view->currentObject = table;
  return true;
}

}  // namespace

int32_t txtMoveCaret(VIEWSTR* view, int32_t extend, TXTMOVEKIND primitive, int32_t flags, int32_t entry) {
  if (!view || !view->editStore || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  // The ruler and the paragraph controls follow the caret.
  txtQueueParaStripUpdate(view);
  TEXTSTORESTR* store = view->editStore;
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
    const TEXTPOSSTR before = c.position;
    const int32_t r = Step(store, view, primitive, 1, &c.position);
    moved = r != 0 && r != TXTMOVE_FAILED && !(r & TXTMOVE_EDGE);
    if ((r & TXTMOVE_EDGE) && r != TXTMOVE_FAILED) flags &= ~MF_AT_GOAL;
    PlaceAndLocate(store, view, flags);
    InvertBetween(view, store, before, c.position);
    if (SameEnds(c, a)) {
      view->selectionMode = 0;
      a = c;
      txtShowCaret(view);
    } else {
      view->selectionMode = 1;
    }
  } else {
    HideRange(view);
    view->selectionMode = 0;
    const int32_t r = Step(store, view, primitive, 0, &c.position);
    moved = r != 0 && r != TXTMOVE_FAILED && !(r & TXTMOVE_EDGE);
    if ((r & TXTMOVE_EDGE) && r != TXTMOVE_FAILED) flags &= ~MF_AT_GOAL;
    // A line of an inline table or frame is entered: its entry placed the
    // caret in the object's text. The end of a story that ends with a table
    // is the end of the table's last cell: its anchor paragraph takes no
    // caret.
    if (!(moved && entry && txtEnterInlineObject(view, entry)) &&
        !(primitive == TXTM_STORY_END && EnterEndingTable(view))) {
      PlaceAndLocate(store, view, flags);
      a = c;
      txtShowCaret(view);
    }
  }
  if (txtCaretScrollRequest()) txtScrollCaretIntoView(view, 1, 0);
  txtSetCaretScrollRequest(0);
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  return moved ? 1 : 0;
}

int32_t txtMoveCommand(VIEWSTR* view, TXTMOVEKIND kind, int32_t extend) {
  if (!view || !view->editStore || !view->selEnds[SELEND_CARET].position.paragraph) return 0;
  if (view->selectionMode == 2 || view->selectionMode == 3) {
    view->selectionMode = 0;
    view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
  }
  if (kind >= TXTM_PAGE_DOWN && kind <= TXTM_WINDOW_BOTTOM) return PageMove(view, kind, extend);
  const MoveRow row = RowOf(kind);
  if (!extend && view->selectionMode == 1 && row.collapse) {
    txtCollapseSelection(view, row.collapse == 1, row.collapseOnly);
    if (row.collapseOnly) return 1;
  }
  // Ctrl+Home and Ctrl+End may take the caret into the main story first.
  if (!extend && (kind == TXTM_STORY_START || kind == TXTM_STORY_END)) StoryEdgeStore(view, kind);
  return txtMoveCaret(view, extend, kind, extend ? row.flagsExtending : row.flags, row.entry);
}

int32_t txtEnterInlineObject(VIEWSTR* view, int32_t code) {
  if (!view || !view->document || !view->editStore) return 0;
  const TEXTPOSSTR& pos = view->selEnds[SELEND_CARET].position;
  const PARAGRAPHSTR* p = pos.paragraph;
  if (!p || !p->runs || !p->text || pos.line >= p->runCount) return 0;
  const TEXTRUNSTR& r = p->runs[pos.line];
  if (!(r.flags & TR_OBJECT) || r.offset + TC_OBJECT_UNITS > p->length || p->text[r.offset] != TC_OBJECT) return 0;
  OBJECTSTR* o = objInlineObject(view->document, p->text + r.offset);
  if (!o) return 0;
  int32_t entered = 0;
  if (o->type == OBJ_TABLE) {
    int32_t row = p->text[r.offset + 2];
    if (code == TXTDIR_RIGHT && row > 0) --row;
    entered = txtTableEnter(view, o, row, code);
  } else if (o->type == OBJ_TEXTFRAME) {
    entered = txtFrameEnterText(view, o, code);
  }
  if (entered) view->currentObject = o;
  return entered;
}

int32_t txtCaretCommand(VIEWSTR* view, int32_t command) {
  switch (command) {
    case TXTCMD_NEXT_SENTENCE: return txtMoveCommand(view, TXTM_NEXT_SENTENCE, 0);
    case TXTCMD_NEXT_SENTENCE_EXTEND: return txtMoveCommand(view, TXTM_NEXT_SENTENCE, 1);
    case TXTCMD_PREV_SENTENCE: return txtMoveCommand(view, TXTM_PREV_SENTENCE, 0);
    case TXTCMD_PREV_SENTENCE_EXTEND: return txtMoveCommand(view, TXTM_PREV_SENTENCE, 1);
    default: return 0;
  }
}

int32_t txtSentenceForward(VIEWSTR* view, int32_t extend) {
  return txtMoveCommand(view, TXTM_NEXT_SENTENCE, extend ? 1 : 0);
}

int32_t txtSentenceBackward(VIEWSTR* view, int32_t extend) {
  return txtMoveCommand(view, TXTM_PREV_SENTENCE, extend ? 1 : 0);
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

// The window pixels of points of a layout entry, taken through the very
// mapping the entry's text is painted with: the view's context (or, when
// the view holds none, one of its window) set up for the entry's page. The
// view's context is left as it was found.
class EntryPixels {
 public:
  EntryPixels(VIEWSTR* view, TEXTSTORESTR* store, int32_t entry) : view_(view) {
    dc_ = view->dc;
    if (dc_) {
      level_ = gxSaveDC(dc_);
      if (level_ <= 0) return;
    } else {
      own_ = view->window ? gxGetDC(view->window) : gxGetScreenDC();
      dc_ = own_;
      if (!dc_) return;
    }
    ok_ = viaCanvas::viewSetupPageDC(store, view, entry, dc_) != 0;
    // The painting turns the device image about the entry's origin.
    GXROTATEPARAMS turn{};
    if (ok_ && gxGetDCRotateParams(dc_, &turn)) {
      origin_ = POINT{turn.originX, turn.originY};
      turns_ = ((turn.angle % 36000 + 36000) % 36000) / 9000;
    }
  }
  ~EntryPixels() {
    if (own_) gxReleaseDC(view_->window, own_);
    else if (dc_ && level_ > 0) gxRestoreDC(dc_, level_);
  }
  EntryPixels(const EntryPixels&) = delete;
  EntryPixels& operator=(const EntryPixels&) = delete;

  bool Ok() const { return ok_; }
  // A point in the entry's own (unturned) units, in window pixels as the
  // painting places it, turns included.
  POINT Turned(int64_t x, int64_t y) const {
    POINT p = Plain(x, y);
    const int32_t dx = p.x - origin_.x, dy = p.y - origin_.y;
    switch (turns_) {
      case 1: return POINT{origin_.x - dy, origin_.y + dx};
      case 2: return POINT{origin_.x - dx, origin_.y - dy};
      case 3: return POINT{origin_.x + dy, origin_.y - dx};
      default: return p;
    }
  }
  // The same without the turns (the entry's area as it lies on the page).
  POINT Plain(int64_t x, int64_t y) const {
    POINT p{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    gxLPtoDP(dc_, &p, 1);
    return p;
  }

 private:
  VIEWSTR* view_;
  HDC dc_ = nullptr;
  HDC own_ = nullptr;
  int32_t level_ = 0;
  bool ok_ = false;
  POINT origin_{};
  int32_t turns_ = 0;
};

}  // namespace

int32_t txtCaretRect(VIEWSTR* view, TEXTSTORESTR* store, const SELENDSTR* end, RECT* out) {
  if (!out) return 0;
  *out = RECT{};
  if (!view || !store || !end || !store->layout || end->entry < 0 || end->entry >= store->entryCount) return 0;
  const LAYOUTENTRYSTR& e = store->layout[end->entry];
  const int32_t turns = (store->flags & TS_TURN) >> 8;
  // The end's point and the far end of its line, in the entry's own units,
  // mapped as the painting maps them.
  const EntryPixels map(view, store, end->entry);
  if (!map.Ok()) return 0;
  const POINT at = map.Turned(end->x, end->y);
  const POINT below = map.Turned(end->x, int64_t{end->y} + end->lineHeight);
  const int32_t x = at.x, y = at.y;
  const int32_t length = std::max(std::abs(below.x - at.x), std::abs(below.y - at.y));
  RECT r{};
  switch (turns) {
    case 1: r = RECT{x - length, y - 1, x, y + 1}; break;
    case 2: r = RECT{x - 1, y - length, x + 1, y}; break;
    case 3: r = RECT{x, y - 1, x + length, y + 1}; break;
    default: r = RECT{x - 1, y, x + 1, y + length}; break;
  }
  // Inside the area: shortened along its length, moved inside across it.
  // The area is turned with the text: its corners go where the caret's
  // point goes.
  const POINT areaA = map.Turned(0, 0);
  const POINT areaB = map.Turned(int64_t{e.right} - e.left, int64_t{e.bottom} - e.top);
  const RECT area{std::min(areaA.x, areaB.x), std::min(areaA.y, areaB.y), std::max(areaA.x, areaB.x),
                  std::max(areaA.y, areaB.y)};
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
    gxSetIMEHeight(view->window, UnitsToPixels(formats[f].size, view->zoom));
  gxSetCaretPos(r.left, r.top);
  gxShowCaret(view->window);
}

void txtDestroyCaret(VIEWSTR* view) {
  if (view && view->window) gxDestroyCaret();
}

namespace {

// The frame whose text scrolls inside it: a text frame with its story, in
// which the width or the height is not fitted to the text (fit value 4).
constexpr int32_t kScrollingFit = 4;
TEXTFRAMESTR* ScrollingFrame(OBJECTSTR* o) {
  if (!o || o->type != OBJ_TEXTFRAME) return nullptr;
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  TEXTSTORESTR* s = f->store;
  if (!s || !s->layout || f->entry < 0 || f->entry >= s->entryCount) return nullptr;
  if ((f->widthMode & 7) != kScrollingFit && (f->heightMode & 7) != kScrollingFit) return nullptr;
  return f;
}

// How far the text should move so that a span [lo, hi) (the caret, or its
// line) stays inside [contentLo, contentHi): the area [areaLo, areaLo +
// extent) never uncovers the content's edge it moves away from. inset: how
// far inside the edge the span is brought.
int64_t KeepInside(int64_t lo, int64_t hi, int64_t contentLo, int64_t contentHi, int64_t areaLo, int64_t extent,
                   int64_t inset) {
  int64_t wanted = areaLo;
  if (lo < contentLo) {
    wanted = std::min(areaLo + (contentLo + inset - lo), contentLo);
  } else if (hi >= contentHi) {
    wanted = std::max(areaLo - (hi - (contentHi - inset)), contentHi - extent);
  }
  // An area smaller than the content never moves the wrong way.
  return lo < contentLo ? std::max(wanted, areaLo) : std::min(wanted, areaLo);
}

}  // namespace

int32_t txtKeepCaretInFrame(VIEWSTR* view, OBJECTSTR* frame, int32_t which) {
  TEXTFRAMESTR* f = ScrollingFrame(frame);
  if (!view || !f || f->store != view->editStore || (which != SELEND_CARET && which != SELEND_ANCHOR)) return 0;
  const SELENDSTR& c = view->selEnds[which];
  if (!c.state) return 0;
  const LAYOUTENTRYSTR& e = f->store->layout[f->entry];
  const int64_t left = int64_t{f->x} + f->content.x, top = int64_t{f->y} + f->content.y;
  const int64_t right = left + f->content.width, bottom = top + f->content.height;
  const int64_t caretX = int64_t{e.left} + c.x, lineTop = int64_t{e.top} + c.y;
  POINT wanted{e.left, e.top};
  if ((f->widthMode & 7) == kScrollingFit) {
    // The caret is kept 120 units inside the edge it passed.
    wanted.x = static_cast<LONG>(std::clamp<int64_t>(
        KeepInside(caretX, caretX, left, right, e.left, int64_t{e.right} - e.left, 120), -0x8000, 0x7FFF));
  }
  if ((f->heightMode & 7) == kScrollingFit) {
    // The caret's whole line shows.
    wanted.y = static_cast<LONG>(std::clamp<int64_t>(
        KeepInside(lineTop, lineTop + c.lineHeight, top, bottom, e.top, int64_t{e.bottom} - e.top, 0), -0x8000,
        0x7FFF));
  }
  return txtScrollFrameText(view, f, wanted, 0);
}

int32_t txtScrollFrameText(VIEWSTR* view, OBJECTSTR* frame, POINT point, int32_t relative) {
  if (!view || !frame || frame->type != OBJ_TEXTFRAME) return 0;
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  TEXTSTORESTR* s = f->store;
  if (!s || !s->layout || f->entry < 0 || f->entry >= s->entryCount) return 0;
  LAYOUTENTRYSTR& e = s->layout[f->entry];
  const int64_t dx = relative ? point.x : int64_t{point.x} - e.left;
  const int64_t dy = relative ? point.y : int64_t{point.y} - e.top;
  if (!dx && !dy) return 0;
  auto moved = [](int16_t v, int64_t d) { return static_cast<int16_t>(std::clamp<int64_t>(v + d, -0x8000, 0x7FFF)); };
  e.left = moved(e.left, dx);
  e.right = moved(e.right, dx);
  e.top = moved(e.top, dy);
  e.bottom = moved(e.bottom, dy);
  // The window library keeps no pixels to move: the frame's text is drawn
  // again at its new place with the next paint.
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  txtShowCaret(view);
  return 1;
}

void txtScrollCaretIntoView(VIEWSTR* view, int32_t flag, int32_t wholeWindow) {
  if (!view || !view->editStore) return;
  // A frame of another design cell makes that cell current first, so the
  // scroll limits are the ones of the cell the caret is in.
  mfFollowObjectCell(view, view->editStore);
  if (view->currentObject && view->selEnds[SELEND_CARET].state)
    txtKeepCaretInFrame(view, view->currentObject, SELEND_CARET);
  if (!view->window) return;
  TEXTSTORESTR* store = view->editStore;
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  if (!c.state || !store->layout || c.entry < 0 || c.entry >= store->entryCount) return;
  const LAYOUTENTRYSTR& e = store->layout[c.entry];
  // A line's height, or a window's; never past the area's bottom.
  int64_t height = wholeWindow ? viaCanvas::viewClientHeightUnits(view) : c.lineHeight;
  height = std::min<int64_t>(height, std::max<int64_t>(0, int64_t{e.bottom} - e.top - c.y));
  viaCanvas::viewScrollRectIntoView(store, view, c.entry, c.x, c.y, 60, static_cast<int32_t>(height), 0,
                                    wholeWindow ? 1 : 0, flag ? 1 : 3);
}

// ---------------------------------------------------------------------------
// Mouse selection

int32_t txtHitLayoutEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t page) {
  if (!store || !view) return 0;
  if ((store->flags & TS_KIND) == TS_KIND_MAIN) return page;
  const int32_t e = view->selEnds[SELEND_CARET].entry;
  return e >= 0 && e < store->entryCount ? e : 0;
}

int32_t txtCellRect(const TABLEGRIDSTR* grid, int32_t cell, RECT* out) {
  if (!grid || !out || !grid->cellArray || !grid->rowArray || cell < 0 || cell >= grid->cells) return 0;
  const TABLECELLSTR* c = grid->cellArray + cell;
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    if (!row.firstCell || c < row.firstCell || c >= row.firstCell + row.cellCount) continue;
    int16_t box[4];
    if (!txtGetCellRect(nullptr, grid, r, static_cast<int32_t>(c - row.firstCell), box, 0)) return 0;
    *out = RECT{box[0], box[1], box[2], box[3]};
    return 1;
  }
  return 0;
}

namespace {

constexpr int8_t kToolText = 1;
constexpr int8_t kToolLines = 4;
// A press looks for text among the page's frames and tables, then its
// master page's, then the main story.
constexpr int32_t kPlaceFlags = TXTPT_MAIN | TXTPT_MASTER | TXTPT_OBJECTS;

// Whether a point lies on the entry's area, and the position hit there.
bool HitText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, TEXTPOSSTR* pos,
             int32_t* margin) {
  const int32_t entry = txtHitLayoutEntry(store, view, page);
  if (!store->layout || entry < 0 || entry >= store->entryCount) return false;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  if (x < e.left || x >= e.right || y < e.top || y >= e.bottom) return false;
  *pos = view->selEnds[SELEND_CARET].position;
  txtHitTestPoint(store, view, pos, entry, x, y, margin, 0);
  return pos->paragraph != nullptr;
}

// The drag of a text selection: the mouse capture, and a timer of the
// view's window that scrolls the view while the pointer rests outside it
// (txtDragTimer). The pointer's last place in the window, in pixels.
struct TEXTDRAG {
  VIEWSTR* view;
  int32_t x, y;
};
TEXTDRAG g_textDrag{};

void StartDrag(VIEWSTR* view) {
  g_textDrag = TEXTDRAG{view, 0, 0};
  if (!view->window) return;
  gxSetCapture(view->window);
  SetTimer(view->window, TXT_DRAG_TIMER, TXT_DRAG_TIMER_MS, nullptr);
}

void EndDrag(VIEWSTR* view) {
  gxReleaseCapture();
  if (view->window) KillTimer(view->window, TXT_DRAG_TIMER);
  if (g_textDrag.view == view) g_textDrag = TEXTDRAG{};
}

void NotePointer(VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  const DOCUMENTSTR* d = view->document;
  if (g_textDrag.view != view || !d || !d->pages || page < 0 || page >= d->pageCount) return;
  g_textDrag.x = UnitsToPixels(int64_t{x} - view->scrollX, view->zoom);
  g_textDrag.y = UnitsToPixels(int64_t{d->pages[page].top} + y - view->scrollY, view->zoom);
}

// Pointer shapes of the text tools (resources of the designer).
constexpr uint32_t kCursorText = 2214, kCursorVerticalText = 2114, kCursorObject = 2216;

bool OddQuarterTurns(int32_t rotation) { return ((rotation / 9000) & 1) != 0; }

// The pointer over a point while no button is down: the tool's own cursor
// outside the text tool; in it the vertical text cursor over text turned
// by a quarter turn, the object cursor over a picture or a text effect (and
// over no text object in documents whose first flag word has 0x4), else
// the text cursor.
void ShowPointer(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page) {
  if (view->toolMode != kToolText) {
    gxSetCursor(winToolCursor(view->toolMode));
    return;
  }
  uint32_t id = kCursorText;
  OBJECTSTR* under = txtTextObjectUnderPoint(view, x, y, page, TXTPT_OBJECTS | TXTPT_PICTURES);
  DOCUMENTSTR* d = view->document;
  if (under && under->type == OBJ_TEXTFRAME && OddQuarterTurns(static_cast<TEXTFRAMESTR*>(under)->rotation))
    id = kCursorVerticalText;
  else if ((under && (under->type == OBJ_PICTURE || under->type == OBJ_TEXTEFFECT)) ||
           (!under && d && (d->flags & DOCF_LABEL_B)))
    id = kCursorObject;
  else if (store->flags & 0x100)
    id = kCursorVerticalText;
  gxSetCursor(gxLoadCursor(gxGetAppRes(), id));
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
    StartDrag(view);
    return txtMouseMoveInText(store, view, x, y, page, 1);
  }
  const int32_t oldMode = view->selectionMode;
  HideRange(view);
  view->selectionMode = 0;
  // The caret goes into the text under the point, whichever store holds
  // it: a frame's or a cell's text, else the main story. (A cell's text
  // area reaches below its row, so the current store's area alone cannot
  // tell which cell was hit.)
  if (!txtPlaceCaretAtPoint(view, x, y, page, kPlaceFlags)) {
    // Nothing to type into here: the selection stays as it was (the view
    // decides what a press beside the text does to objects).
    view->selectionMode = oldMode;
    if (oldMode == 1) InvertBetween(view, store, a.position, c.position);
    return 0;
  }
  c.goalX = c.x;
  c.goalHeight = 0x7FFF;
  a = c;
  view->textValues[TXTV_TEXT_DRAG] = 1;
  StartDrag(view);
  NotePointer(view, x, y, page);
  view->selectionMode = 1;  // a drag selection with equal ends until the button comes up
  return 1;
}

int32_t txtMouseMoveInText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t hit) {
  if (!store || !view || store != view->editStore) return 0;
  if (view->textValues[TXTV_TEXT_DRAG]) NotePointer(view, x, y, page);
  TEXTPOSSTR pos{};
  int32_t margin = 0;
  if (!hit || !HitText(store, view, x, y, page, &pos, &margin)) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  if (!view->textValues[TXTV_TEXT_DRAG]) {
    view->toolMode = margin < 0 ? kToolLines : kToolText;
    ShowPointer(store, view, x, y, page);
    return 1;
  }
  const TEXTPOSSTR oldCaret = c.position, oldAnchor = a.position;
  const bool shown = view->selectionMode == 1;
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
  // The highlight follows: only the part between the old and the new caret
  // end changes, unless the anchor moved too (the line tool turning back).
  const TEXTPOSSTR& newAnchor = a.position;
  if (shown && (oldAnchor.paragraph != newAnchor.paragraph || oldAnchor.offset != newAnchor.offset ||
                oldAnchor.line != newAnchor.line || oldAnchor.pieceOffset != newAnchor.pieceOffset)) {
    InvertBetween(view, store, oldAnchor, oldCaret);
    InvertBetween(view, store, newAnchor, c.position);
  } else {
    InvertBetween(view, store, shown ? oldCaret : newAnchor, c.position);
  }
  return 1;
}

void txtMouseUpInText(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view || !view->textValues[TXTV_TEXT_DRAG]) return;
  view->textValues[TXTV_TEXT_DRAG] = 0;
  EndDrag(view);
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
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

// ---------------------------------------------------------------------------
// Scrolling while a drag leaves the window

int32_t txtAutoScrollDrag(DOCUMENTSTR* document, VIEWSTR* view, int32_t x, int32_t y) {
  if (!document || !view || !view->window || !(view->optionFlags & VIEWF_AUTOSCROLL)) return 0;
  RECT client{};
  if (!GetClientRect(view->window, &client) || client.bottom <= client.top) return 0;
  bool up = true, down = true, left = true, right = true;
  TEXTSTORESTR* store = view->editStore;
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  OBJECTSTR* owner = view->currentObject;
  const bool inText = (view->toolMode == kToolText || view->toolMode == kToolLines) && view->selectionMode != 3;
  if (inText && owner && (owner->type == OBJ_TEXTFRAME || owner->type == OBJ_TABLE) && !owner->holdingStore && store &&
      store->layout && c.entry >= 0 && c.entry < store->entryCount) {
    // A free frame or table: a side scrolls only where its area reaches
    // past the window.
    const LAYOUTENTRYSTR& e = store->layout[c.entry];
    const int64_t pageTop = EntryPageTop(view, store, c.entry);
    const int32_t l = UnitsToPixels(int64_t{e.left} - view->scrollX, view->zoom);
    const int32_t r = UnitsToPixels(int64_t{e.right} - view->scrollX, view->zoom);
    const int32_t t = UnitsToPixels(pageTop + e.top - view->scrollY, view->zoom);
    const int32_t b = UnitsToPixels(pageTop + e.bottom - view->scrollY, view->zoom);
    up = t < client.top;
    down = b > client.bottom;
    left = l < client.left;
    right = r > client.right;
  }
  const bool vertical = (y < client.top && up) || (y > client.bottom && down);
  const bool horizontal = (x <= client.left && left) || (x > client.right && right);
  if (!vertical && !horizontal) return 0;
  // The drag's exclusive-or feedback stays where it is on the page: it is
  // taken away before the view moves and drawn again afterwards.
  viaCanvas::viewRedrawTrackFeedback(view);
  int32_t scrolled = 0;
  if (y < client.top && up)
    scrolled |= viaCanvas::viewVScroll(view, VIEWSB_RELATIVE,
                                       static_cast<int32_t>(PixelsToUnits(int64_t{y} - client.top, view->zoom)), 0);
  else if (y > client.bottom && down)
    scrolled |= viaCanvas::viewVScroll(view, VIEWSB_RELATIVE,
                                       static_cast<int32_t>(PixelsToUnits(int64_t{y} - client.bottom, view->zoom)), 0);
  if (x <= client.left && left) scrolled |= viaCanvas::viewHScroll(document, view, VIEWSB_RELATIVE, static_cast<int32_t>(-PixelsToUnits(16, view->zoom)));
  else if (x > client.right && right) scrolled |= viaCanvas::viewHScroll(document, view, VIEWSB_RELATIVE, static_cast<int32_t>(PixelsToUnits(16, view->zoom)));
  viaCanvas::viewRedrawTrackFeedback(view);
  return scrolled ? 1 : 0;
}

int32_t txtDragTimer(VIEWSTR* view) {
  if (!view || g_textDrag.view != view || !view->textValues[TXTV_TEXT_DRAG] || !view->editStore) return 0;
  DOCUMENTSTR* d = view->document;
  if (!d || !d->pages || d->pageCount <= 0) return 0;
  // The pointer rests at its place in the window.
  const TEXTDRAG drag = g_textDrag;
  const int32_t xPx = drag.x, yPx = drag.y;
  if (!txtAutoScrollDrag(d, view, xPx, yPx)) return 0;
  // The same window point now lies over other text: the selection follows
  // it, the point held inside the story's area.
  TEXTSTORESTR* store = view->editStore;
  const int64_t ly = view->scrollY + PixelsToUnits(yPx, view->zoom);
  const int32_t page = txtPageAtLayoutY(d, static_cast<int32_t>(std::clamp<int64_t>(ly, INT32_MIN, INT32_MAX)));
  const int32_t entry = (store->flags & TS_KIND) == TS_KIND_MAIN ? page : view->selEnds[SELEND_CARET].entry;
  if (!store->layout || entry < 0 || entry >= store->entryCount) return 1;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int64_t x = std::clamp<int64_t>(view->scrollX + PixelsToUnits(xPx, view->zoom), e.left, int64_t{e.right} - 1);
  const int64_t y = std::clamp<int64_t>(ly - d->pages[page].top, e.top, int64_t{e.bottom} - 1);
  txtMouseMoveInText(store, view, static_cast<int32_t>(x), static_cast<int32_t>(y), page, 1);
  g_textDrag = drag;  // the pointer has not moved
  return 1;
}

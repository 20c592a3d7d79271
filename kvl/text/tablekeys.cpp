// Keys of a table being edited.
#include "text/tablekeys.h"

#include <algorithm>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/tablestruct.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

// Object flag of a table: Tab in the last cell adds no row.
constexpr uint32_t kTableNoTabRow = 0x8000;
// First flag word of a document: the caret does not leave a table of the
// main flow by the arrows.
constexpr uint32_t kDocKeepMainTables = 0x8000;

int32_t ArrowKind(int32_t key) {
  switch (key) {
    case TXTVK_LEFT: return TXTDIR_LEFT;
    case TXTVK_UP: return TXTDIR_UP;
    case TXTVK_RIGHT: return TXTDIR_RIGHT;
    case TXTVK_DOWN: return TXTDIR_DOWN;
    default: return TXTDIR_NONE;
  }
}

bool SamePos(const TEXTPOSSTR& a, const TEXTPOSSTR& b) { return a.paragraph == b.paragraph && a.offset == b.offset; }

// The caret move of an arrow key in the text (Ctrl: by words and
// paragraphs).
TXTMOVEKIND TextMove(int32_t key, bool ctrl) {
  switch (key) {
    case TXTVK_LEFT: return ctrl ? TXTM_PREV_WORD : TXTM_LEFT;
    case TXTVK_RIGHT: return ctrl ? TXTM_NEXT_WORD : TXTM_RIGHT;
    case TXTVK_UP: return ctrl ? TXTM_PREV_PARAGRAPH : TXTM_UP;
    default: return ctrl ? TXTM_NEXT_PARAGRAPH : TXTM_DOWN;
  }
}

}  // namespace

int32_t txtLeaveTableByKey(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t kind) {
  if (!view || !table || table->type != OBJ_TABLE) return 0;
  DOCUMENTSTR* d = document ? document : view->document;
  TEXTSTORESTR* holder = table->holdingStore;
  PARAGRAPHSTR* anchor = table->holdingParagraph;
  if (!(table->flags & OF_INLINE) || !holder || !anchor) return 0;
  if (d && holder == d->mainText && (d->flags & kDocKeepMainTables)) return 0;
  // The positions walk the holding text's lines.
  if (holder->formatState > 2) txtFormatStore(holder, view);
  TEXTPOSSTR pos{};
  pos.paragraph = anchor;
  pos.sequence = anchor->sequence;
  txtPosAtParagraphStart(&pos);
  if (kind == TXTDIR_UP || kind == TXTDIR_LEFT) {
    // The start of the line before the table, in the paragraph before it.
    if (!anchor->previous) return 0;
    txtPosPrevLine(holder, &pos, 1, 1);
    if (pos.paragraph == anchor) return 0;
  } else if (const int32_t r = txtPosNextParagraph(holder, &pos, 0);
             r == TXTMOVE_EDGE || r == TXTMOVE_FAILED || pos.paragraph == anchor) {
    // No paragraph after the table: the end of its anchor paragraph.
    pos.paragraph = anchor;
    pos.sequence = anchor->sequence;
    txtPosToParagraphEnd(holder, &pos);
  }
  return txtSetSelection(holder, view, &pos, &pos, 1) ? 1 : 0;
}

int32_t txtCellSelectionKey(VIEWSTR* view, int32_t keyWord) {
  if (!view || !view->cellGrid) return 1;
  const int32_t key = keyWord & 0xFF;
  if (!(keyWord & TBL_KEY_SHIFT)) {
    // The range ends: the caret goes into the anchor cell.
    const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(view);
    view->selectionMode = 0;
    view->cellEndRow = view->cellRows;
    view->cellEndColumn = view->cellColumns;
    TXTCELLMOVE move{view->document, view, static_cast<TABLEGRIDSTR*>(view->cellGrid), view->cellRows,
                     view->cellColumns, TXTDIR_RIGHT};
    txtTableMoveToCell(&move);
    viaCanvas::txtEndCellSelectionChange(view, before);
    return 1;
  }
  const int32_t kind = ArrowKind(key);
  if (kind == TXTDIR_NONE) return 1;  // Shift with a page key changes nothing
  // Only the cells whose state changed are inverted; when the end left a
  // nested grid, the old grid's range goes and the new one's is drawn.
  const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(view);
  txtMoveToNeighbourCell(view->document, view, kind, 6);
  viaCanvas::txtEndCellSelectionChange(view, before);
  return 1;
}

int32_t txtTableKey(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t keyWord) {
  if (!view || !table || table->type != OBJ_TABLE || !view->cellGrid) return 0;
  DOCUMENTSTR* d = document ? document : view->document;
  const int32_t key = keyWord & 0xFF;
  const bool shift = (keyWord & TBL_KEY_SHIFT) != 0, ctrl = (keyWord & TBL_KEY_CTRL) != 0;
  const bool alt = (keyWord & TBL_KEY_ALT) != 0;
  const bool range = view->selectionMode == TBL_SELMODE_CELLS;
  switch (key) {
    case TXTVK_TAB:
      if (alt) return 0;
      if (ctrl) {
        // Ctrl+Tab types a tab into the cell.
        if (view->editStore && !range) txtTypeChar(view->editStore, view, GXCHAR{9});
        return 1;
      }
      if (shift) {
        txtMoveToNeighbourCell(d, view, TXTDIR_PREV, 0);
      } else {
        const OBJECTSTR* owner = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(view->cellGrid));
        txtMoveToNeighbourCell(d, view, TXTDIR_NEXT, owner && (owner->flags & kTableNoTabRow) ? 0 : 8);
      }
      txtScrollCaretIntoView(view, 0, 0);
      return 1;
    case TXTVK_PRIOR:
    case TXTVK_NEXT:
    case TXTVK_END:
    case TXTVK_HOME:
      return range ? txtCellSelectionKey(view, keyWord) : 0;
    case TXTVK_LEFT:
    case TXTVK_UP:
    case TXTVK_RIGHT:
    case TXTVK_DOWN: {
      if (range) return txtCellSelectionKey(view, keyWord);
      if (alt) return 0;
      // The cell's text takes the key first; only a key that cannot move
      // the caret there (at the edge of the text) goes on.
      if (view->editStore) {
        // The text must be laid out where the caret is for it to move.
        if (view->editStore->formatState > 2) txtFormatStore(view->editStore, view);
        const TEXTPOSSTR caret = view->selEnds[SELEND_CARET].position;
        const TEXTPOSSTR anchor = view->selEnds[SELEND_ANCHOR].position;
        const int32_t mode = view->selectionMode;
        const TEXTSTORESTR* store = view->editStore;
        // A move that reaches the end of the text reports the edge, yet
        // the caret moved.
        const int32_t moved = txtMoveCommand(view, TextMove(key, ctrl), shift ? 1 : 0);
        if (moved || view->editStore != store || view->selectionMode != mode ||
            !SamePos(view->selEnds[SELEND_CARET].position, caret) ||
            !SamePos(view->selEnds[SELEND_ANCHOR].position, anchor))
          return 1;
      }
      if (shift) {
        // A cell range starts at the anchor cell.
        const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(view);
        view->cellEndRow = view->cellRows;
        view->cellEndColumn = view->cellColumns;
        view->selectionMode = TBL_SELMODE_CELLS;
        viaCanvas::txtEndCellSelectionChange(view, before);
        return 1;
      }
      const int32_t kind = ArrowKind(key);
      if (txtMoveToNeighbourCell(d, view, kind, 0)) {
        txtScrollCaretIntoView(view, 0, 0);
        return 1;
      }
      if (txtLeaveTableByKey(d, view, table, kind)) txtScrollCaretIntoView(view, 0, 0);
      return 1;
    }
    default:
      return 0;
  }
}

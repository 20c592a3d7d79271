// The Add or Delete Designs dialog and the Safe Margins dialog.
#include "windows/designcount.h"

#include <algorithm>

#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/rowinsert.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "windows/designwin_pending.h"

namespace {

constexpr int32_t kRowDelete = 4, kRowInsert = 6;
constexpr int32_t kItems = WIN_DC_DEL_FIRST + 1;
// Refused OKs asked again before the dialog gives up (a script that keeps
// answering OK with the same values would otherwise never end).
constexpr int32_t kTries = 16;

int32_t Value(const GXGENDIALOGSTR* items, int32_t i) { return static_cast<int32_t>(items[i].value); }

// Marks the item as changed only when the number really differs. Nothing here clears the mark, so
// it stays after a later call with the same value.
void SetValue(GXGENDIALOGSTR* items, int32_t i, int32_t v) {
  if (items[i].value != v) items[i].flags |= GXDLG_CHANGED;
  items[i].value = v;
}

// Both ends are raised to at least 1, so a range that comes out empty or negative collapses to
// 1..1.
void SetRange(GXGENDIALOGSTR* items, int32_t i, int32_t lower, int32_t upper) {
  items[i].lower = std::max(1, lower);
  items[i].upper = std::max(1, upper);
}

// The delete ranges after the first design or the count changed: first
// 1 .. c - count + 1, count 1 .. c - first + 1 (c - first when that is c).
void RenewDeleteRanges(int32_t c, GXGENDIALOGSTR* items) {
  // With c = 10, first = 3 and n = 4, the first design may run 1..7 and the count 1..8. With first
  // = 1 the count would reach 10, the whole block, so it stops at 9.
  const int32_t first = Value(items, WIN_DC_DEL_FIRST), n = Value(items, WIN_DC_DEL_COUNT);
  SetRange(items, WIN_DC_DEL_FIRST, 1, c - n + 1);
  int32_t most = c - first + 1;
  if (most == c) most = c - first;
  SetRange(items, WIN_DC_DEL_COUNT, 1, most);
}

}  // namespace

int32_t winDesignCountSetup(DESIGNCOUNTCTX* ctx, GXGENDIALOGSTR* items, int32_t itemCount, int32_t c, int32_t d,
                            int32_t mode) {
  if (!ctx || !items || itemCount < kItems) return 0;
  *ctx = DESIGNCOUNTCTX{};
  ctx->count = c;
  // 30 designs leave room for 50 more but the step caps that at 32; 60 leave 20; 80 leave 0, which
  // withdraws the add entry below.
  ctx->addLimit = std::min(WIN_MAX_DESIGNS - c, static_cast<int32_t>(WIN_MAX_DESIGN_STEP));
  const bool canDelete = c > 1;
  // The last design cannot go, so a dialog asked to delete opens for adding instead.
  if (!canDelete) {
    ctx->entryFlags[1] |= WIN_DC_UNAVAILABLE;
    if (mode == 0) mode = 1;
  } else {
    // The view's design counts from 0 and the item from 1. For c = 5 and d = 2 the dialog starts
    // at design 3 with a count of 1..3; for d = 0 the count stops at 4, as in RenewDeleteRanges.
    d = std::clamp(d, 0, c - 1);
    items[WIN_DC_DEL_FIRST].value = d + 1;
    SetRange(items, WIN_DC_DEL_FIRST, 1, c);
    items[WIN_DC_DEL_COUNT].value = 1;
    SetRange(items, WIN_DC_DEL_COUNT, 1, d == 0 ? c - 1 : c - d);
  }
  if (ctx->addLimit <= 0) {
    ctx->entryFlags[0] |= WIN_DC_UNAVAILABLE;
    // Adding is impossible in a full block, so modes 1 and -1 both turn into deleting.
    if (mode != 0) mode = 0;
    if (!canDelete) return 0;
  } else {
    // The starting number comes from the dialog data and may exceed what this block can still
    // take.
    items[WIN_DC_ADD_COUNT].value = std::min<int64_t>(std::max<int64_t>(items[WIN_DC_ADD_COUNT].value, 1),
                                                      ctx->addLimit);
    SetRange(items, WIN_DC_ADD_COUNT, 1, ctx->addLimit);
  }
  if (mode != 0) {
    items[WIN_DC_CHOICE].value = 0;
    if (mode > 0 || !canDelete) ctx->entryFlags[1] |= WIN_DC_NOT_FIRST;
  } else {
    // Also reached when a full block forced the mode to 0. In the other modes the title stays
    // empty from the reset above.
    items[WIN_DC_CHOICE].value = 1;
    ctx->entryFlags[0] |= WIN_DC_NOT_FIRST;
    gxLoadString(gxGetAppRes(), WIN_STR_DELETE_DESIGNS, ctx->title, 64);
  }
  // Keeps the mode as settled above, which may differ from the one asked for.
  ctx->mode = mode;
  return 1;
}

void winDesignCountChanged(const DESIGNCOUNTCTX* ctx, GXGENDIALOGSTR* items, int32_t itemCount, int32_t item) {
  if (!ctx || !items || itemCount < kItems) return;
  const int32_t c = ctx->count;
  switch (item) {
    case WIN_DC_CHOICE: {
      // An entry that is not offered cannot be chosen.
      const int32_t v = Value(items, WIN_DC_CHOICE);
      // The range test comes first because v indexes the two entry flags.
      if (v < 0 || v > 1 || (ctx->entryFlags[v] & WIN_DC_UNAVAILABLE)) SetValue(items, WIN_DC_CHOICE, v == 0 ? 1 : 0);
      break;
    }
    case WIN_DC_ADD_COUNT:
      if (Value(items, WIN_DC_ADD_COUNT) > ctx->addLimit) SetValue(items, WIN_DC_ADD_COUNT, ctx->addLimit);
      break;
    // The number just edited wins and the other one gives way; the ranges are renewed last because
    // they are computed from both.
    case WIN_DC_DEL_COUNT: {
      int32_t n = Value(items, WIN_DC_DEL_COUNT);
      if (n <= 0) n = 1;
      // With 10 designs a count of 12 becomes 9; with 50 designs a count of 40 becomes 32.
      if (n >= c || n > WIN_MAX_DESIGN_STEP) n = std::min(c - 1, static_cast<int32_t>(WIN_MAX_DESIGN_STEP));
      SetValue(items, WIN_DC_DEL_COUNT, n);
      // The last design deleted is first + n - 1. With c = 10, n = 4 and first = 9 that would be
      // 12, so first moves back to 7 and designs 7 to 10 go.
      if (Value(items, WIN_DC_DEL_FIRST) + n > c + 1) SetValue(items, WIN_DC_DEL_FIRST, c - n + 1);
      RenewDeleteRanges(c, items);
      break;
    }
    case WIN_DC_DEL_FIRST: {
      int32_t f = Value(items, WIN_DC_DEL_FIRST);
      if (f <= 0) f = 1;
      if (f > c) f = c;
      SetValue(items, WIN_DC_DEL_FIRST, f);
      // Here the count gives way: with c = 10, f = 8 and a count of 5, it drops to 3.
      if (f + Value(items, WIN_DC_DEL_COUNT) > c + 1) SetValue(items, WIN_DC_DEL_COUNT, c - f + 1);
      RenewDeleteRanges(c, items);
      break;
    }
    default:
      break;
  }
}

int32_t winDesignCountAccepts(const DESIGNCOUNTCTX* ctx, const GXGENDIALOGSTR* items, int32_t itemCount) {
  if (!ctx || !items || itemCount < kItems) return 0;
  if (Value(items, WIN_DC_CHOICE) != 1) return 1;
  const int32_t first = Value(items, WIN_DC_DEL_FIRST), n = Value(items, WIN_DC_DEL_COUNT);
  // With 10 designs, 3 from design 8 end at 10 and pass; 4 would end at 11 and are refused. A
  // count equal to the whole block is refused wherever it starts.
  return first + n - 1 > ctx->count || n == ctx->count ? 0 : 1;
}

LRESULT winDesignCountProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED || !lParam) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  // The state is the context winAddDeleteDesignDialog hands to gxGenDialogBox; the items are
  // corrected in place.
  winDesignCountChanged(reinterpret_cast<const DESIGNCOUNTCTX*>(n->state), n->items, n->count,
                        static_cast<int32_t>(wParam));
  return 1;
}

int32_t winAddDeleteDesignDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, int32_t mode) {
  if (!view || !set) return 0;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  if (!block) return 0;
  // Both are taken before anything changes. After a deletion c is out of date, so the new count is
  // read from the block.
  const int32_t c = block->designCount, d = view->design;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), WIN_DLG_DESIGN_COUNT, &count);
  if (!items) return 0;
  DESIGNCOUNTCTX ctx{};
  int32_t accepted = 0;
  if (winDesignCountSetup(&ctx, items, count, c, d, mode)) {
    // Setup is not repeated between attempts, so a refused dialog opens again with the user's own
    // numbers. Cancelling leaves the loop with nothing accepted.
    for (int32_t attempt = 0; attempt < kTries; ++attempt) {
      if (!gxGenDialogBox(gxGetAppRes(), WIN_DLG_DESIGN_COUNT, owner, winDesignCountProc, items, count,
                          reinterpret_cast<intptr_t>(&ctx)))
        break;
      if (winDesignCountAccepts(&ctx, items, count)) {
        accepted = 1;
        break;
      }
      // A refused OK keeps the dialog open: asked again unless nobody is
      // there to answer.
      if (gxDialogAnsweredByDefault(WIN_DLG_DESIGN_COUNT)) break;
    }
  }
  int32_t done = 0;
  if (accepted) {
    // With linked blocks, -1 stands in place of the view's block in the row calls below.
    const int32_t rows = mfBlocksLinked(set) ? -1 : view->block;
    if (Value(items, WIN_DC_CHOICE) == 0 && !(ctx.entryFlags[0] & WIN_DC_UNAVAILABLE)) {
      const int32_t n = std::clamp(Value(items, WIN_DC_ADD_COUNT), 0, ctx.addLimit);
      const int32_t where = Value(items, WIN_DC_ADD_WHERE) ? 1 : 0;
      // The pair's meaning depends on the operation: place and number for an insertion, first
      // design (from 0) and number for a deletion.
      const int32_t pair[2] = {where, n};
      if (n > 0) {
        mfForEachDesignRow(set, kRowInsert, view->layout, rows, d, pair);
        done = mfApplyInsertDesigns(set, view, n, where);
      }
    } else if (Value(items, WIN_DC_CHOICE) == 1 && !(ctx.entryFlags[1] & WIN_DC_UNAVAILABLE)) {
      const int32_t f = Value(items, WIN_DC_DEL_FIRST) - 1, n = Value(items, WIN_DC_DEL_COUNT);
      // Checked once more before anything is freed: with c = 5 and f = 2, n = 3 just fits and n =
      // 4 does not.
      if (f < 0 || c < f + n || n >= c || n < 1) {
        mfClearDesignUndo(nullptr);
      } else {
        const int32_t pair[2] = {f, n};
        // The objects of the deleted designs go with them: a view editing
        // or selecting in one lets go of it first (nothing selected, the
        // main story edited), or it would keep pointing at freed objects.
        if (view->design >= f && view->design < f + n) mfResetDesignSelection(view);
        mfForEachDesignRow(set, kRowDelete, view->layout, rows, d, pair);
        done = mfApplyToLinkedBlocks(set, view->layout, view->block, f, n, 1);
        // The view's index may now lie past the end: on index 4 of 5 designs, deleting two leaves
        // 3, so the view moves to index 2. An index still in range is left as it is.
        if (done && view->design >= block->designCount)
          mfSetCurrentCell(set, view, view->layout, view->block, std::max(block->designCount - 1, 0), view->side, 1,
                           1, 0, 0, 1);
      }
    }
  }
  // Reached on every path once the items are loaded, cancelled or not.
  gxFreeDialogData(items, count);
  return done ? 1 : 0;
}

LRESULT winSafeMarginsProc(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  constexpr uint32_t kPressed = 5;
  if (message == WM_COMMAND && LOWORD(wParam) == 11 && HIWORD(wParam) == kPressed) {
    appOpenWebLinkKey(u"safemargins");
    return 1;
  }
  return 0;
}

// Returns 1 on every path, so the result does not tell whether the setting changed. The switch
// belongs to the program's settings, not to the document or view passed in.
int32_t winSafeMarginsDialog(HWND owner, DOCUMENTSTR*, VIEWSTR*) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), WIN_DLG_SAFE_MARGINS, &count);
  // Item 0 is read below, so dialog data without items ends here.
  if (!items || count < 1) {
    gxFreeDialogData(items, count);
    return 1;
  }
  // The box shows the switch the designs are drawn with, which the setting
  // only keeps between runs.
  const int32_t before = mfSettings()->safeMargins ? 1 : 0;
  items[0].value = before;
  if (gxGenDialogBox(gxGetAppRes(), WIN_DLG_SAFE_MARGINS, owner, winSafeMarginsProc, items, count, 0)) {
    const int32_t now = items[0].value ? 1 : 0;
    // An OK without a change writes nothing and refreshes nothing. Otherwise both the stored
    // setting and the live switch are updated before the margin buttons are refreshed.
    if (now != before) {
      gxWriteCfgInt(u"BCPlumerix", u"UnprintableRegion", now);
      mfSettings()->safeMargins = now;
      winRefreshMarginButtons();
    }
  }
  gxFreeDialogData(items, count);
  return 1;
}

// The Select Layout dialog. The previews are drawn from a copy of the
// current design row added after the block's rows for the run: each
// preview gives the copy its layout and paints the copy's label page into
// the preview's cell. The layout picked goes to the real row with undo,
// as a choice in the property panel's layout list would.
#include "designs/selectlayout.h"

#include <algorithm>
#include <cstdio>

#include "canvas/paint.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitemevents.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlglayout.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "kvos/trace.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr char16_t kSection[] = u"BCPlumerix";
constexpr char16_t kWidthKey[] = u"SelectLayoutDlgWid";
constexpr char16_t kHeightKey[] = u"SelectLayoutDlgHgt";
constexpr char16_t kZoomKey[] = u"SelectLayoutZoom";
// The dialog's own size (ours): the preview list fills it but for a
// margin of 20 on the sides and 70 for the buttons beneath.
constexpr int32_t kTemplateWidth = 560, kTemplateHeight = 460;
constexpr int32_t kSideMargin = 20, kButtonStrip = 70;
// A preview cell at 100 %: the label's square, a gap and the caption line.
constexpr int32_t kPreviewSide = 120, kCaptionHeight = 18, kCellGap = 8;
constexpr int32_t kUndoVariation = 12;
constexpr int32_t kPressed = 5;
#ifndef WM_SIZE
#define WM_SIZE 0x0005
#endif

// Where the controls lie in the dialog of the template's size, in the
// order of the items: the preview list, zoom in, zoom out, OK, Cancel.
struct Placed {
  int32_t control;
  RECT at;
};
constexpr Placed kPlaces[MF_SELECT_LAYOUT_ITEMS] = {
    {10, {kSideMargin, 10, kTemplateWidth - kSideMargin, kTemplateHeight - kButtonStrip + 10}},
    {11, {kSideMargin, kTemplateHeight - 48, kSideMargin + 80, kTemplateHeight - 20}},
    {12, {kSideMargin + 88, kTemplateHeight - 48, kSideMargin + 168, kTemplateHeight - 20}},
    {1, {kTemplateWidth - kSideMargin - 168, kTemplateHeight - 48, kTemplateWidth - kSideMargin - 88,
         kTemplateHeight - 20}},
    {2, {kTemplateWidth - kSideMargin - 80, kTemplateHeight - 48, kTemplateWidth - kSideMargin,
         kTemplateHeight - 20}},
};

LABELDESIGNSTR* RowOf(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design) {
  BLOCKSTR* b = mfBlock(set, layout, block);
  return b && b->rows && design >= 0 && design < b->designCount ? &b->rows[design] : nullptr;
}

// The entry's position k from its key "?k"; -1 when it does not read.
int32_t KeyPosition(const char16_t* key) {
  if (!key || key[0] != u'?' || !key[1]) return -1;
  int64_t k = 0;
  for (const char16_t* c = key + 1; *c; ++c) {
    if (*c < u'0' || *c > u'9') return -1;
    k = k * 10 + (*c - u'0');
    if (k > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(k);
}

std::u16string Key(int32_t k) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "?%d", k);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

int32_t ListWidth(const MFSELECTLAYOUTSTR* run) { return std::max(run->width - 2 * kSideMargin, 1); }
int32_t ListHeight(const MFSELECTLAYOUTSTR* run) { return std::max(run->height - kButtonStrip, 1); }

// The whole preview list: every entry's preview with its caption, the
// picked one framed in the highlight colour.
void DrawList(MFSELECTLAYOUTSTR* run, HDC dc, const RECT& area) {
  HBRUSH white = gxGetStockBrush(4);
  gxFillRect(dc, &area, white);
  for (size_t k = 0; k < run->items.size(); ++k) {
    const RECT cell = mfSelectLayoutCell(static_cast<int32_t>(k), run->zoom, area.right - area.left);
    if (cell.top >= area.bottom) break;
    const RECT preview{cell.left, cell.top, cell.right, cell.bottom - kCaptionHeight};
    mfSelectLayoutItem(run, dc, &preview, run->items[k].key.c_str());
    const int32_t level = gxSaveDC(dc);
    gxIntersectClipRect(dc, cell.left, cell.bottom - kCaptionHeight, cell.right, cell.bottom);
    gxSetTextAlign(dc, 0);
    const std::u16string& caption = run->items[k].caption;
    gxExtTextOut(dc, cell.left + 2, cell.bottom - kCaptionHeight + 2, 0, nullptr, caption.c_str(),
                 static_cast<int32_t>(caption.size()), nullptr);
    gxRestoreDC(dc, level);
    if (static_cast<int32_t>(k) == run->selected) {
      const RECT frame{cell.left - 3, cell.top - 3, cell.right + 3, cell.bottom + 3};
      gxFrame(dc, &frame, 2, 2, gxGetStockBrush(39));
    }
  }
}

// A click in the list picks the entry whose cell holds the point.
void Click(MFSELECTLAYOUTSTR* run, POINT point, int32_t listWidth) {
  for (size_t k = 0; k < run->items.size(); ++k) {
    const RECT cell = mfSelectLayoutCell(static_cast<int32_t>(k), run->zoom, listWidth);
    if (point.x >= cell.left && point.x < cell.right && point.y >= cell.top && point.y < cell.bottom) {
      run->selected = static_cast<int32_t>(k);
      return;
    }
  }
}

}  // namespace

RECT mfSelectLayoutCell(int32_t k, int32_t zoom, int32_t listWidth) {
  const int32_t side = std::max(kPreviewSide * std::clamp(zoom, 1, 1000) / 100, 1);
  const int32_t width = side + kCellGap, height = side + kCaptionHeight + kCellGap;
  const int32_t columns = std::max((listWidth - kCellGap) / width, 1);
  const int32_t x = kCellGap + (k % columns) * width, y = kCellGap + (k / columns) * height;
  return RECT{x, y, x + side, y + side + kCaptionHeight};
}

std::vector<MFLAYOUTITEMSTR> mfSelectLayoutItems(LAYOUTSETSTR* set, VIEWSTR* view, int32_t* current) {
  std::vector<MFLAYOUTITEMSTR> items;
  if (current) *current = -1;
  if (!set || !view) return items;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  MFDESIGNSTR* design = mfBlockDesign(set, view->layout, view->block);
  LABELDESIGNSTR* row = RowOf(set, view->layout, view->block, view->design);
  mfPanelListSizes(set);
  MFPROPDESCSTR d{};
  mfDescribePanelProperty(2, set, block, design, row, &d, view->layout, view->block, 0, view->side);
  int32_t largest = d.largest, count = design && row ? design->layoutCount : 0;
  if (!(set->shownProperties & d.bit)) largest = 0;
  // A side the design does not have (a one-sided design seen from the
  // back) offers no layouts.
  if (!design || view->side < 0 || view->side >= design->slotCount) count = 0;
  if (largest < 2 || !design || !design->layouts) return items;
  for (int32_t i = 0; i < count; ++i) {
    if (!mfKeyAllowed(row, i)) continue;
    const int32_t k = static_cast<int32_t>(items.size());
    const char16_t* name = design->layouts[i].name;
    items.push_back(MFLAYOUTITEMSTR{Key(k), name ? name : u"", i});
    if (current && i == row->chosen.layout) *current = k;
  }
  return items;
}

int32_t mfSelectLayoutZoomStep(int32_t zoom, int32_t in) {
  if (in) {
    if (zoom >= 300) return zoom;
    return std::min(zoom + (zoom < 100 ? 25 : 50), 300);
  }
  if (zoom <= 50) return zoom;
  return std::max(zoom - (zoom <= 100 ? 25 : 50), 50);
}

int32_t mfApplyLayoutChoice(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t withUndo, int32_t layout,
                            int32_t design, int32_t block, int32_t side, int32_t dispatch) {
  if (!set || !view) return 0;
  if (withUndo)
    mfRecordDesignUndo(set, kUndoVariation, layout, mfBlocksLinked(set) ? -1 : block, design, nullptr);
  const LABELDESIGNSTR* row = RowOf(set, layout, block, view->design);
  if (row && row->allowed && n >= 0 && n < row->allowedCount) n = row->allowed[n];
  if (dispatch) {
    mfDispatchPropertyChange(set, set->document, view, view, MFCMD_LAYOUT, n);
    return 1;
  }
  // The change stays on this one row: in a block whose designs vary
  // together it would otherwise reach (and regenerate) every design of the
  // block, as a preview drawn on the temporary row must not.
  BLOCKSTR* b = mfBlock(set, layout, block);
  const int32_t varyAll = b ? b->varyAll : 0;
  if (b) b->varyAll = 0;
  mfApplyPropertyChange(set, set->document, view, nullptr, MFCMD_LAYOUT, n, layout, design, block, side == 1);
  if (b) b->varyAll = varyAll;
  return 1;
}

int32_t mfSelectLayoutItem(MFSELECTLAYOUTSTR* run, HDC dc, const RECT* rect, const char16_t* key) {
  const int32_t k = KeyPosition(key);
  if (!run || !run->view || !run->set || !dc || !rect || k < 0) return 0;
  VIEWSTR* view = run->view;
  LAYOUTSETSTR* set = run->set;
  const int32_t layout = view->layout, block = view->block;
  view->design = run->temporary;
  mfApplyLayoutChoice(set, view, k, 0, layout, run->temporary, block, view->side, 0);
  // Restored to this level whatever the painting leaves saved.
  const int32_t level = gxSaveDC(dc);
  gxIntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  gxSetTextAlign(dc, 24);
  const int32_t sideCode = view->side == 1 ? 6 : 5;
  RECT label{};
  int32_t angle = 0, drawn = 0;
  const int32_t iw = rect->right - rect->left, ih = rect->bottom - rect->top;
  if (stkLabelRect(set, block, run->temporary, sideCode, 0, &label, &angle, layout) && iw > 0 && ih > 0) {
    const int32_t lw = label.right - label.left, lh = label.bottom - label.top;
    if (lw > 0 && lh > 0) {
      // The label keeps its shape: the window extent covers the label on
      // the narrower axis and as much more on the other as the cell needs.
      int32_t ex = 0, ey = 0;
      if (static_cast<int64_t>(iw) * lh < static_cast<int64_t>(lw) * ih) {
        ex = lw;
        ey = gxSMulDiv(lw, ih, iw);
      } else {
        ex = gxSMulDiv(lh, iw, ih);
        ey = lh;
      }
      const int32_t dw = gxSMulDiv(lw, iw, ex), dh = gxSMulDiv(lh, ih, ey);
      gxSetMapMode(dc, GX_MM_ANISOTROPIC);
      gxSetWindowOrg(dc, label.left, label.top, nullptr);
      gxSetWindowExt(dc, ex, ey, nullptr);
      gxSetViewportExt(dc, iw, ih, nullptr);
      gxSetViewportOrg(dc, rect->left + (iw - dw) / 2, rect->top + (ih - dh) / 2, nullptr);
      const int32_t page = stkDesignPageIndex(set, block, run->temporary, sideCode, layout);
      if (page >= 0 && view->document && viewPaintPage(view->document, view, page, dc, DF_NO_MARKS, 0) == 0)
        drawn = 1;
    }
  }
  view->design = run->current;
  view->currentObject = nullptr;
  gxRestoreDC(dc, level);
  return drawn;
}

void mfSaveSelectLayoutState(const MFSELECTLAYOUTSTR* run) {
  if (!run) return;
  gxWriteCfgInt(kSection, kWidthKey, run->width);
  gxWriteCfgInt(kSection, kHeightKey, run->height);
  gxWriteCfgInt(kSection, kZoomKey, run->zoom);
}

int32_t mfSelectLayoutInit(HWND dialog, MFSELECTLAYOUTSTR* run) {
  if (!run) return 0;
  run->items = mfSelectLayoutItems(run->set, run->view, &run->selected);
  gxResizeDialog(dialog, kTemplateWidth, kTemplateHeight);
  run->startClient = RECT{0, 0, kTemplateWidth, kTemplateHeight};
  for (int32_t i = 0; i < MF_SELECT_LAYOUT_ITEMS; ++i) {
    gxMoveDlgItemEx(dialog, kPlaces[i].control, &kPlaces[i].at, 0);
    run->startRects[i] = kPlaces[i].at;
  }
  // The size the user left it at, when it is not the template's.
  const int32_t width = run->width, height = run->height;
  run->width = kTemplateWidth;
  run->height = kTemplateHeight;
  if (width != kTemplateWidth || height != kTemplateHeight) {
    gxResizeDialog(dialog, width, height);
    mfSelectLayoutSize(dialog, run);
    HWND over = mnGetFrameWnd();
    if (!over && run->view) over = run->view->window;
    if (over) gxCenterDialogOver(dialog, over);
  }
  return 1;
}

int32_t mfSelectLayoutSize(HWND dialog, MFSELECTLAYOUTSTR* run) {
  RECT window{};
  if (!run || !gxGetDialogRect(dialog, &window)) return 0;
  run->width = window.right - window.left;
  run->height = window.bottom - window.top;
  // A headless dialog's client area is its whole window.
  const RECT client{0, 0, run->width, run->height};
  const RECT* start = &run->startClient;
  gxDlgItemAlignRightBottom(dialog, 10, start, &run->startRects[MF_SELECT_LAYOUT_ITEM_LIST], &client);
  gxDlgItemMoveBottom(dialog, 11, start, &run->startRects[MF_SELECT_LAYOUT_ITEM_ZOOM_IN], &client);
  gxDlgItemMoveBottom(dialog, 12, start, &run->startRects[MF_SELECT_LAYOUT_ITEM_ZOOM_OUT], &client);
  gxDlgItemMoveRightBottom(dialog, 1, start, &run->startRects[MF_SELECT_LAYOUT_ITEM_OK], &client);
  gxDlgItemMoveRightBottom(dialog, 2, start, &run->startRects[MF_SELECT_LAYOUT_ITEM_CANCEL], &client);
  gxSetDialogData(dialog, 0, 1);
  return 1;
}

int32_t mfSelectLayoutOk(MFSELECTLAYOUTSTR* run) {
  if (!run) return 0;
  mfSaveSelectLayoutState(run);
  if (run->view) run->view->design = run->current;
  if (run->selected < 0 || run->selected >= static_cast<int32_t>(run->items.size())) return 0;
  run->accepted = 1;
  return 1;
}

LRESULT mfSelectLayoutProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return mfSelectLayoutInit(dialog, reinterpret_cast<MFSELECTLAYOUTSTR*>(lParam));
  if (message == WM_SIZE) {
    intptr_t state = 0;
    if (!gxGetDialogState(dialog, &state) || !state) return 0;
    return mfSelectLayoutSize(dialog, reinterpret_cast<MFSELECTLAYOUTSTR*>(state));
  }
  if (message == WM_COMMAND) {
    // The buttons (pressed buttons carry the bare state): zoom in and out,
    // OK (closing only with a layout picked) and Cancel.
    auto* run = reinterpret_cast<MFSELECTLAYOUTSTR*>(lParam);
    const uint32_t control = LOWORD(wParam), code = HIWORD(wParam);
    if (!run || code != kPressed) return 0;
    switch (control) {
      case 11:
      case 12:
        run->zoom = mfSelectLayoutZoomStep(run->zoom, control == 11);
        gxSetDialogData(dialog, 0, 1);
        return 1;
      case 1:
        if (mfSelectLayoutOk(run)) gxGenEndDialog(dialog, 1);
        return 1;
      case 2:
        mfSaveSelectLayoutState(run);
        gxGenEndDialog(dialog, 0);
        return 1;
      default: return 0;
    }
  }
  if (message == GXDLG_ITEMEVENT) {
    // The list's own events: a double click takes the entry under the
    // pointer as OK does (its first press picked it); Enter is OK and
    // Escape Cancel. Each comes to the dialog as the button's command.
    auto* e = reinterpret_cast<GXDLGEVENTSTR*>(lParam);
    if (!e || e->notify.control != 10) return 0;
    if (e->event == GXDLG_EVENT_DOUBLECLICK || (e->event == GXDLG_EVENT_KEY && e->key == GX_VK_RETURN)) {
      gxPostDlgCommand(dialog, 1, kPressed);
      return 1;
    }
    if (e->event == GXDLG_EVENT_KEY && e->key == GX_VK_ESCAPE) {
      gxPostDlgCommand(dialog, 2, kPressed);
      return 1;
    }
    return 0;
  }
  if (message != WM_DRAWITEM && message != GXDLG_POINTER) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  auto* run = n ? reinterpret_cast<MFSELECTLAYOUTSTR*>(n->state) : nullptr;
  if (!run || n->control != 10) return 0;
  if (message == WM_DRAWITEM) {
    if (n->dc) DrawList(run, n->dc, n->rect);
  } else {
    Click(run, n->point, ListWidth(run));
  }
  return 1;
}

int32_t mfSelectLayoutDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set) {
  if (!view || !set || !set->document) return 0;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  if (!block) return 0;
  DOCUMENTSTR* document = set->document;
  MFSELECTLAYOUTSTR run{};
  run.view = view;
  run.set = set;
  // The copy is added after the rows of the view's block, so its number
  // is that block's row count. (Linked blocks hold as many rows as the
  // layout's first block; the count of the first block would name a real
  // design of an unlinked block that holds more.)
  run.temporary = block->designCount;
  run.current = view->design;
  run.zoom = std::clamp(gxGetCfgInt(kSection, kZoomKey, 100), 50, 300);
  run.width = std::clamp(gxGetCfgInt(kSection, kWidthKey, kTemplateWidth), 200, 4000);
  run.height = std::clamp(gxGetCfgInt(kSection, kHeightKey, kTemplateHeight), 160, 4000);
  run.selected = -1;
  const int32_t wasModified = document->modified;
  ++set->selectLayoutNesting;
  int32_t count = 0, answer = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), MF_SELECT_LAYOUT_DIALOG, &count);
  const bool usable = items && count == MF_SELECT_LAYOUT_ITEMS &&
                      items[MF_SELECT_LAYOUT_ITEM_LIST].kind == GXDLG_OWNERDRAWN &&
                      items[MF_SELECT_LAYOUT_ITEM_LIST].control == 10;
  if (!usable) {
    kvos::Trace("designs: the Select Layout dialog's data cannot be loaded");
    gxFreeDialogData(items, count);
    --set->selectLayoutNesting;
    return 0;
  }
  items[MF_SELECT_LAYOUT_ITEM_LIST].lower = ListWidth(&run);
  items[MF_SELECT_LAYOUT_ITEM_LIST].upper = ListHeight(&run);
  gxSetDialogInitHandler(items, count, 1);
  const int32_t inserted = mfInsertDesigns(set, view, 1, 0, 0, 0, nullptr);
  view->design = run.current;
  if (inserted && block->designCount == run.temporary + 1) {
    for (;;) {
      run.accepted = 0;
      const int32_t ok = gxGenDialogBox(gxGetAppRes(), MF_SELECT_LAYOUT_DIALOG, owner, mfSelectLayoutProc, items,
                                        count, reinterpret_cast<intptr_t>(&run));
      mfSaveSelectLayoutState(&run);
      view->design = run.current;
      if (!ok) break;
      // An OK that did not pass through the procedure is taken as its OK
      // would be; without a pick the dialog stays open (as long as
      // someone is there to answer it).
      if (run.accepted || mfSelectLayoutOk(&run)) break;
      if (gxDialogAnsweredByDefault(MF_SELECT_LAYOUT_DIALOG)) break;
    }
  }
  // The copy goes before the choice is made: the choice's undo step then
  // records the block's rows without it, and the real row is changed as
  // the only row of its number. A copy that failed half way leaves its row
  // too: whatever the insertion added goes.
  if (block->designCount > run.temporary) {
    view->design = run.temporary;
    mfDeleteDesignRows(set, view->layout, view->block, run.temporary, block->designCount - run.temporary, 0, 0);
    if (!mfMoveToDesign(document, view, run.current - view->design, 0, 0, 0, 1, view->layout))
      view->design = run.current;
  }
  // A layout every row it reaches shows already is no change: no undo
  // step, and the project stays as changed as it was. With linked blocks
  // the choice reaches the same design of every block, and one of them may
  // show another layout: that is a change.
  const bool picked = run.accepted && run.selected >= 0 && run.selected < static_cast<int32_t>(run.items.size());
  const bool same =
      picked && !mfLayoutChoiceChanges(set, view, run.items[static_cast<size_t>(run.selected)].layout);
  if (run.accepted && !same) {
    mfApplyLayoutChoice(set, view, run.selected, 1, view->layout, view->design, view->block, view->side, 1);
    winFillDesignPanel(view, 0, 1);
  } else {
    document->modified = wasModified;
  }
  if (run.accepted) answer = 1;
  gxFreeDialogData(items, count);
  --set->selectLayoutNesting;
  return answer;
}

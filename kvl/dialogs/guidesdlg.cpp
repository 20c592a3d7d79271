// The guides dialogs.
#include "dialogs/guidesdlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "canvas/guides.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/rangecheck.h"

namespace {

constexpr int32_t kUndoEditGuides = 59;
constexpr uint32_t kErrorTitle = 2257;  // "Error"
// The button notification of a pressed button.
constexpr uint32_t kPressed = 5;

// Item 0's drop-down list shows the working list: entries of 16-bit
// positions (entry n at entries + n * entrySize bytes).
void ShowList(GUIDEDLGSTR* s) {
  GXGENDIALOGSTR& it = s->items[GDI_POSITION];
  it.entries = reinterpret_cast<const char16_t* const*>(s->list ? s->list + 1 : nullptr);
  it.entrySize = sizeof(int16_t);
  it.entryCount = guideCount(s->list);
}

}  // namespace

int32_t dlgCheckGuideValue(HWND window, GUIDEDLGSTR* data, GXGENDIALOGSTR* items) {
  if (!data || !items) return DLG_GUIDE_REFUSED;
  const int64_t value = items[GDI_POSITION].value;
  if (gxCheckRangeError(window ? window : data->owner, gxGetAppRes(), items[GDI_POSITION].control,
                        DLG_GUIDE_RANGE_MESSAGE, kErrorTitle, data->lower, data->upper, value,
                        items[GDI_POSITION].unitFormat, 0, 1))
    return DLG_GUIDE_REFUSED;
  return static_cast<int32_t>(value);
}

LRESULT dlgGuidesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  if (HIWORD(wParam) != kPressed) return 0;
  if (control != DLG_GUIDE_ADD && control != DLG_GUIDE_DELETE && control != DLG_GUIDE_CHANGE) return 0;
  // A pressed button's command carries the dialog's data, not its items.
  auto* s = reinterpret_cast<GUIDEDLGSTR*>(lParam);
  if (!s || !s->items) return 0;
  const int32_t value = dlgCheckGuideValue(dialog, s, s->items);
  if (value == DLG_GUIDE_REFUSED) return 0;
  int16_t* edited = nullptr;
  switch (control) {
    case DLG_GUIDE_ADD:
      edited = rulerAddGuide(s->document, s->list, value);
      break;
    case DLG_GUIDE_DELETE:
      edited = rulerDeleteGuide(s->list, value);
      break;
    default: {
      // The guide chosen in the position's list moves.
      const int32_t chosen = gxDlgListIndex(&s->items[GDI_POSITION]);
      if (chosen < 0 || chosen >= guideCount(s->list)) return 0;
      edited = rulerMoveGuide(s->list, chosen, value);
      break;
    }
  }
  // Out of memory: the working list stays as it was.
  if (!edited) return 0;
  s->list = edited;
  ShowList(s);
  s->items[GDI_POSITION].flags |= GXDLG_CHANGED;
  return 1;
}

int16_t* dlgGuideListDialog(HWND owner, DOCUMENTSTR* document, int16_t* list, int32_t preselected, int32_t lower,
                            int32_t upper, int32_t horizontal) {
  int16_t* working = rulerCloneGuideList(document, list);
  if (!working) return nullptr;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_HORZ_GUIDES, &count);
  if (!items || count < GDI_COUNT) {
    gxFreeDialogData(items, count);
    vmFree(working);
    return nullptr;
  }
  GUIDEDLGSTR s{document, working, lower, upper, owner, items};
  ShowList(&s);
  if (preselected >= 0 && preselected < guideCount(working)) items[GDI_POSITION].value = working[1 + preselected];
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), horizontal ? DLG_HORZ_GUIDES : DLG_VERT_GUIDES, owner,
                                    dlgGuidesProc, items, count, reinterpret_cast<intptr_t>(&s));
  gxFreeDialogData(items, count);
  if (!ok) {
    vmFree(s.list);
    return nullptr;
  }
  vmFree(list);
  return s.list;
}

int32_t dlgEditGuidesDialog(VIEWSTR* view, int32_t page, int32_t guide, int32_t horizontal) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || page < 0 || page >= d->pageCount) return 0;
  // The page format's master records are made for the dialog when it has
  // none yet; an edit that changes nothing takes them away again, so that
  // a cancelled dialog leaves the document as it was.
  const bool hadRecords = winGetPageRecord(d, page, 0) != nullptr;
  PAGESTR* record = winGetPageRecord(d, page, 1);
  if (!record) return 0;
  const auto dropNewRecords = [&] {
    if (hadRecords) return;
    const int32_t index = d->pages[page].pageFormat;
    if (index < 0 || index >= d->pageFormats.count) return;
    PAGEFMTSTR& format = d->pageFormats.entries[index];
    vmFree(format.masterPages);
    format.masterPages = nullptr;
    format.masterCount = 0;
  };
  if (!docUndoGuides(view, page, horizontal ? 1 : 0, 1, kUndoEditGuides)) {
    dropNewRecords();
    return 0;
  }
  // Positions may lie up to the page's layout area beyond the origin on
  // either side.
  RECT area{};
  viewGetLayoutEntryRect(d->mainText, page, &area);
  const int32_t extent = horizontal ? area.bottom : area.right;
  int16_t*& slot = horizontal ? record->horizontalGuides : record->verticalGuides;
  int16_t* edited = dlgGuideListDialog(view->window, d, slot, guide & 0x7FFF, -extent, extent, horizontal);
  if (!edited) {
    // Nothing changed: nothing to undo.
    gxClearUndo(nullptr);
    dropNewRecords();
    return 1;
  }
  slot = edited;
  d->modified = 1;
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  return 1;
}

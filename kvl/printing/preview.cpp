// The print preview's frame dialog procedure.
#include "printing/preview.h"

#include <algorithm>
#include <string>

#include "gxwin/dlgscript.h"
#include "gxwin/gxwin.h"
#include "printing/printing.h"

namespace {

constexpr const char16_t* kSection = u"PrintPreview";
constexpr const char16_t* kMainSection = u"BCPlumerix";
// Window properties of the dialog: the page area's distances from the
// dialog's right and bottom edges.
constexpr const char16_t* kRightGap = u"KVPreviewRight";
constexpr const char16_t* kBottomGap = u"KVPreviewBottom";
constexpr int32_t kMinPage = 96;

bool g_zooming = false;  // a zoom step is being applied

HWND Item(HWND dialog, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(dialog, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

PRINTJOBSTR* JobOf(HWND dialog) {
  const HWND page = Item(dialog, PRN_PV_PAGE);
  return page ? reinterpret_cast<PRINTJOBSTR*>(gxGetWindowData(page, 0)) : nullptr;
}

void EnableItem(HWND dialog, int32_t id, bool on) {
  if (const HWND item = Item(dialog, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// The preview frame's window id, under which a scripted run queues its
// answers (one step for each page shown).
constexpr uint32_t kPreviewDialog = 1064;

// A button of the preview frame clicked as the mouse clicks it: pressed
// and released over it, so its own click reaches the frame's procedure.
void Click(HWND frame, int32_t id) {
  const HWND button = Item(frame, id);
  if (!button) return;
  RECT r{};
  GetClientRect(button, &r);
  const LPARAM centre = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  SendMessage(button, WM_LBUTTONDOWN, 1, centre);
  SendMessage(button, WM_LBUTTONUP, 0, centre);
}

// The scripted answer to the page shown: the step queued for the preview
// presses its buttons in order ("press 11" the next page, "press 1" Print,
// "press 13" zoom in); a press that answers the page (paging, Print,
// Close, Options) ends the step, else its "ok" is Print and "cancel"
// Close. Nothing when no step is queued.
void TakeScriptedStep(PRINTJOBSTR* job) {
  const HWND frame = job ? job->previewWindow : HWND();
  if (!frame || !IsWindow(frame)) return;
  GXDLGSCRIPTACTION actions[8]{};
  int32_t count = 0, answer = -1;
  if (!gxTakeOwnDialogStep(kPreviewDialog, actions, 8, &count, &answer)) return;
  for (int32_t i = 0; i < count && i < 8 && IsWindow(frame); ++i) {
    if (std::u16string(actions[i].verb) == u"press") Click(frame, actions[i].item);
    if (prnPrintCancelled(job) != 0) return;
  }
  if (answer >= 0 && IsWindow(frame)) Click(frame, answer ? PRN_PV_PRINT : PRN_PV_CLOSE);
}

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

int32_t prnPreviewCanPrint(HWND dialog) {
  const PRINTJOBSTR* job = JobOf(dialog);
  if (!job) return 1;
  return job->outputName[0] ? 1 : 0;
}

void prnPreviewZoomStep(HWND dialog, int32_t step) {
  const HWND page = Item(dialog, PRN_PV_PAGE);
  if (g_zooming) {
    // One step at a time: the page is laid out again once the first ends.
    if (page) PostMessage(page, PRN_PV_RELAYOUT, 0, 0);
    return;
  }
  PRINTJOBSTR* job = JobOf(dialog);
  if (!job) return;
  g_zooming = true;
  job->previewZoom = std::clamp(job->previewZoom + step, 0, PRN_PV_MAX_ZOOM);
  if (page) PostMessage(page, PRN_PV_RELAYOUT, 0, 0);
  EnableItem(dialog, PRN_PV_ZOOM_OUT, job->previewZoom > 0);
  EnableItem(dialog, PRN_PV_ZOOM_IN, job->previewZoom < PRN_PV_MAX_ZOOM);
  g_zooming = false;
}

void prnPreviewPageControls(PRINTJOBSTR* job) {
  if (!job) return;
  const HWND dialog = job->previewWindow;
  const int32_t p = job->previewPage, n = job->previewPageCount;
  if (dialog) {
    const HWND previous = Item(dialog, PRN_PV_PREVIOUS), next = Item(dialog, PRN_PV_NEXT);
    // The focus leaves a button that is about to be disabled.
    if (previous && GetFocus() == previous && p == 0 && n > 1) SetFocus(next);
    if (next && GetFocus() == next && p >= n - 1) SetFocus(previous);
    EnableItem(dialog, PRN_PV_PREVIOUS, p > 0);
    EnableItem(dialog, PRN_PV_NEXT, p < n - 1);
    std::u16string caption(job->pageLabelFormat,
                           std::find(job->pageLabelFormat, job->pageLabelFormat + 127, u'\0'));
    for (int32_t value : {p + 1, n}) {
      const size_t at = caption.find(u"%d");
      if (at == std::u16string::npos) break;
      const std::string number = std::to_string(value);
      caption.replace(at, 2, std::u16string(number.begin(), number.end()));
    }
    if (caption.size() > 255) caption.resize(255);
    SetWindowText(dialog, caption.c_str());
  }
  prnSetPrintState(0);
}

int32_t prnPreviewWait(PRINTJOBSTR* job) {
  TakeScriptedStep(job);
  while (prnPrintCancelled(job) == 0) {
    // Headless nobody answers once the messages are out: the preview closes.
    if (!gxCheckMessage(HWND())) {
      prnSetPrintState(PRN_PV_RESULT_CLOSE);
      break;
    }
    if (!gxDispatch(HWND(), 1, 0, job ? job->previewWindow : HWND())) break;
  }
  return prnPrintCancelled(job);
}

void prnMarkPreviewItems(PRNPREVIEWPAGE* page) {
  if (!page || !page->items) return;
  for (int32_t i = 0; i < page->itemCount; ++i) page->items[i].done = 1;
}

LRESULT prnPreviewDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT box{}, page{};
      GetWindowRect(dialog, &box);
      if (const HWND area = Item(dialog, PRN_PV_PAGE)) {
        GetWindowRect(area, &page);
        SetProp(dialog, kRightGap, box.right - page.right);
        SetProp(dialog, kBottomGap, box.bottom - page.bottom);
      }
      uint32_t flags2 = 0;
      prnProgramPrintFlags(nullptr, &flags2);
      if (const HWND borders = Item(dialog, PRN_PV_BORDERS))
        SendMessage(borders, 1243, (flags2 & PRN_FLAG2_PREVIEW_BORDERS) ? 1 : 0, 0);
      // The size the preview had last, centred over the frame.
      const int32_t w = gxGetCfgInt(kSection, u"Width", Width(box));
      const int32_t h = gxGetCfgInt(kSection, u"Height", Height(box));
      RECT over{0, 0, w, h};
      if (mnhWndFrame && IsWindow(mnhWndFrame)) GetWindowRect(mnhWndFrame, &over);
      MoveWindow(dialog, over.left + (Width(over) - w) / 2, over.top + (Height(over) - h) / 2, w, h, TRUE);
      EnableItem(dialog, PRN_PV_PRINT, prnPreviewCanPrint(dialog) != 0);
      return 1;
    }
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(dialog, message, wParam, lParam);
      EnableItem(dialog, PRN_PV_PRINT, prnPreviewCanPrint(dialog) != 0);
      return r;
    }
    case WM_COMMAND: {
      if (HIWORD(wParam) != 5) return 0;
      switch (static_cast<int32_t>(LOWORD(wParam))) {
        case PRN_PV_PRINT: prnSetPrintState(PRN_PV_RESULT_PRINT); break;
        case PRN_PV_CLOSE: prnSetPrintState(PRN_PV_RESULT_CLOSE); break;
        case PRN_PV_NEXT: prnSetPrintState(PRN_PV_RESULT_NEXT); break;
        case PRN_PV_PREVIOUS: prnSetPrintState(PRN_PV_RESULT_PREVIOUS); break;
        case PRN_PV_DIALOG: prnSetPrintState(PRN_PV_RESULT_DIALOG); break;
        case PRN_PV_ZOOM_IN: prnPreviewZoomStep(dialog, 1); break;
        case PRN_PV_ZOOM_OUT: prnPreviewZoomStep(dialog, -1); break;
        case PRN_PV_BORDERS: {
          const HWND borders = Item(dialog, PRN_PV_BORDERS);
          const int32_t on = borders && SendMessage(borders, 1242, 0, 0) ? 0 : 1;
          if (borders) SendMessage(borders, 1243, on, 0);
          uint16_t flags = 0;
          uint32_t flags2 = 0;
          prnProgramPrintFlags(&flags, &flags2);
          flags2 = on ? flags2 | PRN_FLAG2_PREVIEW_BORDERS : flags2 & ~PRN_FLAG2_PREVIEW_BORDERS;
          prnSetProgramPrintFlags(flags, flags2);
          if (const HWND area = Item(dialog, PRN_PV_PAGE)) InvalidateRect(area, nullptr, TRUE);
          gxWriteCfgInt(kMainSection, u"PrintPreviewBorders", on);
          break;
        }
        default: return 0;
      }
      return 1;
    }
    case WM_SIZE: {
      const HWND area = Item(dialog, PRN_PV_PAGE);
      if (!area) return 0;
      RECT box{}, page{};
      GetWindowRect(dialog, &box);
      GetWindowRect(area, &page);
      const int32_t w = std::max<int32_t>(kMinPage, box.right - static_cast<int32_t>(GetProp(dialog, kRightGap)) - page.left);
      const int32_t h =
          std::max<int32_t>(kMinPage, box.bottom - static_cast<int32_t>(GetProp(dialog, kBottomGap)) - page.top);
      MoveWindow(area, page.left - box.left, page.top - box.top, w, h, TRUE);
      return 0;
    }
    case WM_DESTROY: {
      RECT box{};
      GetWindowRect(dialog, &box);
      gxWriteCfgInt(kSection, u"Width", Width(box));
      gxWriteCfgInt(kSection, u"Height", Height(box));
      RemoveProp(dialog, kRightGap);
      RemoveProp(dialog, kBottomGap);
      if (PRINTJOBSTR* job = JobOf(dialog)) job->previewWindow = HWND();
      return 0;
    }
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}
